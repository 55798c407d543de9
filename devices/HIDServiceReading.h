#pragma once

#include "devices/BluetoothDevice.h"
#include "devices/DeviceKind.h"
#include "platform/Value.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <compare>
#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace devices {

// How the registry HID reader turns one registry service into a device: pure functions over property dictionaries,
// with no registry, clock or log, so they are tested with tables and fuzzed.

// One HID usage pair (primary usage page, primary usage).
struct HIDUsage {
    qint64 page = 0;
    qint64 usage = 0;

    friend auto operator<=>(const HIDUsage&, const HIDUsage&) = default;
};

// A product across its registry entries: vendor id (76 folded into 1452) and product id.
struct HIDProductKey {
    qint64 vendorID = 0;
    qint64 productID = 0;

    friend auto operator<=>(const HIDProductKey&, const HIDProductKey&) = default;
};

std::size_t qHash(const HIDUsage& usage, std::size_t seed = 0) noexcept;
std::size_t qHash(const HIDProductKey& key, std::size_t seed = 0) noexcept;

// The usages each product shows on its "IOHIDDevice" entries, built afresh at every scan.
using HIDUsageMap = std::map<HIDProductKey, std::set<HIDUsage>>;

// The watched service classes in scan order, with the kind the class alone suggests.
struct WatchedHIDClass {
    QString name;
    std::optional<DeviceKind> kind;
};
const std::vector<WatchedHIDClass>& watchedHIDClasses();

// A property's integer value when it is a number (any CFNumber kind; a double is cut toward zero). A Boolean, a
// string, NaN, an infinity or a number beyond 64 bits is no number.
std::optional<qint64> hidIntegerValue(const platform::Value& value);

// Vendor ids 76 (Apple's Bluetooth SIG id) and 1452 (its USB id) both mean Apple.
bool isAppleVendorID(qint64 vendorID);

// Adds the usage pair of one "IOHIDDevice" entry to the map. An entry where "VendorID", "ProductID",
// "PrimaryUsagePage" or "PrimaryUsage" is missing or no number, or whose vendor or product id is 0, adds nothing.
void addHIDUsage(HIDUsageMap& map, const platform::Value::Dictionary& hidDevice);

// The kind by the rules in order: Apple's product table, the trackpad, mouse and keyboard words, "controller", then
// the usages (only when the class suggests no kind), then the class's kind (Apple turns mouse and keyboard into the
// Magic ones).
DeviceKind classifyHIDKind(const QString& rawName, qint64 vendorID, qint64 productID, const std::set<HIDUsage>& usages,
                           std::optional<DeviceKind> classKind);

// The raw name trimmed of horizontal whitespace at both ends (line breaks stay); the kind's display name when that
// leaves nothing or "Bluetooth Device".
QString hidDisplayName(const QString& rawName, DeviceKind kind);

// One service read: the device handed over and what the unclassified line tells of it.
struct HIDServiceReading {
    BluetoothDevice device;
    // "Product" when it is a string, else "Bluetooth Device".
    QString rawName;
    qint64 vendorID = 0;
    qint64 productID = 0;
    std::set<HIDUsage> usages;
};

// One service of a watched class from its whole property dictionary; none when the dictionary is empty or
// "BatteryPercent" is missing or no number. The percent is passed on unchanged, also outside 0…100; one beyond
// what an int holds leaves the battery without a level, but the device is still listed.
std::optional<HIDServiceReading> readHIDService(const platform::Value::Dictionary& properties, const QString& className,
                                                const HIDUsageMap& usages, const QDateTime& now);

// "IOReg: unclassified HID device '<name>' vid=0x.. pid=0x.. class=<class> usages=[p/u,…]"; the name is escaped for
// the log, the usages in lower-case hex sorted as text.
QString unclassifiedHIDLine(const HIDServiceReading& reading, const QString& className);

} // namespace devices
