#pragma once

#include "charging/ChargingTypes.h"
#include "platform/Scheduler.h"
#include "platform/SerialQueue.h"
#include "platform/ServiceManagement.h"
#include "platform/SystemSettingsPanes.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace foundation {
class LogManager;
} // namespace foundation

namespace charging {

// The application's side of the privileged helper's registration as a launch daemon: register it, read the
// system's registration state into the published helperStatus, poll every 2 s while the user's approval is
// pending, and re-register once per episode a registration the system has lost, when a feature needs the helper;
// uninstall it, and open the Login Items page of System Settings.
//
// A plain class owned by the charging service; main thread only. Every system call is made afresh (nothing is
// cached) on the daemon "io.tarnwick.ambrel.helper.plist", on the given queue, never on the main thread: the
// system answering slowly (a stalled simulated Mac) must not stall the menu bar. Results hop back through the
// scheduler; a refresh asked for while one is under way runs once more after it. host, services, queue,
// scheduler and log must outlive it; its timer and posted results do nothing once it is gone.
class HelperRegistration {
public:
    // What the registration needs of the charging service.
    class Host {
    public:
        virtual ~Host() = default;
        virtual ChargingHelperStatus helperStatus() const = 0;
        virtual void setHelperStatus(const ChargingHelperStatus& status) = 0;
        // While true, an enabled daemon is not reported as running.
        virtual bool helperNeedsRestart() const = 0;
        // Charge management is on, or the user asked for the helper for Low Power Mode.
        virtual bool helperIsWanted() const = 0;
        virtual void setLastErrorMessage(std::optional<QString> message) = 0;
        // The status has just become running: decide.
        virtual void helperDidStart() = 0;
        // Every refresh that finds the status running: the version check.
        virtual void helperIsRunning() = 0;
        // A plain registration was refused: the self-healing explains or escalates it.
        virtual void registerWasRefused() = 0;
        // The approval the user gave let the helper run.
        virtual void approvalSettled() = 0;
        // Forgets the unreachable state and checks the helper afresh (the approval-settled re-check).
        virtual void probeHelperAgain(const QString& reason, bool resetAutoReinstall) = 0;
        // Uninstall, while running: allow charging and switch discharge off; the replies are not awaited.
        virtual void releaseChargeControls() = 0;
        // Uninstall: drops the connection and every applied state, and forgets the helper's version.
        virtual void forgetHelper() = 0;
    };

    static constexpr platform::Duration kApprovalPollInterval{2000};
    static constexpr platform::Duration kAutoRecheckThrottle{60'000};
    static constexpr const char* kLoginItemsURL = platform::settingspanes::kLoginItems;

    using URLOpener = std::function<void(const QUrl&)>;

    // displayBundlePath: where the application runs from, as logged when the registration is refused.
    // openURL (may be empty) opens a System Settings page.
    HelperRegistration(Host& host, platform::ServiceManagement& services, platform::SerialQueue& queue,
                       platform::Scheduler& scheduler, foundation::LogManager& log, QString displayBundlePath,
                       URLOpener openURL = {});
    HelperRegistration(const HelperRegistration&) = delete;
    HelperRegistration& operator=(const HelperRegistration&) = delete;

    void registerHelper();
    // done (may be empty) runs once a status read made after this call has been published.
    void refreshStatus(std::function<void()> done = {});
    void uninstallHelper();
    void openLoginItemsSettings();

    bool isApprovalPollRunning() const { return approvalPoll_.isActive(); }
    // The explanation of a refused registration, shown as the status error while the daemon is not registered or
    // not found. Set by the later self-healing; cleared here when the daemon is enabled or registers.
    const std::optional<QString>& registerFailureGuidance() const { return registerFailureGuidance_; }
    void setRegisterFailureGuidance(std::optional<QString> guidance) { registerFailureGuidance_ = std::move(guidance); }

private:
    void applyRegistration(const platform::Result<void, platform::ServiceError>& result);
    void applyStatus(platform::DaemonStatus raw);
    void finishRefresh(platform::DaemonStatus raw);
    void autoRecheckHelper(const QString& reason);

    Host& host_;
    platform::ServiceManagement& services_;
    platform::SerialQueue& queue_;
    platform::Scheduler& scheduler_;
    foundation::LogManager& log_;
    QString bundlePath_;
    URLOpener openURL_;
    platform::TimerHandle approvalPoll_;
    bool didAttemptNotFoundRecovery_ = false;
    std::optional<QDateTime> lastAutoRecheckAt_;
    bool refreshing_ = false;
    bool refreshAgain_ = false;
    // Completions of the refresh under way, and of the one asked for while it runs.
    std::vector<std::function<void()>> doneNow_;
    std::vector<std::function<void()>> doneAgain_;
    std::optional<QString> registerFailureGuidance_;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

} // namespace charging
