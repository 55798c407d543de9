/*
 * Judges each power-source read against the start time of the current candidacy, the only state
 * kept between calls.
 */
#include "battery/ChargeHoldDetector.h"

namespace battery {

ChargeHoldDetector::Outcome ChargeHoldDetector::update(bool isPluggedIn, bool isActuallyCharging, std::int64_t percent,
                                                       bool isOptimizedChargingEngaged, platform::Duration now)
{
    const bool candidate = isPluggedIn && !isActuallyCharging && percent >= systemHoldMinimumPercent &&
                           percent <= kSystemHoldMaximumPercent;
    // One failing condition discards the start time, so the next candidacy counts from zero.
    if (!candidate) {
        systemHoldSince_.reset();
        return {};
    }
    if (!systemHoldSince_) systemHoldSince_ = now;
    const platform::Duration heldFor = now - *systemHoldSince_;
    Outcome outcome;
    // The system's flag confirms at once, even with 0 s held.
    outcome.isHolding = isOptimizedChargingEngaged || heldFor >= systemHoldConfirmationInterval;
    outcome.heldForSeconds = std::chrono::duration_cast<std::chrono::seconds>(heldFor).count();
    return outcome;
}

} // namespace battery
