/*
 * Turns the state of the battery and of charge control into the header's texts, symbol, colours
 * and level bar geometry. inputsFrom is the one place that reads the services; the other functions
 * work only from their arguments, so one Inputs value gives a consistent header in whatever order
 * they are called. Three conditions, draining on AC, held by charge control and held by macOS, are
 * shared between them. Several can be true at once, so the order of the tests decides which one is
 * shown.
 */
#include "ui/dropdown/BatteryStatusHeaderRules.h"

#include "battery/BatteryService.h"
#include "charging/ChargingService.h"
#include "foundation/Localized.h"
#include "ui/kit/SystemColor.h"

using namespace charging;
using namespace kit;
using namespace foundation;
using namespace battery;
namespace dropdown {

namespace batteryheader {

namespace {

QColor levelGreen()
{
    return colorFromHex(u"04BB66");
}

// The tables test "fake off and macOS hold" in several rows: the fake battery hides macOS's own hold.
bool macOSHolds(const Inputs& in)
{
    return !in.fakeOn && in.macOSHold;
}

// External power gives green at any level unless the battery is draining all the same. Otherwise
// the bounds are inclusive: 10 is red, 11 to 20 orange, 21 and above green. At 15%, a charging
// battery is green and one draining on AC is orange.
QColor levelBaseColor(const Inputs& in)
{
    if (in.pluggedIn && !showsDrainingOnAC(in)) return levelGreen();
    if (in.percent <= 10) return systemColor(SystemColor::red, in.scheme);
    if (in.percent <= 20) return systemColor(SystemColor::orange, in.scheme);
    return levelGreen();
}

QString calculating()
{
    return localized(QStringLiteral("Calculating..."), "Battery header time value while no estimate exists yet");
}

} // namespace

Inputs inputsFrom(const BatteryService& battery, const ChargingService& charging, ColorScheme scheme)
{
    Inputs in;
    in.percent = battery.effectivePercent();
    // The effective and the plain charging state are kept side by side: showsDrainingOnAC tests
    // rawIsCharging, the other rules test pluggedIn.
    in.pluggedIn = battery.effectiveIsCharging();
    in.fakeOn = battery.fakeBatteryEnabled();
    in.rawIsCharging = battery.isCharging();
    in.isDrainingOnAC = battery.isDrainingOnAC();
    in.macOSHold = battery.isSystemHoldingCharge();
    in.timeRemaining = battery.timeRemaining();
    in.drainOnACTimeText = battery.drainOnACTimeText();
    in.lowPowerMode = battery.effectiveIsLowPowerMode();
    in.manageEnabled = charging.manageEnabled();
    in.limitPercent = charging.limitPercent();
    in.chargeLimitOverrideActive = charging.chargeLimitOverrideActive();
    in.heatPausedByUs = charging.isHeatPausedByUs();
    in.dischargingByUs = charging.isDischargingByUs();
    in.scheme = scheme;
    return in;
}

// A discharge run by charge control itself does not count as draining; with management on and
// power connected, isHoldingCharge covers it instead.
bool showsDrainingOnAC(const Inputs& in)
{
    return !in.fakeOn && in.rawIsCharging && in.isDrainingOnAC && !in.dischargingByUs;
}

bool isHoldingCharge(const Inputs& in)
{
    if (!in.manageEnabled || !in.pluggedIn) return false;
    // An active override lifts the limit to 100. At 85% with a limit of 80 the battery counts as
    // held; with the override it does not, unless a heat pause or a discharge by charge control is
    // in effect.
    const std::int64_t limit = in.chargeLimitOverrideActive ? 100 : in.limitPercent;
    return in.heatPausedByUs || in.percent >= limit || in.dischargingByUs;
}

QString powerSourceLabel(const Inputs& in)
{
    if (!in.pluggedIn) return localized(QStringLiteral("On Battery"), "Battery header state: running on battery");
    // Tested before the holds, so a battery at 100% reads as full even when charge control holds
    // it there.
    if (in.percent == 100) return localized(QStringLiteral("Fully Charged"), "Battery header state: full");
    if (isHoldingCharge(in))
        return localized(QStringLiteral("Charging Paused"), "Battery header state: charge control holds the battery");
    if (macOSHolds(in))
        return localized(QStringLiteral("Paused by macOS"),
                         "Battery header state: macOS's charge limit or optimized charging holds the battery");
    // The one key that is not its English text; without a table it would show as the key.
    const QString key = QStringLiteral("power_source.charging");
    const QString text = localized(QStringLiteral("power_source.charging"), "Battery header state: charging");
    return text == key ? QStringLiteral("Charging") : text;
}

SymbolName powerSourceSymbol(const Inputs& in)
{
    if (!in.pluggedIn) {
        // Upper bounds are inclusive: 20 still gives battery.25, 21 gives battery.50, and 76 or
        // more battery.100.
        if (in.percent <= 20) return "battery.25"_sym;
        if (in.percent <= 50) return "battery.50"_sym;
        if (in.percent <= 75) return "battery.75"_sym;
        return "battery.100"_sym;
    }
    // Comes before the hold test, so draining wins when the battery is also at or above its limit.
    if (showsDrainingOnAC(in)) return "bolt.fill"_sym;
    if (isHoldingCharge(in)) return "bolt.shield.fill"_sym;
    if (macOSHolds(in)) return "pause.circle.fill"_sym;
    return "bolt.fill"_sym;
}

// Follows the same order of tests as powerSourceSymbol, so symbol and colour describe the same
// state; change both together. Draining and normal charging share bolt.fill, and only orange
// against yellow tells them apart.
QColor powerSourceSymbolColor(const Inputs& in)
{
    if (!in.pluggedIn) return levelColor(in);
    if (showsDrainingOnAC(in)) return systemColor(SystemColor::orange, in.scheme);
    if (isHoldingCharge(in)) return colorFromHex(in.scheme == ColorScheme::light ? u"2E9E44" : u"8FC866");
    if (macOSHolds(in)) return systemColor(SystemColor::orange, in.scheme);
    return systemColor(SystemColor::yellow, in.scheme);
}

QColor levelColor(const Inputs& in)
{
    return levelBaseColor(in);
}

std::pair<QColor, QColor> levelGradientColors(const Inputs& in)
{
    const QColor base = levelBaseColor(in);
    return {withOpacity(base, 0.8), base};
}

QString timeLabel(const Inputs& in)
{
    if (!in.pluggedIn || showsDrainingOnAC(in))
        return localized(QStringLiteral("Time Left"), "Battery header caption above the time until empty");
    return localized(QStringLiteral("Until Full"), "Battery header caption above the time until full");
}

QString timeValue(const Inputs& in)
{
    // At 100% a hold is not reported as paused and the time estimate is used instead. At 80% with
    // a limit of 80 the value is "Paused".
    const bool belowFull = in.pluggedIn && in.percent <= 99;
    if (belowFull && (isHoldingCharge(in) || macOSHolds(in)))
        return localized(QStringLiteral("Paused"), "Battery header time value while charging is held");
    if (showsDrainingOnAC(in)) return in.drainOnACTimeText.value_or(calculating());
    return in.timeRemaining.value_or(calculating());
}

QString percentText(std::int64_t percent)
{
    // Gives the number without a percent sign. The cast matches the argument to %lld, as
    // std::int64_t is not long long on every platform.
    return formatLocalized(localized(QStringLiteral("%lld"), ""), {static_cast<long long>(percent)});
}

QString draining()
{
    return localized(QStringLiteral("Draining"), "Battery header link: plugged in, yet the battery loses charge");
}

QString pluggedIn()
{
    return localized(QStringLiteral("Plugged In"), "Battery header state before the Draining link");
}

QString drainingTooltip()
{
    return localized(QStringLiteral("Plugged in, but the battery is losing charge. Open for details."),
                     "Tooltip of the battery header's Draining link");
}

QString lowPower()
{
    return localized(QStringLiteral("Low Power"), "");
}

// All positions scale with the width. For a width of 200 at 50%, the fill is 100 wide and the
// ticks are centred at 50, 100 and 150. Nothing is clamped, so percent is expected to lie within 0
// to 100.
LevelBarGeometry levelBarGeometry(double width, double percent, std::optional<std::int64_t> limitPercent)
{
    constexpr double h = LevelBarGeometry::kBarHeight;
    constexpr double tickHeight = 12;
    LevelBarGeometry g;
    g.track = QRectF(0, 0, width, h);
    g.fill = QRectF(0, 0, width * percent / 100.0, h);
    for (int i = 0; i < 3; ++i) {
        const double centre = width * 0.25 * (i + 1);
        g.ticks[static_cast<std::size_t>(i)] = QRectF(centre - 0.5, (h - tickHeight) / 2, 1, tickHeight);
    }
    if (limitPercent) {
        // With a width of 200 and a limit of 80 the centre is x = 160: the glow spans 158 to 162
        // and the core 159 to 161. Vertically the glow runs from -2 to 14, so it starts above the
        // track's top edge. The centre height is fixed at 6, while the ticks are centred on the
        // bar height.
        const QPointF centre(static_cast<double>(*limitPercent) / 100.0 * width, 6);
        g.markerGlow = QRectF(centre.x() - 2, centre.y() - 8, 4, 16);
        g.markerCore = QRectF(centre.x() - 1, centre.y() - 7, 2, 14);
    }
    return g;
}

} // namespace batteryheader

} // namespace dropdown
