#pragma once

#include "platform/Scheduler.h"

#include <optional>

namespace battery {

// Tells whether a plugged-in Mac's battery drains because the adapter is too weak.
// Hysteresis: a current at or below -150 mA for 10 s confirms draining, one at or
// above -50 mA for 10 s clears it, values in between change nothing, and unplugging
// clears at once. Currents in mA, negative while discharging; times are the
// scheduler's monotonic elapsed time. No I/O; the service publishes and logs.
class DrainOnACDetector {
public:
    static constexpr double drainOnThresholdMA = -150.0;
    static constexpr double drainOffThresholdMA = -50.0;
    static constexpr platform::Duration drainConfirmInterval = std::chrono::seconds(10);
    static constexpr platform::Duration drainClearInterval = std::chrono::seconds(10);

    enum class Event { none, confirmed, clearedByCurrent, clearedByUnplugging };

    struct Outcome {
        Event event = Event::none;
        // A drain candidacy began while nothing else reads the current often enough:
        // the caller should probe it for a while.
        bool wantsProbe = false;
    };

    // One step. isLiveSampling: the 1 s live sampler already feeds this detector.
    // A non-finite current changes nothing.
    Outcome update(double currentMA, bool isPluggedIn, bool isLiveSampling, platform::Duration now);

    bool isDrainingOnAC() const { return isDrainingOnAC_; }
    // A drain candidacy has begun (and may already be confirmed).
    bool hasDrainCandidate() const { return drainCandidateSince_.has_value(); }
    // A confirming or clearing window is open: the same current, later, may decide.
    bool isDeciding() const { return (drainCandidateSince_ && !isDrainingOnAC_) || drainClearSince_; }
    // The last current seen while plugged in; 0 before any.
    double lastPluggedCurrentMA() const { return lastPluggedCurrentMA_; }

private:
    bool isDrainingOnAC_ = false;
    std::optional<platform::Duration> drainCandidateSince_;
    std::optional<platform::Duration> drainClearSince_;
    double lastPluggedCurrentMA_ = 0.0;
};

} // namespace battery
