#include "charging/ChargingRules.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace charging::rules {

namespace {

// The macOS limit refuses anything outside this range, so an offered value there could never be written and every
// decision would fail again on it.
constexpr std::int64_t kLowestWritableNativeLimit = 80;
constexpr std::int64_t kHighestNativeLimit = 100;

} // namespace

std::int64_t effectiveLimit(const Inputs& inputs)
{
    return inputs.chargeLimitOverrideActive ? 100 : inputs.limitPercent;
}

Allow shouldAllowCharging(const Inputs& inputs, std::int64_t percent, double temperature, bool plugged,
                          bool hasReachedLimit)
{
    if (!inputs.manageEnabled) return {true, false, false};
    // A battery that reached the limit and was unplugged is still held for sailing when plugged in again.
    if (!plugged) return {true, false, hasReachedLimit};
    // NaN compares false, so an unreadable temperature never pauses.
    if (inputs.heatProtectionEnabled && temperature >= static_cast<double>(inputs.heatThresholdCelsius))
        return {false, true, hasReachedLimit};

    const std::int64_t limit = effectiveLimit(inputs);
    if (percent >= limit) return {false, false, true};
    if (!inputs.sailingModeEnabled) return {true, false, hasReachedLimit};

    const std::int64_t floor = std::max<std::int64_t>(0, limit - inputs.sailingThresholdPercent);
    if (hasReachedLimit && percent >= floor) return {false, false, true};
    return {true, false, false};
}

bool shouldDischarge(const Inputs& inputs, std::int64_t percent, bool plugged)
{
    if (!inputs.manageEnabled || !plugged) return false;
    if (inputs.forceDischargeActive) return true;
    return inputs.autoDischargeEnabled && percent > effectiveLimit(inputs);
}

bool shouldPreventSleep(const Inputs& inputs, bool allow, bool isCharging)
{
    return inputs.manageEnabled && inputs.sleepPreventionEnabled && allow && isCharging;
}

std::int64_t firmwareLimitTarget(const Inputs& inputs)
{
    if (!inputs.manageEnabled || inputs.chargeLimitOverrideActive) return 100;
    return std::clamp<std::int64_t>(inputs.limitPercent - 3, 50, 100);
}

Band firmwareManagedBand(const Inputs& inputs)
{
    // The helper treats upper 100 with lower 0 as switching the band off.
    if (!inputs.manageEnabled || inputs.chargeLimitOverrideActive || inputs.limitPercent > 99) return {100, 0};
    const std::int64_t upper = std::clamp<std::int64_t>(inputs.limitPercent, 50, 99);
    const std::int64_t width =
        inputs.sailingModeEnabled ? std::clamp<std::int64_t>(inputs.sailingThresholdPercent, 2, 20) : 2;
    return {upper, upper - width};
}

const std::vector<std::int64_t>& defaultNativeLimits()
{
    static const std::vector<std::int64_t> limits{80, 85, 90, 95, 100};
    return limits;
}

std::int64_t snapToOfferedLimit(std::int64_t limit, const std::vector<std::int64_t>& offered)
{
    std::vector<std::int64_t> candidates;
    std::copy_if(offered.begin(), offered.end(), std::back_inserter(candidates), [](std::int64_t value) {
        return value >= kLowestWritableNativeLimit && value <= kHighestNativeLimit;
    });
    if (candidates.empty()) candidates = defaultNativeLimits();
    std::sort(candidates.begin(), candidates.end());

    std::int64_t best = candidates.front();
    for (const std::int64_t value : candidates) {
        // Ascending order with <= makes the larger of two equally near values win.
        if (std::llabs(value - limit) <= std::llabs(best - limit)) best = value;
    }
    return best;
}

NativeDecision nativeDecision(const Inputs& inputs, const std::vector<std::int64_t>& offered)
{
    if (inputs.manageEnabled && inputs.chargeLimitOverrideActive) return NativeDecision::temporarilyDisabled();
    if (!inputs.manageEnabled || inputs.limitPercent > 99) return NativeDecision::disabled();
    const std::int64_t snapped = snapToOfferedLimit(inputs.limitPercent, offered);
    return snapped >= 100 ? NativeDecision::disabled() : NativeDecision::limit(snapped);
}

} // namespace charging::rules
