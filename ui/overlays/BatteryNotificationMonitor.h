#pragma once

#include "platform/Accessibility.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/SerialQueue.h"
#include "platform/Setting.h"
#include "platform/Workspace.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <cstdint>
#include <memory>

namespace foundation {
class LogManager;
} // namespace foundation
namespace platform {
class UserDefaults;
} // namespace platform

namespace overlays {

struct BatteryNotificationScanState;

// How one scan ended.
struct BatteryNotificationScan {
    enum class Outcome {
        // No Accessibility permission: nothing was read.
        notTrusted,
        // The setting was off (or was turned off during the scan): nothing was pressed.
        stopped,
        // One battery alert was closed.
        dismissed,
        // No battery alert that could be closed.
        nothingDismissed,
    };
    QString reason;
    Outcome outcome = Outcome::nothingDismissed;

    bool operator==(const BatteryNotificationScan&) const = default;
};

// Closes macOS's own low-battery notifications for users who rely on Ambrel's toasts (setting
// "dismissSystemBatteryNotifications", default off), through the Accessibility API.
//
// A scan walks the trees of the notification processes and closes at most one notification that
// BatteryNotificationMatcher takes for the system's battery alert: with its own "Close" action, else by pressing
// its close button; never "Clear All", never the notification itself. Scans run one at a time on the serial queue
// "io.tarnwick.ambrel.batteryMonitor", never on the main thread; their ends come back to the main thread
// (scanFinished). The running applications are read on the main thread when a scan is asked for.
//
// The log never quotes a notification's text: lines name the process, the subrole and the reason only.
//
// Turning the setting off stops everything at once: the monitor's timer goes, and a scan that is queued or
// running presses nothing more. The debug scan is the developer's explicit request and runs whatever the
// setting (with the permission only).
//
// Main thread only. The references outlive the queue's tasks: the monitor's own queue ends with it (a SerialQueue
// finishes what is queued), a queue handed in must end before them. Destroying the monitor waits for nothing itself: a
// scan still running presses nothing more, and the ends of scans come back only while the monitor lives.
class BatteryNotificationMonitor final : public QObject {
    Q_OBJECT

public:
    static constexpr const char* kQueueLabel = "io.tarnwick.ambrel.batteryMonitor";
    // The monitor runs at this level and below, on battery.
    static constexpr std::int64_t kHighestMonitoredLevel = 12;
    static constexpr platform::Duration kFirstScanDelay{1000};
    static constexpr platform::Duration kScanInterval{1500};

    // queue: where scans run (one of its own, labelled kQueueLabel, when null).
    BatteryNotificationMonitor(platform::Accessibility& accessibility, platform::Workspace& workspace,
                               platform::UserDefaults& defaults, platform::Scheduler& scheduler,
                               foundation::LogManager& log, std::shared_ptr<platform::SerialQueue> queue = nullptr,
                               QObject* parent = nullptr);
    ~BatteryNotificationMonitor() override;

    // Runs the monitor while the setting is on, level is at most 12 and the Mac is not charging: the first scan
    // 1.0 s after the start, then one every 1.5 s, each with the reason "monitor:<level at the start>%". Stops it
    // otherwise. A running monitor goes on with the level it started with. Called after every battery-level and
    // power-source change.
    void startBatteryNotificationMonitor(std::int64_t level, bool isCharging);
    void stopBatteryNotificationMonitor();
    bool isMonitoring() const { return monitoring_; }

    // One scan (the alert coordination's "lowBattery:<pct>", the settings page's "userEnabledToggle", the test
    // alert's "customTestAlert:<pct>"); does nothing while the setting is off. verbose adds diagnostic lines.
    void scanAndDismissBatteryAlert(const QString& reason, bool verbose = false);
    // The developer tools' verbose scan, reason "debugBatteryButton": logs why it cannot run without the
    // permission, and logs the found alert again even when an earlier scan did.
    void debugDismissBatteryNotification();
    // The developer tools' "Dismiss All Notifications", asked for after a confirmation: closes every notification
    // Notification Center shows through its own close action, on the queue, and logs the count with the reason;
    // without the permission, or without Notification Center's window, it logs why and closes nothing.
    void dismissAllNotifications(const QString& reason);

Q_SIGNALS:
    // After each scan, on the main thread.
    void scanFinished(const BatteryNotificationScan& scan);

private:
    enum class Kind { monitor, requested, debug };

    void tick();
    void enqueue(const QString& reason, bool verbose, Kind kind);
    void settingChanged(bool on);

    platform::Accessibility& accessibility_;
    platform::Workspace& workspace_;
    platform::Setting<bool> enabledSetting_;
    platform::Scheduler& scheduler_;
    foundation::LogManager& log_;
    std::shared_ptr<platform::SerialQueue> queue_;
    std::shared_ptr<BatteryNotificationScanState> shared_;
    platform::ObserverToken settingObserver_;
    platform::TimerHandle firstTick_;
    platform::TimerHandle ticks_;
    bool monitoring_ = false;
    QString monitorReason_;
    // Scans queued or running; a monitor tick waits its turn by being skipped.
    int scansInFlight_ = 0;
};

} // namespace overlays
