#pragma once

#include "platform/Scheduler.h"
#include "platform/Workspace.h"

#include <QtCore/QString>

#include <memory>
#include <vector>

namespace platform {
class BackgroundWork;
}

namespace foundation {

class LogManager;

// Quits this application with a logged reason, finds running applications by
// bundle identifier, and quits other applications politely, then by force.
// Main thread only; the workspace's answers may take a while (the system is
// another process), so quitting others runs its calls on the background worker
// and their outcomes come back to the main thread. The termination request and the delayed
// forcing run on the scheduler's main thread.
class AppTerminator final {
public:
    // How long an application has to obey the polite request before it is forced.
    static constexpr platform::Duration kForceQuitDelay{1500};

    // The references must outlive the terminator. Forcing still pending when it
    // is destroyed is cancelled.
    AppTerminator(platform::Workspace& workspace, platform::Scheduler& scheduler, LogManager& logger);
    AppTerminator(const AppTerminator&) = delete;
    AppTerminator& operator=(const AppTerminator&) = delete;

    // Logs "🛑 Terminating app: <reason>", then queues the application's own
    // termination on the main thread; returns at once.
    void terminate(const QString& reason);

    // Of the running applications, those whose bundle identifier is bundleIdentifier,
    // in the workspace's order; when there is none, the related ones: a parent (the
    // asked identifier begins with theirs + ".") or a child such as a helper
    // application (theirs begins with the asked one + "."). Applications without a
    // bundle identifier never match, and an empty identifier matches nothing.
    static std::vector<platform::RunningApplication> matchingApps(std::vector<platform::RunningApplication> running,
                                                                  const QString& bundleIdentifier);

    // Asks each application matchingApps() finds to quit, and 1.5 s after asking
    // forces those that have not terminated. Logs when nothing matched. Returns at
    // once: the workspace's calls run on work, which must outlive the terminator.
    void quitApps(const QString& bundleIdentifier, platform::BackgroundWork& work);

private:
    // Forces those of apps that have not terminated yet, and logs each.
    void forceUnfinished(const std::vector<platform::RunningApplication>& apps, platform::BackgroundWork& work);

    platform::Workspace& workspace_;
    platform::Scheduler& scheduler_;
    LogManager& logger_;
    std::vector<platform::TimerHandle> pendingForceQuits_;
    // Outcomes that come back after the terminator has gone are dropped.
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

} // namespace foundation
