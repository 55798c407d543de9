#pragma once

#include "charging/ChargingTypes.h"
#include "helper/protocol/AmbrelHelperProtocol.h"
#include "platform/Scheduler.h"

#include <QtCore/QString>

#include <functional>
#include <optional>
#include <vector>

namespace foundation {
class LogManager;
} // namespace foundation

namespace charging {

class HelperClient;

// The helper requests of the charge-inhibit modes and of Low Power Mode: setChargingAllowed and setBatteryDischarge
// with the value last handed to the helper (empty = unknown) and the value it confirmed with a successful reply,
// setLowPowerMode with its once-only completion, and the bounded wait for a discharge release at quit.
//
// Every request is watched. A failed or refused write forgets the value handed over, so that the next decision sends
// again; a failed or refused release (charging allowed again, discharge off) also starts a new decision after 5 s,
// doubling to 60 s, until a release succeeds.
//
// A plain class owned by the charging service; main thread only. host, helper, scheduler and log must outlive it;
// its timers do nothing once it is gone.
class ChargeInhibitRequests {
public:
    static constexpr platform::Duration kReleaseRetryFirst{5000};
    static constexpr platform::Duration kReleaseRetryLongest{60'000};
    static constexpr platform::Duration kLowPowerModeDeadline{5500};
    static constexpr platform::Duration kQuitReleaseWait{2000};

    using LowPowerModeCompletion = std::function<void(bool success, std::optional<QString> message)>;

    // What the requests need of the charging service.
    class Host {
    public:
        virtual ~Host() = default;
        // Running, with a helper of the expected protocol.
        virtual bool isHelperReady() const = 0;
        virtual bool isChargingPausedByUs() const = 0;
        virtual void setChargingPausedByUs(bool paused) = 0;
        virtual bool isDischargingByUs() const = 0;
        virtual void setDischargingByUs(bool discharging) = 0;
        virtual void setLastErrorMessage(std::optional<QString> message) = 0;
        // Every reply that beat its watchdog, success or not.
        virtual void noteHelperReplied() = 0;
        // An XPC error or a reply time-out (context = label, + " (reply timeout)").
        virtual void recordXPCFailure(const QString& description, const QString& context) = 0;
        // The helper confirmed a pause where charging had been confirmed before (never the first pause after
        // launch): the limit or heat toast is due.
        virtual void chargingPauseConfirmed() = 0;
        virtual void notify(NotificationKind kind) = 0;
        virtual void reevaluate() = 0;
    };

    ChargeInhibitRequests(Host& host, HelperClient& helper, platform::Scheduler& scheduler,
                          foundation::LogManager& log);
    ChargeInhibitRequests(const ChargeInhibitRequests&) = delete;
    ChargeInhibitRequests& operator=(const ChargeInhibitRequests&) = delete;

    // False when the request could not be handed to the helper (no connection); the caller records what it sent.
    bool sendChargingAllowed(bool allowed);
    // concluded (may be empty) runs once the request is over: replied, failed or timed out.
    bool sendBatteryDischarge(bool on, std::function<void()> concluded = {});
    // Switches Low Power Mode through the helper; completion runs exactly once, on the main thread: at once when the
    // helper is not ready, else on the reply, the failure, or after 5.5 s.
    void setLowPowerMode(bool on, LowPowerModeCompletion completion);
    // Quitting mid-discharge: sends the release and runs done exactly once, when the request is over or after 2 s,
    // or at once when it could not be sent.
    void releaseDischargeForQuit(std::function<void()> done);

    std::optional<bool> lastAppliedAllowCharging() const { return lastAppliedAllowCharging_; }
    std::optional<bool> lastAppliedDischarge() const { return lastAppliedDischarge_; }
    void setLastAppliedAllowCharging(bool allowed) { lastAppliedAllowCharging_ = allowed; }
    void setLastAppliedDischarge(bool on) { lastAppliedDischarge_ = on; }
    // A setting that alters the hold: the inhibit state is sent again.
    void forgetAppliedAllowCharging() { lastAppliedAllowCharging_.reset(); }
    // A dropped connection: every applied and confirmed value becomes unknown.
    void forgetApplied();

    // The helper confirmed the pause, or the discharge, that is applied now.
    bool isChargingPauseConfirmed() const
    {
        return lastAppliedAllowCharging_ == false && confirmedAllowCharging_ == false;
    }
    bool isDischargeConfirmed() const { return lastAppliedDischarge_ == true && confirmedDischarge_ == true; }

private:
    void handleChargingAllowedReply(bool allowed, const std::optional<helperproto::StatusReply>& reply);
    void handleDischargeReply(bool on, const std::optional<helperproto::StatusReply>& reply);
    void scheduleReleaseRetry();
    void releaseSucceeded();

    Host& host_;
    HelperClient& helper_;
    platform::Scheduler& scheduler_;
    foundation::LogManager& log_;
    std::optional<bool> lastAppliedAllowCharging_;
    std::optional<bool> lastAppliedDischarge_;
    // The values the helper confirmed with a successful reply; only these count as a hold.
    std::optional<bool> confirmedAllowCharging_;
    std::optional<bool> confirmedDischarge_;
    bool hasAppliedChargingDecision_ = false;
    platform::Duration releaseRetryDelay_ = kReleaseRetryFirst;
    platform::TimerHandle releaseRetryTimer_;
    std::vector<platform::TimerHandle> lowPowerModeDeadlines_;
    platform::TimerHandle quitWaitTimer_;
};

} // namespace charging
