/*
 * Turns registry properties, SMC readings and the service's state into one sample of voltage,
 * current and power flow. The direction of the battery current comes from the state, not from the
 * sign the hardware reports; the registry and the SMC supply only its magnitude. Battery power is
 * worked out first, then input power from the best source available, and the system load is what
 * balances the two. Nothing is kept between calls: the one earlier value used, the published
 * conversion loss, arrives in the state.
 */
#include "battery/PowerTelemetrySampler.h"

#include "battery/CheckedConversion.h"
#include "battery/PropertyLookup.h"
#include "foundation/FiniteOrZero.h"

#include <algorithm>
#include <cmath>

using namespace foundation;

namespace battery {

namespace {

// The current is held at 0 while a drain is suspected but not confirmed, so a short
// dip on AC does not flip the sign of the published values back and forth.
bool isHeldAtZero(const PowerTelemetrySampler::ServiceState& state)
{
    return state.isPluggedIn && !state.isDrainingOnAC && state.hasDrainCandidate;
}

// Also true while the current is held at zero, so callers test isHeldAtZero first.
bool isChargingSign(const PowerTelemetrySampler::ServiceState& state)
{
    return state.isPluggedIn && !state.isDrainingOnAC;
}

// "B0AV" arrives in V, mV or tenths of mV depending on the Mac; only 5…25 V is a battery.
std::optional<double> smcBatteryVoltage(std::optional<double> raw)
{
    if (!raw || !std::isfinite(*raw)) return std::nullopt;
    double volts = *raw;
    // 12.6 stays as it is, 12600 is divided by 1000 and 126000 by 10000, all giving 12.6 V. The
    // 30000 limit lies between 25 V in mV (25000) and 5 V in tenths of mV (50000).
    if (volts >= 50.0) volts /= volts < 30000.0 ? 1000.0 : 10000.0;
    if (volts > 5.0 && volts < 25.0) return volts;
    return std::nullopt;
}

double positive(double value)
{
    return std::max(0.0, value);
}

} // namespace

const QStringList& PowerTelemetrySampler::propertyKeys()
{
    // Must stay in step with the top-level lookups in sample() and registryCurrentMA(): a key left
    // out here would look absent to a caller that fetches only these. Keys inside the nested
    // dictionaries are not listed.
    static const QStringList keys{QStringLiteral("AdapterDetails"),     QStringLiteral("InstantAmperage"),
                                  QStringLiteral("Amperage"),           QStringLiteral("Voltage"),
                                  QStringLiteral("PowerTelemetryData"), QStringLiteral("ChargerData")};
    return keys;
}

double PowerTelemetrySampler::registryCurrentMA(const platform::Value::Dictionary& properties)
{
    for (const QStringView key : {u"InstantAmperage", u"Amperage"}) {
        // The first key that yields a number wins, even when that number is 0.
        if (const std::optional<std::int64_t> milliamps = signedMilliamps(propertyValue(properties, key)))
            return static_cast<double>(*milliamps);
    }
    return 0.0;
}

double PowerTelemetrySampler::registryCurrent(const platform::Value::Dictionary& properties)
{
    return registryCurrentMA(properties) / 1000.0;
}

double PowerTelemetrySampler::stateSignedRegistryCurrent(const platform::Value::Dictionary& properties,
                                                         const ServiceState& state)
{
    if (isHeldAtZero(state)) return 0.0;
    // The reported sign is dropped: -1500 mA gives 1.5 A while charging and -1.5 A while unplugged
    // or draining.
    const double magnitude = std::abs(registryCurrent(properties));
    return isChargingSign(state) ? magnitude : -magnitude;
}

PowerTelemetrySampler::Sample PowerTelemetrySampler::sample(const platform::Value::Dictionary& properties,
                                                            const ServiceState& state, const SmcReadings& smc)
{
    Sample result;
    PowerTelemetry& telemetry = result.telemetry;

    // Adapter details.
    double adapterInput = 0.0;
    if (const platform::Value::Dictionary* adapter = propertyValue(properties, u"AdapterDetails").asDictionary()) {
        telemetry.adapterWatts = finiteNumber(propertyValue(*adapter, u"Watts")).value_or(0.0);
        telemetry.adapterName = propertyValue(*adapter, u"Name").asString();
        const std::optional<double> millivolts = finiteNumber(propertyValue(*adapter, u"Voltage"));
        const std::optional<double> milliamps = finiteNumber(propertyValue(*adapter, u"Current"));
        // Both values are needed, otherwise the input stays 0 and the fallbacks below apply. 20000
        // mV and 3000 mA give 20 × 3 = 60 W.
        if (millivolts && milliamps)
            adapterInput = finiteOrZero(positive((*millivolts / 1000.0) * (*milliamps / 1000.0)));
    }

    // Battery voltage and current.
    const double registryAmps = stateSignedRegistryCurrent(properties, state);
    // A missing voltage becomes 0, so battery power is 0 too unless the SMC supplies a plausible
    // voltage.
    double volts = finiteNumber(propertyValue(properties, u"Voltage")).value_or(0.0) / 1000.0;
    if (const std::optional<double> smcVolts = smcBatteryVoltage(smc.batteryVoltageRaw)) volts = *smcVolts;

    double amps = registryAmps;
    if (smc.batteryCurrent && std::isfinite(*smc.batteryCurrent)) {
        const double a = std::abs(*smc.batteryCurrent);
        // Up to 0.05 A the registry is too small to compare with, so the SMC reading is taken,
        // which also avoids dividing by zero. Against 1.5 A, an SMC reading of 1.6 A (ratio 1.07)
        // is accepted and one of 20 A (13.3) is not.
        const double r = std::abs(registryAmps);
        // The SMC's reading is finer, but is ignored when it disagrees with the registry by 10× or more.
        const bool accepted = r <= 0.05 || (a / r > 0.1 && a / r < 10.0);
        // The hold is applied again here, since the SMC magnitude would otherwise replace the 0
        // already in amps.
        if (accepted) amps = isHeldAtZero(state) ? 0.0 : (isChargingSign(state) ? a : -a);
    }
    // Products of finite inputs can still overflow; an overflowing power is no reading.
    const double batteryPower = finiteOrZero(volts * amps);
    if (volts > 0.0) result.voltage = volts;
    result.amperage = amps;
    result.powerUsage = std::abs(batteryPower);
    // Read straight from the registry, so neither the hold nor the SMC alters it.
    result.registryCurrentMA = registryCurrentMA(properties);

    // Input power and losses.
    double input = adapterInput;
    if (const platform::Value::Dictionary* flow = propertyValue(properties, u"PowerTelemetryData").asDictionary()) {
        telemetry.adapterEfficiencyLoss =
            positive(finiteNumber(propertyValue(*flow, u"AdapterEfficiencyLoss")).value_or(0.0) / 1000.0);
        if (adapterInput < 0.5)
            input = positive(finiteNumber(propertyValue(*flow, u"SystemPowerIn")).value_or(0.0) / 1000.0);
    } else {
        // Without the dictionary the published loss carries over; a dictionary that lacks the key
        // gives 0 instead.
        telemetry.adapterEfficiencyLoss = state.published.adapterEfficiencyLoss;
    }
    if (smc.adapterInputPower && std::isfinite(*smc.adapterInputPower) && *smc.adapterInputPower > 0.5)
        input = *smc.adapterInputPower;
    if (const platform::Value::Dictionary* charger = propertyValue(properties, u"ChargerData").asDictionary()) {
        const platform::Value& reason = propertyValue(*charger, u"NotChargingReason");
        telemetry.notChargingReason = reason.isInteger() ? reason.asInt64().value_or(0) : 0;
    }

    // Assemble.
    telemetry.isPluggedIn = state.isPluggedIn;
    telemetry.systemPowerIn = input;
    const double fromBattery = positive(-batteryPower);
    // Charging with 60 W in, 20 W to the battery and 2 W lost leaves 60 + 0 - 20 - 2 = 38 W. With
    // 30 W in, 10 W drawn from the battery and 1 W lost, the load is 30 + 10 - 0 - 1 = 39 W.
    // Without real input the load is just what the battery gives.
    if (state.isPluggedIn && input > 0.1)
        telemetry.systemLoad =
            finiteOrZero(positive(input + fromBattery - positive(batteryPower) - telemetry.adapterEfficiencyLoss));
    else
        telemetry.systemLoad = fromBattery;
    telemetry.batteryPower = batteryPower;
    return result;
}

} // namespace battery
