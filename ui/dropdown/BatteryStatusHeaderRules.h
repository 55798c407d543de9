#pragma once

#include "ui/kit/ColorScheme.h"
#include "ui/kit/SymbolName.h"

#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtGui/QColor>

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

namespace battery {
class BatteryService;
} // namespace battery
namespace charging {
class ChargingService;
} // namespace charging

namespace dropdown {

// What the dropdown's battery header shows, derived afresh on every render from the published state of the
// battery and charging services. No state, no I/O: the header only lays these values out.
namespace batteryheader {

struct Inputs {
    std::int64_t percent = 50;   // effectivePercent
    bool pluggedIn = false;      // effectiveIsCharging: the adapter counts, fake battery included
    bool fakeOn = false;         // the developer fake battery: macOS's hold and draining are ignored
    bool rawIsCharging = false;  // isCharging, not the fake-aware one
    bool isDrainingOnAC = false; // the raw drain detector
    bool macOSHold = false;      // isSystemHoldingCharge
    std::optional<QString> timeRemaining;
    std::optional<QString> drainOnACTimeText;
    bool lowPowerMode = false; // effectiveIsLowPowerMode
    bool manageEnabled = false;
    std::int64_t limitPercent = 80;
    bool chargeLimitOverrideActive = false;
    bool heatPausedByUs = false;
    bool dischargingByUs = false;
    kit::ColorScheme scheme = kit::ColorScheme::light;
};

// The inputs as both services publish them now.
Inputs inputsFrom(const battery::BatteryService& battery, const charging::ChargingService& charging,
                  kit::ColorScheme scheme);

// Plugged in, yet losing charge, and not because charge control discharges it.
bool showsDrainingOnAC(const Inputs& in);
// Charge control holds the battery back now, by the header's own reading of the battery (not the service's
// confirmed hold).
bool isHoldingCharge(const Inputs& in);
QString powerSourceLabel(const Inputs& in);
kit::SymbolName powerSourceSymbol(const Inputs& in);
QColor powerSourceSymbolColor(const Inputs& in);
QColor levelColor(const Inputs& in);
// Leading stop at 80 %, trailing stop opaque.
std::pair<QColor, QColor> levelGradientColors(const Inputs& in);
QString timeLabel(const Inputs& in);
QString timeValue(const Inputs& in);

// The percentage as the format "%lld" renders it.
QString percentText(std::int64_t percent);
QString draining();
QString pluggedIn();
QString drainingTooltip();
QString lowPower();

// Where the level bar draws, in the coordinates of its area (`width` wide, kBarHeight high, origin at its top
// left). Ticks and the marker reach outside the area, as their Part's sizes say.
struct LevelBarGeometry {
    static constexpr double kBarHeight = 8;

    QRectF track;
    QRectF fill;
    std::array<QRectF, 3> ticks;
    // Only while charge management is on.
    std::optional<QRectF> markerGlow;
    std::optional<QRectF> markerCore;
};
// `percent` may be a value between two whole percents while the fill animates.
LevelBarGeometry levelBarGeometry(double width, double percent, std::optional<std::int64_t> limitPercent);

} // namespace batteryheader

} // namespace dropdown
