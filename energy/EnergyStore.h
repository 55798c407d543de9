#pragma once

#include "energy/DayKeyFormatter.h"
#include "energy/EnergyModels.h"
#include "energy/SystemStatsBridge.h"
#include "platform/Paths.h"
#include "platform/Result.h"
#include "platform/SerialQueue.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
namespace foundation {
class LogManager;
} // namespace foundation
namespace energy::EnergyDataExporter {
struct Snapshot;
} // namespace energy::EnergyDataExporter

namespace energy {

namespace detail {
class StatementCache;
} // namespace detail

// The energy history: "<Application Support>/Ambrel/energy.db", one SQLite connection in WAL mode, six tables
// (samples, apps, daily_app_rollups, daily_battery_rollups, temp_samples, level_samples) and an hourly summary of
// samples beside them (hourly_app_energy; hourly_battery_ticks, with the on-battery ticks and their impacts) that the
// top-apps read and the peak hour take whole hours from. The process owns one instance; nothing else opens the file.
//
// The samples carry the two indexes readers know, idx_samples_ts on (ts) and idx_samples_bundle_ts on
// (bundle_id, ts), and no others: a file this version wrote or migrated holds the six tables with their columns in
// order and the six indexes under their names and columns, plus the summary tables.
//
// The summary holds exactly what the samples hold, by UTC hour: the writes of samples keep it in the same
// transaction, and an open that finds it disagreeing with the samples (another program wrote them, or a summary
// write failed) rebuilds it. While it cannot be trusted (read-only file, failed write) the reads use the samples.
//
// Threads: the constructor opens the file on the constructing thread. After that every read and write below is a
// plain synchronous function that must run on queue(); callers on the main thread queue it with queue().async() (or
// platform::runThenDeliver for an answer) and never wait; others may wait with queue().sync()/syncResult().
// recordTempSample() is the one write that enters the queue itself.
//
// Faults: without a connection, or when a statement fails to compile, an operation returns its empty value (no
// rows, 0, nothing) silently. A write whose step fails is logged, rate-limited per statement, and lost. A file that
// SQLite read and found to be no database, or damaged (at open, PRAGMA quick_check; later, SQLITE_CORRUPT or
// SQLITE_NOTADB from any statement), is moved aside as it is ("energy.db.corrupt-<stamp>" with its -wal/-shm, no
// checkpoint) and a new one is created, logged in one line; a write that met the damage runs once more on the new
// file. Damage found again in the new file leaves it alone and the store without a connection. A file that could
// not be opened or read for another reason (out of descriptors, an I/O or permission error) is left as it is,
// logged once, and opened again at the next read or write. A symbolic link at the file's name or its companions'
// is never followed: the store logs it and runs without a connection. A file holding a table or column this code
// does not know (a newer version wrote it) is opened read-only and never migrated or written: reads work, writes
// do nothing.
//
// Time stamps in the file are whole Unix seconds (fraction dropped toward zero); day keys come from dayKeys().
class EnergyStore final {
public:
    static constexpr const char* kQueueLabel = "io.tarnwick.ambrel.energyStore";
    static constexpr const char* kFolderName = "Ambrel";
    static constexpr const char* kFileName = "energy.db";

    struct Options {
        // The running application's bundle identifier, left out of the app rankings; empty when it has none.
        QString ownBundleId;
        // The day-key formatter; when null, the store's own, frozen in the time zone current at its creation. Must
        // outlive the store.
        const DayKeyFormatter* dayKeys = nullptr;
    };

    // One day of daily_battery_rollups; also what the daily aggregator writes.
    struct DailyBatterySnapshot {
        QString date;
        std::optional<int> startPct;
        std::optional<int> endPct;
        std::optional<int> minPct;
        std::optional<int> maxPct;
        int onBatteryMinutes = 0;
        int onACMinutes = 0;
        int screenOnMinutes = 0;
        std::optional<int> cycleCountEnd;
        double batteryConsumedPct = 0;
        std::optional<double> avgTempC;
        std::optional<double> minTempC;
        std::optional<double> maxTempC;
        int tempSampleCount = 0;
        std::optional<int> maxCapacityMah;
        std::optional<int> designCapacityMah;
        std::optional<int> healthPct;

