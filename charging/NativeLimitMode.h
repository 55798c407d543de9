#pragma once

#include "battery/ChargeSettingKeys.h"
#include "charging/ChargingTypes.h"

#include <QtCore/QString>

#include <chrono>
#include <cstdint>
#include <optional>

namespace foundation {
class LogManager;
} // namespace foundation
namespace platform {
class Scheduler;
class UserDefaults;
} // namespace platform

namespace charging {

class NativeChargeLimitClient;

// The charging service's work in the nativeLimit capability mode: it asks the macOS charge limit (through
// NativeChargeLimitClient) for what the settings want, remembers in the user's defaults whether the limit in
// force was set by this application (only such a limit is ever switched off again), follows the user's edits in
// System Settings (sync) and tells the user interface whether the battery is being brought down to the limit.
//
// A plain class owned by the service; main thread only; every call into macOS is synchronous. The host, client,
// defaults, scheduler and log must outlive it. The service starts the 600 s sync timer itself and calls
// sync("periodic") from it; it calls sync("launch") when it adopts the mode.
class NativeLimitMode {
public:
    // The battery service's values the mode reads.
    struct BatteryFacts {
        bool isCharging = false; // BatteryService::isCharging(): on external power
        // The measured battery, never the developer tools' fake one: a faked level must not move a hold.
        bool measuredIsCharging = false;
        std::int64_t measuredPercent = 0;
        bool isDrainingOnAC = false;
    };

    // What the mode needs of the charging service.
    class Host {
    public:
        virtual ~Host() = default;
        virtual ChargingCapabilityMode capabilityMode() const = 0;
        // The mode as the user interface shows it (the developer tools may emulate one).
        virtual ChargingCapabilityMode effectiveCapabilityMode() const = 0;
        virtual bool manageEnabled() const = 0;
        virtual std::int64_t limitPercent() const = 0;
        virtual bool chargeLimitOverrideActive() const = 0;
        virtual std::optional<QString> nativeLimitError() const = 0;
        // Stores the limit and runs the limit-change handling with the old value.
        virtual void adoptLimitPercent(std::int64_t percent) = 0;
        // Stores the one-time override and runs its change handling with the old value.
        virtual void setChargeLimitOverride(bool active) = 0;
        // Sets lastErrorMessage and nativeLimitError (empty clears them).
        virtual void setErrors(std::optional<QString> lastError, std::optional<QString> nativeError) = 0;
        // Releases the idle-sleep assertion if held and clears isChargingPausedByUs: macOS holds the charge here.
        virtual void releaseSleepAssertionAndPause() = 0;
        // What the battery service reports now; empty once it is gone. (A value rather than the service, so the
        // mode's rules stay testable without a battery service.)
        virtual std::optional<BatteryFacts> battery() const = 0;
        // The plug-in tracking of the limit-reached toast: the host clears its once-per-plug-session flag when
        // plugged turns from true to false, and remembers plugged.
        virtual void notePluggedForNotifications(bool plugged) = 0;
    };

    // Keys in the user's defaults (declared in chargesettings).
    // Points above the limit from which the battery counts as above it, and how long it may stay there before
    // it counts as stuck.
    static constexpr std::int64_t kAboveLimitMargin = 3;
    static constexpr std::int64_t kStuckAfterSeconds = 180;

    NativeLimitMode(Host& host, NativeChargeLimitClient& client, platform::UserDefaults& defaults,
                    platform::Scheduler& scheduler, foundation::LogManager& log);
    NativeLimitMode(const NativeLimitMode&) = delete;
    NativeLimitMode& operator=(const NativeLimitMode&) = delete;

    // The charging decision in nativeLimit mode: chooses limit / off / lifted once and carries it out unless it
    // equals the last applied one. A failure sets the error texts and leaves the applied state, so the next
    // decision tries again.
    void applyDecision();
    // Reads macOS's limit and brings the applied state and the settings in step with it. reason is "launch" or
    // "periodic" (only a periodic sync turns the one-time override on or off). Does nothing outside nativeLimit.
    void sync(const QString& reason);
    // What the charging page and the charge-limit footer show. A pure query: the "stuck" clock is started by
    // noteBatteryRead() and applyDecision(), never by a view drawing.
    NativeLimitHoldState holdState() const;
    // The service calls this on every battery value it receives (level, power source, draining); it starts or
    // clears the "stuck above the limit" clock.
    void noteBatteryRead();

    // The decision last carried out or last read from macOS; empty means unknown.
    std::optional<NativeDecision> lastApplied() const { return lastApplied_; }
    // A setting change that alters the hold clears it, so that the next decision sends again.
    void forgetLastApplied() { lastApplied_.reset(); }

private:
    NativeDecision chooseDecision() const;
    bool isAboveLimit() const;
    bool isDrainingOnAC() const;
    void updateStuckClock();
    bool carryOut(const NativeDecision& decision);

    Host& host_;
    NativeChargeLimitClient& client_;
    platform::UserDefaults& defaults_;
    platform::Scheduler& scheduler_;
    foundation::LogManager& log_;
    std::optional<NativeDecision> lastApplied_;
    // Monotonic scheduler time since the battery has been seen above the limit without coming down.
    std::optional<std::chrono::milliseconds> stuckAboveSince_;
};

} // namespace charging
