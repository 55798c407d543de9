/*
 * Runs a two-threshold state machine, one current reading per call, and reports its changes as
 * events. Two start times carry the confirming and clearing windows between calls; a reading at or
 * past one threshold closes the other's window.
 */
#include "battery/DrainOnACDetector.h"

#include <cmath>

namespace battery {

DrainOnACDetector::Outcome DrainOnACDetector::update(double currentMA, bool isPluggedIn, bool isLiveSampling,
                                                     platform::Duration now)
{
    Outcome outcome;
    // Tested before the current, so unplugging clears the state even when the reading is not
    // finite.
    if (!isPluggedIn) {
        drainCandidateSince_.reset();
        drainClearSince_.reset();
        if (isDrainingOnAC_) {
            isDrainingOnAC_ = false;
            outcome.event = Event::clearedByUnplugging;
        }
        return outcome;
    }
    if (!std::isfinite(currentMA)) return outcome;
    lastPluggedCurrentMA_ = currentMA;

    if (currentMA <= drainOnThresholdMA) {
        drainClearSince_.reset();
        if (!drainCandidateSince_) {
            drainCandidateSince_ = now;
            // Set only on the step that opens a candidacy, so each one asks for at most one probe.
            outcome.wantsProbe = !isDrainingOnAC_ && !isLiveSampling;
        }
        if (!isDrainingOnAC_ && now - *drainCandidateSince_ >= drainConfirmInterval) {
            isDrainingOnAC_ = true;
            outcome.event = Event::confirmed;
        }
    } else if (currentMA >= drainOffThresholdMA) {
        drainCandidateSince_.reset();
        // Without a confirmed drain there is nothing to clear, so no clearing window opens.
        if (!isDrainingOnAC_) return outcome;
        if (!drainClearSince_) drainClearSince_ = now;
        if (now - *drainClearSince_ >= drainClearInterval) {
            isDrainingOnAC_ = false;
            drainClearSince_.reset();
            outcome.event = Event::clearedByCurrent;
        }
    }
    // Between the thresholds a candidacy keeps its start time, so a drain that wavers
    // between -160 and -100 mA is still confirmed 10 s after it first reached -150 mA.
    return outcome;
}

} // namespace battery
