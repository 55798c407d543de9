/*
 * Turns one snapshot of battery and charging state into the texts, symbols and colours of a status
 * card. inputsFrom copies the getters of both services into a plain struct; the other functions
 * work from that struct or from bare arguments and keep no state, so they can be called in any
 * order. Where a function chooses between cases, the tests run from top to bottom and the first
 * match decides, which makes their order part of the result.
 */
#include "ui/onboarding/ModernBatteryStatusHeaderRules.h"

#include "battery/BatteryService.h"
#include "charging/ChargingService.h"
#include "foundation/Localized.h"

#include <algorithm>

using namespace kit;
using namespace charging;
using namespace foundation;
using namespace battery;

namespace onboarding {

namespace statusheader {

Inputs inputsFrom(const BatteryService& battery, const ChargingService* charging)
{
    Inputs in;
    in.simulateNoBattery = battery.simulateNoBattery();
    in.detectedHasBattery = battery.detectedHasBattery();
    in.percent = battery.percent();
    in.onExternalPower = battery.isCharging();
    in.systemHoldingCharge = battery.isSystemHoldingCharge();
    in.lowPowerMode = battery.isLowPowerMode();
    in.timeRemaining = battery.timeRemaining();
    // Without a charging service these three fields keep their false defaults, so statusText
    // passes over its software discharge and "Charging Paused" cases.
    if (charging) {
        in.dischargingByUs = charging->isDischargingByUs();
        in.macOSChargingInterference = charging->macOSChargingInterference();
        in.chargingHoldsCharge = charging->isHoldingCharge();
    }
    return in;
}

bool showsBatteryCard(const Inputs& in)
{
    return !in.simulateNoBattery && in.detectedHasBattery;
}

QString statusText(const Inputs& in)
{
    // Tested ahead of the power source, so a software discharge is named whether or not
    // onExternalPower is set. With interference the flag is passed over and the later tests
    // decide.
    if (in.dischargingByUs && !in.macOSChargingInterference)
        return localized(QStringLiteral("Discharging to limit"),
                         "Battery status: the adapter is cut off in software until the limit");
    if (!in.onExternalPower) return localized(QStringLiteral("On Battery"), "Battery status");
    // From here on external power is present. At 100 the full text wins over both holds; at 80
    // with both holds set, the charging service's text comes before the one for macOS.
    if (in.percent == 100) return localized(QStringLiteral("Fully Charged"), "Battery status");
    if (in.chargingHoldsCharge) return localized(QStringLiteral("Charging Paused"), "Battery status");
    if (in.systemHoldingCharge) return localized(QStringLiteral("Paused by macOS"), "Battery status");
    // An identifier key: without a translation, its English text.
    const QString key = QStringLiteral("power_source.charging");
    const QString charging = localized(QStringLiteral("power_source.charging"), "Battery status: charging");
    return charging == key ? QStringLiteral("Charging") : charging;
}

SystemColor levelColor(const Inputs& in)
{
    if (in.onExternalPower) return SystemColor::green;
    // Off external power 20 gives red, 21 and 50 give orange, and 51 gives green.
    if (in.percent <= 20) return SystemColor::red;
    if (in.percent > 50) return SystemColor::green;
    return SystemColor::orange;
}

SymbolName statusSymbol(const Inputs& in)
{
    return in.onExternalPower ? "bolt.fill"_sym : batterySymbolName(in.percent);
}

SystemColor statusSymbolColor(const Inputs& in)
{
    return in.onExternalPower ? SystemColor::yellow : levelColor(in);
}

SymbolName batterySymbolName(std::int64_t percent)
{
    if (percent <= 20) return "battery.25"_sym;
    if (percent <= 50) return "battery.50"_sym;
    if (percent <= 75) return "battery.75"_sym;
    return "battery.100"_sym;
}

std::pair<QColor, QColor> levelGradientColors(const Inputs& in, ColorScheme scheme)
{
    const QColor color = dynamicColor(levelColor(in)).resolve(scheme);
    return {withOpacity(color, 0.8), color};
}

QString timeLabel(const Inputs& in)
{
    return (in.onExternalPower ? localized(QStringLiteral("Until Full"), "Battery time label")
                               : localized(QStringLiteral("Time Left"), "Battery time label"))
        .toUpper();
}

BadgeColors lowPowerBadgeColors(ColorScheme scheme)
{
    if (scheme == ColorScheme::light) return {colorFromHex(u"C28E00"), withOpacity(colorFromHex(u"FFCC00"), 0.22)};
    const QColor yellow = dynamicColor(SystemColor::yellow).dark;
    return {yellow, withOpacity(yellow, 0.15)};
}

double levelFillWidth(double width, double percent)
{
    // Written as a negation so that a NaN width also gives 0. Past this point the upper bound is
    // above zero, as std::clamp needs: 200 wide at 50 gives 100, and at 120 it stops at 200.
    if (!(width > 0)) return 0;
    return std::clamp(width * percent / 100.0, 0.0, width);
}

} // namespace statusheader

} // namespace onboarding
