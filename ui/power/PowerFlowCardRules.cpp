/*
 * Works out what the power-flow card shows from one PowerFlowCardState: symbols, colours, texts
 * and pulse strengths. Nothing is remembered between calls, so the results depend on the arguments
 * and the looked-up texts. The status symbol, colour and text climb the same ladder: on battery,
 * the draining row, charging above 0.1 W, then the reason rows ranked by reasonRow. A new status
 * needs the same place in all three, or they contradict each other. batteryPower is positive while
 * the battery charges and negative while it supplies power.
 */
#include "ui/power/PowerFlowCardRules.h"

#include "foundation/Localized.h"
#include "ui/power/FlowCanvasGeometry.h"

#include <cmath>
#include <cstdio>
#include <numbers>

using namespace kit;
using namespace foundation;
using namespace battery;
using namespace power;

namespace powerui {

namespace {

// Below these the battery counts as neither charging nor discharging; the tests are strict both ways.
constexpr double kFlowingWatts = 0.1;
// Incoming power has to exceed this before sourceLabel shows it; at 0.5 W or less the label turns
// to adapterWatts.
constexpr double kSourceInWatts = 0.5;

constexpr const char* kStatusFormatComment = "Power flow status; %.0f is watts";
constexpr const char* kStatusComment = "Power flow status";
constexpr const char* kDetailComment = "Power flow status detail";
constexpr const char* kWorkloadComment = "Power flow workload phrase";

// Stands in for a figure that is missing or not finite.
const QString kDash = QStringLiteral("\u2014");

// The reference points into `state`, so it must not outlive it.
const PowerTelemetry& telemetry(const PowerFlowCardState& state)
{
    return state.inputs.telemetry;
}

bool plugged(const PowerFlowCardState& state)
{
    return telemetry(state).isPluggedIn;
}

// Several bits can be set at once; the caller's order of tests decides which one counts.
bool hasReason(const PowerFlowCardState& state, std::int64_t bit)
{
    return (telemetry(state).notChargingReason & bit) != 0;
}

// The battery supplies power although the charger is in, and not because the charging service holds it off.
bool showsDrainingRow(const PowerFlowCardState& state)
{
    return PowerFlowModel::isDrainingWhilePluggedIn(state.inputs) && !state.inputs.isDischargingByUs;
}

// "%.0f" of `watts` printed by snprintf, so the decimal point never follows the locale; a value that is not
// finite shows the dash.
QString wholeFigure(double watts)
{
    // Without this test snprintf would print words such as "nan" or "inf" in front of the unit.
    if (!std::isfinite(watts)) return kDash;
    char buffer[64];
    // The size limit keeps a huge value inside the buffer by cutting its digits at 63 characters.
    std::snprintf(buffer, sizeof buffer, "%.0f", watts);
    return QString::fromLatin1(buffer);
}

// A looked-up format with one "%.0f" (or "%1$.0f" in a translation that numbers it) filled with `watts`.
QString fillWatts(const QString& format, double watts)
{
    QString text = format;
    const QString figure = wholeFigure(watts);
    // The first form found is filled and ends the search, so "Charging at %.0f W" with 42.4
    // becomes "Charging at 42 W". Neither form contains the other, so their order does not affect
    // the match.
    for (const QString& placeholder : {QStringLiteral("%1$.0f"), QStringLiteral("%.0f")}) {
        const qsizetype at = text.indexOf(placeholder);
        if (at >= 0) return text.replace(at, placeholder.size(), figure);
    }
    return text;
}

// max(x, 0) with NaN and −0 both giving 0.
double positivePart(double x)
{
    // The −0 matters to statusText: it negates batteryPower, and "%.0f" would print a negated zero
    // as "-0".
    return x > 0 ? x : 0.0;
}

// The verdict's weak link; allGood without a verdict.
ChargerWeakLink weakLink(const PowerFlowCardState& state)
{
    const std::optional<ChargerVerdict> verdict = PowerFlowModel::chargerVerdict(state.inputs);
    // A charger without a verdict is not blamed, so charging then shows green and no warning
    // appears.
    return verdict ? verdict->link : ChargerWeakLink::allGood;
}

// The reason rows of the status table, shared by the resting and the unconfirmed-discharge cases.
enum class ReasonRow { full, warm, cold, optimized, notCharging };

// The first match wins: with the full and optimized bits both set (0x81) the row is full. Neither
// the plug nor a charging battery is reported here, so callers deal with those before they ask.
ReasonRow reasonRow(const PowerFlowCardState& state)
{
    if (hasReason(state, PowerFlowCardRules::kReasonFull)) return ReasonRow::full;
    if (hasReason(state, PowerFlowCardRules::kReasonWarm)) return ReasonRow::warm;
    if (hasReason(state, PowerFlowCardRules::kReasonCold)) return ReasonRow::cold;
    if (PowerFlowCardRules::isOptimizedChargingHold(state)) return ReasonRow::optimized;
    return ReasonRow::notCharging;
}

} // namespace

namespace PowerFlowCardRules {

bool isPlaceholder(const PowerFlowCardState& state)
{
    // This has to ask buildEndpoints, because displayEndpoints fills an empty list with the
    // placeholder and so is never empty.
    return PowerFlowModel::buildEndpoints(state.inputs).empty();
}

bool animating(const PowerFlowCardState& state)
{
    return state.isLive && !isPlaceholder(state);
}

bool warning(const PowerFlowCardState& state)
{
    // Narrower than the orange in statusColor, which any link other than allGood brings on while
    // charging.
    return plugged(state) && weakLink(state) == ChargerWeakLink::charger;
}

SymbolName sourceSymbol(const PowerFlowCardState& state)
{
    return plugged(state) ? "powerplug.fill"_sym : "battery.50"_sym;
}

// Picks the first usable figure: the measured input, then adapterWatts, then the dash. With
// systemPowerIn at 0.3 and adapterWatts at 60 the label is "60W". A NaN fails both "greater than"
// tests and ends at the dash.
QString sourceLabel(const PowerFlowCardState& state)
{
    const PowerTelemetry& t = telemetry(state);
    if (!t.isPluggedIn)
        return localized(QStringLiteral("Batt"), "Power flow source label when on battery (abbreviated)");
    // An infinite reading passes the test but has no whole number; it shows the dash like a missing one.
    if (t.systemPowerIn > kSourceInWatts) {
        return std::isfinite(t.systemPowerIn) ? QString::number(roundedWholeWatts(t.systemPowerIn)) + u'W' : kDash;
    }
    if (t.adapterWatts > 0) {
        return std::isfinite(t.adapterWatts) ? QString::number(roundedWholeWatts(t.adapterWatts)) + u'W' : kDash;
    }
    return kDash;
}

SymbolName statusIcon(const PowerFlowCardState& state)
{
    if (!plugged(state)) return "battery.50"_sym;
    // Tested before the charging power, so a set drain flag outranks a positive batteryPower
    // reading.
    if (showsDrainingRow(state)) return "exclamationmark.circle.fill"_sym;
    if (telemetry(state).batteryPower > kFlowingWatts) return "bolt.fill"_sym;
    // A discharge by the charging service also arrives here. At −5 W with no reason bits set it
    // gets the pause symbol, since the optimized row needs a battery close to 0 W.
    switch (reasonRow(state)) {
    case ReasonRow::full:
        return "checkmark.circle.fill"_sym;
    case ReasonRow::warm:
        return "thermometer.high"_sym;
    case ReasonRow::cold:
        return "thermometer.low"_sym;
    case ReasonRow::optimized:
        return "leaf.fill"_sym;
    case ReasonRow::notCharging:
        break;
    }
    return "pause.circle.fill"_sym;
}

DynamicColor statusColor(const PowerFlowCardState& state)
{
    if (!plugged(state)) return dynamicColor(SystemColor::secondaryLabel);
    if (showsDrainingRow(state)) return dynamicColor(SystemColor::orange);
    if (telemetry(state).batteryPower > kFlowingWatts) {
        // Charging alone is not enough for green: any weak link in the verdict turns the colour
        // orange.
        const ChargerWeakLink link = weakLink(state);
        return dynamicColor(link == ChargerWeakLink::allGood ? SystemColor::green : SystemColor::orange);
    }
    switch (reasonRow(state)) {
    case ReasonRow::full:
        return dynamicColor(SystemColor::green);
    case ReasonRow::warm:
        return dynamicColor(SystemColor::orange);
    case ReasonRow::cold:
        return dynamicColor(SystemColor::blue);
    case ReasonRow::optimized:
        return DynamicColor::fixed(colorFromHex(u"8FC866"));
    case ReasonRow::notCharging:
        break;
    }
    return dynamicColor(SystemColor::secondaryLabel);
}

QString statusText(const PowerFlowCardState& state)
{
    const double bp = telemetry(state).batteryPower;
    if (!plugged(state)) {
        // A reading of −8.4 gives "On battery • 8 W"; a positive or NaN reading gives 0 W, and an
        // infinite outflow gives the dash.
        return fillWatts(localized(QStringLiteral("On battery • %.0f W"), kStatusFormatComment), positivePart(-bp));
    }
    // The line shows the draining row instead; its parts are the row's own texts.
    if (showsDrainingRow(state)) return pluggedInText() + QStringLiteral(" | ") + stillDrainingText();
    if (bp > kFlowingWatts) return fillWatts(localized(QStringLiteral("Charging at %.0f W"), kStatusFormatComment), bp);
    // An unconfirmed discharge, or the charging service's own, names its watts; its symbol comes from the reasons.
    if (bp < -kFlowingWatts) {
        return fillWatts(localized(QStringLiteral("Discharging at %.0f W"), kStatusFormatComment), -bp);
    }
    // What is left lies within ±0.1 W, both ends included, or is NaN. Exactly 0.1 W therefore
    // counts as resting, not as charging.
    switch (reasonRow(state)) {
    case ReasonRow::full:
        return localized(QStringLiteral("Battery full"), kStatusComment);
    case ReasonRow::warm:
        return localized(QStringLiteral("Charging paused — battery warm"), kStatusComment);
    case ReasonRow::cold:
        return localized(QStringLiteral("Charging paused — battery cold"), kStatusComment);
    case ReasonRow::optimized:
        return localized(QStringLiteral("Optimized Charging"), kStatusComment);
    case ReasonRow::notCharging:
        break;
    }
    return localized(QStringLiteral("Not charging"), kStatusComment);
}

StatusLineKind statusLineKind(const PowerFlowCardState& state)
{
    // Pausing outranks draining, so a card that is not live shows the paused line even with the
    // drain flag set.
    if (!state.isLive) return StatusLineKind::paused;
    if (showsDrainingRow(state)) return StatusLineKind::pluggedInDraining;
    return StatusLineKind::text;
}

QString statusDetail(const PowerFlowCardState& state)
{
    if (!state.isLive) {
        return localized(QStringLiteral("Hover the card to resume live updates"),
                         "Power flow status detail when paused");
    }
    const PowerTelemetry& t = telemetry(state);
    // The verdict, heat and cold texts below concern external power; on battery the detail
    // describes the Mac's load.
    if (!t.isPluggedIn) return workloadPhrase(t.systemLoad);
    // The charger's own sentence outranks the general texts below. A missing verdict and one with
    // an empty sentence both fall through to them.
    if (const std::optional<ChargerVerdict> verdict = PowerFlowModel::chargerVerdict(state.inputs);
        verdict && !verdict->sentence.isEmpty()) {
        return verdict->sentence;
    }
    if (t.batteryPower > kFlowingWatts) return workloadPhrase(t.systemLoad);
    if (showsDrainingRow(state)) {
        return localized(QStringLiteral("The charger can't keep up, so the battery is helping out."),
                         "Power flow status detail: plugged in but draining, charger details unknown");
    }
    if (hasReason(state, kReasonWarm))
        return localized(QStringLiteral("Will resume when the battery cools"), kDetailComment);
    if (hasReason(state, kReasonCold))
        return localized(QStringLiteral("Will resume when the battery warms"), kDetailComment);
    // Full, optimized and plain not-charging states have no detail of their own, so they describe
    // the workload.
    return workloadPhrase(t.systemLoad);
}

// True for a resting battery in one of two ways: a charge of 78 to 82 % whatever the reason bits
// say, or the optimized bit from 50 % up. So 80 % without the bit counts, 60 % needs the bit, and
// 45 % fails even with it.
bool isOptimizedChargingHold(const PowerFlowCardState& state)
{
    const double bp = telemetry(state).batteryPower;
    // Written as a range that must hold, so a NaN reading gives false; exactly ±0.1 W is outside
    // it.
    if (!plugged(state) || !(bp > -kFlowingWatts && bp < kFlowingWatts)) return false;
    const int percent = state.inputs.percent;
    return (percent >= 78 && percent <= 82) || (hasReason(state, kReasonOptimized) && percent >= 50);
}

WorkloadBand workloadBand(double systemLoad)
{
    // Each test is "below", so a NaN falls through every band to the last.
    if (systemLoad < 6) return WorkloadBand::sipping;
    // The limits must stay in ascending order, because each lower bound is just the failure of the
    // test before: 6 W is light and 15 W is normal.
    if (systemLoad < 15) return WorkloadBand::light;
    if (systemLoad < 30) return WorkloadBand::normal;
    if (systemLoad < 55) return WorkloadBand::active;
    if (systemLoad < 85) return WorkloadBand::heavy;
    return WorkloadBand::veryHeavy;
}

QString workloadPhrase(double systemLoad)
{
    switch (workloadBand(systemLoad)) {
    case WorkloadBand::sipping:
        return localized(QStringLiteral("Sipping power: idle or light tasks"), kWorkloadComment);
    case WorkloadBand::light:
        return localized(QStringLiteral("Light use: typical for web and docs"), kWorkloadComment);
    case WorkloadBand::normal:
        return localized(QStringLiteral("Normal workload: comfortably within range"), kWorkloadComment);
    case WorkloadBand::active:
        return localized(QStringLiteral("Active workload: multitasking or media"), kWorkloadComment);
    case WorkloadBand::heavy:
        return localized(QStringLiteral("Heavy workload: compiling or editing"), kWorkloadComment);
    case WorkloadBand::veryHeavy:
        break;
    }
    // Standing after the switch, this gives every path a text, not just the heaviest band.
    return localized(QStringLiteral("Very heavy: intensive task running"), kWorkloadComment);
}

QString headerTitle()
{
    return localized(QStringLiteral("Power Flow"), "Power flow card header");
}

QString pausedStatusText()
{
    return localized(QStringLiteral("Updates paused"), "Power flow footer paused status");
}

// statusText joins this with stillDrainingText, so new wording here changes that line too.
QString pluggedInText()
{
    return localized(QStringLiteral("Plugged In"), "Power source row title: plugged in");
}

QString stillDrainingText()
{
    return localized(QStringLiteral("Battery still draining"),
                     "Power flow status after 'Plugged In |': the battery is losing charge");
}

QString sinkTooltip(const FlowEndpoint& endpoint, bool isPlaceholder)
{
    // placeholderEndpoint carries "Mac" as its name, which would pass for a real reading; the
    // waiting text replaces it.
    return isPlaceholder ? QStringLiteral("Waiting for a power reading\u2026") : endpoint.displayName;
}

double phase(const PowerFlowCardState& state, double t)
{
    // cyclePeriod keeps the period between 3.2 and 6.5 seconds, so it is never zero. It follows
    // the state's power, so the same `t` can give another phase after a new reading.
    return flowPhase(t, PowerFlowModel::cyclePeriod(state.inputs));
}

double sourcePulse(double phase, bool animating)
{
    // Negating "below" rather than testing "at least" sends a NaN phase to rest as well.
    if (!animating || !(phase < 0.25)) return 0;
    // One positive half-wave: 0 at phase 0, 1 at 0.125 and back near 0 at 0.25. Past that the sine
    // turns negative, which is why the window ends there.
    return std::sin(4 * std::numbers::pi * phase);
}

double sinkPulse(double phase, bool animating)
{
    if (!animating || !(phase >= 0.7 && phase < 0.95)) return 0;
    // The source's half-wave moved by 0.7: it starts at 0, peaks at 0.825 and fades out towards
    // 0.95. Width and factor belong together; a wider window would let the pulse go negative.
    return std::sin(4 * std::numbers::pi * (phase - 0.7));
}

} // namespace PowerFlowCardRules

} // namespace powerui
