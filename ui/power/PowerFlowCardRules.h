#pragma once

#include "ui/kit/SymbolName.h"
#include "ui/kit/SystemColor.h"
#include "ui/power/PowerFlowModel.h"

#include <QtCore/QString>

namespace powerui {

// Everything the power-flow card shows, copied from the services at each evaluation: the model's inputs (the
// telemetry with its notChargingReason bits, the battery's percent and drain flag, the peripherals, the charger
// snapshot, the forced-discharge flag, the appearance) and the card's own switches.
struct PowerFlowCardState {
    PowerFlowInputs inputs;
    // The embedding view runs live power updates.
    bool isLive = false;
    // The charger check is still settling after a plug-in.
    bool isSettling = false;
};

// The bands of the workload phrase by the Mac's own draw, each from its lower bound up to the next one.
enum class WorkloadBand { sipping, light, normal, active, heavy, veryHeavy };

// How the status line is laid out.
enum class StatusLineKind {
    paused,            // the secondary pause symbol and "Updates paused"
    pluggedInDraining, // "Plugged In", a rule, and "Battery still draining" in orange
    text,              // statusText after statusIcon in statusColor
};

// The card's texts, symbols and colours as plain functions of its state. Texts the user reads are looked up;
// the source label's figures, the dash and the placeholder tooltip are shown as built.
namespace PowerFlowCardRules {

// Bits of PowerTelemetry::notChargingReason the card reads.
inline constexpr std::int64_t kReasonFull = 0x01;
inline constexpr std::int64_t kReasonWarm = 0x02;
inline constexpr std::int64_t kReasonCold = 0x04;
inline constexpr std::int64_t kReasonOptimized = 0x80;

bool isPlaceholder(const PowerFlowCardState& state);
// Live and not the placeholder: only then do the clock, the canvas and the pulses run.
bool animating(const PowerFlowCardState& state);
// Plugged in with a verdict that blames the charger: the source tile turns orange.
bool warning(const PowerFlowCardState& state);

// The source tile: the plug, or the battery while on battery, over the watts coming in.
kit::SymbolName sourceSymbol(const PowerFlowCardState& state);
QString sourceLabel(const PowerFlowCardState& state);

kit::SymbolName statusIcon(const PowerFlowCardState& state);
kit::DynamicColor statusColor(const PowerFlowCardState& state);
QString statusText(const PowerFlowCardState& state);
StatusLineKind statusLineKind(const PowerFlowCardState& state);
// Every branch gives a text, so the detail line is always shown.
QString statusDetail(const PowerFlowCardState& state);
bool isOptimizedChargingHold(const PowerFlowCardState& state);

// A NaN draw counts as the heaviest band.
WorkloadBand workloadBand(double systemLoad);
QString workloadPhrase(double systemLoad);

// The fixed texts of the card.
QString headerTitle();
QString pausedStatusText();
QString pluggedInText();
QString stillDrainingText();
// A sink tile's tooltip: the endpoint's name, or the waiting text on the placeholder.
QString sinkTooltip(const FlowEndpoint& endpoint, bool isPlaceholder);

// The animation phase at `t` (seconds since 1 January 2001 UTC) for the state's cycle period: 0 ≤ phase < 1.
double phase(const PowerFlowCardState& state, double t);
// The source tile pulses during the first quarter of a cycle, the sink tiles between 70 % and 95 %; both rest at
// 0 unless animating.
double sourcePulse(double phase, bool animating);
double sinkPulse(double phase, bool animating);

} // namespace PowerFlowCardRules

} // namespace powerui
