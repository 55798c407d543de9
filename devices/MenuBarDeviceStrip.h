#pragma once

#include "devices/BluetoothDevice.h"
#include "devices/MenuBarDevicePin.h"
#include "devices/MenuBarDeviceSegment.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace devices {

// The rules of the menu-bar pins as plain functions over values: the strip and its moves, the pins made from and
// refreshed by devices, the segments with their states, and the log texts. The pins manager applies them.

// How long a pin whose device went away keeps its last reading, and how long it then shows dimmed.
inline constexpr double kGraceSeconds = 60;
inline constexpr double kMissingSeconds = 1800;
// A live pin's lastSeen older than this is renewed by a segment pass.
inline constexpr double kLastSeenRenewalSeconds = 30;

// Where the icon sits among `pinCount` pins: min(index, count); a negative index puts it first.
std::size_t iconPosition(std::int64_t iconIndex, std::size_t pinCount);
// The pin identifiers in order with "ambrel.icon" at iconPosition.
QStringList stripItems(const std::vector<MenuBarDevicePin>& pins, std::int64_t iconIndex);

// The index after a pin was appended to `oldCount` pins: an icon that was last stays last, one among the pins
// keeps its place.
std::int64_t iconIndexAfterAppend(std::int64_t iconIndex, std::size_t oldCount);
// The index after the pin at `removedAt` went: one less when the pin was before the icon.
std::int64_t iconIndexAfterRemoval(std::int64_t iconIndex, std::size_t removedAt);

struct StripMove {
    std::vector<MenuBarDevicePin> pins;
    std::int64_t iconIndex = 0;
};
// The dragged item (pin identifier or "ambrel.icon") moved to the target's place: rightwards it lands just after
// the target, leftwards just before. None when the identifiers are equal or either is not in the strip.
std::optional<StripMove> moveStripItem(const std::vector<MenuBarDevicePin>& pins, std::int64_t iconIndex,
                                       const QString& draggedID, const QString& targetID);

// The first pin index matching the device, or none.
std::optional<std::size_t> firstMatch(const std::vector<MenuBarDevicePin>& pins, const BluetoothDevice& device);
// The first pin index with that identifier, or none.
std::optional<std::size_t> firstWithID(const std::vector<MenuBarDevicePin>& pins, const QString& pinID);

// A new pin for the device, seen now: its aliases sorted, so the identifier is the same on every run.
MenuBarDevicePin pinFor(const BluetoothDevice& device, const QDateTime& now);
// The pin refreshed from a device that shares an alias with it, connected or not: new aliases appended sorted
// after the pin's own (so its identifier stays), the device's name, its kind unless `other`, its lowest percent
// when it has one, and lastSeen renewed only while connected.
MenuBarDevicePin mergedPin(const MenuBarDevicePin& pin, const BluetoothDevice& device, const QDateTime& now);

// Whether the system can draw a symbol name.
using SymbolExists = std::function<bool(const QString&)>;

struct SegmentPass {
    std::vector<MenuBarDeviceSegment> segments;
    // The pins whose device is live and whose lastSeen is older than the renewal age: set them to the pass's now.
    std::vector<std::size_t> renewed;
};
// The segments now: live for a connected matching device; grace up to 60 s after lastSeen (a future lastSeen
// included); missing up to 1800 s; nothing later. Missing segments are dropped while any other is shown. Empty
// when monitoring is off.
SegmentPass computeSegments(const std::vector<MenuBarDevicePin>& pins, const std::vector<BluetoothDevice>& devices,
                            bool monitoringEnabled, const QDateTime& now, const SymbolExists& symbolExists);

// "<name> <percent>%|?% live|grace|missing", the name from the first pin with the segment's identifier, else the
// identifier.
QString segmentLogLine(const MenuBarDeviceSegment& segment, const std::vector<MenuBarDevicePin>& pins);
// "Menu bar pins: " and the segments' lines joined by " · ", or "none shown".
QString segmentsLogLine(const std::vector<MenuBarDeviceSegment>& segments, const std::vector<MenuBarDevicePin>& pins);

// A device name for one line: 30 user-perceived characters or fewer stay whole, a longer one keeps its first 29
// and "…".
QString cutDeviceName(const QString& name);

} // namespace devices
