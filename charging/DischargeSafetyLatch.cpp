/*
 * Decides whether a discharge may start, and turns discharging off once it has misbehaved. Two
 * routes lead to trip(): at start-up a stored engage time is compared with the boot time and may
 * add a stored strike, and while the app runs, automatic engages are counted in memory over a
 * sliding window. recordEngage() feeds both, so it has to follow each discharge request handed to
 * the helper. Once latched, mayEngage() refuses until one of the clearing methods goes through
 * clearStoredState(), which resets the members and the stored flags together.
 */
#include "charging/DischargeSafetyLatch.h"

#include "charging/ChargingStateKeys.h"
#include "platform/BackgroundWork.h"

#include "foundation/Localized.h"
#include "foundation/LogManager.h"
#include "platform/SystemInfo.h"
#include "platform/UserDefaults.h"
#include "platform/UserNotificationCenter.h"

#include <QtCore/QPointer>

#include <cmath>
#include <cstring>

using namespace foundation;

namespace charging {

namespace {

namespace cs = state;
// Both reasons post under this one identifier.
const QString kNotificationIdentifier = QStringLiteral("discharge-safety-latch");

double secondsSince1970(const QDateTime& time)
{
    return static_cast<double>(time.toMSecsSinceEpoch()) / 1000.0;
}

} // namespace

DischargeSafetyLatch::DischargeSafetyLatch(Dependencies dependencies, std::function<void()> switchDischargeOff,
                                           QObject* parent)
    : QObject(parent), deps_(dependencies), switchDischargeOff_(std::move(switchDischargeOff))
{
    latched_ = cs::kDischargeSafetyLatched.readFrom(deps_.defaults);
    // A stored reason without the latched flag is ignored. A latched flag with a missing or
    // unrecognised reason still latches: reason_ stays empty and the refusal log says "unknown".
    if (latched_) {
        if (const auto raw = cs::kDischargeSafetyReason.storedIn(deps_.defaults))
            reason_ = dischargeSafetyReasonFromRaw(*raw);
    }
}

void DischargeSafetyLatch::trip(DischargeSafetyReason reason)
{
    // Runs before the state changes, so the decision it triggers already sees both discharge
    // settings off.
    if (switchDischargeOff_) switchDischargeOff_();
    setState(true, reason);
    cs::kDischargeSafetyLatched.writeTo(deps_.defaults, true);
    cs::kDischargeSafetyReason.writeTo(deps_.defaults, rawValue(reason));
    // Both counts start again from zero, so after the latch is cleared it takes two new strikes or
    // four new automatic engages to trip it again.
    cs::kDischargeRebootStrikes.writeTo(deps_.defaults, 0);
    recentAutoEngages_.clear();
    deps_.log.log(QStringLiteral("ChargingService: 🛑 discharge SAFETY LATCH engaged (") + rawValue(reason) +
                      QStringLiteral(") — Auto/Force Discharge disabled"),
                  true);
    postNotification(reason);
}

void DischargeSafetyLatch::checkRebootStrikes()
{
    // A value of another type is left in place: it is not ours to judge.
    const std::optional<double> stored = cs::kLastDischargeApplyAt.storedIn(deps_.defaults);
    if (!stored) return;
    const double engagedAt = *stored;
    // Each engage is judged once, even when the boot time cannot be read.
    deps_.defaults.removeObject(cs::kLastDischargeApplyAt.key());

    // The background read captures this reference instead of the latch, so the worker never
    // touches a latch that may be gone by then.
    const platform::SystemInfo& system = deps_.systemInfo;
    if (!deps_.background) {
        judgeEngage(engagedAt, platform::bootTimeSeconds(system));
        return;
    }
    deps_.background->run(
        alive_, [&system] { return platform::bootTimeSeconds(system); },
        [this, engagedAt](std::optional<std::int64_t> bootTime) { judgeEngage(engagedAt, bootTime); });
}

void DischargeSafetyLatch::judgeEngage(double engagedAt, std::optional<std::int64_t> bootTime)
{
    // Without a boot time nothing can be judged, so the strike count stays as it was.
    if (!bootTime) return;

    // Positive when the Mac booted after the engage. Engaged at 1000 and booted at 1600 gives 600,
    // inside the 900-second window, so it is a strike. Booted at 400 gives -600: the Mac has been
    // up since before the engage. Exactly 900 no longer counts.
    const double delta = static_cast<double>(*bootTime) - engagedAt;
    std::int64_t strikes = cs::kDischargeRebootStrikes.readFrom(deps_.defaults);
    if (delta > 0 && delta < static_cast<double>(kRebootWindowSeconds)) {
        ++strikes;
        // Stored before the latch test, because a first strike has to survive until a later launch
        // finds the second one.
        cs::kDischargeRebootStrikes.writeTo(deps_.defaults, strikes);
        deps_.log.log(
            QStringLiteral("ChargingService: ⚠️ system rebooted %1s after a discharge engage — strike %2/%3")
                .arg(static_cast<qlonglong>(std::trunc(delta)))
                .arg(strikes)
                .arg(kStrikesToLatch),
            true);
        // With one strike stored, this one makes two and trips the latch, which sets the stored
        // count back to 0.
        if (strikes >= kStrikesToLatch) trip(DischargeSafetyReason::rebootLoop);
        return;
    }
    // The app merely restarted, or the boot came long after the engage.
    if (strikes != 0) cs::kDischargeRebootStrikes.writeTo(deps_.defaults, 0);
}

bool DischargeSafetyLatch::mayEngage(ChargingCapabilityMode mode, bool yieldedToMacOSControls)
{
    // A latched Mac restarted or cycled while discharging; forced discharge could do the same again.
    if (latched_) {
        // clearStoredState() resets this flag, so a later latch episode logs its first refusal
        // again.
        if (!didLogLatchRefusal_) {
            didLogLatchRefusal_ = true;
            deps_.log.log(
                QStringLiteral("ChargingService: discharge engage REFUSED — discharge safety latch engaged (") +
                    (reason_ ? rawValue(*reason_) : QStringLiteral("unknown")) +
                    QStringLiteral(") — acknowledge it to discharge again"),
                true);
        }
        return false;
    }
    if (mode != ChargingCapabilityMode::inhibitKeys || yieldedToMacOSControls) {
        // Nothing in this class resets this flag, so the refusal is logged once per latch object,
        // even if the mode changes in between.
        if (!didLogCapabilityRefusal_) {
            didLogCapabilityRefusal_ = true;
            deps_.log.log(QStringLiteral("ChargingService: discharge engage REFUSED — capability mode '") +
                              rawValue(mode) +
                              QStringLiteral("' has no confirmed charge-inhibit key (macOS may have changed its "
                                             "charging controls)"),
                          true);
        }
        return false;
    }
    return true;
}

void DischargeSafetyLatch::recordEngage(bool forced)
{
    const QDateTime now = deps_.scheduler.now();
    // Stored at once, since a restart can end the app at any moment; checkRebootStrikes() picks it
    // up at the next start.
    cs::kLastDischargeApplyAt.writeTo(deps_.defaults, secondsSince1970(now));
    // Forced engages count for the reboot check only: the user asked for each of them.
    if (forced) return;

    recentAutoEngages_.push_back(now);
    const QDateTime oldestKept = now.addSecs(-kOscillationWindowSeconds);
    // Engages at minutes 0, 5, 10 and 20 all count, because one exactly 1200 seconds old is kept,
    // and the fourth trips the latch. Had the last come at minute 21, the first would be dropped
    // and three would remain.
    std::erase_if(recentAutoEngages_, [&](const QDateTime& engage) { return engage < oldestKept; });
    if (recentAutoEngages_.size() < kEngagesToLatch) return;

    deps_.log.log(QStringLiteral("ChargingService: ⚠️ %1 auto-discharge engages within 20 min — inhibit isn't "
                                 "holding on this firmware")
                      .arg(recentAutoEngages_.size()),
                  true);
    // Tripping runs a decision through switchDischargeOff; it must not nest inside the pass that recorded this.
    deps_.scheduler.post([self = QPointer<DischargeSafetyLatch>(this)] {
        // The task may run after the latch is destroyed; the QPointer is null by then and the task
        // does nothing.
        if (self) self->trip(DischargeSafetyReason::oscillation);
    });
}

void DischargeSafetyLatch::autoDischargeDidChange(bool enabled)
{
    // Turning the setting off must not clear the latch, since trip() itself causes that change
    // through switchDischargeOff_.
    if (!enabled || !latched_) return;
    clearStoredState();
    deps_.log.log(QStringLiteral("ChargingService: discharge safety latch cleared by user re-enable"), true);
}

void DischargeSafetyLatch::acknowledgeByUser()
{
    if (!latched_) return;
    clearStoredState();
    deps_.log.log(QStringLiteral("ChargingService: discharge safety latch acknowledged by user"), true);
}

void DischargeSafetyLatch::clearForDebug()
{
    clearStoredState();
    deps_.log.log(QStringLiteral("ChargingService: 🧪 debug: discharge safety latch cleared"));
}

void DischargeSafetyLatch::setState(bool latched, std::optional<DischargeSafetyReason> reason)
{
    // Both comparisons come before the assignments, and both members are assigned before either
    // signal, so a slot that reads isLatched() and reason() sees a matching pair. Tripping again
    // with the same reason emits nothing.
    const bool latchedChanged_ = latched != latched_;
    const bool reasonChanged_ = reason != reason_;
    latched_ = latched;
    reason_ = reason;
    if (latchedChanged_) Q_EMIT latchedChanged(latched_);
    if (reasonChanged_) Q_EMIT reasonChanged(reason_);
}

void DischargeSafetyLatch::clearStoredState()
{
    setState(false, std::nullopt);
    didLogLatchRefusal_ = false;
    cs::kDischargeSafetyLatched.writeTo(deps_.defaults, false);
    // The reason is removed rather than emptied, so the stored keys hold a reason only while the
    // latch is engaged.
    deps_.defaults.removeObject(cs::kDischargeSafetyReason.key());
    cs::kDischargeRebootStrikes.writeTo(deps_.defaults, 0);
}

void DischargeSafetyLatch::postNotification(DischargeSafetyReason reason)
{
    platform::UserNotificationRequest request;
    request.identifier = kNotificationIdentifier;
    request.title = localized(QStringLiteral("Automatic Discharge turned off"),
                              "Notification title after the safety latch disabled discharge");
    // The body follows the reason: oscillation speaks of rapid cycling, rebootLoop of two
    // restarts, which matches kStrikesToLatch. Changing that constant means changing the text.
    switch (reason) {
    case DischargeSafetyReason::oscillation:
        request.body = localized(
            QStringLiteral("Discharging kept rapidly cycling on this Mac, so Ambrel switched Automatic Discharge off "
                           "to protect your battery. This can happen on beta versions of macOS."),
            "Notification body after the safety latch disabled discharge (discharge kept re-engaging in a loop)");
        break;
    case DischargeSafetyReason::rebootLoop:
        request.body = localized(
            QStringLiteral("Your Mac restarted twice while discharging, so Ambrel switched Automatic Discharge off to "
                           "protect it. This can happen on beta versions of macOS."),
            "Notification body after the safety latch disabled discharge (Mac restarted during discharge)");
        break;
    }
    request.defaultSound = true;
    deps_.notifications.add(request);
}

} // namespace charging
