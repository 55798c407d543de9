/*
 * Resolves an alert sound to a file, loads it into a fresh audio player and starts it, reporting
 * the outcome as a line of text. The new player replaces the current one only once its file has
 * loaded, so a silent, missing or unloadable sound leaves the one still playing alone.
 */
#include "battery/SoundPlayer.h"

#include "battery/CustomSoundManager.h"
#include "battery/StdoutLine.h"

#include <QtCore/QFileInfo>

namespace battery {

SoundPlayer::SoundPlayer(platform::AudioPlayerFactory makePlayer, SoundResources resources,
                         const CustomSoundManager* customSounds, LineSink lineSink)
    : makePlayer_(std::move(makePlayer)), resources_(std::move(resources)), customSounds_(customSounds),
      lineSink_(std::move(lineSink))
{
}

SoundPlayer::~SoundPlayer() = default;

void SoundPlayer::play(const AlertSound& sound)
{
    if (sound.isSilent()) {
        write(QStringLiteral("🔇 No sound to play"));
        return;
    }
    const std::optional<QString> path = resolve(sound);
    if (!path) {
        write(QStringLiteral("❌ Sound file not found: ") + sound.filename);
        return;
    }

    // An empty factory is treated like one that returns no player, since calling an empty
    // std::function throws.
    std::unique_ptr<platform::AudioPlayer> player = makePlayer_ ? makePlayer_() : nullptr;
    if (!player) {
        write(QStringLiteral("❌ Failed to play sound ") + sound.filename + QStringLiteral(": no audio output"));
        return;
    }
    if (auto loaded = player->load(*path); !loaded) {
        write(QStringLiteral("❌ Failed to play sound ") + sound.filename + QStringLiteral(": ") + loaded.error());
        return;
    }

    // The sound still playing ends here, before the new one starts.
    if (audioPlayer_) audioPlayer_->stop();
    audioPlayer_ = std::move(player);
    // Set before play() so that a failure at the start is reported too. The filename is copied
    // because sound is only a reference, which may be gone when the handler runs.
    audioPlayer_->setFailureHandler([this, filename = sound.filename](const QString& description) {
        write(QStringLiteral("❌ Failed to play sound ") + filename + QStringLiteral(": ") + description);
    });
    audioPlayer_->play();
    write(QStringLiteral("🔊 Playing sound: ") + sound.name + QStringLiteral(" (") + sound.filename + QLatin1Char(')'));
}

std::optional<QString> SoundPlayer::resolve(const AlertSound& sound) const
{
    if (sound.category == SoundCategory::custom) {
        return customSounds_ ? customSounds_->soundFileURL(sound) : std::nullopt;
    }
    // Only the extension the name carries is tried; "name" without a full stop has none.
    const qsizetype dot = sound.filename.lastIndexOf(QLatin1Char('.'));
    // The split is at the last full stop: "a.b.mp3" gives "a.b" and "mp3".
    const QString base = dot < 0 ? sound.filename : sound.filename.left(dot);
    const QString extension = dot < 0 ? QString() : sound.filename.mid(dot + 1);
    return resources_.urlForResource(base, extension);
}

void SoundPlayer::write(const QString& line) const
{
    if (lineSink_) {
        lineSink_(line);
    } else {
        writeStdoutLine(line);
    }
}

} // namespace battery
