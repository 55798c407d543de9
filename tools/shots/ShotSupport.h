#pragma once

#include "energy/EnergyStore.h"
#include "foundation/LogManager.h"
#include "platform/BackgroundWork.h"
#include "platform/ManualScheduler.h"
#include "platform/Paths.h"
#include "platform/UserDefaults.h"
#include "ui/kit/ColorScheme.h"

#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

// "light" or "dark", as the shots' file names carry the scheme.
QString schemeName(ColorScheme scheme);

// A log that keeps nothing on disk: the shots write only their pictures.
LogManager::Environment memoryOnlyLog();

// A throwaway energy history on the manual scheduler's clock, with its own defaults, for the shots that draw from a
// seeded store. Check isValid() before use.
struct ShotEnergyStore {
    ShotEnergyStore();

    bool isValid() const { return scratch.isValid(); }
    // Runs the scheduler, the store's queue and (when given) the background work until none has anything left.
    void settle(platform::BackgroundWork* work = nullptr);

    QTemporaryDir scratch;
    platform::ManualScheduler scheduler;
    platform::Paths paths;
    LogManager log;
    EnergyStore store;
    platform::UserDefaults defaults;
};
