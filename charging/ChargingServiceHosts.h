#pragma once

#include "charging/ChargingService.h"

namespace charging {

// The service's side of its parts' Host interfaces, in one place: each call is answered from the service's
// settings and published state, or passed on to the part that does the job. Several interfaces share a method
// (the published flags, the error message, a new decision pass); one override answers all of them.
//
// Owned by the service and created before every part that holds it, so it outlives them; main thread only.
class ChargingService::Hosts final : public NativeLimitMode::Host,
                                     public FirmwareLimitModes::Host,
                                     public HelperLifecycle::Host,
                                     public SleepPrevention::Host,
                                     public CableLight::Host,
                                     public CapabilityProbe::Host,
                                     public ChargeInhibitRequests::Host,
                                     public InhibitKeysMode::Host,
                                     public ChargeSettingHandlers::Host,
                                     public ChargingDecision::Host {
public:
    explicit Hosts(ChargingService& service) : s_(service) {}
    Hosts(const Hosts&) = delete;
    Hosts& operator=(const Hosts&) = delete;

    // Shared by several interfaces: the settings and the published state.
    bool manageEnabled() const override;
    std::int64_t limitPercent() const override;
    bool forceDischargeActive() const override;
    bool chargeLimitOverrideActive() const override;
    rules::Inputs chargingInputs() const override;
    ChargingHelperStatus helperStatus() const override;
    void setHelperStatus(const ChargingHelperStatus& status) override;
    bool isHelperReady() const override;
    bool helperNeedsRestart() const override;
    void setHelperNeedsRestart(bool value) override;
    void setHelperProtocolVersion(std::optional<std::int64_t> version) override;
    ChargingCapabilityMode capabilityMode() const override;
    ChargingCapabilityMode effectiveCapabilityMode() const override;
    void setCapabilityMode(ChargingCapabilityMode mode) override;
    bool isChargingPausedByUs() const override;
    void setChargingPausedByUs(bool paused) override;
    bool isHeatPausedByUs() const override;
    void setHeatPausedByUs(bool paused) override;
    bool isDischargingByUs() const override;
    void setDischargingByUs(bool discharging) override;
    std::optional<QString> nativeLimitError() const override;
    void setNativeLimitError(std::optional<QString> error) override;
    void setLastErrorMessage(std::optional<QString> message) override;
    void setCableLEDSupported(bool supported) override;
    bool yieldedToMacOSControls() const override;
    void setChargeLimitOverride(bool active) override;
    void adoptLimitPercent(std::int64_t percent) override;
    void notePluggedForNotifications(bool plugged) override;
    void noteHelperReplied() override;
    void recordXPCFailure(const QString& description, const QString& context) override;
    void registerHelper() override;
    void reevaluate() override;
    void notify(NotificationKind kind) override;

    // Interface: NativeLimitMode::Host
    void setErrors(std::optional<QString> lastError, std::optional<QString> nativeError) override;
    void releaseSleepAssertionAndPause() override;
    std::optional<NativeLimitMode::BatteryFacts> battery() const override;

    // Interface: FirmwareLimitModes::Host
    void releaseSleepAssertion() override;

    // Interface: HelperLifecycle::Host
    std::optional<QString> currentErrorMessage() const override;
    void resetHelperConnection() override;
    void probeCapabilities() override;
    bool helperIsWanted() const override;
    void releaseChargeControls() override;
    std::optional<QDateTime> lastSystemWakeAt() const override;

    // Interface: SleepPrevention::Host
    void preventingSleepDidChange(bool preventing) override;
    void interferenceDidChange(bool interfering) override;
    void reassertHold() override;
    void decideAgain() override;

    // Interface: CableLight::Host
    std::optional<CableLight::Facts> lightFacts() const override;
    void lastLEDProbeResultDidChange(const QString& result) override;
    void ledOriginalValuesDidChange(const std::map<QString, std::int64_t>& values) override;

    // Interface: CapabilityProbe::Host
    void stopForcedDischarge() override;

    // Interface: ChargeInhibitRequests::Host
    void chargingPauseConfirmed() override;

    // Interface: ChargeSettingHandlers::Host
    void resetHold() override;
    void autoDischargeDidChange(bool enabled) override;
    void announceLimitPercent(std::int64_t percent) override;
    void settingDidChange() override;

    // Interface: ChargingDecision::Host
    std::optional<InhibitKeysMode::BatteryFacts> measuredBattery() const override;

private:
    ChargingService& s_;
};

} // namespace charging
