#pragma once

#include "battery/PowerTelemetry.h"
#include "power/ChargerCheckSnapshot.h"
#include "power/USBPeripheral.h"
#include "ui/power/FlowEndpoint.h"

#include <QtCore/QDateTime>

#include <optional>
#include <vector>

namespace powerui {

// What the power-flow card's model reads of the live services, copied at each evaluation.
struct PowerFlowInputs {
    battery::PowerTelemetry telemetry;
    bool isDrainingOnAC = false; // the battery service's confirmed drain
    int percent = 0;
    std::vector<power::USBPeripheral> peripherals; // in the service's order
    double totalEstimatedWatts = 0;
    std::optional<power::ChargerCheckSnapshot> snapshot; // the charger check's
    bool isDischargingByUs = false;                      // the charging service's forced discharge
    bool light = true;                                   // light appearance; anything else is dark
};

// The card's model: plain functions of the inputs, no state.
namespace PowerFlowModel {

std::vector<FlowEndpoint> buildEndpoints(const PowerFlowInputs& inputs);
// buildEndpoints, or the one placeholder endpoint when that is empty; never empty.
std::vector<FlowEndpoint> displayEndpoints(const PowerFlowInputs& inputs);
FlowEndpoint placeholderEndpoint(bool light);
bool isDrainingWhilePluggedIn(const PowerFlowInputs& inputs);
// The snapshot while plugged in; a reading left over from before an unplug is never shown.
std::optional<power::ChargerCheckSnapshot> pluggedInSnapshot(const PowerFlowInputs& inputs);
std::optional<power::ChargerVerdict> chargerVerdict(const PowerFlowInputs& inputs);
// The five live values chargerVerdict weighs besides the snapshot.
power::ChargerVerdictInputs verdictInputs(const PowerFlowInputs& inputs);
// s per animation cycle: 72 / peak watts, within 3.2 and 6.5.
double cyclePeriod(const PowerFlowInputs& inputs);

// The two fresh-reading rules: whether the card asks the charger check to read now.
bool shouldRefreshOnTelemetryChange(bool isLive, const QDateTime& now, const QDateTime& lastRead);
bool shouldRefreshOnAppear(bool isPluggedIn, const QDateTime& now, const QDateTime& lastRead);

} // namespace PowerFlowModel

} // namespace powerui
