/*
 * Wraps a QMediaPlayer and turns its signals into calls of the caller's handlers. The constructor
 * builds the player, the optional audio output and the video sink, then connects lambdas that look
 * up the current handler each time a signal fires, so handlers may be set or replaced at any
 * point. Frames leave the sink as images, while the playback calls and queries go straight to the
 * player.
 */
#include "platform/media/QtMultimediaVideoPlayer.h"

#include "platform/media/MediaBackendChoice.h"

#include <QtCore/QFileInfo>
#include <QtCore/QUrl>
#include <QtMultimedia/QAudioDevice>
#include <QtMultimedia/QAudioOutput>
#include <QtMultimedia/QMediaDevices>
#include <QtMultimedia/QMediaMetaData>
#include <QtMultimedia/QMediaPlayer>
#include <QtMultimedia/QVideoFrame>
#include <QtMultimedia/QVideoSink>

namespace platform {

namespace {

VideoPlayer::MediaStatus toMediaStatus(QMediaPlayer::MediaStatus status)
{
    using S = VideoPlayer::MediaStatus;
    switch (status) {
    case QMediaPlayer::NoMedia:
        return S::noMedia;
    case QMediaPlayer::LoadingMedia:
        return S::loading;
    case QMediaPlayer::LoadedMedia:
        return S::loaded;
    case QMediaPlayer::StalledMedia:
        return S::stalled;
    case QMediaPlayer::BufferingMedia:
        return S::buffering;
    case QMediaPlayer::BufferedMedia:
        return S::buffered;
    case QMediaPlayer::EndOfMedia:
        return S::endOfMedia;
    case QMediaPlayer::InvalidMedia:
        return S::invalidMedia;
    }
    // Only a value outside the enumerators above gets here. Without a default case a compiler can
    // still warn about an enumerator left out.
    return S::noMedia;
}

} // namespace

QtMultimediaVideoPlayer::QtMultimediaVideoPlayer() : handlers_(std::make_shared<Handlers>())
{
    // Must come before the QMediaPlayer below, since Qt settles on its media backend when
    // multimedia is first used.
    chooseMediaBackend();
    player_ = std::make_unique<QMediaPlayer>();
    // Qt 6.4's FFmpeg backend crashes in its audio thread without an output device, so the sound track (if any)
    // is played only where there is one; volume and muting stay at their defaults.
    if (!QMediaDevices::defaultAudioOutput().isNull()) {
        audioOutput_ = std::make_unique<QAudioOutput>();
        player_->setAudioOutput(audioOutput_.get());
    }
    sink_ = std::make_unique<QVideoSink>();
    player_->setVideoSink(sink_.get());

    QMediaPlayer* player = player_.get();
    // The lambdas capture this shared block and not the object itself, so the block lives as long
    // as any connection that reads it.
    const std::shared_ptr<Handlers> handlers = handlers_;
    QObject::connect(player, &QMediaPlayer::errorOccurred, player,
                     [handlers](QMediaPlayer::Error error, const QString& description) {
                         if (error == QMediaPlayer::NoError) return;
                         // The handler is copied before the call: if it calls setHandlers, the
                         // stored function is overwritten while the copy is still running.
                         if (const auto failed = handlers->failed) failed(description);
                     });
    QObject::connect(player, &QMediaPlayer::mediaStatusChanged, player, [handlers](QMediaPlayer::MediaStatus status) {
        if (const auto changed = handlers->statusChanged) changed(toMediaStatus(status));
    });
    QObject::connect(player, &QMediaPlayer::positionChanged, player, [handlers] {
        if (const auto changed = handlers->positionChanged) changed();
    });
    QObject::connect(player, &QMediaPlayer::playbackStateChanged, player, [handlers] {
        if (const auto changed = handlers->playbackStateChanged) changed();
    });
    QObject::connect(sink_.get(), &QVideoSink::videoFrameChanged, player, [handlers](const QVideoFrame& frame) {
        // toImage runs only when a handler is set, so frames nobody wants cost no conversion.
        if (const auto changed = handlers->frameChanged) changed(frame.toImage());
    });
}

QtMultimediaVideoPlayer::~QtMultimediaVideoPlayer()
{
    // Nothing is told of the player's own teardown.
    player_->disconnect();
    sink_->disconnect();
    player_->stop();
    // Members are destroyed in reverse order, the sink before the player, so the player lets go of
    // the sink first.
    player_->setVideoSink(nullptr);
}

// Writes into the existing block. Pointing handlers_ at a new one would leave the connections
// reading the old handlers.
void QtMultimediaVideoPlayer::setHandlers(Handlers handlers)
{
    *handlers_ = std::move(handlers);
}

void QtMultimediaVideoPlayer::setSource(const QString& filePath)
{
    // A relative path is resolved against the working directory: clips/a.mp4 started from /srv
    // opens /srv/clips/a.mp4.
    player_->setSource(QUrl::fromLocalFile(QFileInfo(filePath).absoluteFilePath()));
}

void QtMultimediaVideoPlayer::play()
{
    player_->play();
}

void QtMultimediaVideoPlayer::pause()
{
    player_->pause();
}

void QtMultimediaVideoPlayer::setPosition(std::int64_t milliseconds)
{
    player_->setPosition(milliseconds);
}

std::int64_t QtMultimediaVideoPlayer::position() const
{
    return player_->position();
}

std::int64_t QtMultimediaVideoPlayer::duration() const
{
    return player_->duration();
}

bool QtMultimediaVideoPlayer::isPlaying() const
{
    // Paused and stopped both count as not playing.
    return player_->playbackState() == QMediaPlayer::PlayingState;
}

bool QtMultimediaVideoPlayer::hasVideo() const
{
    return player_->hasVideo();
}

int QtMultimediaVideoPlayer::videoTrackCount() const
{
    return static_cast<int>(player_->videoTracks().size());
}

int QtMultimediaVideoPlayer::audioTrackCount() const
{
    return static_cast<int>(player_->audioTracks().size());
}

VideoPlayerFactory QtMultimediaVideoPlayer::factory()
{
    return [] { return std::make_unique<QtMultimediaVideoPlayer>(); };
}

} // namespace platform
