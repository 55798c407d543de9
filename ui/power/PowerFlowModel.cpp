/*
 * Turns the card's inputs into flow endpoints, the charger's verdict, the length of an animation
 * cycle and the choice of when to refresh. Each function works from its arguments alone and keeps
 * no state. buildEndpoints gives the real flows and may return none; displayEndpoints puts the
 * placeholder into an empty list. Positive batteryPower means charging, negative means the battery
 * supplies power, and the endpoints carry that direction in `reversed` instead of in the sign.
 */
#include "ui/power/PowerFlowModel.h"

#include "foundation/Localized.h"
#include "ui/kit/SystemColor.h"

#include <algorithm>

using namespace kit;
using namespace foundation;
using namespace battery;
using namespace power;

namespace powerui {

namespace {

// Built-in endpoints need more than this; peripherals have no threshold.
constexpr double kEndpointMinWatts = 1.5;
// On external power the Mac's share never drops below this before the threshold test.
constexpr double kMacFloorWatts = 0.1;
// Higher than the 0.1 W at which the card's status says charging, so 0.3 W is charging there but
// not for the verdict.
constexpr double kChargingVerdictWatts = 0.5;
// Both limits are in seconds: more power shortens the cycle, but not beyond these.
constexpr double kMinCyclePeriod = 3.2;
constexpr double kMaxCyclePeriod = 6.5;
constexpr qint64 kTelemetryRefreshAgeMs = 5000;
constexpr qint64 kAppearRefreshAgeMs = 2000;

QColor grey(double white)
{
    return QColor::fromRgbF(static_cast<float>(white), static_cast<float>(white), static_cast<float>(white), 1.0f);
}

QColor macTint(bool light)
{
    return grey(light ? 0.5 : 0.85);
}

QColor peripheralTint(bool light)
{
    return grey(light ? 0.42 : 0.72);
}

// W the battery supplies; 0 while it charges or the reading is not a number.
double batteryOutflow(double batteryPower)
{
    // A reading of −12 gives 12. The comparison fails for NaN and for zero, which also keeps −0
    // out of the result.
    return -batteryPower > 0 ? -batteryPower : 0;
}

void appendPeripherals(const PowerFlowInputs& inputs, std::vector<FlowEndpoint>& endpoints)
{
    // Peripherals enter whatever their watts, even 0, so a single one keeps the list from being
    // empty and the placeholder away. Their watts are marked as estimates.
    for (const USBPeripheral& peripheral : inputs.peripherals) {
        endpoints.push_back({peripheral.id, peripheral.estimatedWatts, peripheralTint(inputs.light), peripheral.icon,
                             peripheral.name, true, false});
    }
}

// Once estimated peripheral watts have been subtracted, the Mac's remainder is an estimate too,
// hence the flag when their total is above 0.
FlowEndpoint macEndpoint(const QString& id, double watts, const PowerFlowInputs& inputs)
{
    return {id,
            watts,
            macTint(inputs.light),
            QStringLiteral("laptopcomputer"),
            localized(QStringLiteral("Mac"), "Power flow endpoint name"),
            inputs.totalEstimatedWatts > 0,
            false};
}

// Whether at least `ageMs` passed since `lastRead`; a missing date counts as long ago.
bool olderThan(const QDateTime& now, const QDateTime& lastRead, qint64 ageMs)
{
    if (!lastRead.isValid()) return true;
    // A `lastRead` later than `now` gives a negative age and counts as fresh.
    return lastRead.msecsTo(now) >= ageMs;
}

} // namespace

namespace PowerFlowModel {

// Threshold tests are written as "x > limit" so that a NaN fails every one of them.
std::vector<FlowEndpoint> buildEndpoints(const PowerFlowInputs& inputs)
{
    const PowerTelemetry& t = inputs.telemetry;
    const double bp = t.batteryPower;
    const double peripheralWatts = inputs.totalEstimatedWatts;
    std::vector<FlowEndpoint> endpoints;

    if (!t.isPluggedIn) {
        // On battery the outflow is the whole supply, so the Mac gets what the peripherals leave:
        // −20 W with 5 W of peripherals makes 15 W.
        const double mac = batteryOutflow(bp) - peripheralWatts;
        if (mac > kEndpointMinWatts) endpoints.push_back(macEndpoint(QStringLiteral("mac-discharge"), mac, inputs));
        appendPeripherals(inputs, endpoints);
        return endpoints;
    }

    if (bp > kEndpointMinWatts) {
        endpoints.push_back({QStringLiteral("battery"), bp, colorFromHex(u"04BB66"), QStringLiteral("battery.100.bolt"),
                             localized(QStringLiteral("Battery"), "Power flow endpoint name"), false, false});
    }
    // Peripherals have endpoints of their own, so their watts come off here to avoid counting them
    // twice: a load of 12 W with 4 W of peripherals leaves 8 W.
    const double load = t.systemLoad - peripheralWatts;
    const double mac = load < kMacFloorWatts ? kMacFloorWatts : load; // a NaN stays NaN and fails below
    if (mac > kEndpointMinWatts) endpoints.push_back(macEndpoint(QStringLiteral("mac"), mac, inputs));
    // The flag alone is not enough; more than 1.5 W must flow out. This cannot join the charging
    // endpoint above, which needs the opposite sign.
    if (isDrainingWhilePluggedIn(inputs) && bp < -kEndpointMinWatts) {
        endpoints.push_back({QStringLiteral("battery-drain"), -bp,
                             systemColor(SystemColor::orange, inputs.light ? ColorScheme::light : ColorScheme::dark),
                             QStringLiteral("battery.25"),
                             localized(QStringLiteral("Battery (helping out)"),
                                       "Power flow endpoint name: battery supplying power while plugged in"),
                             false, true});
    }
    appendPeripherals(inputs, endpoints);
    return endpoints;
}

std::vector<FlowEndpoint> displayEndpoints(const PowerFlowInputs& inputs)
{
    // The order of the list is kept, and the ribbons are painted in it.
    std::vector<FlowEndpoint> endpoints = buildEndpoints(inputs);
    if (endpoints.empty()) endpoints.push_back(placeholderEndpoint(inputs.light));
    return endpoints;
}

FlowEndpoint placeholderEndpoint(bool light)
{
    // Its name is only a tooltip stand-in and is shown as it stands.
    return {QStringLiteral("placeholder-mac"),
            0,
            grey(light ? 0.55 : 0.62),
            QStringLiteral("laptopcomputer"),
            QStringLiteral("Mac"),
            false,
            false};
}

bool isDrainingWhilePluggedIn(const PowerFlowInputs& inputs)
{
    // A discharge by the charging service is not excluded here; callers that care test
    // isDischargingByUs themselves.
    return inputs.telemetry.isPluggedIn && inputs.isDrainingOnAC;
}

std::optional<ChargerCheckSnapshot> pluggedInSnapshot(const PowerFlowInputs& inputs)
{
    // Hides a snapshot while on battery, so chargerVerdict gives no verdict then.
    if (!inputs.telemetry.isPluggedIn) return std::nullopt;
    return inputs.snapshot;
}

std::optional<ChargerVerdict> chargerVerdict(const PowerFlowInputs& inputs)
{
    const std::optional<ChargerCheckSnapshot> snapshot = pluggedInSnapshot(inputs);
    if (!snapshot) return std::nullopt;
    return snapshot->verdict(verdictInputs(inputs));
}

ChargerVerdictInputs verdictInputs(const PowerFlowInputs& inputs)
{
    const double bp = inputs.telemetry.batteryPower;
    ChargerVerdictInputs live;
    live.isDraining = isDrainingWhilePluggedIn(inputs);
    live.isDischargingByUs = inputs.isDischargingByUs;
    // At most one of this and a positive batteryOutflowWatts can hold, as they need opposite
    // signs.
    live.batteryCharging = bp > kChargingVerdictWatts;
    live.percent = inputs.percent;
    live.batteryOutflowWatts = batteryOutflow(bp);
    return live;
}

double cyclePeriod(const PowerFlowInputs& inputs)
{
    const double bp = inputs.telemetry.batteryPower;
    // Starting at 1 keeps the division below away from zero. Listing the battery's power with both
    // signs compares its magnitude.
    double peak = 1.0;
    // NaN terms never win a comparison, so they fall back to the others.
    for (double power : {bp, inputs.telemetry.systemLoad, -bp}) {
        if (power > peak) peak = power;
    }
    // Equals 72 / peak: 15 W gives 4.8 s, 30 W gives 2.4 and is raised to 3.2, and 10 W gives 7.2
    // and is cut to 6.5.
    const double period = 15.0 / peak * 4.8;
    return std::max(std::min(period, kMaxCyclePeriod), kMinCyclePeriod);
}

bool shouldRefreshOnTelemetryChange(bool isLive, const QDateTime& now, const QDateTime& lastRead)
{
    return isLive && olderThan(now, lastRead, kTelemetryRefreshAgeMs);
}

bool shouldRefreshOnAppear(bool isPluggedIn, const QDateTime& now, const QDateTime& lastRead)
{
    // On battery this is false at any age; plugged in, a reading counts as old from 2 seconds on,
    // sooner than the 5 seconds for telemetry changes.
    return isPluggedIn && olderThan(now, lastRead, kAppearRefreshAgeMs);
}

} // namespace PowerFlowModel

} // namespace powerui
