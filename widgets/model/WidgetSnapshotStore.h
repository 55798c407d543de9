#pragma once

#include "widgets/model/WidgetSnapshot.h"

#include "platform/Paths.h"

#include <QtCore/QString>

#include <cstdint>
#include <optional>

namespace platform {
class Entitlements;
} // namespace platform

namespace widgetmodel {

// The widget side of the snapshot file in the app group's container: where it lies and how it is read. No
// instances and no state; each load reads the file anew. Any thread, several at once.
namespace WidgetSnapshotStore {

inline constexpr const char* kAppGroupIdentifier = platform::Paths::kAppGroup;
inline constexpr char kFileName[] = "widget-snapshot.json";
inline constexpr std::int64_t kAcceptedSchemaVersion = 1;
// One snapshot is a few kilobytes; a larger file is damaged or planted and is not read into memory.
inline constexpr qint64 kMaxFileBytes = qint64(1) << 20;

// The container folder as the system's lookup answers it: none without the app-group entitlement.
std::optional<QString> containerURL(const platform::Paths& paths, const platform::Entitlements& entitlements);
// The file's path inside a container folder.
QString fileURL(const QString& container);

// The current snapshot, or none: no container, no file, an unreadable, empty, oversized or damaged file, or a
// document of another schema version all read alike as no snapshot, silently.
std::optional<WidgetSnapshot> load(const std::optional<QString>& container);
std::optional<WidgetSnapshot> load(const platform::Paths& paths, const platform::Entitlements& entitlements);
// The same rules for a file at a path of the caller's (fixtures, the render command).
std::optional<WidgetSnapshot> loadFile(const QString& path);

} // namespace WidgetSnapshotStore

} // namespace widgetmodel
