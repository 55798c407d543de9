#include "battery/SoundResources.h"

#include "battery/AlertSound.h"
#include "platform/BundleInfo.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace battery {

SoundResources SoundResources::bundled()
{
    const QString base = platform::BundleInfo::main().bundlePath();
    return SoundResources(base.isEmpty() ? QString() : base + QStringLiteral("/Resources/Sounds"));
}

std::optional<QString> SoundResources::urlForResource(const QString& name, const QString& extension) const
{
    if (directory_.isEmpty()) return std::nullopt;
    const QString filename = extension.isEmpty() ? name : name + QLatin1Char('.') + extension;
    if (!isPlainSoundFileName(filename)) return std::nullopt;
    const QFileInfo info(QDir(directory_).filePath(filename));
    if (!info.isFile()) return std::nullopt;
    return info.filePath();
}

QStringList SoundResources::urlsForResources(const QString& extension) const
{
    if (directory_.isEmpty() || extension.isEmpty()) return {};
    QStringList paths;
    const QDir dir(directory_);
    // Exact, case-sensitive extension, as a bundle lookup would match it.
    const auto entries = dir.entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (entry.suffix() == extension) paths << entry.filePath();
    }
    return paths;
}

} // namespace battery
