#include "platform/media/QtMultimediaAudioPlayer.h"

#include "platform/AudioFileFormat.h"
#include "platform/media/MediaBackendChoice.h"

#include <QtCore/QFileInfo>
#include <QtCore/QUrl>
#include <QtMultimedia/QAudioDevice>
#include <QtMultimedia/QAudioOutput>
#include <QtMultimedia/QMediaDevices>
#include <QtMultimedia/QMediaPlayer>

namespace platform {

QtMultimediaAudioPlayer::QtMultimediaAudioPlayer() : failureHandler_(std::make_shared<FailureHandler>()) {}

QtMultimediaAudioPlayer::~QtMultimediaAudioPlayer()
{
    if (player_) player_->stop();
}

void QtMultimediaAudioPlayer::makePlayer()
{
    if (player_) return;
    // The first media object loads Qt's media backend: the FFmpeg one maps some hundred libraries (codecs, TLS,
    // SVG), about 20 MB that stay resident for the process's life. So it is made only for a sound that will play.
    chooseMediaBackend();
    output_ = std::make_unique<QAudioOutput>();
    player_ = std::make_unique<QMediaPlayer>();
    player_->setAudioOutput(output_.get());
    QObject::connect(player_.get(), &QMediaPlayer::errorOccurred, player_.get(),
                     [handler = failureHandler_](QMediaPlayer::Error, const QString& description) {
                         if (*handler) (*handler)(description);
                     });
}

Result<void, QString> QtMultimediaAudioPlayer::load(const QString& filePath)
{
    using R = Result<void, QString>;
    loaded_ = false;
    if (auto checked = checkAudioFile(filePath); !checked) return checked;

    // Qt 6.4's FFmpeg backend crashes in its render thread when it plays with no
    // audio device (a headless machine, a server), so there is nothing to play on.
    if (QMediaDevices::defaultAudioOutput().isNull())
        return R::failure(QStringLiteral("No audio output device is available"));

    makePlayer();
    player_->setSource(QUrl::fromLocalFile(QFileInfo(filePath).absoluteFilePath()));
    loaded_ = true;
    return R::success();
}

void QtMultimediaAudioPlayer::play()
{
    if (!loaded_) return;
    player_->setPosition(0);
    player_->play();
}

void QtMultimediaAudioPlayer::stop()
{
    if (player_) player_->stop();
}

void QtMultimediaAudioPlayer::setFailureHandler(FailureHandler handler)
{
    *failureHandler_ = std::move(handler);
}

bool QtMultimediaAudioPlayer::isPlaying() const
{
    return player_ && player_->playbackState() == QMediaPlayer::PlayingState;
}

AudioPlayerFactory QtMultimediaAudioPlayer::factory()
{
    return [] { return std::make_unique<QtMultimediaAudioPlayer>(); };
}

} // namespace platform
