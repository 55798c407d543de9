/*
 * Gives batteries their JSON form, and devices their hashes and one summary level. Enum values
 * travel as text: rawValue writes the name, and the reverse lookups compare the text with rawValue
 * for each entry of a list, so both directions share one spelling. fromJson reads back the fields
 * that toJson writes. lowestPercent reduces a device's batteries to one number, which
 * toDeviceBatteryReading passes on. An absent level is kept apart from a level of 0.
 */
#include "devices/BluetoothDevice.h"

#include <QtCore/QHash>
#include <QtCore/QJsonValue>

#include <algorithm>
#include <array>
#include <limits>

using namespace battery;

namespace devices {

namespace {

using Slot = BluetoothBattery::Slot;
using Source = BluetoothDevice::Source;

// slotFromRawValue searches this list alone. A slot added to the enum and to rawValue but not here
// would be written to JSON and then refused as unknown on reading. kSources has the same role for
// sourceFromRawValue.
constexpr std::array kSlots{Slot::single, Slot::left, Slot::right, Slot::caseCompartment};
constexpr std::array kSources{Source::ioregHID,    Source::bleContinuity, Source::iobluetoothKVC,
                              Source::gattBattery, Source::logitechHIDPP, Source::companionProxy};

std::optional<int> minimum(const std::vector<int>& levels)
{
    if (levels.empty()) return std::nullopt;
    return *std::min_element(levels.begin(), levels.end());
}

} // namespace

// BluetoothBattery

QString BluetoothBattery::rawValue(Slot slot)
{
    switch (slot) {
    case Slot::single:
        return QStringLiteral("single");
    case Slot::left:
        return QStringLiteral("left");
    case Slot::right:
        return QStringLiteral("right");
    case Slot::caseCompartment:
        return QStringLiteral("caseCompartment");
    }
    // Reached only by a value outside the enumerators. The switch has no default, so compilers can
    // warn when a new slot lacks a name.
    return {};
}

std::optional<BluetoothBattery::Slot> BluetoothBattery::slotFromRawValue(const QString& raw)
{
    for (const Slot slot : kSlots)
        if (raw == rawValue(slot)) return slot;
    return std::nullopt;
}

// An unknown level is left out rather than written as 0, and fromJson reads a missing key back as
// no level.
QByteArray BluetoothBattery::toJson() const
{
    OrderedJsonObject object;
    object.add("slot", rawValue(slot));
    if (percent) object.add("percent", static_cast<std::int64_t>(*percent));
    object.add("isCharging", isCharging).add("isApproximate", isApproximate);
    return object.toJson();
}

// Checks the fields in turn and returns the first error, so a caller gets either a complete
// battery or one named cause.
platform::Result<BluetoothBattery, DecodingError> BluetoothBattery::fromJson(const QJsonObject& object)
{
    using R = platform::Result<BluetoothBattery, DecodingError>;
    BluetoothBattery battery;

    auto slotText = JsonFields::requiredString(object, "slot");
    if (!slotText) return R::failure(slotText.error());
    const std::optional<Slot> slot = slotFromRawValue(slotText.value());
    if (!slot) return R::failure({QStringLiteral("slot"), QStringLiteral("unknown slot \"%1\"").arg(slotText.value())});
    battery.slot = *slot;

    const QJsonValue percent = object.value(QLatin1String("percent"));
    // Both a missing key and an explicit null mean that the level is unknown; a value of another
    // kind goes on to requiredInteger, which decides whether it is an error.
    if (!percent.isUndefined() && !percent.isNull()) {
        auto level = JsonFields::requiredInteger(object, "percent");
        if (!level) return R::failure(level.error());
        // Tested before the cast to int, so that 2147483648 fails instead of turning into some
        // other number.
        if (level.value() < std::numeric_limits<int>::min() || level.value() > std::numeric_limits<int>::max())
            return R::failure({QStringLiteral("percent"), QStringLiteral("out of range")});
        battery.percent = static_cast<int>(level.value());
    }

    auto isCharging = JsonFields::requiredBool(object, "isCharging");
    if (!isCharging) return R::failure(isCharging.error());
    battery.isCharging = isCharging.value();

    auto isApproximate = JsonFields::requiredBool(object, "isApproximate");
    if (!isApproximate) return R::failure(isApproximate.error());
    battery.isApproximate = isApproximate.value();

    return R::success(battery);
}

// The leading :: is needed because the overloads in this namespace hide Qt's qHash for int.
std::size_t qHash(BluetoothBattery::Slot slot, std::size_t seed) noexcept
{
    return ::qHash(static_cast<int>(slot), seed);
}

std::size_t qHash(const BluetoothBattery& battery, std::size_t seed) noexcept
{
    // has_value is mixed in beside the level so that an unknown level and a real 0 feed different
    // input to the hash.
    return qHashMulti(seed, battery.slot, battery.percent.has_value(), battery.percent.value_or(0), battery.isCharging,
                      battery.isApproximate);
}

// BluetoothDevice

QString BluetoothDevice::rawValue(Source source)
{
    switch (source) {
    case Source::ioregHID:
        return QStringLiteral("ioregHID");
    case Source::bleContinuity:
        return QStringLiteral("bleContinuity");
    case Source::iobluetoothKVC:
        return QStringLiteral("iobluetoothKVC");
    case Source::gattBattery:
        return QStringLiteral("gattBattery");
    case Source::logitechHIDPP:
        return QStringLiteral("logitechHIDPP");
    case Source::companionProxy:
        return QStringLiteral("companionProxy");
    }
    return {};
}

std::optional<BluetoothDevice::Source> BluetoothDevice::sourceFromRawValue(const QString& raw)
{
    for (const Source source : kSources)
        if (raw == rawValue(source)) return source;
    return std::nullopt;
}

// Batteries without a level are skipped, and nullopt means none had one. Earbuds at 45 and 48 with
// a case at 10 give 45, but when only the case reports 90 the answer is 90. Other kinds take the
// minimum over all slots.
std::optional<int> BluetoothDevice::lowestPercent() const
{
    std::vector<int> all;
    std::vector<int> buds;
    for (const BluetoothBattery& battery : batteries) {
        if (!battery.percent) continue;
        all.push_back(*battery.percent);
        if (battery.slot == Slot::left || battery.slot == Slot::right) buds.push_back(*battery.percent);
    }
    // The case charges the buds, so its level says little about how long they will play.
    if (kind.isEarbud() && !buds.empty()) return minimum(buds);
    return minimum(all);
}

std::size_t qHash(BluetoothDevice::Source source, std::size_t seed) noexcept
{
    return qHash(BluetoothDevice::rawValue(source), seed);
}

// The alias IDs are hashed without regard to order, so the same IDs met in another sequence give
// the same hash. The batteries are chained one into the next, so their order does count.
std::size_t qHash(const BluetoothDevice& device, std::size_t seed) noexcept
{
    std::size_t h =
        qHashMulti(seed, device.id, qHashRangeCommutative(device.aliasIDs.begin(), device.aliasIDs.end()), device.name,
                   device.kind, device.isConnected, device.isReadingLive, device.lastSeen, device.source);
    for (const BluetoothBattery& battery : device.batteries)
        h = qHash(battery, h);
    return qHashMulti(h, device.batteries.size());
}

DeviceBatteryReading toDeviceBatteryReading(const BluetoothDevice& device)
{
    DeviceBatteryReading reading;
    reading.id = device.id;
    reading.aliasIDs = device.aliasIDs;
    reading.name = device.name;
    reading.isConnected = device.isConnected;
    reading.isReadingLive = device.isReadingLive;
    // With no known level the field keeps the default it was constructed with.
    if (const std::optional<int> lowest = device.lowestPercent()) reading.lowestPercent = *lowest;
    return reading;
}

} // namespace devices
