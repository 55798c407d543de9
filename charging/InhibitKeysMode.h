#pragma once

#include "charging/ChargingRules.h"
#include "charging/ChargingTypes.h"
#include "platform/Scheduler.h"

#include <cstdint>
#include <optional>

namespace foundation {
class LogManager;
} // namespace foundation
namespace platform {
class UserDefaults;
} // namespace platform

namespace charging {

class ChargeInhibitRequests;
class DischargeSafetyLatch;

// The charging decision in the mode where the helper writes the charge-inhibit keys (and while the mode is still
// unknown): whether charging is allowed, held for the limit, sailing or heat, and whether the Mac runs from its battery
// while plugged in. Each value goes to the helper only when it differs from the one last applied; while a hold or a
// discharge is applied it is sent again every 5 minutes (not in the firmware modes, nor once the app has yielded to
// macOS's own controls).
//
// It also keeps the discharge bookkeeping the one-time charge to full reads when it decides the Mac was unplugged: a
// discharge of ours makes the Mac look unplugged, so a discharge applied or released less than 10 s ago is no unplug.
//
// A plain class owned by the charging service; main thread only. Everything passed in must outlive it.
class InhibitKeysMode {
public:
    static constexpr platform::Duration kReassertInterval{300'000};
    static constexpr platform::Duration kRecentDischarge{10'000};

    // The measured battery (never the developer tools' fake one).
    struct BatteryFacts {
        std::int64_t percent = 0;
        double temperature = 0;
        bool isCharging = false;
    };

    // What the mode needs of the charging service.
    class Host {
    public:
        virtual ~Host() = default;
        virtual rules::Inputs chargingInputs() const = 0;
        virtual ChargingCapabilityMode capabilityMode() const = 0;
        virtual ChargingHelperStatus helperStatus() const = 0;
        virtual bool isDischargingByUs() const = 0;
        // The app has stopped fighting macOS's own controls in this hold: no discharge, no re-assertion.
        virtual bool yieldedToMacOSControls() const = 0;
        virtual void setHeatPausedByUs(bool paused) = 0;
        // The plug-in tracking of the limit-reached toast.
        virtual void notePluggedForNotifications(bool plugged) = 0;
        // Stores the one-time override and runs its change handling.
        virtual void setChargeLimitOverride(bool active) = 0;
    };

    InhibitKeysMode(Host& host, ChargeInhibitRequests& requests, DischargeSafetyLatch& latch,
                    platform::UserDefaults& defaults, platform::Scheduler& scheduler, foundation::LogManager& log);
    InhibitKeysMode(const InhibitKeysMode&) = delete;
    InhibitKeysMode& operator=(const InhibitKeysMode&) = delete;

    // What one pass found, for the steps that follow it in the service (sleep, the cable light, macOS's controls).
    struct Pass {
        bool plugged = false; // on AC, or discharging by us
        bool preventSleep = false;
    };
    Pass applyDecision(const BatteryFacts& battery);
    // Starts or stops the re-assertion to match what is applied; run after each pass.
    void updateReassertTimer();
    // Sends the applied hold and discharge again, while the helper runs.
    void reassert();

    // The one-time charge to full ends when the Mac is unplugged above the limit after it saw AC; true when it ended
    // it now (its change handling decides again, so the caller's pass stops).
    bool endOverrideIfUnplugged(const BatteryFacts& battery);
    // Discharging now, a discharge applied, or released less than 10 s ago.
    bool isDischargeActiveOrRecent() const;
    // A setting that alters the hold: sailing starts afresh.
    void forgetReachedLimit() { hasReachedLimit_ = false; }

private:
    Host& host_;
    ChargeInhibitRequests& requests_;
    DischargeSafetyLatch& latch_;
    platform::UserDefaults& defaults_;
    platform::Scheduler& scheduler_;
    foundation::LogManager& log_;
    bool hasReachedLimit_ = false;
    std::optional<platform::Duration> lastDischargeReleaseAt_; // scheduler elapsed time
    platform::TimerHandle reassertTimer_;
};

} // namespace charging
