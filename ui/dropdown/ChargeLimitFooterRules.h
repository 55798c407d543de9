#pragma once

#include "charging/ChargingTypes.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/SymbolName.h"

#include <QtCore/QString>
#include <QtGui/QColor>

#include <cstdint>
#include <optional>

namespace charging {
class ChargingService;
} // namespace charging

namespace dropdown {

// What the charge-limit strip under the battery header shows, derived afresh from the charging service on every
// redraw. No state, no I/O.
namespace chargelimitfooter {

struct Inputs {
    charging::ChargingCapabilityMode mode = charging::ChargingCapabilityMode::inhibitKeys; // effectiveCapabilityMode
    std::optional<QString> nativeLimitError;
    charging::NativeLimitHoldState holdState = charging::NativeLimitHoldState::none;
    bool isHoldingCharge = false; // the service's confirmed hold
    bool helperNeedsRestart = false;
    charging::ChargingHelperStatus helperStatus = charging::ChargingHelperStatus::running();
    bool macOSChargingInterference = false;
    bool isDischargingByUs = false;
    std::int64_t limitPercent = 80;
    bool overrideActive = false;
    kit::ColorScheme scheme = kit::ColorScheme::light;
};

// Reads the hold state too, which moves the service's "stuck above the limit" clock on its first sighting.
Inputs inputsFrom(const charging::ChargingService& charging, kit::ColorScheme scheme);

enum class StatusTint { green, orange, purple, red, secondary };

struct StatusLine {
    kit::SymbolName icon;
    StatusTint tint = StatusTint::green;
    QString label;
    friend bool operator==(const StatusLine&, const StatusLine&) = default;
};

bool isNativeLimitMode(const Inputs& in);
bool isUnsupportedMode(const Inputs& in);
StatusLine statusLine(const Inputs& in);
// The healthy green is "2E9E44" in light and "8FC866" in dark; the others are the system's colours.
QColor tintColor(StatusTint tint, kit::ColorScheme scheme);
bool needsSetup(const Inputs& in);
QString tapHint(const Inputs& in);
bool showsOverrideRow(const Inputs& in);
// limitPercent and a percent sign, also while the one-time override is on.
QString limitBadgeText(std::int64_t limitPercent);
QString setUpText();

// The override row, `on` being the service's chargeLimitOverrideActive.
kit::SymbolName overrideSymbol(bool on);
QString overrideLabel(bool on);
QString overrideTooltip(bool on, std::int64_t limitPercent);

} // namespace chargelimitfooter

} // namespace dropdown
