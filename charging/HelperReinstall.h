#pragma once

#include "platform/Scheduler.h"
#include "platform/SerialQueue.h"
#include "platform/ServiceManagement.h"

#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace foundation {
class LogManager;
} // namespace foundation

namespace charging {

// The one sequence that replaces the helper's launch-daemon registration: drop the connection, unregister,
// wait (0.25 s polls, up to 8 s) for the registration to clear, pause 0.5 s, register, wait (0.5 s polls, up
// to 20 s) for it to settle, log the outcome, end the repair state, refresh the status and decide. It runs as
// a state machine on the scheduler, so the main thread handles other work between its steps.
//
// A plain class owned by the charging service; main thread only. The system calls run on the given queue and
// hop back. A run started while one is under way finishes its caller at once. host, services, queue,
// scheduler and log must outlive it; its timers and posted steps do nothing once it is gone.
class HelperReinstall {
public:
    class Host {
    public:
        virtual ~Host() = default;
        virtual void resetHelperConnection() = 0;
        virtual void setLastErrorMessage(std::optional<QString> message) = 0;
        virtual void setRegisterFailureGuidance(std::optional<QString> guidance) = 0;
        // The register step was refused: explain it, never escalate.
        virtual void reinstallRegisterWasRefused() = 0;
        // The registration has settled (or given up): the repair state ends.
        virtual void reinstallDidSettle() = 0;
        // done runs once the published status reflects the system's view.
        virtual void refreshHelperStatus(std::function<void()> done) = 0;
        virtual void reevaluate() = 0;
    };

    static constexpr platform::Duration kClearancePoll{250};
    static constexpr platform::Duration kClearanceLongest{8000};
    static constexpr platform::Duration kPauseBeforeRegister{500};
    static constexpr platform::Duration kSettlePoll{500};
    static constexpr platform::Duration kSettleLongest{20'000};

    // displayBundlePath: where the application runs from, as logged.
    HelperReinstall(Host& host, platform::ServiceManagement& services, platform::SerialQueue& queue,
                    platform::Scheduler& scheduler, foundation::LogManager& log, QString displayBundlePath);
    HelperReinstall(const HelperReinstall&) = delete;
    HelperReinstall& operator=(const HelperReinstall&) = delete;

    // Starts the sequence; done (may be empty) runs at its end, or at once when one is already running.
    void run(std::function<void()> done = {});
    bool isRunning() const { return running_; }

private:
    using StatusStep = std::function<void(platform::DaemonStatus)>;
    // Reads the daemon's status on the queue and continues with it on the main thread.
    void readStatus(StatusStep next);
    void after(platform::Duration delay, std::function<void()> next);

    void unregistered(const std::optional<platform::ServiceError>& error);
    void checkClearance(platform::DaemonStatus raw);
    void registerDaemon();
    void registered(const std::optional<platform::ServiceError>& error, platform::DaemonStatus raw);
    void checkSettled(platform::DaemonStatus raw);
    void finish(platform::DaemonStatus raw);

    Host& host_;
    platform::ServiceManagement& services_;
    platform::SerialQueue& queue_;
    platform::Scheduler& scheduler_;
    foundation::LogManager& log_;
    QString displayBundlePath_;

    bool running_ = false;
    std::vector<std::function<void()>> done_;
    platform::Duration clearanceWaited_{0};
    platform::Duration settleWaited_{0};
    bool sawApproval_ = false;
    platform::TimerHandle wait_;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

} // namespace charging
