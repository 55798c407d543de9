#include "charging/SleepPrevention.h"

#include "foundation/LogManager.h"

SleepPrevention::SleepPrevention(Host& host, platform::PowerAssertions& assertions, LogManager& log)
    : host_(host), assertions_(assertions), log_(log)
{
}

void SleepPrevention::updateSleepAssertion(bool prevent)
{
    if (!prevent) {
        if (assertionId_ == 0) return;
        // A release the power manager no longer knows (its owner's connection was lost) leaves nothing held either.
        assertions_.release(assertionId_);
        assertionId_ = 0;
        host_.preventingSleepDidChange(false);
        return;
    }
    if (assertionId_ != 0) return;
    const auto created = assertions_.create(QString::fromLatin1(platform::kPreventUserIdleSystemSleep),
                                            QString::fromUtf8(kAssertionName));
    if (!created || created.value() == 0) return;
    assertionId_ = created.value();
    host_.preventingSleepDidChange(true);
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
    if (interference_ && pass.percent <= baseline - kClearPoints) {
        setInterference(false);
        trips_ = 0;
        yielded_ = false;
        baseline_ = pass.percent;
        log_.log(QStringLiteral("ChargingService: macOS interference cleared (battery falling — hold re-established)"));
    }
}
