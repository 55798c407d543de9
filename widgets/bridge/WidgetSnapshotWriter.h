#pragma once

#include "widgets/model/WidgetSnapshot.h"
#include "widgets/model/WidgetSnapshotStore.h"

#include "platform/Result.h"

#include <QtCore/QString>

#include <optional>

namespace widgetbridge {

// The application's side of the snapshot file: the write and the change test by which the bridge skips writes that
// would alter only timestamps. The reader and the container lookup are the widget model's (WidgetSnapshotStore.h).
namespace WidgetSnapshotStore {

enum class StoreError { noContainer };

// "App Group container K8ZRW2NQ5T.io.tarnwick.ambrel is unavailable (missing entitlement?)".
QString errorDescription(StoreError error);

// Why a write failed: noContainer, or the file system's refusal in words.
struct WriteError {
    std::optional<StoreError> storeError;
    QString description;

    bool operator==(const WriteError&) const = default;
};

// Writes snapshot to "widget-snapshot.json" in container: none fails with noContainer and touches nothing; otherwise
// the container folder is created with its parents when missing, and the bytes (encodeWidgetSnapshot) go to a
// temporary file beside the target that then replaces it in one rename (platform::AtomicFile), so a reader in
// another process sees the old file or the new one, never a part. Only a regular file (or nothing) at the name is
// replaced: a link there, dangling or not, is refused and never followed, and so is a folder. A failure leaves the
// previous file whole. Synchronous; any thread.
platform::Result<void, WriteError> write(const widgetmodel::WidgetSnapshot& snapshot,
                                         const std::optional<QString>& container);

} // namespace WidgetSnapshotStore

// Equal once generatedAt and every present device's lastSeen are set to one same time; known devices' lastSeen, the
// order of the devices and every other field count as they are.
bool equalsIgnoringTimestamps(const widgetmodel::WidgetSnapshot& a, const widgetmodel::WidgetSnapshot& b);

} // namespace widgetbridge
