#pragma once

#include <QtCore/QString>

#include <cstdint>
#include <optional>

namespace battery {

// One reading of the power flow. Powers in watts; every number is finite.
struct PowerTelemetry {
    // The adapter's rated power as the registry names it; 0 when it gives none.
    double adapterWatts = 0.0;
    // The adapter's name from the registry; none when it gives none.
    std::optional<QString> adapterName;
    // The battery service's on-adapter flag (isCharging) at the time of the sample.
    bool isPluggedIn = false;
    // Power flowing in from the adapter.
    double systemPowerIn = 0.0;
    // Power the Mac itself consumes, never negative.
    double systemLoad = 0.0;
    // Battery voltage × battery current: positive while charging, negative while discharging.
    double batteryPower = 0.0;
    // Power lost in conversion, never negative.
    double adapterEfficiencyLoss = 0.0;
    // The charger's not-charging bit set as reported (1 full, 2 too warm, 4 too cold); 0 when absent.
    std::int64_t notChargingReason = 0;

    bool operator==(const PowerTelemetry&) const = default;
};

} // namespace battery