        // The day's key with every optional absent and every other field 0.
        static DailyBatterySnapshot empty(QString date);
        bool operator==(const DailyBatterySnapshot&) const = default;
    };

    // One app's totals over a range of days, from the daily rollups.
    struct WrappedAppAggregate {
        QString bundleId;
        QString displayName;
        std::optional<QString> appPath;
        double totalImpact = 0; // the sum of the app's sample impacts over the range
        int totalSamples = 0;
        int onBatterySamples = 0;
        int activeDays = 0; // days with a rollup row
        bool operator==(const WrappedAppAggregate&) const = default;
    };

    struct TempSample {
        QDateTime ts;
        double tempC = 0;
        bool operator==(const TempSample&) const = default;
    };

    struct LevelSample {
        QDateTime ts;
        int pct = 0;
        bool charging = false;
        std::optional<bool> plugged; // absent in rows older than the plugged column
        bool operator==(const LevelSample&) const = default;
    };

    struct DataSummary {
        int sampleCount = 0;
        int appRollupCount = 0;
        int batteryRollupCount = 0;
        std::optional<QDateTime> earliestSample;
        std::optional<QDateTime> latestSample;
        bool operator==(const DataSummary&) const = default;
    };

    enum class WipeError {
        noConnection,    // nothing to wipe: the store has no writable connection
        statementFailed, // at least one DELETE or the VACUUM failed (each is logged); the others ran
    };

    // clock gives "now" for cut-offs, windows, updated_at and the move-aside stamp. log must outlive the store.
    EnergyStore(const platform::Paths& paths, foundation::LogManager& log, std::function<QDateTime()> clock,
                Options options);
    EnergyStore(const platform::Paths& paths, foundation::LogManager& log, std::function<QDateTime()> clock)
        : EnergyStore(paths, log, std::move(clock), Options())
    {
    }
    ~EnergyStore();
    EnergyStore(const EnergyStore&) = delete;
    EnergyStore& operator=(const EnergyStore&) = delete;

    platform::SerialQueue& queue() { return queue_; }
    // The file's path; absent when there is no Application Support folder.
    const std::optional<QString>& dbURL() const { return dbURL_; }
    // On queue(), or after waiting for it: a read or write there may open or replace the connection.
    bool hasConnection() const { return db_ != nullptr; }
    // True when the file came from a newer schema and is kept read-only.
    bool isReadOnly() const { return readOnly_; }
    const DayKeyFormatter& dayKeys() const { return *dayKeys_; }

    // Runs statements without parameters or results; logs "⚡️ EnergyStore sql error: <msg|?> sql=<sql>" and
    // answers false on failure, false at once without a connection.
    bool exec(const char* sql);

    // Writes (on queue()).

    // The tick's rows in one IMMEDIATE transaction sharing one compiled statement; the display names are not stored.
    void insertSamples(const QDateTime& tick, int windowSeconds, bool onBattery,
                       const std::vector<SystemStatsBridge::RawEntry>& entries);
    // Name and last-seen are replaced; a stored path stays when appPath is absent or empty.
    void upsertApp(const QString& bundleId, const QString& displayName, const std::optional<QString>& appPath,
                   const QDateTime& lastSeen);
    // Rolls the samples of [dayStart, nextDayStart) into one row per app under dayKey; answers the rows written.
    int rollupAppDay(const QDateTime& dayStart, const QDateTime& nextDayStart, const QString& dayKey);
    // Merges into the day's row: the first start stays, minimum and maximum only widen (an absent value never
    // erases a stored one), capacities and health survive writes without them, the rest is the latest write's.
    void upsertDailyBattery(const DailyBatterySnapshot& snapshot);
    void insertTempSample(const QDateTime& ts, double tempC);
    // Queues insertTempSample() on queue() without waiting for it; must not be called on queue().
    void recordTempSample(double tempC, const QDateTime& ts);
    void insertLevelSample(const QDateTime& ts, int pct, bool charging, bool plugged);
    // Delete the rows older than now − ageSeconds; a row exactly at the cut-off stays. Each is one pruneBatch()
    // without a bound on its rows.
    void pruneSamples(double ageSeconds);
    void pruneTempSamples(double ageSeconds);
    void pruneLevelSamples(double ageSeconds);
    // The tables the retention prunes.
    enum class PruneTable { samples, tempSamples, levelSamples };
    // One bounded step of a prune, in a transaction of its own (the samples' hourly summary goes with them): deletes
    // the oldest rows of `table` whose ts lies before cutoff (whole Unix seconds), maxRows of them plus the others of
    // the last one's second, or all of them when fewer remain or maxRows is not positive. The rows deleted are
    // always the oldest, so the steps' result is that of one delete, and an interrupted run loses only rows that had
    // to go. True while rows before cutoff may remain (the caller runs another step); false once none do, or when
    // the step failed (logged as a write failure).
    bool pruneBatch(PruneTable table, std::int64_t cutoff, int maxRows);
    // now − ageSeconds in whole seconds, truncated toward zero: the cut-off of a prune.
    std::int64_t pruneCutoff(double ageSeconds) const;
    // Empties every table and VACUUMs; logs "⚡️ EnergyStore: wiped all samples, rollups, and apps" once it ran.
    platform::Result<void, WipeError> wipeAll();

