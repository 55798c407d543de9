#pragma once

#include "platform/PowerSources.h"
#include "platform/Value.h"

#include <cstdint>
#include <optional>

namespace battery {

// What one power-source read found out about the internal battery, translated from
// its description. Optional members are keys the description did not carry with
// the expected type; the service decides what their absence means.
struct BatteryReading {
    // "Current Capacity" ÷ "Max Capacity" × 100, truncated, within 0…100.
    std::int64_t percent = 0;
    // "Power Source State" is "AC Power"; unset when the key is missing or not text.
    std::optional<bool> isPluggedIn;
    // "Is Charging" as a Boolean.
    std::optional<bool> isCharging;
    // "Optimized Battery Charging Engaged"; false when missing or not a Boolean.
    bool isOptimizedChargingEngaged = false;
    // "Current" in mA (negative while discharging), when it is an integer.
    std::optional<std::int64_t> currentMilliamps;
    // "Time to Full Charge" and "Time to Empty" in minutes as given (-1 while the
    // system is still estimating), when they are integers.
    std::optional<std::int64_t> timeToFullChargeMinutes;
    std::optional<std::int64_t> timeToEmptyMinutes;

    bool operator==(const BatteryReading&) const = default;
};

// The description of the first source whose "Type" is "InternalBattery", or null.
// Sources without a description, or with an empty one, are skipped.
const platform::Value::Dictionary* findInternalBattery(const platform::PowerSourcesSnapshot& snapshot);
// The same, for a snapshot whose description the caller may take.
platform::Value::Dictionary* findInternalBattery(platform::PowerSourcesSnapshot& snapshot);

// The reading of an internal battery's description, or nullopt when it has no usable
// capacities: "Current Capacity" or "Max Capacity" missing or not an integer, or a
// "Max Capacity" of 0 or less, which would make the level meaningless.
std::optional<BatteryReading> toBatteryReading(const platform::Value::Dictionary& description);

} // namespace battery
