#include "widgets/bridge/WidgetSnapshotWriter.h"

#include "widgets/shared/WidgetSnapshotCodec.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>

namespace WidgetSnapshotStore {

namespace {

using WriteResult = platform::Result<void, WriteError>;

WriteResult failure(QString description)
{
    return WriteResult::failure({std::nullopt, std::move(description)});
}

} // namespace

QString errorDescription(StoreError error)
{
    switch (error) {
    case StoreError::noContainer:
        break;
    }
    return QStringLiteral("App Group container %1 is unavailable (missing entitlement?)")
        .arg(QString::fromLatin1(kAppGroupIdentifier));
}

WriteResult write(const WidgetSnapshot& snapshot, const std::optional<QString>& container)
{
    if (!container) return WriteResult::failure({StoreError::noContainer, errorDescription(StoreError::noContainer)});
    const QByteArray bytes = encodeWidgetSnapshot(snapshot);
    if (!QDir().mkpath(*container))
        return failure(QStringLiteral("The folder %1 could not be created.").arg(QDir::toNativeSeparators(*container)));
    QSaveFile file(fileURL(*container));
    // A folder or a link to one at the name cannot be replaced; QSaveFile would report only its own temporary file.
    if (QFileInfo(file.fileName()).isDir())
        return failure(QStringLiteral("The file %1 could not be written: it is a folder.").arg(file.fileName()));
    // The explicit flush matters: commit() closes the file first, and a short write at that point (a full disk, a
    // file-size limit) would go unnoticed and the truncated file would replace the good one.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush() || !file.commit())
        return failure(QStringLiteral("The file %1 could not be written: %2").arg(file.fileName(), file.errorString()));
    return WriteResult::success();
}

} // namespace WidgetSnapshotStore

bool equalsIgnoringTimestamps(const WidgetSnapshot& a, const WidgetSnapshot& b)
{
    const auto neutral = [](WidgetSnapshot snapshot) {
        const QDateTime distantPast = QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
        snapshot.generatedAt = distantPast;
        for (WidgetDevice& device : snapshot.devices)
            device.lastSeen = distantPast;
        return snapshot;
    };
    return neutral(a) == neutral(b);
}
