#pragma once

#include "platform/Scheduler.h"

#include <cstdint>
#include <optional>

namespace battery {

// Tells whether macOS itself holds the charge below full: plugged in, not charging,
// between 50 and 96 %, and either the system's optimized-charging flag is set or the
// situation has lasted 90 s, so one odd reading never counts as a hold. Times are
// the scheduler's monotonic elapsed time. No I/O; the service publishes and logs.
class ChargeHoldDetector {
public:
    static constexpr platform::Duration systemHoldConfirmationInterval = std::chrono::seconds(90);
    static constexpr std::int64_t systemHoldMinimumPercent = 50;
    static constexpr std::int64_t kSystemHoldMaximumPercent = 96;

    struct Outcome {
        bool isHolding = false;
        // Whole seconds since the candidacy began; 0 without one.
        std::int64_t heldForSeconds = 0;
    };

    // One step per power-source read.
    Outcome update(bool isPluggedIn, bool isActuallyCharging, std::int64_t percent, bool isOptimizedChargingEngaged,
                   platform::Duration now);

    std::optional<platform::Duration> systemHoldSince() const { return systemHoldSince_; }

private:
    std::optional<platform::Duration> systemHoldSince_;
};

} // namespace battery
