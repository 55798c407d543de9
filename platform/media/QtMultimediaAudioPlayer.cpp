#include "platform/media/QtMultimediaAudioPlayer.h"

#include "platform/media/MediaBackendChoice.h"

#include <QtCore/QFile>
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
    const QFileInfo info(filePath);
    if (!info.isFile())
        return R::failure(QStringLiteral("The file \"") + info.fileName() + QStringLiteral("\" does not exist"));

    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) return R::failure(file.errorString());
    const QByteArray head = file.read(16);
    if (sniffContainer(head).isEmpty()) {
        return R::failure(QStringLiteral("The file \"") + info.fileName() +
                          QStringLiteral("\" is not in a supported audio format"));
    }

    // Qt 6.4's FFmpeg backend crashes in its render thread when it plays with no
    // audio device (a headless machine, a server), so there is nothing to play on.
    if (QMediaDevices::defaultAudioOutput().isNull())
        return R::failure(QStringLiteral("No audio output device is available"));

    makePlayer();
    player_->setSource(QUrl::fromLocalFile(info.absoluteFilePath()));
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

QString QtMultimediaAudioPlayer::sniffContainer(const QByteArray& head)
{
    if (head.size() >= 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WAVE") return QStringLiteral("wav");
    if (head.size() >= 12 && head.startsWith("FORM") && (head.mid(8, 4) == "AIFF" || head.mid(8, 4) == "AIFC"))
        return QStringLiteral("aiff");
    if (head.size() >= 8 && head.mid(4, 4) == "ftyp") return QStringLiteral("m4a");
    if (head.startsWith("ID3")) return QStringLiteral("mp3");
    // An MPEG audio frame header: 11 sync bits, then a layer that is not "reserved".
    if (head.size() >= 2) {
        const auto b0 = static_cast<unsigned char>(head[0]);
        const auto b1 = static_cast<unsigned char>(head[1]);
        if (b0 == 0xFF && (b1 & 0xE0) == 0xE0 && (b1 & 0x06) != 0) return QStringLiteral("mp3");
    }
    return {};
}

AudioPlayerFactory QtMultimediaAudioPlayer::factory()
{
    return [] { return std::make_unique<QtMultimediaAudioPlayer>(); };
}

} // namespace platform
