#pragma once

#include "devices/BluetoothDevice.h"
#include "devices/DeviceKind.h"
#include "platform/Value.h"

#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace devices {

// The five battery properties a paired classic device may carry, in the order the poller reads them.
enum class ClassicLevelProperty { single, left, right, caseLevel, headset };

// Looks one property up on the device object as it is now; none when the device has no such property.
using ClassicPropertyLookup = std::function<std::optional<platform::Value>(ClassicLevelProperty)>;

// What the classic-Bluetooth poller reads of one connected paired device, before it becomes a BluetoothDevice.
// Plain value, no platform: the poller and its fuzz target share it.
struct ClassicDeviceReading {
    // The device's name with horizontal whitespace trimmed (line breaks stay); empty when it has none.
    QString trimmedName;
    // trimmedName, or empty when that is only a Bluetooth address.
    QString name;
    // The address string lower-cased; empty when the device has none.
    QString address;
    // 1…100 each, none when absent; `single` holds the headset level when the other four are all absent.
    std::optional<int> single;
    std::optional<int> left;
    std::optional<int> right;
    std::optional<int> caseLevel;
    // One per present earbud level (left, right, case), else one `single`; empty when nothing was reported.
    std::vector<BluetoothBattery> batteries;
    DeviceKind kind = DeviceKind::other;

    bool reportsLevel() const { return !batteries.empty(); }
};

// A level counts when the value is a number (of any numeric type; a Boolean or the text "80" is none) whose integer
// part lies in 1…100; 80.6 gives 80.
std::optional<int> classicLevelFromValue(const std::optional<platform::Value>& value);

// The kind from the lower-cased name's words, else from the Class of Device (major class in bits 8–12: 4 audio gives
// headphones; 5 peripheral gives keyboard with bit 6, else mouse with bit 7, else other); then a device that
// reported an earbud level (left, right or case) and came out headphones or other is AirPods.
DeviceKind classicDeviceKind(const QString& name, std::uint32_t classOfDevice, bool reportedEarbudLevel);

// Reads one connected device. The headset property is looked up only when the other four are all absent.
ClassicDeviceReading readClassicDevice(const std::optional<QString>& name, const std::optional<QString>& addressString,
                                       std::uint32_t classOfDevice, const ClassicPropertyLookup& lookup);

// "kvc:" and the lower-cased address; without an address, "kvc:" and the lower-cased display name.
QString classicDeviceID(const ClassicDeviceReading& reading, const QString& displayName);

// The Class of Device as the diagnostics describe it: "no CoD, LE-only", "computer", "phone", "audio",
// "peripheral[/keyboard+pointing]" or "major 0x<hex>".
QString classOfDeviceDescription(std::uint32_t classOfDevice);

// The last two parts of an address string, lower-cased, cut at every "-" and ":" (empty parts dropped) and joined
// by ":"; all parts when there are fewer.
QString addressTail(const QString& addressString);

} // namespace devices
