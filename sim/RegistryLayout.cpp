/*
 * Fills the simulated I/O registry with the entries of a Mac: root, platform expert, power domain,
 * SMC, ports and battery. Entries get a callback that builds their properties, and those of the
 * gauge and packs take a new battery reading on each run, so their values follow the model without
 * a rebuild. Several callbacks hold references to the battery, system and charger models, which
 * must therefore outlive the registry's entries. The helpers convert the models' units into the
 * integers the registry reports.
 */
#include "sim/RegistryLayout.h"

#include "sim/PowerDeliveryLayout.h"

#include <cmath>
#include <cstdint>

namespace sim {

namespace {

using platform::Value;

constexpr int kUnknownMinutes = 65535; // the gauge's "no estimate"

// Rounds to the nearest integer with halves going away from zero: 2.5 gives 3 and -2.5 gives -3.
long long rounded(double value)
{
    return std::llround(value);
}

// The gauge reports currents as unsigned 64-bit registers: a negative current reads as
// its two's-complement wrap (-500 mA is 18446744073709551116).
Value wrappedCurrent(double milliamps)
{
    // The signed step matters: converting a negative double straight to an unsigned type is
    // undefined, whereas signed to unsigned wraps modulo 2^64.
    return Value(static_cast<unsigned long long>(static_cast<std::int64_t>(rounded(milliamps))));
}

Value::Dictionary adapterDetails(const BatteryModel& battery, const ChargerConfig& charger)
{
    const AdapterConfig& a = battery.adapter();
    // With no adapter the dictionary holds this single key, so readers must not count on watts or
    // voltage being there.
    if (!a.connected) return {{QStringLiteral("FamilyCode"), 0}};
    // Millivolts to volts, with at least 1 mV so the division below never meets zero. An adapter
    // of 60 W at 20000 mV gives 20 V and a current of 3000 mA.
    const double volts = std::max(1, a.voltage) / 1000.0;
    Value::Dictionary d{
        {QStringLiteral("Watts"), rounded(a.watts)},
        {QStringLiteral("Name"), a.effectiveName()},
        {QStringLiteral("Voltage"), a.voltage},
        {QStringLiteral("Current"), rounded(a.watts / volts * 1000.0)},
        {QStringLiteral("IsWireless"), false},
        {QStringLiteral("FamilyCode"), static_cast<long long>(0xe000400aLL)},
    };
    addChargerDetails(d, charger, a.watts);
    return d;
}

Value::Dictionary powerTelemetry(const BatteryReading& r, const AdapterConfig& a)
{
    // Voltage and current in both drop to 0 unless power really flows in, so an adapter that is
    // plugged in but supplies nothing shows no input.
    const bool powered = r.onAC && r.inputWatts > 0;
    const double volts = std::max(1, a.voltage) / 1000.0;
    return {
        {QStringLiteral("SystemPowerIn"), rounded(r.inputWatts * 1000.0)},
        {QStringLiteral("SystemLoad"), rounded(r.loadWatts * 1000.0)},
        {QStringLiteral("BatteryPower"), rounded(r.batteryWatts * 1000.0)},
        {QStringLiteral("AdapterEfficiencyLoss"), rounded(r.lossWatts * 1000.0)},
        {QStringLiteral("SystemVoltageIn"), powered ? a.voltage : 0},
        {QStringLiteral("SystemCurrentIn"), powered ? rounded(r.inputWatts / volts * 1000.0) : 0LL},
    };
}

// Current and voltage are 0 while the battery isn't charging. Otherwise the voltage is 4200 mV per
// cell, so three cells give 12600.
Value::Dictionary chargerData(const BatteryReading& r, const BatteryConfig& c)
{
    return {
        {QStringLiteral("NotChargingReason"), r.notChargingReason},
        {QStringLiteral("ChargingCurrent"), r.charging ? rounded(r.currentMa) : 0LL},
        {QStringLiteral("ChargingVoltage"), r.charging ? c.cells * 4200 : 0},
    };
}

Value::Dictionary batteryData(const BatteryReading& r, const BatteryConfig& c)
{
    // One value per cell, and at least one even if the cell count is 0. Each differs a little from
    // the last: a maximum capacity of 5000 with three cells gives 5024, 5031 and 5038.
    Value::Array qmax;
    for (int i = 0; i < std::max(1, c.cells); ++i)
        qmax.emplace_back(c.maxCapacity + 24 + 7 * i);
    return {
        {QStringLiteral("DesignCapacity"), c.designCapacity}, {QStringLiteral("CycleCount"), r.cycleCount},
        {QStringLiteral("StateOfCharge"), r.percent},         {QStringLiteral("Voltage"), rounded(r.voltageMv)},
        {QStringLiteral("Qmax"), Value(std::move(qmax))},
    };
}

// Only the design capacity belongs to the pack. Cycle count and charge come from the reading of
// the whole battery, so all packs show the same ones.
Value::Dictionary packProperties(const PackConfig& pack, int index, const BatteryModel& battery)
{
    const BatteryReading r = battery.reading();
    Value::Dictionary d{{QStringLiteral("PackIndex"), index}};
    if (pack.batteryData) {
        d[QStringLiteral("BatteryData")] = Value::Dictionary{
            {QStringLiteral("DesignCapacity"), pack.designCapacity},
            {QStringLiteral("CycleCount"), r.cycleCount},
            {QStringLiteral("StateOfCharge"), r.percent},
        };
    }
    return d;
}

// UTF-8 bytes with a closing NUL, stored as data rather than as a string; "Apple Inc." becomes 11
// bytes.
QByteArray cText(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    bytes.append('\0');
    return bytes;
}

// The gauge entry's properties as the smart battery reports them now.
Value::Dictionary gaugeProperties(const BatteryModel& battery, const RegistryConfig& config,
                                  const ChargerConfig& charger)
{
    const BatteryReading r = battery.reading();
    const BatteryConfig& c = battery.config();
    // Picks the estimate that fits the power source and turns a negative one into 0. The two
    // average times below use kUnknownMinutes instead: on AC with a timeToFull of -1,
    // TimeRemaining is 0 and AvgTimeToFull is 65535.
    const int timeRemaining = std::max(0, r.onAC ? r.timeToFull : r.timeToEmpty);
    // Keys shared by both gauge families. Temperatures are in hundredths of a degree, so 30.5 °C
    // reads 3050. ExternalConnected and ExternalChargeCapable come from separate fields of the
    // reading and can differ.
    Value::Dictionary d{
        {QStringLiteral("Voltage"), rounded(r.voltageMv)},
        {QStringLiteral("Amperage"), wrappedCurrent(r.currentMa)},
        {QStringLiteral("Temperature"), rounded(r.temperatureC * 100.0)},
        {QStringLiteral("DesignCapacity"), c.designCapacity},
        {QStringLiteral("CycleCount"), r.cycleCount},
        {QStringLiteral("DesignCycleCount9C"), c.designCycleCount},
        {QStringLiteral("Serial"), c.serial},
        {QStringLiteral("ExternalConnected"), r.externalConnected},
        {QStringLiteral("ExternalChargeCapable"), r.onAC},
        {QStringLiteral("IsCharging"), r.charging},
        {QStringLiteral("FullyCharged"), r.fullyCharged},
        {QStringLiteral("BatteryInstalled"), true},
        {QStringLiteral("TimeRemaining"), timeRemaining},
        {QStringLiteral("AvgTimeToEmpty"), !r.onAC && r.timeToEmpty > 0 ? r.timeToEmpty : kUnknownMinutes},
        {QStringLiteral("AvgTimeToFull"), r.charging && r.timeToFull > 0 ? r.timeToFull : kUnknownMinutes},
        {QStringLiteral("AdapterDetails"), adapterDetails(battery, charger)},
        {QStringLiteral("ChargerData"), chargerData(r, c)},
    };
    if (config.gaugeKeys == GaugeKeys::appleSilicon) {
        // Apple silicon reports the level in percent and the raw charge in mAh.
        d[QStringLiteral("InstantAmperage")] = wrappedCurrent(r.currentMa);
        d[QStringLiteral("AppleRawBatteryVoltage")] = rounded(r.voltageMv);
        d[QStringLiteral("VirtualTemperature")] = rounded(r.temperatureC * 100.0);
        d[QStringLiteral("AppleRawMaxCapacity")] = c.maxCapacity;
        d[QStringLiteral("NominalChargeCapacity")] = c.nominalChargeCapacity;
        // Fixed at 100 so that current divided by maximum capacity gives the charge level in this
        // family too.
        d[QStringLiteral("MaxCapacity")] = 100;
        d[QStringLiteral("CurrentCapacity")] = r.percent;
        d[QStringLiteral("AppleRawCurrentCapacity")] = rounded(r.remainingMah);
        d[QStringLiteral("DeviceName")] = "bq40z651";
        d[QStringLiteral("PowerTelemetryData")] = powerTelemetry(r, battery.adapter());
    } else {
        // Intel gauges report both capacities in mAh and have no raw or telemetry keys.
        d[QStringLiteral("MaxCapacity")] = c.maxCapacity;
        // Here the level has to be worked out: 4000 of 5000 mAh is 80 percent.
        d[QStringLiteral("CurrentCapacity")] = rounded(r.remainingMah);
        d[QStringLiteral("AbsoluteCapacity")] = rounded(r.remainingMah);
        d[QStringLiteral("InstantTimeToEmpty")] = !r.onAC && r.timeToEmpty > 0 ? r.timeToEmpty : kUnknownMinutes;
        d[QStringLiteral("DeviceName")] = "bq20z451";
        d[QStringLiteral("LegacyBatteryInfo")] = Value::Dictionary{
            {QStringLiteral("Amperage"), wrappedCurrent(r.currentMa)}, {QStringLiteral("Capacity"), c.maxCapacity},
            {QStringLiteral("Current"), rounded(r.remainingMah)},      {QStringLiteral("Cycle Count"), r.cycleCount},
            {QStringLiteral("Voltage"), rounded(r.voltageMv)},
        };
    }
    if (config.batteryData) d[QStringLiteral("BatteryData")] = batteryData(r, c);
    // Runs once all keys are set, so it can remove any of them; a key that isn't there is ignored.
    // The overrides come afterwards, so an omission cannot remove what they put in.
    for (const QString& key : config.omitKeys)
        d.erase(key);
    applyOverrides(d, config.gaugeOverrides);
    return d;
}

} // namespace

// Builds the tree from the top down, adding each parent before its children. Settings captured by
// value stay as they were at this call, so changing them takes another build.
void buildRegistry(RegistryModel& registry, const RegistryConfig& config, const SmcConfig& smc,
                   const BatteryModel& battery, const SystemModel& system, const ChargerConfig& charger,
                   const CableConfig& cable)
{
    // Starts from nothing, so a repeated build leaves no entries from the one before.
    registry.clear();
    registry.add(kRootEntryId, QStringLiteral("IORegistryEntry"), 0, [] {
        return Value::Dictionary{{QStringLiteral("IOKitBuildVersion"), "Darwin Kernel Version 24.2.0"}};
    });

    // The entries below hang from the platform expert if there is one, otherwise directly from the
    // root.
    platform::RegistryEntryId parent = kRootEntryId;
    if (config.platformExpert) {
        // The model name is read through the reference on each run, while the serial number is a
        // copy made now.
        registry.add(kPlatformExpertEntryId, QStringLiteral("IOPlatformExpertDevice"), kRootEntryId,
                     [&system, serial = config.platformSerial] {
                         Value::Dictionary d{
                             {QStringLiteral("IOPlatformUUID"), "5C3B9E20-7D1A-5F4E-9B62-8A0C4D2E1F37"},
                             {QStringLiteral("model"), cText(system.config().model)},
                             {QStringLiteral("manufacturer"), cText(QStringLiteral("Apple Inc."))},
                         };
                         // Without a configured serial number the key is left out altogether
                         // rather than set to an empty text.
                         if (serial) d[QStringLiteral("IOPlatformSerialNumber")] = *serial;
                         return d;
                     });
        parent = kPlatformExpertEntryId;
    }

    registry.add(kRootDomainEntryId, QStringLiteral("IOPMrootDomain"), parent, [&system] {
        return Value::Dictionary{
            {QStringLiteral("IOSleepSupported"), true},
            {QStringLiteral("System Boot Complete"), true},
            {QStringLiteral("LowPowerMode"), system.config().lowPowerMode ? 1 : 0},
        };
    });

    if (smc.present) {
        registry.add(kSmcEntryId, QStringLiteral("AppleSMC"), parent, [] {
            return Value::Dictionary{{QStringLiteral("IOUserClientClass"), "AppleSMCClient"}};
        });
    }

    // Ports come before the battery check below, so a Mac without a battery still gets them.
    addPorts(registry, parent, charger, cable, battery.adapter(), battery.config().present);
    syncPortPartners(registry, charger, cable, battery.adapter());

    // The battery manager exists only for a present battery with something to put under it: a
    // gauge, packs or both.
    if (!battery.config().present || (config.gaugeClass.isEmpty() && config.packs.empty())) return;
    registry.add(kBatteryManagerEntryId, QStringLiteral("AppleSmartBatteryManager"), parent, [] {
        return Value::Dictionary{{QStringLiteral("IOUserClientClass"), "AppleSmartBatteryManagerUserClient"}};
    });
    // An empty class name means no gauge entry; the manager then holds just the packs.
    if (!config.gaugeClass.isEmpty()) {
        // The registry config is copied into the callback, while battery and charger stay
        // references and are read as they are when it runs.
        registry.add(kGaugeEntryId, config.gaugeClass, kBatteryManagerEntryId,
                     [&battery, config, &charger] { return gaugeProperties(battery, config, charger); });
    }
    // Entry ids count up from kFirstPackEntryId in the order of the config, and PackIndex starts
    // at 0. Each callback keeps its own copy of its pack, so it doesn't depend on the config's
    // list living on.
    for (std::size_t i = 0; i < config.packs.size(); ++i) {
        registry.add(kFirstPackEntryId + i, QStringLiteral("AppleSmartBatteryPack"), kBatteryManagerEntryId,
                     [&battery, pack = config.packs[i], index = static_cast<int>(i)] {
                         return packProperties(pack, index, battery);
                     });
    }
}

} // namespace sim
