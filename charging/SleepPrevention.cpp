/*
 * Holds off idle sleep while asked to, and watches whether the battery climbs although charging is
 * held off. The assertion goes from updateSleepAssertion(), through a background request if there
 * is one, to settleCreated(), which looks at the wish again because it may have changed meanwhile.
 * The watch compares each pass's percentage with a stored baseline and has the host send the hold
 * again or, after repeated climbs, decide anew.
 */
#include "charging/SleepPrevention.h"

#include "foundation/LogManager.h"
#include "platform/BackgroundWork.h"

#include <utility>

using namespace foundation;

namespace charging {

SleepPrevention::SleepPrevention(Host& host, platform::PowerAssertions& assertions, LogManager& log,
                                 platform::BackgroundWork* background)
    : host_(host), assertions_(assertions), log_(log), background_(background)
{
}

void SleepPrevention::updateSleepAssertion(bool prevent)
{
    // Recorded before the early returns, so that an answer still on its way is judged by the
    // latest wish. Calls of true, false, true during one creation make one request and keep its
    // assertion.
    wanted_ = prevent;
    if (!prevent) {
        if (assertionId_ == 0) return;
        // A release the power manager no longer knows (its owner's connection was lost) leaves nothing held either.
        release(std::exchange(assertionId_, 0));
        host_.preventingSleepDidChange(false);
        return;
    }
    if (assertionId_ != 0 || creating_) return;
    const QString type = QString::fromLatin1(platform::kPreventUserIdleSystemSleep);
    const QString name = QString::fromUtf8(kAssertionName);
    if (!background_) {
        settleCreated(assertions_.create(type, name));
        return;
    }
    creating_ = true;
    // The task takes the assertions by reference and not this, because it runs off the main thread
    // and may outlast this object.
    platform::PowerAssertions& assertions = assertions_;
    background_->run(
        alive_, [&assertions, type, name] { return assertions.create(type, name); },
        [this](const platform::Result<platform::PowerAssertionId, platform::PowerAssertionError>& created) {
            creating_ = false;
            settleCreated(created);
        });
}

void SleepPrevention::settleCreated(
    const platform::Result<platform::PowerAssertionId, platform::PowerAssertionError>& created)
{
    // An id of 0 counts as a failure, since assertionId_ uses 0 for "none held".
    if (!created || created.value() == 0) return;
    // Charging toward the limit ended while the power manager answered.
    if (!wanted_) {
        release(created.value());
        return;
    }
    assertionId_ = created.value();
    host_.preventingSleepDidChange(true);
}

void SleepPrevention::release(platform::PowerAssertionId id)
{
    if (!background_) {
        assertions_.release(id);
        return;
    }
    platform::PowerAssertions& assertions = assertions_;
    background_->run([&assertions, id] { assertions.release(id); });
}

void SleepPrevention::setInterference(bool interfering)
{
    if (interference_ == interfering) return;
    interference_ = interfering;
    host_.interferenceDidChange(interfering);
}

void SleepPrevention::checkMacOSInterference(const Pass& pass)
{
    if (!pass.helperRunning) return;
    const bool discharging = pass.lastAppliedDischarge == true;
    // An empty optional equals neither true nor false, so a state not yet applied is no hold.
    // Charging that is off because of heat does not count either, while a discharge does.
    const bool heldOff = pass.lastAppliedAllowCharging == false && !pass.heatPaused;
    if (!pass.plugged || !pass.manageEnabled || !(discharging || heldOff)) {
        baseline_.reset();
        trips_ = 0;
        yielded_ = false;
        if (interference_) {
            setInterference(false);
            log_.log(QStringLiteral("ChargingService: macOS interference cleared (hold ended)"));
        }
        return;
    }
    if (!baseline_) {
        baseline_ = pass.percent;
        return;
    }
    const std::int64_t baseline = *baseline_;
    if (pass.percent >= baseline + kTripPoints && !yielded_) {
        ++trips_;
        setInterference(true);
        log_.log(
            QStringLiteral("ChargingService: ⚠️ battery climbed %1%→%2% while holding charging off — macOS "
                           "charging controls are overriding Ambrel (trip %3/%4)")
                .arg(baseline)
                .arg(pass.percent)
                .arg(trips_)
                .arg(kTripsToYield),
            true);
        // The baseline moves up with each lost round, so the next one takes 2 more points: from
        // 80, readings of 82, 84 and 86 are trips 1, 2 and 3, and the third yields.
        baseline_ = pass.percent;
        if (trips_ >= kTripsToYield) {
            yielded_ = true;
            log_.log(QStringLiteral("ChargingService: yielding to macOS charging controls after %1 lost rounds — "
                                    "releasing discharge, guidance card stays up")
                         .arg(trips_),
                     true);
            host_.decideAgain();
            return;
        }
        host_.reassertHold();
        return;
    }
    // After a trip at 82 the baseline is 82, so a reading of 80 clears the flag and 81 does not.
    if (interference_ && pass.percent <= baseline - kClearPoints) {
        setInterference(false);
        trips_ = 0;
        yielded_ = false;
        baseline_ = pass.percent;
        log_.log(QStringLiteral("ChargingService: macOS interference cleared (battery falling — hold re-established)"));
    }
}

} // namespace charging
