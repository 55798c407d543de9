#pragma once

#include "charging/ChargingTypes.h"
#include "platform/Scheduler.h"

#include <QtCore/QDateTime>
#include <QtCore/QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace foundation {
class LogManager;
} // namespace foundation

namespace platform {
class BackgroundWork;
class SystemInfo;
class UserDefaults;
class UserNotificationCenter;
} // namespace platform

namespace charging {

// Switches Automatic and Forced Discharge off when discharging misbehaves on this Mac (the Mac restarts shortly after
// discharge starts, or automatic discharge keeps re-engaging) and stays engaged, across launches, until the user
// acknowledges it. While engaged it refuses to start any discharge, forced too. It also refuses discharge in any mode
// without a confirmed charge-inhibit key. Owned by the charging service; main thread only.
//
// Stored keys: "chargingDischargeSafetyLatched" (Bool), "chargingDischargeSafetyReason" (String, removed when clear),
// "chargingDischargeRebootStrikes" (Int), "chargingLastDischargeApplyAt" (Double, seconds since 1970).
class DischargeSafetyLatch : public QObject {
    Q_OBJECT
public:
    // All must outlive the latch.
    struct Dependencies {
        platform::UserDefaults& defaults;
        platform::Scheduler& scheduler;
        foundation::LogManager& log;
        platform::UserNotificationCenter& notifications;
        const platform::SystemInfo& systemInfo;
        // Where the boot time is read, off the main thread; null reads it on the caller's thread (tests' fakes).
        platform::BackgroundWork* background = nullptr;
    };

    static constexpr std::int64_t kRebootWindowSeconds = 900;
    static constexpr std::int64_t kStrikesToLatch = 2;
    static constexpr std::int64_t kOscillationWindowSeconds = 1200;
    static constexpr std::size_t kEngagesToLatch = 4;

    // switchDischargeOff: the service sets autoDischargeEnabled and forceDischargeActive to false and runs their
    // change handlers (which decide). trip() calls it first.
    DischargeSafetyLatch(Dependencies dependencies, std::function<void()> switchDischargeOff,
                         QObject* parent = nullptr);

    // Restored from the stored keys on construction.
    bool isLatched() const { return latched_; }
    std::optional<DischargeSafetyReason> reason() const { return reason_; }

    // Engages (again, when already engaged): switches discharge off, stores the flags, logs, notifies the user.
    void trip(DischargeSafetyReason reason);
    // The start-up check; once, from the service's start, before any other charge-control work.
    void checkRebootStrikes();
    // The kernel's boot time (kern.boottime) in seconds since 1970; none when unreadable or not positive.

    // The engage guard: may a discharge start now? False while latched, or in a mode other than inhibitKeys, or
    // after yielding to macOS's controls. Each kind of refusal is logged once (the latch refusal once per episode).
    bool mayEngage(ChargingCapabilityMode mode, bool yieldedToMacOSControls);
    // After a discharge-on request was handed to the helper: records the engage for the reboot check and, for an
    // automatic one, counts it; enough engages trip the latch in a posted task, after the current decision pass.
    void recordEngage(bool forced);
    // From the change handler of autoDischargeEnabled, after a real change: turning it on clears the latch.
    // The service decides afterwards in every case.
    void autoDischargeDidChange(bool enabled);
    // Explicit acknowledgement from the charging page: clears the latch without switching anything on.
    void acknowledgeByUser();
    // For the developer tools: clears the latch; no decision, nothing switched on.
    void clearForDebug();

Q_SIGNALS:
    void latchedChanged(bool latched);
    void reasonChanged(std::optional<DischargeSafetyReason> reason);

private:
    void setState(bool latched, std::optional<DischargeSafetyReason> reason);
    void clearStoredState();
    void postNotification(DischargeSafetyReason reason);
    // The strike count's step for an engage stored at engagedAt, once the boot time is known.
    void judgeEngage(double engagedAt, std::optional<std::int64_t> bootTime);

    Dependencies deps_;
    std::function<void()> switchDischargeOff_;
    bool latched_ = false;
    std::optional<DischargeSafetyReason> reason_;
    std::vector<QDateTime> recentAutoEngages_;
    bool didLogCapabilityRefusal_ = false;
    bool didLogLatchRefusal_ = false;
    // The boot-time read's answer is dropped once the latch has gone.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace charging
