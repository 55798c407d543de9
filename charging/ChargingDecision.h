#pragma once

#include "charging/ChargingTypes.h"
#include "charging/InhibitKeysMode.h"

#include <optional>

namespace charging {

class CableLight;
class ChargeInhibitRequests;
class FirmwareLimitModes;
class NativeLimitMode;
class QuitRelease;
class SleepPrevention;

// One decision pass: nothing without a battery or once quitting has begun; the one-time charge to full may end first
// (its change handling then decides again, so this pass stops); then the mode in force decides. The firmware modes
// and macOS's own limit decide alone; a Mac without charge control holds no sleep assertion and no pause of ours; the
// inhibit keys (and a mode not yet known) are followed by the sleep assertion, the cable light, the watch on macOS's
// own controls and the hold's re-assertion, in that order.
//
// A plain class owned by the charging service; main thread only. host and every part must outlive it.
class ChargingDecision {
public:
    // What the pass needs of the charging service.
    class Host {
    public:
        virtual ~Host() = default;
        // The measured battery; none before start() or once the battery service is gone.
        virtual std::optional<InhibitKeysMode::BatteryFacts> measuredBattery() const = 0;
        virtual ChargingCapabilityMode capabilityMode() const = 0;
        virtual ChargingHelperStatus helperStatus() const = 0;
        virtual bool manageEnabled() const = 0;
        virtual bool isHeatPausedByUs() const = 0;
        virtual void setChargingPausedByUs(bool paused) = 0;
    };

    // All must outlive the decision.
    struct Parts {
        InhibitKeysMode& inhibitMode;
        FirmwareLimitModes& firmwareModes;
        NativeLimitMode& nativeMode;
        ChargeInhibitRequests& requests;
        SleepPrevention& sleepPrevention;
        CableLight& cableLight;
        const QuitRelease& quit;
    };

    ChargingDecision(Host& host, Parts parts) : host_(host), parts_(parts) {}
    ChargingDecision(const ChargingDecision&) = delete;
    ChargingDecision& operator=(const ChargingDecision&) = delete;

    void run();

private:
    void applyInhibitDecision(const InhibitKeysMode::BatteryFacts& battery);
    void checkMacOSInterference(const InhibitKeysMode::BatteryFacts& battery, bool plugged);

    Host& host_;
    Parts parts_;
};

} // namespace charging
