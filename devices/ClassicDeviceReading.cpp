/*
 * Turns the name, address, Class of Device and battery properties of one connected device into a
 * plain reading with a kind. readClassicDevice() passes each looked-up property through
 * classicLevelFromValue(), and the levels that survive decide both the battery list and, together
 * with name and class, the kind. classicDeviceID() then builds an id from that reading. The last
 * two functions shorten raw values for text output. Nothing here keeps state between calls.
 */
#include "devices/ClassicDeviceReading.h"

#include "devices/BluetoothDeviceService.h"

#include <QtCore/QStringList>

#include <algorithm>

namespace devices {

namespace {

constexpr std::uint32_t kMajorClassShift = 8;
constexpr std::uint32_t kMajorClassMask = 0x1F;
constexpr std::uint32_t kMajorComputer = 1;
constexpr std::uint32_t kMajorPhone = 2;
constexpr std::uint32_t kMajorAudio = 4;
constexpr std::uint32_t kMajorPeripheral = 5;
constexpr std::uint32_t kKeyboardBit = 0x40;
constexpr std::uint32_t kPointingBit = 0x80;

std::uint32_t majorClass(std::uint32_t classOfDevice)
{
    // The mask must follow the shift because service bits sit above the major class: 0x240404
    // shifted gives 0x2404, and masked gives 4, audio.
    return (classOfDevice >> kMajorClassShift) & kMajorClassMask;
}

BluetoothBattery batteryOf(BluetoothBattery::Slot slot, int percent)
{
    BluetoothBattery b;
    b.slot = slot;
    b.percent = percent;
    return b;
}

} // namespace

std::optional<int> classicLevelFromValue(const std::optional<platform::Value>& value)
{
    if (!value) return std::nullopt;
    switch (value->type()) {
    case platform::Value::Type::integer: {
        // The range is tested in 64 bits before narrowing, so 4294967376 is rejected instead of
        // wrapping round to 80.
        const std::int64_t n = *value->asInt64();
        return n >= 1 && n <= 100 ? std::optional<int>(static_cast<int>(n)) : std::nullopt;
    }
    case platform::Value::Type::unsignedInteger: {
        const auto n = value->asUInt64();
        return n && *n >= 1 && *n <= 100 ? std::optional<int>(static_cast<int>(*n)) : std::nullopt;
    }
    case platform::Value::Type::real: {
        // The integer value truncates toward zero, as a number's intValue does; NaN fails both tests.
        const double d = *value->asDouble();
        // The upper bound is an open 101 because the cast drops the fraction: 100.9 gives 100,
        // while 0.9 gives none. Testing first also matters because casting a double outside int's
        // range is undefined.
        return d >= 1.0 && d < 101.0 ? std::optional<int>(static_cast<int>(d)) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

DeviceKind classicDeviceKind(const QString& name, std::uint32_t classOfDevice, bool reportedEarbudLevel)
{
    struct Rule {
        const char* word;
        DeviceKind::Value kind;
    };
    // Longer names before the shorter ones they contain.
    static constexpr Rule kRules[] = {
        {"airpods max", DeviceKind::airpodsMax},
        {"airpods pro", DeviceKind::airpodsPro2},
        {"airpods", DeviceKind::airpods},
        {"beats fit", DeviceKind::beatsFit},
        {"powerbeats pro", DeviceKind::powerbeatsPro},
        {"powerbeatspro", DeviceKind::powerbeatsPro},
        {"powerbeats", DeviceKind::powerbeats},
        {"beats solo", DeviceKind::beatsSolo},
        {"beats studio buds", DeviceKind::beatsStudioBuds},
        {"studiobuds", DeviceKind::beatsStudioBuds},
        {"beats", DeviceKind::beats},
        {"magic mouse", DeviceKind::magicMouse},
        {"magic keyboard", DeviceKind::magicKeyboard},
        {"magic trackpad", DeviceKind::magicTrackpad},
        {"trackpad", DeviceKind::magicTrackpad},
        {"apple watch", DeviceKind::appleWatch},
        {"applewatch", DeviceKind::appleWatch},
    };
    const QString lower = name.toLower();
    std::optional<DeviceKind> kind;
    // The first rule that matches wins and the class is then not consulted, so a "Magic Keyboard"
    // without any class is still recognised. Words must be lower case here, since they are
    // compared with the lower-cased name.
    for (const Rule& rule : kRules) {
        if (!lower.contains(QLatin1String(rule.word))) continue;
        kind = rule.kind;
        break;
    }
    if (!kind) {
        switch (majorClass(classOfDevice)) {
        case kMajorAudio:
            kind = DeviceKind::headphones;
            break;
        case kMajorPeripheral:
            // The keyboard bit is tested first, so a combined device with both bits set (0xC0) is
            // a keyboard.
            kind = (classOfDevice & kKeyboardBit)   ? DeviceKind::keyboard
                   : (classOfDevice & kPointingBit) ? DeviceKind::mouse
                                                    : DeviceKind::other;
            break;
        default:
            kind = DeviceKind::other;
        }
    }
    // Only the two vague kinds are replaced: "Beats Fit" with a left level stays beatsFit, and a
    // keyboard or mouse keeps its kind too.
    if (reportedEarbudLevel && (*kind == DeviceKind::headphones || *kind == DeviceKind::other))
        kind = DeviceKind::airpods;
    return *kind;
}

ClassicDeviceReading readClassicDevice(const std::optional<QString>& name, const std::optional<QString>& addressString,
                                       std::uint32_t classOfDevice, const ClassicPropertyLookup& lookup)
{
    ClassicDeviceReading r;
    r.trimmedName = trimmedHorizontalWhitespace(name.value_or(QString()));
    // A name that is only an address is blanked here, so the kind below rests on the class;
    // trimmedName still holds the text.
    r.name = BluetoothDeviceService::looksLikeBluetoothAddress(r.trimmedName) ? QString() : r.trimmedName;
    r.address = addressString.value_or(QString()).toLower();

    const auto level = [&lookup](ClassicLevelProperty p) { return classicLevelFromValue(lookup(p)); };
    r.single = level(ClassicLevelProperty::single);
    r.left = level(ClassicLevelProperty::left);
    r.right = level(ClassicLevelProperty::right);
    r.caseLevel = level(ClassicLevelProperty::caseLevel);
    // Presence counts, not the number, and a level of 0 was already turned into none. A device
    // reporting only left 0 is therefore not treated as earbuds, and its headset level is looked
    // up next.
    const bool earbuds = r.left || r.right || r.caseLevel;
    if (!earbuds && !r.single) r.single = level(ClassicLevelProperty::headset);

    // Earbud levels displace the single one in the list: left 80 with single 75 gives one battery,
    // left 80, though r.single keeps 75.
    if (earbuds) {
        if (r.left) r.batteries.push_back(batteryOf(BluetoothBattery::Slot::left, *r.left));
        if (r.right) r.batteries.push_back(batteryOf(BluetoothBattery::Slot::right, *r.right));
        if (r.caseLevel) r.batteries.push_back(batteryOf(BluetoothBattery::Slot::caseCompartment, *r.caseLevel));
    } else if (r.single) {
        r.batteries.push_back(batteryOf(BluetoothBattery::Slot::single, *r.single));
    }
    r.kind = classicDeviceKind(r.name, classOfDevice, earbuds);
    return r;
}

QString classicDeviceID(const ClassicDeviceReading& reading, const QString& displayName)
{
    // Without an address the id depends on the name, so a renamed device gets a new id and two
    // devices of one name share it.
    return QStringLiteral("kvc:") + (reading.address.isEmpty() ? displayName.toLower() : reading.address);
}

QString classOfDeviceDescription(std::uint32_t classOfDevice)
{
    // Only a class of exactly 0 takes this text; 0x200000 has major class 0 too, but ends as
    // "major 0x0".
    if (classOfDevice == 0) return QStringLiteral("no CoD, LE-only");
    const std::uint32_t major = majorClass(classOfDevice);
    switch (major) {
    case kMajorComputer:
        return QStringLiteral("computer");
    case kMajorPhone:
        return QStringLiteral("phone");
    case kMajorAudio:
        return QStringLiteral("audio");
    case kMajorPeripheral: {
        QStringList marks;
        if (classOfDevice & kKeyboardBit) marks << QStringLiteral("keyboard");
        if (classOfDevice & kPointingBit) marks << QStringLiteral("pointing");
        return marks.isEmpty() ? QStringLiteral("peripheral")
                               : QStringLiteral("peripheral/") + marks.join(QLatin1Char('+'));
    }
    default:
        return QStringLiteral("major 0x") + QString::number(major, 16);
    }
}

QString addressTail(const QString& addressString)
{
    // "AA-BB-CC-DD-EE-FF" becomes six parts and gives "ee:ff"; an empty address gives an empty
    // string.
    QStringList parts;
    for (const QString& part : addressString.toLower().split(QLatin1Char('-')))
        parts << part.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return parts.mid(std::max<qsizetype>(0, parts.size() - 2)).join(QLatin1Char(':'));
}

} // namespace devices
