#include "foundation/AppTerminator.h"

#include "foundation/LogManager.h"

#include <algorithm>

AppTerminator::AppTerminator(platform::Workspace& workspace, platform::Scheduler& scheduler, LogManager& logger)
    : workspace_(workspace), scheduler_(scheduler), logger_(logger)
{
}

void AppTerminator::terminate(const QString& reason)
{
    logger_.log(QStringLiteral("🛑 Terminating app: ") + reason);
    platform::Workspace& workspace = workspace_;
    scheduler_.post([&workspace] { workspace.terminateSelf(); });
}

std::vector<platform::RunningApplication> AppTerminator::runningApps(const QString& bundleIdentifier)
{
    std::vector<platform::RunningApplication> exact;
    std::vector<platform::RunningApplication> related;
    if (bundleIdentifier.isEmpty()) return exact;

    const QString asChild = bundleIdentifier + QLatin1Char('.');
    for (platform::RunningApplication& app : workspace_.runningApplications()) {
        const QString& id = app.bundleIdentifier;
        if (id.isEmpty()) continue;
        if (id == bundleIdentifier) {
            exact.push_back(std::move(app));
        } else if (exact.empty() && (bundleIdentifier.startsWith(id + QLatin1Char('.')) || id.startsWith(asChild))) {
            related.push_back(std::move(app));
        }
    }
    return exact.empty() ? related : exact;
}

void AppTerminator::quitApps(const QString& bundleIdentifier)
{
    std::vector<platform::RunningApplication> apps = runningApps(bundleIdentifier);
    if (apps.empty()) {
        logger_.log(QStringLiteral("⚡️ AppTerminator: no running app matched ") + bundleIdentifier);
        return;
    }
    for (const platform::RunningApplication& app : apps)
        workspace_.terminate(app.processIdentifier);

    std::erase_if(pendingForceQuits_, [](const platform::TimerHandle& handle) { return !handle.isActive(); });
    pendingForceQuits_.push_back(scheduler_.schedule(kForceQuitDelay, [this, apps = std::move(apps)] {
        for (const platform::RunningApplication& app : apps) {
            if (workspace_.isTerminated(app.processIdentifier)) continue;
            const QString id = app.bundleIdentifier.isEmpty() ? QStringLiteral("?") : app.bundleIdentifier;
            logger_.log(QStringLiteral("⚡️ AppTerminator: force-quitting ") + id);
            workspace_.forceTerminate(app.processIdentifier);
        }
    }));
}
