/*
 * Saves shots as PNG files and supplies the fixed clock and made-up battery history they draw
 * from. Both `saveShot` overloads go through `savePicture`, which has the `ShotPass` in force
 * claim the path before it writes. `seedShotHistory` fills a store minute by minute, then day by
 * day, counting back from `now`. `ShotEnergyStore` puts a store on a manual scheduler, which
 * `settle` drives.
 */
#include "tools/shots/ShotSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTimeZone>
#include <QtGui/QImage>
#include <QtGui/QPixmap>

#include <algorithm>
#include <cmath>
#include <optional>

namespace shots {

using namespace energy;
using namespace foundation;
using namespace kit;

namespace {

ShotPass* currentPass = nullptr;

// The claim of `path` in the pass in force; the reason it is refused, or empty.
QString refusal(const QString& path)
{
    ShotPass* pass = ShotPass::current();
    if (!pass || pass->claim(path)) return {};
    return QFileInfo(path).fileName() + QStringLiteral(" was already written in this pass");
}

template <typename Picture> platform::Result<QString, QString> savePicture(const Picture& picture, const QString& path)
{
    using Saved = platform::Result<QString, QString>;
    // The claim comes before the write, so a refused shot leaves the earlier file untouched. A
    // failed write keeps its claim: a second try at that path in the same pass is refused.
    if (const QString refused = refusal(path); !refused.isEmpty()) return Saved::failure(refused);
    if (!picture.save(path, "PNG")) return Saved::failure(QStringLiteral("cannot write ") + path);
    return Saved::success(path);
}

struct SeedDay {
    int daysAgo;
    int screenOnMinutes;
    double batteryConsumedPct;
};

// The last week's use: two days ago the Mac stayed shut, four days ago it used more than one battery's worth.
constexpr SeedDay kWeek[] = {{6, 185, 48.0}, {5, 240, 71.5}, {4, 320, 112.0},
                             {2, 95, 22.0},  {1, 210, 64.0}, {0, 70, 18.5}};

} // namespace

ShotPass::ShotPass() : outer_(currentPass)
{
    currentPass = this;
}

ShotPass::~ShotPass()
{
    // Passes must end in the reverse order of their creation, or this would restore the wrong one.
    currentPass = outer_;
}

ShotPass* ShotPass::current()
{
    return currentPass;
}

bool ShotPass::claim(const QString& path)
{
    // Spellings of one path must give one key: `out/./a.png` and `out/a.png` become the same
    // absolute path. Symbolic links are not resolved.
    const QString key = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (written_.contains(key)) return false;
    written_.insert(key);
    return true;
}

platform::Result<QString, QString> saveShot(const QImage& picture, const QString& path)
{
    return savePicture(picture, path);
}

platform::Result<QString, QString> saveShot(const QPixmap& picture, const QString& path)
{
    return savePicture(picture, path);
}

QDateTime shotClock()
{
    return QDateTime(QDate(2026, 3, 19), QTime(17, 30), QTimeZone::systemTimeZone());
}

void seedShotHistory(EnergyStore& store, const QDateTime& now, const ShotBatteryFacts& facts)
{
    // The hours of the day are the machine's, as the level chart shows them.
    const QDateTime start = now.toLocalTime().addSecs(-24 * 3600);
    // With `now` at 17:30 and no clock change, the level falls to about 39.7 by 1:00, resumes
    // there at 7:00, is 32.5 at 8:00, charges to 98.5 by 10:00 and ends near 60.
    double pct = 82;
    double celsius = 30.5;
    for (int minute = 0; minute <= 24 * 60; ++minute) {
        const QDateTime ts = start.addSecs(minute * 60LL);
        const int hour = ts.time().hour();
        bool plugged = false;
        bool charging = false;
        if (hour >= 1 && hour < 7) continue; // asleep: nothing recorded
        if (hour >= 8 && hour < 10) {
            plugged = true;
            charging = pct < 100;
            pct = std::min(100.0, pct + 0.55);
        } else if (hour >= 10 && hour < 11) {
            plugged = true;
            pct = std::max(0.0, pct - 0.05);
        } else {
            pct = std::max(5.0, pct - (hour < 8 ? 0.12 : 0.09));
        }
        store.insertLevelSample(ts, static_cast<int>(pct), charging, plugged);
        const double load = 30.2 + 1.4 * std::sin(minute / 47.0) + 0.6 * std::sin(minute / 13.0);
        // Closes 6 % of the gap to the target per recorded minute, so the temperature lags behind
        // charging: from 30.5 towards 35.2, one step gives 30.782.
        celsius += ((charging ? 35.2 : load) - celsius) * 0.06;
        if (minute % 5 == 0) store.insertTempSample(ts, std::round(celsius * 10) / 10);
    }
    for (int day = 29; day >= 0; --day) {
        EnergyStore::DailyBatterySnapshot rollup =
            EnergyStore::DailyBatterySnapshot::empty(store.dayKeys().key(now.addDays(-day)));
        // About 2 mAh a day, with the odd day reading a little high, as the gauge does.
        rollup.maxCapacityMah = static_cast<int>(facts.maxCapacityMah + day * 2 + (day % 4 == 1 ? 9 : 0));
        // Integer division adds a cycle every second day: 29 days ago the count is 14 below
        // `facts.cycleCount`, and on days 1 and 0 it equals it.
        rollup.cycleCountEnd = static_cast<int>(facts.cycleCount - day / 2);
        rollup.avgTempC = 31.0 + 0.8 * std::sin(day / 3.0);
        rollup.minTempC = *rollup.avgTempC - 2.5;
        rollup.maxTempC = *rollup.avgTempC + 3.5;
        const auto used = std::find_if(std::begin(kWeek), std::end(kWeek),
                                       [day](const SeedDay& seed) { return seed.daysAgo == day; });
        if (used != std::end(kWeek)) {
            rollup.screenOnMinutes = used->screenOnMinutes;
            rollup.batteryConsumedPct = used->batteryConsumedPct;
        }
        store.upsertDailyBattery(rollup);
    }
}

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

// Members are initialised in the order the struct declares them: `scratch` before the paths made
// from it, `scheduler` before the store whose clock reads it. Destruction runs backwards, so the
// folder goes last.
ShotEnergyStore::ShotEnergyStore()
    : scheduler(shotClock().toUTC()), paths(platform::Paths::underRoot(scratch.path())), log(memoryOnlyLog()),
      store(paths, log, [this] { return scheduler.now(); }),
      defaults(QStringLiteral("io.tarnwick.ambrel.shots"), scratch.filePath(QStringLiteral("defaults.json")))
{
}

void ShotEnergyStore::settle(platform::BackgroundWork* work)
{
    // Scheduler callbacks may queue more work, so a round that ran any is followed by another. The
    // empty `sync` waits for what the store's queue already holds.
    do {
        if (work) work->waitUntilIdle();
        store.queue().sync([] {});
    } while (scheduler.runPending() > 0);
}

} // namespace shots
