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

} // namespace sim
