#pragma once

#include "ui/tutorial/TutorialEnvironment.h"
#include "ui/tutorial/VideoDiagnostics.h"

#include "platform/VideoPlayer.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace tutorial {

// How one status report of the player is read. Qt 6.4's FFmpeg backend reports a file it cannot decode as
// loaded, with no tracks and sometimes after an error, so "loaded" counts only when the media has a video track.
enum class PlayerVerdict { waiting, ready, failed, ended };
PlayerVerdict judgePlayerStatus(platform::VideoPlayer::MediaStatus status, bool hasVideo);

// The tutorial's video player: a plain container whose player is set up one turn of the main thread after the
// view is made, plays the video at once and in a loop, with inline controls (play/pause and progress, no
// full-screen button), and is torn down when the view is destroyed. It stands in for the Mac's hosted AppKit
// player view and keeps its name and log lines, which support reads.
//
// The picture is drawn by the view itself from a video sink rather than by QVideoWidget: QVideoWidget is a
// native child window in Qt 6, which escapes the rounded clip, hides controls laid over it and grabs as blank.
//
// Main thread only.
class AppKitVideoPlayerView : public QWidget {
    Q_OBJECT
public:
    using ErrorCallback = std::function<void()>;

    // Owns the player, its view and the loop observer; all three are empty until setupPlayer.
    class Coordinator {
    public:
        Coordinator(foundation::LogManager& log, platform::VideoPlayerFactory makePlayer);
        ~Coordinator();
        Coordinator(const Coordinator&) = delete;
        Coordinator& operator=(const Coordinator&) = delete;

        platform::VideoPlayer* player() const { return player_.get(); }
        QWidget* playerView() const { return playerView_; }
        bool hasLoopObserver() const { return looping_; }

        // A missing file logs "⚠️ Video file not found: <path>", and a process that cannot make a player (no media
        // plug-in) logs "⚠️ Video player unavailable", and both call onError at once. Otherwise the player
        // starts; a player error, invalid media or media without a video track calls onError once (later, from
        // the player's signal: onError must not destroy the container synchronously), and the first load with a
        // video track logs "✅ AppKit video player setup complete".
        void setupPlayer(QWidget* container, const QString& path, ErrorCallback onError);
        // Removes the loop observer, pauses and releases the player, removes its view; logs
        // "✅ AppKit video player cleaned up".
        void cleanup();
        // What the player has learnt of the media; none before a player exists.
        std::optional<VideoAssetFacts> assetFacts() const;

    private:
        void handleStatus(platform::VideoPlayer::MediaStatus status);
        void fail();

        foundation::LogManager& log_;
        platform::VideoPlayerFactory makePlayer_;
        std::unique_ptr<platform::VideoPlayer> player_;
        QPointer<QWidget> playerView_;
        // Restarts the video at its end, so it loops until the view goes away.
        bool looping_ = false;
        ErrorCallback onError_;
        bool ready_ = false;
        bool failed_ = false;
    };

    // Schedules the coordinator's setupPlayer on env.scheduler; until it has run, and until the player's first frame,
    // the area shows the tutorial video's first frame as a poster.
    AppKitVideoPlayerView(QString videoPath, ErrorCallback onError, const TutorialEnvironment& env,
                          QWidget* parent = nullptr);
    // Dismantling the view cleans the coordinator up.
    ~AppKitVideoPlayerView() override;

    const QString& videoPath() const { return videoPath_; }
    const Coordinator& coordinator() const { return coordinator_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString videoPath_;
    Coordinator coordinator_;
};

} // namespace tutorial
