#pragma once

// The energy history the benchmarks read, at the real density: a tick every 60 s for 8 hours a day on battery and
// every 300 s for the rest on AC, 10 to 15 apps a tick, a year of daily app and battery rollups, and the temperature
// and level samples the aggregator keeps (7 and 14 days), with the last `sampleDays` days of raw samples.
//
// Building a history takes a while, so each is kept in the temporary folder and reused; delete the folder, or change
// kFixtureVersion when the generator changes, to build it again. The store is opened over the kept file, so an index
// the store now creates is added to it on the first open.

#include "energy/EnergyStore.h"
#include "foundation/LogManager.h"
#include "platform/Paths.h"
#include "platform/SystemInfo.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>

namespace energybench {

inline constexpr const char* kFixtureVersion = "1";
inline constexpr std::int64_t kDay = 86400;
// "Now" of every history: the end of its last day of samples.
inline const QDateTime kNow(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC);

struct BenchApp {
    const char* bundleId;
    const char* name;
    const char* path; // nullptr: no bundle path known
    double baseImpact;
};

// What a developer's Mac runs: user apps, system apps (kept out of the rankings by their /System/Library path) and
// processes without a bundle path.
extern const std::array<BenchApp, 32> kApps;

// Writes the history through a second connection in one transaction a day: the store's own writes commit once a
// tick and would take minutes for a year. The rows are those the sampler and the aggregator would have written.
void fillHistory(const QString& dbPath, int sampleDays);

// Prints the database's size as its pages count it (the WAL's included, the free ones too, as they stay on disk).
void reportFileSize(const char* name, const QString& dbPath);

// One kept history with its store open over it: built on first use in the temporary folder
// ("ambrel-energy-bench-<version>/<name>") and reused by later runs, of any benchmark program.
class History {
public:
    // clock is the store's "now"; kNow unless a benchmark moves it.
    History(
        const char* name, int sampleDays, std::function<QDateTime()> clock = [] { return kNow; })
        : root_(QDir(QDir::tempPath())
                    .filePath(QStringLiteral("ambrel-energy-bench-%1/%2")
                                  .arg(QLatin1String(kFixtureVersion), QLatin1String(name)))),
          paths_(platform::Paths::underRoot(root_)), log_(environment())
    {
        const QString complete = QDir(root_).filePath(QStringLiteral("complete"));
        if (!QFile::exists(complete)) {
            QDir(root_).removeRecursively();
            QElapsedTimer timer;
            timer.start();
            // The store makes the file with its schema; the history goes in through a second connection.
            {
                const energy::EnergyStore schema(paths_, log_, [] { return kNow; });
            }
            fillHistory(dbPath(), sampleDays);
            QFile marker(complete);
            marker.open(QIODevice::WriteOnly);
            std::fprintf(stderr, "energy bench: built the %s history in %.1f s at %s\n", name,
                         double(timer.elapsed()) / 1000, qPrintable(root_));
        }
        energy::EnergyStore::Options options;
        options.ownBundleId = QStringLiteral("io.tarnwick.ambrel");
        QElapsedTimer opening;
        opening.start();
        store_ = std::make_unique<energy::EnergyStore>(paths_, log_, std::move(clock), options);
        std::fprintf(stderr, "energy bench: opened the %s history in %.3f s\n", name, double(opening.elapsed()) / 1000);
        reportFileSize(name, dbPath());
        if (!store_->hasConnection()) {
            std::fprintf(stderr, "energy bench: no connection to %s\n", qPrintable(dbPath()));
            std::abort();
        }
    }

    energy::EnergyStore& store() { return *store_; }
    QString dbPath() const { return QDir(paths_.applicationSupport()).filePath(QStringLiteral("Ambrel/energy.db")); }

private:
    foundation::LogManager::Environment environment() const
    {
        foundation::LogManager::Environment e;
        const QString support = paths_.applicationSupport();
        e.applicationSupportFolder = [support]() -> std::optional<QString> { return support; };
        e.systemInfo = std::make_shared<platform::FixedSystemInfo>();
        e.clock = [] { return kNow; };
        return e;
    }

    QString root_;
    platform::Paths paths_;
    foundation::LogManager log_;
    std::unique_ptr<energy::EnergyStore> store_;
};

} // namespace energybench
