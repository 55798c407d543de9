/*
 * Turns the property dictionaries of HID registry services into BluetoothDevice values with an id,
 * a name, a kind and one battery. A scan first collects usages with addHIDUsage; readHIDService
 * then looks its product up in that map, so both must fold Apple's two vendor ids in the same way.
 * classifyHIDKind settles the kind from product id, name, usages and class, and hidDisplayName
 * falls back to that kind when the driver gives no usable name. The state kept between calls is
 * limited to constant tables.
 */
#include "devices/HIDServiceReading.h"

#include "platform/LogEscaping.h"

#include <QtCore/QHashFunctions>
#include <QtCore/QStringList>

#include <algorithm>
#include <cmath>
#include <utility>

namespace devices {

namespace {

using platform::Value;

constexpr qint64 kAppleBluetoothVendorID = 76;
constexpr qint64 kAppleUSBVendorID = 1452;
// What the driver names a device that has no product name; the display name then falls back to the kind's.
const QString kUnnamedDevice = QStringLiteral("Bluetooth Device");

const std::map<qint64, DeviceKind>& appleProductKinds()
{
    // Built once, on the first call; later calls return a reference to the same map.
    static const std::map<qint64, DeviceKind> table = [] {
        std::map<qint64, DeviceKind> t;
        for (qint64 id : {0x269, 0x30D, 0x323})
            t.emplace(id, DeviceKind::magicMouse);
        for (qint64 id : {0x265, 0x30E, 0x324})
            t.emplace(id, DeviceKind::magicTrackpad);
        for (qint64 id : {0x22C, 0x22D, 0x22E, 0x239, 0x23A, 0x23B, 0x255, 0x256, 0x257, 0x267, 0x26C, 0x29A, 0x29C,
                          0x29F, 0x320, 0x321, 0x322})
            t.emplace(id, DeviceKind::magicKeyboard);
        return t;
    }();
    return table;
}

// A missing key and a value that is no number both give nullopt, so callers need only one check.
std::optional<qint64> integerProperty(const Value::Dictionary& properties, const char* key)
{
    const auto it = properties.find(QString::fromLatin1(key));
    if (it == properties.end()) return std::nullopt;
    return hidIntegerValue(it->second);
}

std::optional<QString> stringProperty(const Value::Dictionary& properties, const char* key)
{
    const auto it = properties.find(QString::fromLatin1(key));
    if (it == properties.end()) return std::nullopt;
    return it->second.asString();
}

QString hex(qint64 value)
{
    return QString::number(value, 16);
}

} // namespace

std::size_t qHash(const HIDUsage& usage, std::size_t seed) noexcept
{
    return qHashMulti(seed, usage.page, usage.usage);
}

std::size_t qHash(const HIDProductKey& key, std::size_t seed) noexcept
{
    return qHashMulti(seed, key.vendorID, key.productID);
}

const std::vector<WatchedHIDClass>& watchedHIDClasses()
{
    static const std::vector<WatchedHIDClass> classes{
        {QStringLiteral("AppleDeviceManagementHIDEventService"), std::nullopt},
        {QStringLiteral("AppleBluetoothHIDKeyboard"), DeviceKind::keyboard},
        {QStringLiteral("BNBMouseDevice"), DeviceKind::mouse},
        {QStringLiteral("BNBTrackpadDevice"), DeviceKind::magicTrackpad},
    };
    return classes;
}

std::optional<qint64> hidIntegerValue(const Value& value)
{
    // Integers are tried first because a 64-bit value above 2^53 could lose its lowest digits on
    // the way through a double.
    if (const auto integer = value.asInt64()) return integer;
    const auto real = value.asDouble();
    // 2^63 itself does not fit; every double below it does once cut toward zero.
    if (!real || !std::isfinite(*real) || std::fabs(*real) >= 9223372036854775808.0) return std::nullopt;
    // The range check above has to come first, since casting a double that does not fit is
    // undefined behaviour. 3.9 becomes 3 and -3.9 becomes -3.
    return static_cast<qint64>(*real);
}

bool isAppleVendorID(qint64 vendorID)
{
    return vendorID == kAppleBluetoothVendorID || vendorID == kAppleUSBVendorID;
}

void addHIDUsage(HIDUsageMap& map, const Value::Dictionary& hidDevice)
{
    const auto vendorID = integerProperty(hidDevice, "VendorID");
    const auto productID = integerProperty(hidDevice, "ProductID");
    const auto page = integerProperty(hidDevice, "PrimaryUsagePage");
    const auto usage = integerProperty(hidDevice, "PrimaryUsage");
    // readHIDService uses 0 for a missing id. Keeping zero ids out of the map means a service
    // without ids cannot pick up the usages of some unrelated entry.
    if (!vendorID || !productID || !page || !usage || *vendorID == 0 || *productID == 0) return;
    // Product 0x269 seen under vendor 76 and under vendor 1452 ends up in one entry, so the usages
    // of both are merged.
    const qint64 vendor = isAppleVendorID(*vendorID) ? kAppleUSBVendorID : *vendorID;
    map[HIDProductKey{vendor, *productID}].insert(HIDUsage{*page, *usage});
}

DeviceKind classifyHIDKind(const QString& rawName, qint64 vendorID, qint64 productID, const std::set<HIDUsage>& usages,
                           std::optional<DeviceKind> classKind)
{
    const bool apple = isAppleVendorID(vendorID);
    if (apple) {
        // Product ids are unique only within a vendor, so the table is consulted for Apple's
        // vendor ids alone.
        const auto it = appleProductKinds().find(productID);
        if (it != appleProductKinds().end()) return it->second;
    }
    // The order decides when a name fits several word lists: trackpad words win over mouse words,
    // and those over keyboard words. A trackpad gets the Magic kind whoever made it, while mouse
    // and keyboard depend on the vendor.
    if (DeviceKind::classify(rawName, trackpadNameWords())) return DeviceKind::magicTrackpad;
    if (DeviceKind::classify(rawName, mouseNameWords())) return apple ? DeviceKind::magicMouse : DeviceKind::mouse;
    if (DeviceKind::classify(rawName, keyboardNameWords()))
        return apple ? DeviceKind::magicKeyboard : DeviceKind::keyboard;
    if (rawName.toLower().contains(QLatin1String("controller"))) return DeviceKind::gameController;
    // The pairs are tested in a fixed order and the first hit wins: a product that shows both 1/2
    // and 1/6 becomes a mouse, not a keyboard.
    if (!classKind) {
        const auto has = [&usages](qint64 page, qint64 usage) { return usages.count(HIDUsage{page, usage}) > 0; };
        if (has(0x0D, 0x05)) return DeviceKind::magicTrackpad;
        if (has(0x01, 0x02)) return apple ? DeviceKind::magicMouse : DeviceKind::mouse;
        if (has(0x01, 0x06)) return apple ? DeviceKind::magicKeyboard : DeviceKind::keyboard;
        if (has(0x01, 0x05) || has(0x01, 0x04)) return DeviceKind::gameController;
        return DeviceKind::other;
    }
    // An Apple "BNBMouseDevice" with an unlisted product id and a name that matches no word ends
    // here as magicMouse. A class kind of magicTrackpad passes through unchanged.
    if (apple && *classKind == DeviceKind::mouse) return DeviceKind::magicMouse;
    if (apple && *classKind == DeviceKind::keyboard) return DeviceKind::magicKeyboard;
    return *classKind;
}

QString hidDisplayName(const QString& rawName, DeviceKind kind)
{
    const QString trimmed = trimmedHorizontalWhitespace(rawName);
    // The comparison follows the trimming, so the placeholder name with spaces around it also
    // counts as unnamed. It is case-sensitive.
    if (trimmed.isEmpty() || trimmed == kUnnamedDevice) return kind.displayName();
    return trimmed;
}

std::optional<HIDServiceReading> readHIDService(const Value::Dictionary& properties, const QString& className,
                                                const HIDUsageMap& usages, const QDateTime& now)
{
    if (properties.empty()) return std::nullopt;
    const auto percent = integerProperty(properties, "BatteryPercent");
    if (!percent) return std::nullopt;

    HIDServiceReading reading;
    reading.rawName = stringProperty(properties, "Product").value_or(kUnnamedDevice);
    reading.vendorID = integerProperty(properties, "VendorID").value_or(0);
    reading.productID = integerProperty(properties, "ProductID").value_or(0);
    const QString address = stringProperty(properties, "DeviceAddress").value_or(QString()).toLower();
    const auto flags = integerProperty(properties, "BatteryStatusFlags");
    // Only the bit with value 2 is looked at: flags of 3 mean charging, flags of 1 or 4 do not,
    // and missing flags count as not charging.
    const bool charging = flags && (*flags & 2) != 0;

    // Only the lookup key is folded. reading.vendorID keeps the id as reported, which the fallback
    // id and the unclassified line then show.
    const HIDProductKey key{isAppleVendorID(reading.vendorID) ? kAppleUSBVendorID : reading.vendorID,
                            reading.productID};
    if (const auto it = usages.find(key); it != usages.end()) reading.usages = it->second;

    std::optional<DeviceKind> classKind;
    // The names in the table are distinct, so at most one matches. An unknown class leaves
    // classKind empty, just as the first entry does, and that lets classifyHIDKind turn to the
    // usages.
    for (const WatchedHIDClass& watched : watchedHIDClasses())
        if (watched.name == className) classKind = watched.kind;
    const DeviceKind kind =
        classifyHIDKind(reading.rawName, reading.vendorID, reading.productID, reading.usages, classKind);

    BluetoothDevice& device = reading.device;
    // Without an address the id is made of vendor, product and raw name, such as
    // "hid:1452:617:Desk Mouse" for product 0x269, so two identical devices with the same name
    // share it. The three texts are filled in by one arg() call, which leaves a "%1" in the
    // product name alone.
    device.id = !address.isEmpty()
                    ? QStringLiteral("hid:") + address
                    : QStringLiteral("hid:%1:%2:%3")
                          .arg(QString::number(reading.vendorID), QString::number(reading.productID), reading.rawName);
    device.aliasIDs = {device.id};
    device.name = hidDisplayName(reading.rawName, kind);
    device.kind = kind;
    BluetoothBattery battery;
    battery.slot = BluetoothBattery::Slot::single;
    // Passed on as the driver reports it, also outside 0...100: the views clamp what they draw. Only a number no level
    // can hold is none.
    if (std::in_range<int>(*percent)) battery.percent = static_cast<int>(*percent);
    battery.isCharging = charging;
    device.batteries = {battery};
    device.isConnected = true;
    device.isReadingLive = true;
    device.lastSeen = now;
    device.source = BluetoothDevice::Source::ioregHID;
    return reading;
}

QString unclassifiedHIDLine(const HIDServiceReading& reading, const QString& className)
{
    QStringList usages;
    for (const HIDUsage& usage : reading.usages)
        usages << hex(usage.page) + QLatin1Char('/') + hex(usage.usage);
    // The set iterates in numeric order, but the line promises text order: "10/1" comes before
    // "2/1" here.
    usages.sort();
    return QStringLiteral("IOReg: unclassified HID device '") + platform::escapedForLog(reading.rawName) +
           QStringLiteral("' vid=0x") + hex(reading.vendorID) + QStringLiteral(" pid=0x") + hex(reading.productID) +
           QStringLiteral(" class=") + platform::escapedForLog(className) + QStringLiteral(" usages=[") +
           usages.join(QLatin1Char(',')) + QLatin1Char(']');
}

} // namespace devices
