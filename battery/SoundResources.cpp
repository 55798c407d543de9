/*
 * Finds sound files in one folder, either a single file by name and extension or all files with
 * given extensions. An empty folder path means there are no resources, and both lookups then
 * return nothing.
 */
#include "battery/SoundResources.h"

#include "battery/AlertSound.h"
#include "platform/BundleInfo.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <vector>

namespace battery {

SoundResources SoundResources::bundled()
{
    const QString base = platform::BundleInfo::main().bundlePath();
    // An empty bundle path stays empty; with the suffix added it would point at
    // "/Resources/Sounds" in the file system root.
    return SoundResources(base.isEmpty() ? QString() : base + QStringLiteral("/Resources/Sounds"));
}

std::optional<QString> SoundResources::urlForResource(const QString& name, const QString& extension) const
{
    if (directory_.isEmpty()) return std::nullopt;
    const QString filename = extension.isEmpty() ? name : name + QLatin1Char('.') + extension;
    // Checked before joining, because QDir::filePath returns an absolute name unchanged.
    if (!isPlainSoundFileName(filename)) return std::nullopt;
    const QFileInfo info(QDir(directory_).filePath(filename));
    if (!info.isFile()) return std::nullopt;
    return info.filePath();
}

QStringList SoundResources::urlsForResources(const QStringList& extensions) const
{
    if (directory_.isEmpty()) return {};
    // One group per extension keeps the caller's order ahead of the name order: for mp3 then wav,
    // "b.mp3" comes before "a.wav".
    std::vector<QStringList> byExtension(static_cast<std::size_t>(extensions.size()));
    const QDir dir(directory_);
    const auto entries = dir.entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo& entry : entries) {
        // Exact, case-sensitive extension, as a bundle lookup would match it.
        const qsizetype at = extensions.indexOf(entry.suffix());
        if (at >= 0 && !extensions.at(at).isEmpty()) byExtension[static_cast<std::size_t>(at)] << entry.filePath();
    }
    QStringList paths;
    for (const QStringList& group : byExtension)
        paths += group;
    return paths;
}

} // namespace battery