    // Reads (on queue()).

    // The heaviest apps of the window (by average impact), without the application itself, apps without a known
    // path and apps under /System/Library/; each with its share of the returned averages, its part of the window's
    // on-battery minutes (one per distinct on-battery sample time, capped at the window's length) and its series.
    std::vector<EnergyAppAggregate> topApps(EnergyTimeWindow window, int limit);
    // Exactly bucketCount averages of [start, start + bucketCount × width), 0 for a bucket without samples.
    std::vector<EnergyBucket> energySeries(const QString& bundleId, std::int64_t start, std::int64_t end,
                                           std::int64_t bucketWidth, int bucketCount);
    // One app's series over the window ending now, in the window's buckets (as topApps() gives each row's, but from
    // the samples themselves); empty without a connection or for a failed query.
    std::vector<EnergyBucket> energySeries(const QString& bundleId, EnergyTimeWindow window);
    int sampleCount();
    std::optional<QDateTime> earliestSampleDate();
    std::optional<QString> latestAppRollupDate();
    std::optional<DailyBatterySnapshot> dailyBatterySnapshot(const QString& dayKey);
    // Exactly `days` snapshots from days − 1 days ago to today, oldest first; days without a row are empty ones.
    std::vector<DailyBatterySnapshot> dailyBatteryRollups(int days);
    // The stored rows of the same days, oldest first, including any dated after today; days without a row are absent.
    std::vector<DailyBatterySnapshot> storedDailyBatteryRollups(int days);
    // The stored rows of [firstKey, lastKey], oldest first; nothing filled in.
    std::vector<DailyBatterySnapshot> dailyBatteryRollupsInRange(const QString& firstKey, const QString& lastKey);
    std::vector<WrappedAppAggregate> wrappedAppAggregates(const QString& firstKey, const QString& lastKey, int limit);
    // The local hour (0–23) with the largest on-battery impact over all stored samples.
    std::optional<int> peakOnBatteryHour();
    std::vector<TempSample> tempSamples(int hoursBack);
    std::vector<LevelSample> levelSamples(int hoursBack);
    DataSummary dataSummary();
    // Every row of samples (by ts), apps (table order), daily_app_rollups and daily_battery_rollups (by date), for
    // the export; four empty lists without a connection. Holds the whole history in memory.
    EnergyDataExporter::Snapshot exportSnapshot();

private:
    void open(const platform::Paths& paths);
    // Opens dbURL_ and prepares it; on failure db_ stays null.
    void openFile();
    // Run first by every write and every read but energySeries (which runs while topApps holds a statement, and
    // a connection with a live statement cannot close): replaces a file found damaged, or opens again one that
    // failed to open. True when it just replaced a damaged file with a new one that takes writes.
    bool settle();
    bool replaceDamagedFile();
    // Runs a write; when it met damage the store starts afresh and the write runs once more, on the new file.
    template <typename Write> auto writing(Write&& write) -> decltype(write());
    // Opens path; answers the SQLite code, with db_ set on success.
    int openConnection(const QString& path, int flags);
    void closeConnection();
    // Closes without copying the WAL into the file, which is about to be kept aside as it is.
    void closeWithoutCheckpoint();
    // SQLITE_OK, or why the file cannot be read as a database (problem: a one-line summary of quick_check's findings).
    int probe(QString* problem);
    // One statement of fixed text (a transaction's begin or end) kept compiled, run without a log line; its result
    // code, damage noted.
    int execKept(const char* sql);
    // sqlite3_exec without a log line; its result code, damage noted.
    int execCode(const char* sql);
    bool moveAside(const QString& path, const QString& reason);
    bool hasForeignSchema();
    void createSchema();
    // A one-shot execution whose failure is expected (the additive migration) and never logged.
    void execQuietly(const char* sql);
    // Gives a file that holds more free pages than a quarter of itself (left by dropped indexes) back to the disk.
    void reclaimFreePages();

