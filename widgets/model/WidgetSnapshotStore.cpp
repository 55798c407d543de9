#include "widgets/model/WidgetSnapshotStore.h"

#include "widgets/model/WidgetSnapshotCodec.h"

#include "platform/Entitlements.h"
#include "platform/Paths.h"
#include "platform/SafeFile.h"

#include <QtCore/QDir>

namespace widgetmodel {

namespace WidgetSnapshotStore {

std::optional<QString> containerURL(const platform::Paths& paths, const platform::Entitlements& entitlements)
{
    return paths.groupContainer(entitlements, QString::fromLatin1(kAppGroupIdentifier));
}

QString fileURL(const QString& container)
{
    return QDir(container).filePath(QString::fromLatin1(kFileName));
}

std::optional<WidgetSnapshot> loadFile(const QString& path)
{
    // SafeFile opens without blocking and reads only a regular file within the cap, so a FIFO or a link to
    // /dev/zero planted at the name is refused rather than waited on or read without end.
    platform::SafeFile::Options options;
    options.maxBytes = kMaxFileBytes;
    const auto bytes = platform::SafeFile::readAll(path, options);
    if (!bytes.ok()) return std::nullopt;
    std::optional<WidgetSnapshot> snapshot = WidgetSnapshotDecoder::shared().decode(bytes.value());
    if (!snapshot || snapshot->schemaVersion != kAcceptedSchemaVersion) return std::nullopt;
    return snapshot;
}

std::optional<WidgetSnapshot> load(const std::optional<QString>& container)
{
    if (!container) return std::nullopt;
    return loadFile(fileURL(*container));
}

std::optional<WidgetSnapshot> load(const platform::Paths& paths, const platform::Entitlements& entitlements)
{
    return load(containerURL(paths, entitlements));
}

} // namespace WidgetSnapshotStore

} // namespace widgetmodel
