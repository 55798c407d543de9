#pragma once

#include "platform/Scheduler.h"
#include "platform/Workspace.h"

#include <QtCore/QString>

#include <vector>

class LogManager;

// Quits this application with a logged reason, finds running applications by
// bundle identifier, and quits other applications politely, then by force.
// Main thread only; the termination request and the delayed forcing run on the
// scheduler's main thread.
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

    // The running applications whose bundle identifier is bundleIdentifier, in the
    // workspace's order; when there is none, the related ones: a parent (the asked
    // identifier begins with theirs + ".") or a child such as a helper application
    // (theirs begins with the asked one + "."). Applications without a bundle
    // identifier never match, and an empty identifier matches nothing.
    std::vector<platform::RunningApplication> runningApps(const QString& bundleIdentifier);

    // Asks each application runningApps() finds to quit, and 1.5 s later forces
    // those that have not terminated. Logs when nothing matched.
    void quitApps(const QString& bundleIdentifier);

private:
    platform::Workspace& workspace_;
    platform::Scheduler& scheduler_;
    LogManager& logger_;
    std::vector<platform::TimerHandle> pendingForceQuits_;
};
