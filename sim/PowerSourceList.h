#pragma once

#include "platform/PowerSources.h"
#include "sim/BatteryModel.h"
#include "sim/MachineConfig.h"

#include <optional>

namespace sim {

// The power-source information the system derives from the battery: the list of
// sources with one description each, typed as the Mac types them (integers as
// integers, flags as Booleans), and the providing source's type. Empty when the
// scenario says the system gives no snapshot.
std::optional<platform::PowerSourcesSnapshot>
buildPowerSources(const BatteryModel& battery, const PowerSourceConfig& config, GaugeKeys gaugeKeys, bool lowPowerMode);

// Whether two readings agree on every discrete fact the description shows, which the system publishes as soon as it
// changes rather than at the gauge's next report: the whole percent, the power source and what the flow does
// (charging, charged, held, the optimized hold, the reason for not charging), the cable, the cycle count, and whether
// each time estimate is still being made (-1). Currents, voltages and the minutes of an estimate are measured values.
bool sameDiscreteFacts(const BatteryReading& a, const BatteryReading& b);

} // namespace sim
