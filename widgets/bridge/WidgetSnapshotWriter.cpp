#include "widgets/bridge/WidgetSnapshotWriter.h"

#include "widgets/model/WidgetSnapshotCodec.h"

#include "platform/AtomicFile.h"

#include <QtCore/QDir>

namespace widgetbridge {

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
        .arg(QString::fromLatin1(widgetmodel::WidgetSnapshotStore::kAppGroupIdentifier));
}

WriteResult write(const widgetmodel::WidgetSnapshot& snapshot, const std::optional<QString>& container)
{
    if (!container) return WriteResult::failure({StoreError::noContainer, errorDescription(StoreError::noContainer)});
    const QByteArray bytes = widgetmodel::encodeWidgetSnapshot(snapshot);
    if (!QDir().mkpath(*container))
        return failure(QStringLiteral("The folder %1 could not be created.").arg(QDir::toNativeSeparators(*container)));
    // The extension reads this name from the shared container: a link planted there must not send the snapshot
    // into a file elsewhere, nor create one where a dangling link points.
    const QString path = widgetmodel::WidgetSnapshotStore::fileURL(*container);
    platform::AtomicFile::Options options;
    options.mode = 0644;
    options.refuseLinks = true;
    // Written again from the app's state at every start and change, so a power cut may cost the last write only.
    options.durable = false;
    if (const auto written = platform::AtomicFile::write(path, bytes, options); !written)
        return failure(QStringLiteral("The file %1 could not be written: %2").arg(path, written.error().problem));
    return WriteResult::success();
}

} // namespace WidgetSnapshotStore

bool equalsIgnoringTimestamps(const widgetmodel::WidgetSnapshot& a, const widgetmodel::WidgetSnapshot& b)
{
    const auto neutral = [](widgetmodel::WidgetSnapshot snapshot) {
        const QDateTime distantPast = QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
        snapshot.generatedAt = distantPast;
        for (widgetmodel::WidgetDevice& device : snapshot.devices)
            device.lastSeen = distantPast;
        return snapshot;
    };
    return neutral(a) == neutral(b);
}

} // namespace widgetbridge
