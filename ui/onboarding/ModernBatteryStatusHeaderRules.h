#pragma once

#include "ui/kit/ColorScheme.h"
#include "ui/kit/SymbolName.h"
#include "ui/kit/SystemColor.h"

#include <QtCore/QString>

#include <cstdint>
#include <optional>
#include <utility>

namespace battery {
class BatteryService;
} // namespace battery
namespace charging {
class ChargingService;
} // namespace charging

namespace onboarding {

// What the onboarding's large battery card shows, from the published state of the battery model and the charging
// service, read afresh on each draw. Pure; the view only lays these out.
namespace statusheader {

struct Inputs {
    bool simulateNoBattery = false;
    bool detectedHasBattery = true;
    std::int64_t percent = 50;
    bool onExternalPower = false; // the battery model's isCharging
    bool systemHoldingCharge = false;
    bool lowPowerMode = false;
    std::optional<QString> timeRemaining;
    bool dischargingByUs = false;
    bool macOSChargingInterference = false;
    bool chargingHoldsCharge = false; // ChargingService::isHoldingCharge
};

// Both services as they publish now; a missing charging service holds and discharges nothing.
Inputs inputsFrom(const battery::BatteryService& battery, const charging::ChargingService* charging);

// The battery card only for a detected battery the developer switch does not hide.
bool showsBatteryCard(const Inputs& in);
// The first that holds: "Discharging to limit" (software discharge, no interference), "On Battery", "Fully Charged"
// (100 %), "Charging Paused" (the charging service holds), "Paused by macOS", else the "power_source.charging" text.
// In the in-app language.
QString statusText(const Inputs& in);
// Green on external power; else red to 20 %, orange to 50 %, green above.
kit::SystemColor levelColor(const Inputs& in);
// The status line's symbol: "bolt.fill" on external power, else the level's battery.
kit::SymbolName statusSymbol(const Inputs& in);
// Yellow on external power, else the level colour.
kit::SystemColor statusSymbolColor(const Inputs& in);
// Off external power: "battery.25" to 20 %, "battery.50" to 50, "battery.75" to 75, "battery.100" above.
kit::SymbolName batterySymbolName(std::int64_t percent);
// The bar's two stops: the level colour at 0.8 opacity, then opaque.
std::pair<QColor, QColor> levelGradientColors(const Inputs& in, kit::ColorScheme scheme);
// "Until Full" on external power, else "Time Left" (upper case as drawn).
QString timeLabel(const Inputs& in);

// The Low Power badge's colours: "C28E00" on "FFCC00" at 0.22 in the light scheme, yellow on yellow at 0.15 in the
// dark one.
struct BadgeColors {
    QColor foreground;
    QColor background;
};
BadgeColors lowPowerBadgeColors(kit::ColorScheme scheme);

// The fill's width for a bar `width` wide at `percent` (which may lie between two whole percents while it moves),
// held inside the bar.
double levelFillWidth(double width, double percent);

} // namespace statusheader

} // namespace onboarding
