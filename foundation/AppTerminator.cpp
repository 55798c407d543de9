/*
 * Ends this application, or asks others to quit and forces the stubborn ones after a delay.
 * quitApps() finds and asks on the background worker, returns to the main thread to start a timer,
 * and the timer sends forceUnfinished() back to the worker with the same list. Work closures touch
 * only the workspace and their own copies; members are used in the outcome closures on the main
 * thread.
 */
#include "foundation/AppTerminator.h"

#include "foundation/LogManager.h"
#include "platform/BackgroundWork.h"

#include <algorithm>

namespace foundation {

AppTerminator::AppTerminator(platform::Workspace& workspace, platform::Scheduler& scheduler, LogManager& logger)
    : workspace_(workspace), scheduler_(scheduler), logger_(logger)
{
}

void AppTerminator::terminate(const QString& reason)
{
    logger_.log(QStringLiteral("🛑 Terminating app: ") + reason);
    // The queued call captures the workspace and not this, so it still works if the terminator is
    // gone by then.
    platform::Workspace& workspace = workspace_;
    scheduler_.post([&workspace] { workspace.terminateSelf(); });
}

std::vector<platform::RunningApplication> AppTerminator::matchingApps(std::vector<platform::RunningApplication> running,
                                                                      const QString& bundleIdentifier)
{
    std::vector<platform::RunningApplication> exact;
    std::vector<platform::RunningApplication> related;
    if (bundleIdentifier.isEmpty()) return exact;

    const QString asChild = bundleIdentifier + QLatin1Char('.');
    for (platform::RunningApplication& app : running) {
        const QString& id = app.bundleIdentifier;
        if (id.isEmpty()) continue;
        if (id == bundleIdentifier) {
            // The added dots keep whole components together: for "com.example.app", "com.example"
            // and "com.example.app.helper" are related, "com.example.application" is not. Once an
            // exact match exists, related ones no longer matter and are not collected.
            exact.push_back(std::move(app));
        } else if (exact.empty() && (bundleIdentifier.startsWith(id + QLatin1Char('.')) || id.startsWith(asChild))) {
            related.push_back(std::move(app));
        }
    }
    return exact.empty() ? related : exact;
}

void AppTerminator::quitApps(const QString& bundleIdentifier, platform::BackgroundWork& work)
{
    platform::Workspace& workspace = workspace_;
    work.run(
        lifetime_,
        [&workspace, bundleIdentifier] {
            std::vector<platform::RunningApplication> apps =
                matchingApps(workspace.runningApplications(), bundleIdentifier);
            for (const platform::RunningApplication& app : apps)
                workspace.terminate(app.processIdentifier);
            return apps;
        },
        [this, &work, bundleIdentifier](std::vector<platform::RunningApplication> apps) {
            if (apps.empty()) {
                logger_.log(QStringLiteral("⚡️ AppTerminator: no running app matched ") + bundleIdentifier);
                return;
            }
            // Drops handles of timers that are no longer active, so the list does not grow with
            // every call.
            std::erase_if(pendingForceQuits_, [](const platform::TimerHandle& handle) { return !handle.isActive(); });
            // The handle is stored because the terminator's destruction must cancel the timer,
            // whose closure uses this.
            pendingForceQuits_.push_back(scheduler_.schedule(
                kForceQuitDelay, [this, &work, apps = std::move(apps)] { forceUnfinished(apps, work); }));
        });
}

void AppTerminator::forceUnfinished(const std::vector<platform::RunningApplication>& apps,
                                    platform::BackgroundWork& work)
{
    platform::Workspace& workspace = workspace_;
    work.run(
        lifetime_,
        [&workspace, apps] {
            std::vector<QString> forced;
            for (const platform::RunningApplication& app : apps) {
                // Asked again at this moment, since an application may have quit during the delay;
                // those are neither forced nor logged.
                if (workspace.isTerminated(app.processIdentifier)) continue;
                workspace.forceTerminate(app.processIdentifier);
                forced.push_back(app.bundleIdentifier.isEmpty() ? QStringLiteral("?") : app.bundleIdentifier);
            }
            return forced;
        },
        [this](const std::vector<QString>& forced) {
            for (const QString& id : forced)
                logger_.log(QStringLiteral("⚡️ AppTerminator: force-quitting ") + id);
        });
}

} // namespace foundation
