#pragma once

#include "energy/EnergyStore.h"
#include "foundation/LogManager.h"
#include "platform/BackgroundWork.h"
#include "platform/ManualScheduler.h"
#include "platform/Paths.h"
#include "platform/UserDefaults.h"
#include "ui/kit/ColorScheme.h"

#include "platform/Result.h"

#include <QtCore/QDateTime>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

#include <cstdint>

class QImage;
class QPixmap;

namespace shots {

// "light" or "dark", as the shots' file names carry the scheme.
QString schemeName(kit::ColorScheme scheme);

// A log that keeps nothing on disk: the shots write only their pictures.
foundation::LogManager::Environment memoryOnlyLog();

// One review pass: while it lives, each shot saved through saveShot claims its file, and a shot under a file the
// pass already wrote is refused, so no shot silently replaces another. Without a pass, saveShot claims nothing (a
// test may render the same views twice). One pass at a time; main thread only.
class ShotPass {
public:
    ShotPass();
    ~ShotPass();
    ShotPass(const ShotPass&) = delete;
    ShotPass& operator=(const ShotPass&) = delete;

    // The pass in force, or null.
    static ShotPass* current();
    // Claims `path` for this pass; false when the pass already holds it.
    bool claim(const QString& path);

private:
    QSet<QString> written_;
    ShotPass* outer_;
};

// Saves `picture` as a PNG file at `path` and answers the path; fails naming the file when it cannot be written or
// when the pass in force already wrote it (the file is then left as the first shot wrote it).
platform::Result<QString, QString> saveShot(const QImage& picture, const QString& path);
platform::Result<QString, QString> saveShot(const QPixmap& picture, const QString& path);

// The clock of every shot drawn from seeded history: a Thursday late afternoon, in the machine's time zone, so the
// seeded days, "Today" and the charts' dates agree with one another.
QDateTime shotClock();

// What the seeded battery history ends at: the battery's present full-charge capacity and cycle count.
struct ShotBatteryFacts {
    std::int64_t maxCapacityMah = 4'380;
    std::int64_t cycleCount = 212;
};

// One coherent history up to `now`, written on the store's queue: today's level and temperature in minute
// samples (a night on battery, charging in the morning, an hour held on the adapter, then on battery again), and
// daily rollups for the last thirty days that end at `facts` (capacity and cycles) with the last week's screen-on
// time and battery use (one day left out, the Mac shut, and one day using more than a battery's worth).
void seedShotHistory(energy::EnergyStore& store, const QDateTime& now, const ShotBatteryFacts& facts);

// A throwaway energy history on a manual scheduler at shotClock(), with its own defaults, for the shots that draw from
// a seeded store. Check isValid() before use.
struct ShotEnergyStore {
    ShotEnergyStore();

    bool isValid() const { return scratch.isValid(); }
    // Runs the scheduler, the store's queue and (when given) the background work until none has anything left.
    void settle(platform::BackgroundWork* work = nullptr);

    QTemporaryDir scratch;
    platform::ManualScheduler scheduler;
    platform::Paths paths;
    foundation::LogManager log;
    energy::EnergyStore store;
    platform::UserDefaults defaults;
};

} // namespace shots
