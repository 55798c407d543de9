/*
 * Keeps the application's charging settings and macOS's own charge limit in step, in both
 * directions. applyDecision() carries the settings to macOS: it chooses a decision, sends it
 * through the client and remembers it in lastApplied_. sync() goes the other way, reading macOS's
 * state and adopting or mirroring what was changed there. Both use lastApplied_ to recognise what
 * is already in effect, and two flags in the user defaults record whether a limit was set from
 * here and whether it is lifted for now. A separate clock, refreshed with decisions and battery
 * reads, lets holdState() tell when charging goes on above the limit for too long.
 */
#include "charging/NativeLimitMode.h"

#include "charging/ChargingRules.h"

#include "charging/NativeChargeLimitClient.h"
#include "foundation/LogManager.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"

using namespace foundation;
using namespace battery;

namespace charging {

namespace {

const QString kTemporarilyDisableSelector = QStringLiteral("temporarilyDisableMCL:");
const QString kDisableSelector = QStringLiteral("disableMCL:");
// sync() compares its reason with this text, so a caller has to pass exactly this word to get the
// launch behaviour; other reasons are only recorded.
const QString kLaunchReason = QStringLiteral("launch");

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

NativeLimitMode::NativeLimitMode(Host& host, NativeChargeLimitClient& client, platform::UserDefaults& defaults,
                                 platform::Scheduler& scheduler, LogManager& log)
    : host_(host), client_(client), defaults_(defaults), scheduler_(scheduler), log_(log)
{
}

// --- the decision --------------------------------------------------------------------------------

void NativeLimitMode::applyDecision()
{
    const auto battery = host_.battery();
    if (!battery) return;
    host_.notePluggedForNotifications(battery->isCharging);
    updateStuckClock();

    const NativeDecision decision = chooseDecision();
    // macOS does the holding in this mode: nothing of ours may keep the Mac awake or claim the pause.
    host_.releaseSleepAssertionAndPause();
    // lastApplied_ may come from an earlier call or from sync(). If it already matches, macOS is
    // not called again.
    if (lastApplied_ == decision) return;
    // A failure leaves lastApplied_ as it was, so the next call with the same decision tries
    // again.
    if (carryOut(decision)) {
        lastApplied_ = decision;
        host_.setErrors(std::nullopt, std::nullopt);
    }
}

NativeDecision NativeLimitMode::chooseDecision() const
{
    // No battery value goes in, so a changing charge level does not by itself lead to another
    // write.
    rules::Inputs inputs;
    inputs.manageEnabled = host_.manageEnabled();
    inputs.limitPercent = host_.limitPercent();
    inputs.chargeLimitOverrideActive = host_.chargeLimitOverrideActive();
    return rules::nativeDecision(inputs, client_.availableLimits());
}

// True when the decision was carried out (or needed no call); a failure has set the error texts.
bool NativeLimitMode::carryOut(const NativeDecision& decision)
{
    const QString settings =
        QStringLiteral("manage=%1 limit=%2").arg(boolText(host_.manageEnabled())).arg(host_.limitPercent());
    // Starts as success so that a case which needs no call to macOS counts as carried out.
    platform::Result<void, NativeChargeLimitClient::Failure> outcome =
        platform::Result<void, NativeChargeLimitClient::Failure>::success();

    switch (decision.kind) {
    case NativeDecision::Kind::temporarilyDisabled:
        outcome = client_.performSelectorNamed(kTemporarilyDisableSelector);
        if (outcome.ok()) {
            // Written only once macOS has accepted. The armed flag is left alone, so a later
            // disabled decision still knows there is a limit to release.
            chargesettings::kNativeLimitTemporarilyDisabled.writeTo(defaults_, true);
            log_.log(QStringLiteral("ChargingService: native limit → lifted once (charge to 100%)"), true);
        }
        break;
    case NativeDecision::Kind::disabled: {
        const bool armed = chargesettings::kNativeLimitArmedByAmbrel.readFrom(defaults_);
        const bool lifted = chargesettings::kNativeLimitTemporarilyDisabled.readFrom(defaults_);
        // Either flag is enough to release. After a limit was set and then lifted both are true;
        // with neither, the case ends as a success and lastApplied_ becomes disabled, so this
        // message is not repeated by each later decision.
        if (!armed && !lifted) {
            // A limit the user set in System Settings is theirs to keep.
            log_.log(QStringLiteral("ChargingService: native limit — nothing to release (not armed by Ambrel)"));
            break;
        }
        outcome = client_.performSelectorNamed(kDisableSelector);
        if (outcome.ok()) {
            chargesettings::kNativeLimitArmedByAmbrel.writeTo(defaults_, false);
            chargesettings::kNativeLimitTemporarilyDisabled.writeTo(defaults_, false);
            log_.log(QStringLiteral("ChargingService: native limit → off (released Ambrel's limit; %1)").arg(settings),
                     true);
        }
        break;
    }
    case NativeDecision::Kind::limit: {
        const std::int64_t percent = decision.percent;
        outcome = client_.setLimit(percent);
        // Leaves both flags untouched, because they describe what macOS last accepted.
        if (!outcome.ok()) break;
        chargesettings::kNativeLimitArmedByAmbrel.writeTo(defaults_, true);
        chargesettings::kNativeLimitTemporarilyDisabled.writeTo(defaults_, false);
        log_.log(QStringLiteral("ChargingService: native limit → %1% via macOS Charge Limit (%2 override=%3)")
                     .arg(percent)
                     .arg(settings, boolText(host_.chargeLimitOverrideActive())),
                 true);
        // macOS has been seen to accept a limit and keep another; that is worth a warning, not a retry.
        const auto readBack = client_.readState();
        // A read-back that fails is passed over silently. If 80 was sent and macOS reports 85, the
        // write still counts as done with 80 in lastApplied_; the next sync() then sees the
        // difference and can adopt 85.
        if (readBack.ok() && !(readBack.value().enabled && readBack.value().limit == percent)) {
            log_.log(QStringLiteral("ChargingService: ⚠️ native limit read-back differs (enabled=%1 limit=%2%) — "
                                    "check System Settings → Battery")
                         .arg(boolText(readBack.value().enabled))
                         .arg(readBack.value().limit),
                     true);
        }
        break;
    }
    }

    if (outcome.ok()) return true;
    const QString text = outcome.error().description();
    host_.setErrors(text, text);
    log_.log(QStringLiteral("ChargingService: native limit write FAILED: ") + text, true);
    return false;
}

// --- the sync with System Settings ---------------------------------------------------------------

void NativeLimitMode::sync(const QString& reason)
{
    if (host_.capabilityMode() != ChargingCapabilityMode::nativeLimit) return;

    const auto read = client_.readState();
    // An unreadable state says nothing about the limit, so lastApplied_, the flags and the
    // override stay as they are.
    if (!read.ok()) {
        log_.log(QStringLiteral("ChargingService: native limit sync (%1) — state unreadable").arg(reason));
        return;
    }
    const auto state = read.value();
    // Both flags are read before anything below changes them, so the log line and the branches
    // work with the values from before this sync.
    const bool armed = chargesettings::kNativeLimitArmedByAmbrel.readFrom(defaults_);
    const bool lifted = chargesettings::kNativeLimitTemporarilyDisabled.readFrom(defaults_);
    chargesettings::kNativeLimitLastState.writeTo(defaults_,
                                                  QStringLiteral("enabled=%1 limit=%2% (%3 %4)")
                                                      .arg(boolText(state.enabled))
                                                      .arg(state.limit)
                                                      .arg(reason, scheduler_.now().toUTC().toString(Qt::ISODate)));
    log_.log(QStringLiteral("ChargingService: native limit sync (%1) — macOS: enabled=%2 limit=%3% | Ambrel: "
                            "manage=%4 limit=%5 override=%6 armed=%7 lifted=%8 lastApplied=%9")
                 .arg(reason, boolText(state.enabled))
                 .arg(state.limit)
                 .arg(boolText(host_.manageEnabled()))
                 .arg(host_.limitPercent())
                 .arg(boolText(host_.chargeLimitOverrideActive()), boolText(armed), boolText(lifted),
                      lastApplied_ ? lastApplied_->logText() : QStringLiteral("nil")));

    const bool isLaunch = reason == kLaunchReason;
    // An enabled limit of 0 is treated as no limit and goes on to the part below.
    if (state.enabled && state.limit > 0) {
        const auto onInMacOS = NativeDecision::limit(state.limit);
        if (lastApplied_ != onInMacOS) {
            // Set before the host is told. If the user moves the limit from 80 to 90 in System
            // Settings, the host adopts 90, and a decision that then comes out as limit 90 is not
            // written back. It is also set when nothing is adopted, so that later decisions are
            // compared with what macOS really has.
            lastApplied_ = onInMacOS;
            if (host_.manageEnabled() && !host_.chargeLimitOverrideActive() && host_.limitPercent() != state.limit) {
                log_.log(QStringLiteral("ChargingService: native limit — adopting macOS's %1% (Ambrel had %2%)")
                             .arg(state.limit)
                             .arg(host_.limitPercent()));
                host_.adoptLimitPercent(state.limit);
            }
        }
        // A limit in force means that the temporary lift is over.
        if (lifted) chargesettings::kNativeLimitTemporarilyDisabled.writeTo(defaults_, false);
        // An override cannot stand beside an active limit, so it ends here. At launch it is kept,
        // and only lastApplied_ and the lifted flag follow macOS.
        if (host_.chargeLimitOverrideActive() && !isLaunch) {
            log_.log(
                QStringLiteral("ChargingService: native limit — macOS re-armed the limit, ending Ambrel's override"));
            host_.setChargeLimitOverride(false);
        }
        return;
    }

    if (isLaunch) {
        // With no limit in force at launch, the stored flag tells a temporary lift from a limit
        // that is simply off. This only sets the starting point: macOS is not called and the
        // override is not changed.
        lastApplied_ = lifted ? NativeDecision::temporarilyDisabled() : NativeDecision::disabled();
        return;
    }
    // Only a limit of ours that the user lifted is mirrored; one they never had from us stays theirs.
    if (!armed || !lastApplied_ || lastApplied_->kind != NativeDecision::Kind::limit) return;
    // Changed before the host is told, so that a decision for the same temporary lift does not
    // call macOS again. The next sync no longer finds a limit here and stops at the check above,
    // so one lift is mirrored once.
    lastApplied_ = NativeDecision::temporarilyDisabled();
    chargesettings::kNativeLimitTemporarilyDisabled.writeTo(defaults_, true);
    log_.log(QStringLiteral("ChargingService: native limit — lifted outside Ambrel, mirroring as override"), true);
    if (!host_.chargeLimitOverrideActive()) host_.setChargeLimitOverride(true);
}

// --- the hold state ------------------------------------------------------------------------------

bool NativeLimitMode::isAboveLimit() const
{
    if (host_.effectiveCapabilityMode() != ChargingCapabilityMode::nativeLimit) return false;
    // With management off, an override active or a failed write, charging past the percentage is
    // not a sign that macOS ignores the limit.
    if (!host_.manageEnabled() || host_.chargeLimitOverrideActive() || host_.nativeLimitError()) return false;
    const auto battery = host_.battery();
    return battery && battery->measuredIsCharging &&
           battery->measuredPercent >= host_.limitPercent() + kAboveLimitMargin;
}

bool NativeLimitMode::isDrainingOnAC() const
{
    const auto battery = host_.battery();
    return battery && battery->isDrainingOnAC;
}

NativeLimitHoldState NativeLimitMode::holdState() const
{
    if (!isAboveLimit()) return NativeLimitHoldState::none;
    // Draining is tested before the clock: a battery already going down towards the limit is not
    // stuck, however long it takes.
    if (isDrainingOnAC()) return NativeLimitHoldState::drainingToLimit;
    // Only reads the clock, so the answer is as recent as the last applyDecision() or
    // noteBatteryRead(). Until kStuckAfterSeconds have passed the state stays none.
    if (stuckAboveSince_ && scheduler_.elapsed() - *stuckAboveSince_ >= std::chrono::seconds(kStuckAfterSeconds))
        return NativeLimitHoldState::stuckAboveLimit;
    return NativeLimitHoldState::none;
}

void NativeLimitMode::noteBatteryRead()
{
    updateStuckClock();
}

void NativeLimitMode::updateStuckClock()
{
    // A break in the condition clears the start time, so only an unbroken stretch above the limit
    // counts.
    if (!isAboveLimit() || isDrainingOnAC()) {
        stuckAboveSince_.reset();
        return;
    }
    // Stamped once per stretch; renewing it at each battery read would hold the elapsed time near
    // zero and the stuck state would not be reached.
    if (!stuckAboveSince_) stuckAboveSince_ = scheduler_.elapsed();
}

} // namespace charging
