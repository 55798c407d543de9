#pragma once

#include "platform/VideoPlayer.h"

#include <memory>

class QAudioOutput;
class QMediaPlayer;
class QVideoSink;

namespace platform {

// VideoPlayer on Qt Multimedia: a QMediaPlayer whose pictures arrive in a QVideoSink and are handed on as images
// (so the caller draws them inside its own clip, which a native QVideoWidget escapes), with a QAudioOutput on the
// default device where there is one.
class QtMultimediaVideoPlayer final : public VideoPlayer {
public:
    QtMultimediaVideoPlayer();
    ~QtMultimediaVideoPlayer() override;
    QtMultimediaVideoPlayer(const QtMultimediaVideoPlayer&) = delete;
    QtMultimediaVideoPlayer& operator=(const QtMultimediaVideoPlayer&) = delete;

    // Interface: VideoPlayer
    void setHandlers(Handlers handlers) override;
    void setSource(const QString& filePath) override;
    void play() override;
    void pause() override;
    void setPosition(std::int64_t milliseconds) override;
    std::int64_t position() const override;
    std::int64_t duration() const override;
    bool isPlaying() const override;
    bool hasVideo() const override;
    int videoTrackCount() const override;
    int audioTrackCount() const override;

    static VideoPlayerFactory factory();

private:
    // Shared with the player's signal connections, which outlive no part of this object but may fire while a
    // handler replaces the handlers.
    std::shared_ptr<Handlers> handlers_;
    std::unique_ptr<QMediaPlayer> player_;
    std::unique_ptr<QAudioOutput> audioOutput_;
    std::unique_ptr<QVideoSink> sink_;
};

} // namespace platform
