#pragma once

#include <QtCore/QString>
#include <QtGui/QImage>

#include <cstdint>
#include <functional>
#include <memory>

namespace platform {

// Plays one video file with its sound, and hands its pictures to the caller to draw. Main thread only: every
// handler runs on it, some of them inside the call that caused them (setSource() reports the loading status before
// it returns), so a handler must not destroy the player. Times are in milliseconds from the start of the media.
class VideoPlayer {
public:
    // Where the player is with its media, as the Mac's player item reports it.
    enum class MediaStatus { noMedia, loading, loaded, stalled, buffering, buffered, endOfMedia, invalidMedia };

    // Each handler may be empty (not told).
    struct Handlers {
        std::function<void(MediaStatus status)> statusChanged;
        // A decoder or resource error, with the backend's description.
        std::function<void(const QString& description)> failed;
        std::function<void()> positionChanged;
        // Playing, paused or stopped changed.
        std::function<void()> playbackStateChanged;
        // The picture to show now, in the video's own size.
        std::function<void(const QImage& frame)> frameChanged;
    };

    virtual ~VideoPlayer() = default;

    // Replaces every handler; empty Handlers tell no one.
    virtual void setHandlers(Handlers handlers) = 0;
    // Opens the file at the absolute path filePath; how that went arrives through the handlers.
    virtual void setSource(const QString& filePath) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void setPosition(std::int64_t milliseconds) = 0;
    virtual std::int64_t position() const = 0;
    // 0 while unknown.
    virtual std::int64_t duration() const = 0;
    virtual bool isPlaying() const = 0;
    virtual bool hasVideo() const = 0;
    virtual int videoTrackCount() const = 0;
    virtual int audioTrackCount() const = 0;
};

// Makes a player. Null when the process cannot play video (the media module is missing, say).
using VideoPlayerFactory = std::function<std::unique_ptr<VideoPlayer>()>;

} // namespace platform
