#pragma once

#include "charging/ChargingTypes.h"

#include <cstdint>
#include <vector>

// The decisions of charge control as pure functions over the charging settings and the battery's readings:
// no QObject, no I/O, no clock. The service reads its settings into Inputs on every pass.
namespace charging::rules {

// The settings the rules read, with the defaults of a fresh install.
struct Inputs {
    bool manageEnabled = false;
    std::int64_t limitPercent = 80;
    bool sailingModeEnabled = true;
    std::int64_t sailingThresholdPercent = 5; // percentage points below the limit
    bool heatProtectionEnabled = false;
    std::int64_t heatThresholdCelsius = 38;
    bool sleepPreventionEnabled = false;
    bool autoDischargeEnabled = false;
    bool forceDischargeActive = false;
    bool chargeLimitOverrideActive = false; // the one-time charge to 100 %
};

// 100 while the one-time override is on, else the user's limit.
std::int64_t effectiveLimit(const Inputs& inputs);

struct Allow {
    bool allow = true;
    bool heatPause = false;
    bool hasReachedLimit = false; // the service's flag as the rule leaves it
};

// Whether the battery may charge now. hasReachedLimit is the service's flag before the rule; the result carries its
// new value. temperature is in degrees Celsius; a NaN never pauses.
Allow shouldAllowCharging(const Inputs& inputs, std::int64_t percent, double temperature, bool plugged,
                          bool hasReachedLimit);
// Whether the Mac must run from its battery while plugged in.
bool shouldDischarge(const Inputs& inputs, std::int64_t percent, bool plugged);
// Idle sleep is prevented only while charging toward the limit on AC power (isCharging = on AC).
bool shouldPreventSleep(const Inputs& inputs, bool allow, bool isCharging);

// The BCLM value of the firmware-limit mode: 100 when management is off or the override is on, else the limit
// minus 3 within 50...100 (so a limit of 100 holds at 97).
std::int64_t firmwareLimitTarget(const Inputs& inputs);

// The bfD0 (upper) and bfE0 (lower) band of the firmware-managed mode; upper 100 with lower 0 deactivates it.
struct Band {
    std::int64_t upper = 100;
    std::int64_t lower = 0;
    friend bool operator==(const Band&, const Band&) = default;
};
Band firmwareManagedBand(const Inputs& inputs);

// The charge limits macOS offers when it reports none: 80, 85, 90, 95, 100.
const std::vector<std::int64_t>& defaultNativeLimits();
// The offered value nearest to limit, the larger of two at equal distance; an empty list means the default list.
std::int64_t snapToOfferedLimit(std::int64_t limit, const std::vector<std::int64_t>& offered);
// What to ask of the macOS charge limit.
NativeDecision nativeDecision(const Inputs& inputs, const std::vector<std::int64_t>& offered);

} // namespace charging::rules