    // The first of the last `days` calendar days, today included; none for no days.
    std::optional<QDate> firstDayOfLast(int days) const;
    // The stored daily battery rows from `first` on, oldest first.
    std::vector<DailyBatterySnapshot> batteryRowsFrom(const QDate& first);

    void insertSamplesOnce(const QDateTime& tick, int windowSeconds, bool onBattery,
                           const std::vector<SystemStatsBridge::RawEntry>& entries);

    // A write may run: a connection that is not read-only.
    bool writable() const { return db_ != nullptr && !readOnly_; }
    // Steps a write once; a failure is logged, rate-limited per statement text.
    bool stepWrite(sqlite3_stmt* statement, const char* sql);
    void reportWriteFailure(const char* sql, const QString& message);
    // The rows of samples before end go, with the summary's hours before it, in one transaction.
    bool deleteSamplesBefore(std::int64_t end);
    // One "DELETE … WHERE ts < ?" (or hour) statement; false when it did not run.
    bool deleteBefore(const char* sql, std::int64_t end);
    std::int64_t nowSeconds() const;

    // The hourly summary: checked against the samples at open and rebuilt when they disagree.
    void prepareSummary();
    // Replaces the summary of the hours that start in [fromHour, toHour) with what the samples hold.
    bool rebuildSummary(std::int64_t fromHour, std::int64_t toHour);
    // After a failed summary write: the reads use the samples from now on, and the next open rebuilds.
    void abandonSummary();

    std::vector<EnergyAppAggregate> topAppsFromSamples(EnergyTimeWindow window, int limit, std::int64_t now);
    std::vector<EnergyAppAggregate> topAppsFromSummary(EnergyTimeWindow window, int limit, std::int64_t now);
    // The peak hour from the summary's on-battery hours; none when one of them is not one whole local hour (a
    // zone a fraction of an hour off UTC, a clock change inside the hour), which only the samples can answer.
    std::optional<std::optional<int>> peakOnBatteryHourFromSummary();

    int scalarInt(const char* sql);
    // The file's data version, which moves with every change committed to it by this connection or another; none
    // without a connection.
    std::optional<unsigned> dataVersion();
    std::optional<QDateTime> scalarDate(const char* sql);

    foundation::LogManager& log_;
    std::function<QDateTime()> clock_;
    Options options_;
    DayKeyFormatter ownDayKeys_;
    const DayKeyFormatter* dayKeys_;
    sqlite3* db_ = nullptr;
    // The last count of the samples and the file's data version it was taken at: counting walks the whole table
    // (tens of ms on a long history), and the App Usage page asks at every load, window switches included. Dropped
    // with the connection.
    struct CountedSamples {
        unsigned dataVersion = 0;
        int count = 0;
    };
    std::optional<CountedSamples> countedSamples_;
    // The tick's writes, compiled once per connection.
    std::unique_ptr<detail::StatementCache> statements_;
    bool readOnly_ = false;
    // SQLITE_CORRUPT or SQLITE_NOTADB (possibly extended) once a statement met damage; settle() acts on it.
    int damage_ = 0;
    bool reopenPending_ = false;       // the last open failed for a reason other than damage
    bool openFailureLogged_ = false;   // … and said so
    bool replacedDamagedFile_ = false; // the one replacement after open has happened
    bool summaryReady_ = false;        // the summary agrees with the samples
    std::optional<QString> dbURL_;

    // Per statement text: when its last failure was logged, and how many were held back since.
    struct FailureReport {
        std::optional<std::int64_t> loggedAt;
        int heldBack = 0;
    };
    std::map<const char*, FailureReport> writeFailures_;

    // Declared last so its worker finishes queued work while the connection still exists.
    platform::SerialQueue queue_;
};

} // namespace energy
