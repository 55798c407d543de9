/*
 * Translates raw power-source descriptions into typed battery values. findInternalBattery() picks
 * one source's dictionary out of a snapshot, and toBatteryReading() turns such a dictionary into a
 * BatteryReading. The two share no state: the caller keeps the snapshot alive while it uses the
 * pointer and copes with null or nullopt.
 */
#include "battery/BatteryReading.h"

#include "battery/CheckedConversion.h"
#include "battery/PropertyLookup.h"

namespace battery {

namespace {

std::optional<std::int64_t> integerKey(const platform::Value::Dictionary& dictionary, QStringView key)
{
    // A number that is present but not an integer counts as missing; it is not rounded.
    const platform::Value& value = propertyValue(dictionary, key);
    return value.isInteger() ? value.asInt64() : std::nullopt;
}

} // namespace

const platform::Value::Dictionary* findInternalBattery(const platform::PowerSourcesSnapshot& snapshot)
{
    for (const std::optional<platform::Value::Dictionary>& description : snapshot.descriptions) {
        if (!description || description->empty()) continue;
        if (propertyValue(*description, u"Type").asString() == QStringLiteral("InternalBattery")) return &*description;
    }
    return nullptr;
}

platform::Value::Dictionary* findInternalBattery(platform::PowerSourcesSnapshot& snapshot)
{
    // Casting const away is sound here: the snapshot came in as non-const, so the dictionary found
    // inside it may be changed or moved from.
    return const_cast<platform::Value::Dictionary*>(
        findInternalBattery(static_cast<const platform::PowerSourcesSnapshot&>(snapshot)));
}

std::optional<BatteryReading> toBatteryReading(const platform::Value::Dictionary& description)
{
    const std::optional<std::int64_t> current = integerKey(description, u"Current Capacity");
    const std::optional<std::int64_t> maximum = integerKey(description, u"Max Capacity");
    if (!current || !maximum || *maximum <= 0) return std::nullopt;

    BatteryReading reading;
    // Multiplying first keeps exact ratios exact (29 of 100 is 29, not 28.999…).
    const double ratio = static_cast<double>(*current) * 100.0 / static_cast<double>(*maximum);
    // 2999 of 5000 gives 59.98 and so 59; 103 of 100 is held at 100, and a negative capacity at 0.
    const std::optional<std::int64_t> percent = checkedTruncateClamped(ratio, 0, 100);
    if (!percent) return std::nullopt;
    reading.percent = *percent;

    if (const std::optional<QString> state = propertyValue(description, u"Power Source State").asString())
        reading.isPluggedIn = *state == QStringLiteral("AC Power");
    reading.isCharging = propertyValue(description, u"Is Charging").asBool();
    reading.isOptimizedChargingEngaged =
        propertyValue(description, u"Optimized Battery Charging Engaged").asBool().value_or(false);
    reading.currentMilliamps = integerKey(description, u"Current");
    reading.timeToFullChargeMinutes = integerKey(description, u"Time to Full Charge");
    reading.timeToEmptyMinutes = integerKey(description, u"Time to Empty");
    return reading;
}

} // namespace battery
