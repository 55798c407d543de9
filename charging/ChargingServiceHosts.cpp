/*
 * Connects the charging parts to the service and, through it, to each other. Control comes in
 * through one of the Host interfaces, goes to s_, and ends in a service getter or setter, a
 * signal, or a call on another part; a reset of the helper connection, for instance, reaches the
 * request, firmware and cable light parts. No state is kept here beyond the reference s_. Parts
 * are called without a null check, so a forwarding call may run only once its target part exists.
 * The battery is the exception: without one, the facts methods return an empty optional.
 */
#include "charging/ChargingServiceHosts.h"

#include "battery/BatteryService.h"
#include "charging/ChargingStateKeys.h"
#include "charging/DischargeSafetyLatch.h"
#include "platform/UserDefaults.h"

namespace charging {

// --- shared: the settings and the published state

bool ChargingService::Hosts::manageEnabled() const
{
    return s_.manageEnabled();
}
std::int64_t ChargingService::Hosts::limitPercent() const
{
    return s_.limitPercent();
}
bool ChargingService::Hosts::forceDischargeActive() const
{
    return s_.forceDischargeActive();
}
bool ChargingService::Hosts::chargeLimitOverrideActive() const
{
    return s_.chargeLimitOverrideActive();
}
rules::Inputs ChargingService::Hosts::chargingInputs() const
{
    return s_.chargingInputs();
}
ChargingHelperStatus ChargingService::Hosts::helperStatus() const
{
    return s_.helperStatus();
}
void ChargingService::Hosts::setHelperStatus(const ChargingHelperStatus& status)
{
    s_.setHelperStatus(status);
}
bool ChargingService::Hosts::isHelperReady() const
{
    return s_.isHelperReady();
}
bool ChargingService::Hosts::helperNeedsRestart() const
{
    return s_.helperNeedsRestart();
}
void ChargingService::Hosts::setHelperNeedsRestart(bool value)
{
    s_.setHelperNeedsRestart(value);
}
void ChargingService::Hosts::setHelperProtocolVersion(std::optional<std::int64_t> version)
{
    s_.setHelperProtocolVersion(version);
}
ChargingCapabilityMode ChargingService::Hosts::capabilityMode() const
{
    return s_.capabilityMode();
}
ChargingCapabilityMode ChargingService::Hosts::effectiveCapabilityMode() const
{
    return s_.effectiveCapabilityMode();
}
void ChargingService::Hosts::setCapabilityMode(ChargingCapabilityMode mode)
{
    s_.setCapabilityMode(mode);
}
bool ChargingService::Hosts::isChargingPausedByUs() const
{
    return s_.isChargingPausedByUs();
}
void ChargingService::Hosts::setChargingPausedByUs(bool paused)
{
    s_.setChargingPausedByUs(paused);
}
bool ChargingService::Hosts::isHeatPausedByUs() const
{
    return s_.isHeatPausedByUs();
}
void ChargingService::Hosts::setHeatPausedByUs(bool paused)
{
    s_.setHeatPausedByUs(paused);
}
bool ChargingService::Hosts::isDischargingByUs() const
{
    return s_.isDischargingByUs();
}
void ChargingService::Hosts::setDischargingByUs(bool discharging)
{
    s_.setDischargingByUs(discharging);
}
std::optional<QString> ChargingService::Hosts::nativeLimitError() const
{
    return s_.nativeLimitError();
}
void ChargingService::Hosts::setNativeLimitError(std::optional<QString> error)
{
    s_.setNativeLimitError(std::move(error));
}
void ChargingService::Hosts::setLastErrorMessage(std::optional<QString> message)
{
    s_.setLastErrorMessage(std::move(message));
}
void ChargingService::Hosts::setCableLEDSupported(bool supported)
{
    s_.setCableLEDSupported(supported);
}
bool ChargingService::Hosts::yieldedToMacOSControls() const
{
    return s_.yieldedToMacOSControls();
}
// Each store runs its change handling with the old value.
void ChargingService::Hosts::setChargeLimitOverride(bool active)
{
    s_.setChargeLimitOverrideActive(active);
}
// Goes through the service's setter and passes the percent on as given, with no clamping here.
// Compare announceLimitPercent, which emits the signal and stores nothing.
void ChargingService::Hosts::adoptLimitPercent(std::int64_t percent)
{
    s_.setLimitPercent(percent);
}
void ChargingService::Hosts::notePluggedForNotifications(bool plugged)
{
    s_.toasts_.notePlugged(plugged);
}
// Replies and failures both end in the health object owned by the lifecycle part, so that is the
// one place that sees the two kinds of result together.
void ChargingService::Hosts::noteHelperReplied()
{
    s_.lifecycle_->health().noteHelperReplied();
}
void ChargingService::Hosts::recordXPCFailure(const QString& description, const QString& context)
{
    s_.lifecycle_->health().recordXPCFailure(description, context);
}
void ChargingService::Hosts::registerHelper()
{
    s_.registerHelper();
}
void ChargingService::Hosts::reevaluate()
{
    s_.reevaluate();
}
// Signalled only: AlertCoordinator turns the request into the charging toast.
void ChargingService::Hosts::notify(NotificationKind kind)
{
    Q_EMIT s_.chargingNotificationRequested(kind);
}

// --- NativeLimitMode::Host

void ChargingService::Hosts::setErrors(std::optional<QString> lastError, std::optional<QString> nativeError)
{
    s_.setLastErrorMessage(std::move(lastError));
    s_.setNativeLimitError(std::move(nativeError));
}

// Drops the sleep assertion first, then the charging pause flag. The heat pause and discharge
// flags are not touched here, so a caller that ends those states has to clear them itself.
void ChargingService::Hosts::releaseSleepAssertionAndPause()
{
    releaseSleepAssertion();
    s_.setChargingPausedByUs(false);
}

// Empty when the service has no battery, so callers must handle "unknown" apart from "not
// charging". Both charging fields are filled from the same reading and therefore agree, apart from
// a change between the two calls.
std::optional<NativeLimitMode::BatteryFacts> ChargingService::Hosts::battery() const
{
    const auto& battery = s_.battery_;
    if (!battery) return std::nullopt;
    NativeLimitMode::BatteryFacts facts;
    facts.isCharging = battery->isCharging();
    facts.measuredIsCharging = battery->isCharging();
    facts.measuredPercent = battery->percent();
    facts.isDrainingOnAC = battery->isDrainingOnAC();
    return facts;
}

// --- FirmwareLimitModes::Host

void ChargingService::Hosts::releaseSleepAssertion()
{
    s_.sleepPrevention_->updateSleepAssertion(false);
}

// --- HelperLifecycle::Host

std::optional<QString> ChargingService::Hosts::currentErrorMessage() const
{
    return s_.lastErrorMessage();
}

// What the parts remember as applied was sent over the old connection, so it is forgotten together
// with it. A new part that remembers what it applied through the helper needs its own line here,
// or it would go on trusting a value from before the reset.
void ChargingService::Hosts::resetHelperConnection()
{
    s_.helper_->resetConnection();
    s_.requests_->forgetApplied();
    s_.firmwareModes_->forgetApplied();
    s_.cableLight_->forgetApplied();
}

void ChargingService::Hosts::probeCapabilities()
{
    s_.capabilityProbe_->probe();
}

// Either reason is enough: with charge management off and the Low Power Mode opt-in stored as
// true, the helper is still wanted. The opt-in is read from the defaults when it is needed, and an
// absent key counts as false.
bool ChargingService::Hosts::helperIsWanted() const
{
    return s_.manageEnabled() || state::kLowPowerHelperOptIn.readFrom(s_.deps_.defaults);
}

// Sends both requests whatever the published flags say: charging is allowed first, then the
// discharge is ended. The flags themselves are not changed here.
void ChargingService::Hosts::releaseChargeControls()
{
    s_.requests_->sendChargingAllowed(true);
    s_.requests_->sendBatteryDischarge(false);
}

std::optional<QDateTime> ChargingService::Hosts::lastSystemWakeAt() const
{
    return s_.lastSystemWakeAt_;
}

// --- SleepPrevention::Host

void ChargingService::Hosts::preventingSleepDidChange(bool preventing)
{
    s_.setPreventingSleep(preventing);
}
void ChargingService::Hosts::interferenceDidChange(bool interfering)
{
    s_.setMacOSChargingInterference(interfering);
}
// Forwarded to the inhibit mode alone; the native and firmware limit modes are not involved.
void ChargingService::Hosts::reassertHold()
{
    s_.inhibitMode_->reassert();
}
// The same decision pass as reevaluate, under the name SleepPrevention::Host gives it.
void ChargingService::Hosts::decideAgain()
{
    s_.reevaluate();
}

// --- CableLight::Host

std::optional<CableLight::Facts> ChargingService::Hosts::lightFacts() const
{
    const auto& battery = s_.battery_;
    if (!battery) return std::nullopt;
    CableLight::Facts facts;
    facts.manageEnabled = s_.manageEnabled();
    facts.cableLEDEnabled = s_.cableLEDEnabled();
    facts.supported = s_.cableLEDSupported();
    facts.isDischargingByUs = s_.isDischargingByUs();
    facts.isHeatPausedByUs = s_.isHeatPausedByUs();
    facts.isCharging = battery->isCharging();
    facts.lastAppliedDischarge = s_.requests_->lastAppliedDischarge();
    facts.percent = battery->percent();
    facts.effectiveLimit = s_.effectiveLimit();
    return facts;
}

// The specific signal goes out before the general one, so a directly connected listener to
// changed() runs after those that took the new result. ledOriginalValuesDidChange keeps the same
// order.
void ChargingService::Hosts::lastLEDProbeResultDidChange(const QString& result)
{
    Q_EMIT s_.lastLEDProbeResultChanged(result);
    Q_EMIT s_.changed();
}

void ChargingService::Hosts::ledOriginalValuesDidChange(const std::map<QString, std::int64_t>& values)
{
    Q_EMIT s_.ledOriginalValuesChanged(values);
    Q_EMIT s_.changed();
}

// --- CapabilityProbe::Host

void ChargingService::Hosts::stopForcedDischarge()
{
    s_.setForceDischargeActive(false);
}

// --- ChargeInhibitRequests::Host

void ChargingService::Hosts::chargingPauseConfirmed()
{
    if (const auto kind = s_.toasts_.pauseConfirmed(s_.isHeatPausedByUs())) notify(*kind);
}

// --- ChargeSettingHandlers::Host

void ChargingService::Hosts::resetHold()
{
    s_.requests_->forgetAppliedAllowCharging();
    s_.inhibitMode_->forgetReachedLimit();
    s_.firmwareModes_->forgetApplied();
}

void ChargingService::Hosts::autoDischargeDidChange(bool enabled)
{
    s_.latch_->autoDischargeDidChange(enabled);
}
// Emits the percent signal alone; the general changed() signal comes from settingDidChange, so a
// caller that wants both must call both.
void ChargingService::Hosts::announceLimitPercent(std::int64_t percent)
{
    Q_EMIT s_.limitPercentChanged(percent);
}
void ChargingService::Hosts::settingDidChange()
{
    Q_EMIT s_.changed();
}

// --- ChargingDecision::Host

std::optional<InhibitKeysMode::BatteryFacts> ChargingService::Hosts::measuredBattery() const
{
    const auto& battery = s_.battery_;
    if (!battery) return std::nullopt;
    return InhibitKeysMode::BatteryFacts{battery->percent(), battery->temperature(), battery->isCharging()};
}

} // namespace charging
