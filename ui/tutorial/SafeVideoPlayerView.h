#pragma once

#include "ui/tutorial/TutorialEnvironment.h"
#include "ui/tutorial/VideoDiagnostics.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <optional>

namespace tutorial {

class AppKitVideoPlayerView;

// The three flags of one video view; all start false and live as long as the view.
struct VideoPlayerState {
    // A player has reported a failure.
    bool hasError = false;
    // The user pressed the thumbnail's play button.
    bool shouldLoadVideo = false;
    // The fallback's diagnostics block has been written.
    bool didLogDiagnostics = false;

    bool operator==(const VideoPlayerState&) const = default;
};

// What the view shows, by the first rule that holds: the fallback after an error; from macOS 26 on the player at
// once; the player made on demand once asked for; else the thumbnail.
enum class VideoPlayerContent { fallback, playerAtOnce, lazyPlayer, thumbnail };
VideoPlayerContent chooseVideoPlayerContent(const VideoPlayerState& state,
                                            const platform::OperatingSystemVersion& systemVersion);

// The tutorial's video, kept usable when it cannot play. Before macOS 26 nothing of the video is loaded until the
// thumbnail's play button is pressed; a failing player is replaced by the fallback and a diagnostics block is
// written for the failure and, once, for the fallback's first appearance. Every change of a flag rebuilds the
// content one turn of the main thread later, so a button or a player is never destroyed inside its own signal.
// Everything it shows fills its area. Main thread only.
class SafeVideoPlayerView final : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kFallbackReason = "Playback error";

    SafeVideoPlayerView(QString videoPath, const TutorialEnvironment& env, QWidget* parent = nullptr);

    const QString& videoPath() const { return videoPath_; }
    const VideoPlayerState& state() const { return state_; }
    VideoPlayerContent content() const { return content_; }
    // The widget of the current content (a VideoThumbnailView, a LazyVideoPlayerView, an AppKitVideoPlayerView or a
    // VideoFallbackView).
    QWidget* contentView() const { return contentView_; }

    // Writes one diagnostics entry for `path` with `reason` to the log, without flushing.
    void logVideoDiagnostics(const QString& path, const QString& reason);

private:
    void rebuild();
    void scheduleRebuild();
    void playerFailed(const QString& reason);

    QString videoPath_;
    TutorialEnvironment env_;
    VideoPlayerState state_;
    VideoPlayerContent content_ = VideoPlayerContent::thumbnail;
    QPointer<QWidget> contentView_;
    QPointer<AppKitVideoPlayerView> player_;
    // What the last player learnt of the media, for the block written after it is gone.
    std::optional<VideoAssetFacts> lastAssetFacts_;
    bool rebuildPending_ = false;
};

} // namespace tutorial
