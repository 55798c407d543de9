#pragma once

#include "battery/DeviceBatteryReading.h"
#include "battery/JsonCoding.h"
#include "devices/DeviceKind.h"
#include "platform/Result.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QJsonObject>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <cstddef>
#include <optional>
#include <vector>

namespace devices {

// One battery of a device. Plain value: copied, compared and hashed, safe to read on any thread.
struct BluetoothBattery {
    enum class Slot { single, left, right, caseCompartment };

    Slot slot = Slot::single;
    // Percent as the source gives it, not clamped (a device may report above 100; views clamp what they draw);
    // none when the source has no level for it.
    std::optional<int> percent;
    bool isCharging = false;
    // The level is an estimate rather than an exact reading.
    bool isApproximate = false;

    // The case name: "single", "left", "right", "caseCompartment".
    static QString rawValue(Slot slot);
    // Exactly one of the four raw values; nothing for any other text.
    static std::optional<Slot> slotFromRawValue(const QString& raw);

    // {"slot":…,"percent":…,"isCharging":…,"isApproximate":…}, keys in that order; "percent" left out when
    // there is no level.
    QByteArray toJson() const;
    // "slot", "isCharging" and "isApproximate" are required; "percent" may be missing or null (no level). An
    // unknown slot, a fractional percent or one outside int fails the whole value.
    static platform::Result<BluetoothBattery, battery::DecodingError> fromJson(const QJsonObject& object);

    bool operator==(const BluetoothBattery&) const = default;
};

std::size_t qHash(BluetoothBattery::Slot slot, std::size_t seed = 0) noexcept;
std::size_t qHash(const BluetoothBattery& battery, std::size_t seed = 0) noexcept;

// One external device with its batteries, as a source reads it or as the device service merges it. Plain value:
// copied, compared and hashed, never shared; lists and views identify it by `id`. It has no JSON form of its
// own: the formats that store devices copy the fields they need.
struct BluetoothDevice {
    // The reader that produced a reading. The case order is no priority; the merge keeps its own orders.
    enum class Source { ioregHID, bleContinuity, iobluetoothKVC, gattBattery, logitechHIDPP, companionProxy };

    // Begins with the prefix of the source that made it: "kvc:", "hid:", "ble:n:", "ble:p:", "gatt:", "watch:",
    // "mock:". Unique within one source's collection.
    QString id;
    // Every identifier this physical device is known under: its own id for a single reading, the union of the
    // merged readings' sets for a merged device. Hiding and pinning work on it.
    QSet<QString> aliasIDs;
    // May be empty; views then show kind.displayName().
    QString name;
    DeviceKind kind = DeviceKind::other;
    // In the order the source gives them; may be empty.
    std::vector<BluetoothBattery> batteries;
    bool isConnected = false;
    // The levels are a live reading rather than remembered ones.
    bool isReadingLive = false;
    QDateTime lastSeen;
    // For a merged device, the source of its primary reading.
    Source source = Source::ioregHID;

    // The case name: "ioregHID", "bleContinuity", …
    static QString rawValue(Source source);
    // Exactly one of the six raw values, letter case included; nothing for any other text.
    static std::optional<Source> sourceFromRawValue(const QString& raw);

    // The level of the device as a whole: the lowest level of its batteries, except that for an earbud kind
    // the buds' levels (left, right) win over the case's as long as one bud has a level. None when no battery
    // has a level.
    std::optional<int> lowestPercent() const;

    // All nine fields; `aliasIDs` as a set, `lastSeen` to the millisecond.
    bool operator==(const BluetoothDevice&) const = default;
};

std::size_t qHash(BluetoothDevice::Source source, std::size_t seed = 0) noexcept;
// Equal devices hash alike; the alias set is mixed independently of its order.
std::size_t qHash(const BluetoothDevice& device, std::size_t seed = 0) noexcept;

// What the alert rules read of a device: its id, alias set, name (for logs), connection and live-reading state
// and lowestPercent().
battery::DeviceBatteryReading toDeviceBatteryReading(const BluetoothDevice& device);
} // namespace devices
