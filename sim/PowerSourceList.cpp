/*
 * Builds the list of power sources from a battery reading and tells whether two readings differ in
 * a discrete fact. A present battery gives one description, which loses the omitted keys and then
 * takes the overrides before it is stored; a UPS may follow it. The providing source is AC power
 * unless a present battery's reading says otherwise.
 */
#include "sim/PowerSourceList.h"

#include <QtCore/QDateTime>
#include <QtCore/QTimeZone>

#include <cmath>

namespace sim {

namespace {

using platform::Value;

// Both the description's state and the snapshot's providing type use these texts, so the two
// compare equal when they agree.
constexpr const char* kAcPower = "AC Power";
constexpr const char* kBatteryPower = "Battery Power";

Value::Dictionary internalBattery(const BatteryModel& battery, GaugeKeys gaugeKeys, bool lowPowerMode)
{
    // The live values all come from this one reading, so percent, flow and time estimates belong
    // together.
    const BatteryReading r = battery.reading();
    const BatteryConfig& c = battery.config();
    Value::Dictionary d{
        {QStringLiteral("Type"), "InternalBattery"},
        {QStringLiteral("Name"), "InternalBattery-0"},
        {QStringLiteral("Power Source ID"), 10747907},
        {QStringLiteral("Transport Type"), "Internal"},
        {QStringLiteral("Is Present"), true},
        {QStringLiteral("Power Source State"), r.onAC ? kAcPower : kBatteryPower},
        {QStringLiteral("Is Charging"), r.charging},
        {QStringLiteral("Current Capacity"), r.percent},
        {QStringLiteral("Max Capacity"), 100},
        {QStringLiteral("Current"), static_cast<long long>(std::lround(r.currentMa))},
        {QStringLiteral("Voltage"), static_cast<long long>(std::lround(r.voltageMv))},
        {QStringLiteral("Time to Empty"), r.timeToEmpty},
        {QStringLiteral("Time to Full Charge"), r.timeToFull},
        {QStringLiteral("Optimized Battery Charging Engaged"), r.optimizedHoldEngaged},
        {QStringLiteral("LPM Active"), lowPowerMode},
        {QStringLiteral("Hardware Serial Number"), c.serial},
        {QStringLiteral("BatterySerialNumber"), c.serial},
        {QStringLiteral("BatteryHealth"), c.health},
        {QStringLiteral("DesignCycleCount"), c.designCycleCount},
        {QStringLiteral("CycleCount"), r.cycleCount},
        {QStringLiteral("DesignCapacity"), c.designCapacity},
    };
    // From here on, a fact that does not apply leaves its key out instead of giving false or empty
    // text.
    if (r.fullyCharged) d[QStringLiteral("Is Charged")] = true;
    if (!c.healthCondition.isEmpty()) d[QStringLiteral("BatteryHealthCondition")] = c.healthCondition;
    if (gaugeKeys == GaugeKeys::appleSilicon) {
        d[QStringLiteral("AppleRawMaxCapacity")] = c.maxCapacity;
        d[QStringLiteral("NominalChargeCapacity")] = c.nominalChargeCapacity;
    }
    // Midnight UTC keeps the number independent of the host's time zone: 2 January 1970 gives
    // 86400.
    if (c.manufactureDate.isValid())
        d[QStringLiteral("ManufactureDate")] =
            static_cast<long long>(c.manufactureDate.startOfDay(QTimeZone::utc()).toSecsSinceEpoch());
    return d;
}

Value::Dictionary ups()
{
    return {
        {QStringLiteral("Type"), "UPS"},
        {QStringLiteral("Name"), "Back-UPS 700"},
        {QStringLiteral("Power Source ID"), 10747908},
        {QStringLiteral("Transport Type"), "USB"},
        {QStringLiteral("Is Present"), true},
        {QStringLiteral("Power Source State"), kAcPower},
        {QStringLiteral("Is Charging"), false},
        {QStringLiteral("Current Capacity"), 100},
        {QStringLiteral("Max Capacity"), 100},
        {QStringLiteral("Time to Empty"), 0},
    };
}

} // namespace

std::optional<platform::PowerSourcesSnapshot>
buildPowerSources(const BatteryModel& battery, const PowerSourceConfig& config, GaugeKeys gaugeKeys, bool lowPowerMode)
{
    // No snapshot at all is different from a snapshot with an empty list, which a machine without
    // battery and UPS gets.
    if (config.snapshotMissing) return std::nullopt;
    platform::PowerSourcesSnapshot snapshot;
    // A desktop Mac lists no sources and runs on AC power.
    snapshot.providingPowerSourceType = QString::fromLatin1(kAcPower);
    if (battery.config().present) {
        Value::Dictionary description = internalBattery(battery, gaugeKeys, lowPowerMode);
        // Keys are dropped before the overrides go in; the other order would also drop an
        // overridden key that is listed here.
        for (const QString& key : config.omitKeys)
            description.erase(key);
        applyOverrides(description, config.overrides);
        // Taken from the reading and not from the edited description, so overriding the
        // description's state leaves this type alone.
        if (!battery.reading().onAC) snapshot.providingPowerSourceType = QString::fromLatin1(kBatteryPower);
        snapshot.descriptions.emplace_back(std::move(description));
    }
    // The UPS description is fixed: omitted keys and overrides touch the battery's only.
    if (config.ups) snapshot.descriptions.emplace_back(ups());
    return snapshot;
}

bool sameDiscreteFacts(const BatteryReading& a, const BatteryReading& b)
{
    // Estimates are compared by sign alone: going from 90 to 85 minutes counts as the same, going
    // from -1 to 85 as a change.
    return a.state == b.state && a.externalConnected == b.externalConnected && a.onAC == b.onAC &&
           a.charging == b.charging && a.fullyCharged == b.fullyCharged &&
           a.optimizedHoldEngaged == b.optimizedHoldEngaged && a.percent == b.percent && a.cycleCount == b.cycleCount &&
           a.notChargingReason == b.notChargingReason && (a.timeToEmpty < 0) == (b.timeToEmpty < 0) &&
           (a.timeToFull < 0) == (b.timeToFull < 0);
}

} // namespace sim
