/*
 * Turns a sound's name into a .wav path in one folder and plays it on a newly made player; play()
 * and beep() both end in playFile(), which returns silently when something is missing.
 */
#include "platform/SystemSounds.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace platform {

bool SystemSounds::isKnownName(const QString& name)
{
    return name == QLatin1String(kTink) || name == QLatin1String(kGlass) || name == QLatin1String(kBasso);
}

QString SynthesizedSystemSounds::bundledFolder()
{
    // An empty folder makes playFile() return at once, so an object built with it stays silent.
    if (!QCoreApplication::instance()) return {};
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Resources/SystemSounds"));
}

SynthesizedSystemSounds::SynthesizedSystemSounds(AudioPlayerFactory makePlayer, QString folder)
    : makePlayer_(std::move(makePlayer)), folder_(std::move(folder))
{
}

void SynthesizedSystemSounds::play(const QString& name)
{
    // Only the known names: a name is never a path into the folder.
    if (isKnownName(name)) playFile(name);
}

void SynthesizedSystemSounds::beep()
{
    // Goes past play(), whose name check would reject "beep".
    playFile(QStringLiteral("beep"));
}

void SynthesizedSystemSounds::playFile(const QString& baseName)
{
    if (!makePlayer_ || folder_.isEmpty()) return;
    const QString path = QDir(folder_).filePath(baseName + QStringLiteral(".wav"));
    if (!QFileInfo(path).isFile()) return;
    std::unique_ptr<AudioPlayer> player = makePlayer_();
    // playing_ is untouched until load() succeeds, so a failed load leaves the earlier player in
    // place.
    if (!player || !player->load(path)) return;
    // The old player goes first, which ends its sound.
    playing_ = std::move(player);
    playing_->play();
}

} // namespace platform
