#include "tools/shots/ShotSupport.h"

#include <optional>

QString schemeName(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? QStringLiteral("dark") : QStringLiteral("light");
}

LogManager::Environment memoryOnlyLog()
{
    LogManager::Environment environment;
    environment.applicationSupportFolder = [] { return std::optional<QString>(); };
    return environment;
}

ShotEnergyStore::ShotEnergyStore()
    : paths(platform::Paths::underRoot(scratch.path())), log(memoryOnlyLog()),
      store(paths, log, [this] { return scheduler.now(); }),
      defaults(QStringLiteral("io.tarnwick.ambrel.shots"), scratch.filePath(QStringLiteral("defaults.json")))
{
}

void ShotEnergyStore::settle(platform::BackgroundWork* work)
{
    do {
        if (work) work->waitUntilIdle();
        store.queue().sync([] {});
    } while (scheduler.runPending() > 0);
}
