// The writes of EnergyStore: the sampler's ticks and apps, the daily rollups, the battery readings, the prunes and
// the wipe. All run on the store's queue.

#include "energy/EnergyStore.h"
#include "energy/EnergyStoreStatement.h"
#include "foundation/LogManager.h"

#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <map>
#include <type_traits>

namespace energy {

using detail::hourOf;
using detail::kHourSeconds;
using detail::Statement;
using detail::unixSeconds;

namespace {

constexpr const char* kInsertSample = "INSERT INTO samples(ts, bundle_id, energy_impact, responsible_bundle_id, "
                                      "window_s, on_battery) VALUES (?, ?, ?, ?, ?, ?);";
constexpr const char* kBegin = "BEGIN IMMEDIATE TRANSACTION;";
constexpr const char* kCommit = "COMMIT;";

constexpr const char* kOnBatteryTickExists = "SELECT 1 FROM samples WHERE ts = ? AND on_battery = 1 LIMIT 1;";
constexpr const char* kAddAppHour =
    "INSERT INTO hourly_app_energy(hour, bundle_id, impact_sum, sample_count, max_impact) VALUES (?, ?, ?, ?, ?) "
    "ON CONFLICT(hour, bundle_id) DO UPDATE SET impact_sum = impact_sum + excluded.impact_sum, "
    "sample_count = sample_count + excluded.sample_count, max_impact = MAX(max_impact, excluded.max_impact);";
constexpr const char* kAddBatteryTick =
    "INSERT INTO hourly_battery_ticks(hour, ticks, impact_sum) VALUES (?, ?, ?) "
    "ON CONFLICT(hour) DO UPDATE SET ticks = ticks + excluded.ticks, impact_sum = impact_sum + excluded.impact_sum;";

constexpr const char* kClearAppHours = "DELETE FROM hourly_app_energy WHERE hour >= ? AND hour < ?;";
constexpr const char* kClearBatteryHours = "DELETE FROM hourly_battery_ticks WHERE hour >= ? AND hour < ?;";
constexpr const char* kSummariseAppHours =
    "INSERT INTO hourly_app_energy(hour, bundle_id, impact_sum, sample_count, max_impact) "
    "SELECT " AMBREL_HOUR_OF_TS ", bundle_id, TOTAL(energy_impact), COUNT(*), MAX(energy_impact) FROM samples "
    "WHERE ts >= ? AND ts < ? AND " AMBREL_INTEGER_TS " GROUP BY 1, 2;";
constexpr const char* kSummariseBatteryHours =
    "INSERT INTO hourly_battery_ticks(hour, ticks, impact_sum) SELECT " AMBREL_HOUR_OF_TS ", COUNT(DISTINCT ts), "
    "TOTAL(energy_impact) FROM samples "
    "WHERE on_battery = 1 AND ts >= ? AND ts < ? AND " AMBREL_INTEGER_TS " GROUP BY 1;";
constexpr const char* kDeleteOldSamples = "DELETE FROM samples WHERE ts < ?;";
// By table of EnergyStore::PruneTable: the time stamp of the (n+1)-th oldest row before a cut-off, and the delete.
struct PruneStatements {
    const char* nthOldest;
    const char* deleteBefore;
};
constexpr PruneStatements kPruneStatements[] = {
    {"SELECT ts FROM samples WHERE ts < ? ORDER BY ts LIMIT 1 OFFSET ?;", kDeleteOldSamples},
    {"SELECT ts FROM temp_samples WHERE ts < ? ORDER BY ts LIMIT 1 OFFSET ?;",
     "DELETE FROM temp_samples WHERE ts < ?;"},
    {"SELECT ts FROM level_samples WHERE ts < ? ORDER BY ts LIMIT 1 OFFSET ?;",
     "DELETE FROM level_samples WHERE ts < ?;"},
};
constexpr const char* kDeleteOldAppHours = "DELETE FROM hourly_app_energy WHERE hour < ?;";
constexpr const char* kDeleteOldBatteryHours = "DELETE FROM hourly_battery_ticks WHERE hour < ?;";

// One app's part of a tick.
struct TickTotals {
    double sum = 0;
    int count = 0;
    double max = 0;
};

constexpr const char* kUpsertApp =
    "INSERT INTO apps(bundle_id, display_name, app_path, last_seen) VALUES (?, ?, ?, ?) "
    "ON CONFLICT(bundle_id) DO UPDATE SET display_name = excluded.display_name, "
    "app_path = COALESCE(excluded.app_path, apps.app_path), last_seen = excluded.last_seen;";

constexpr const char* kRollupAppDay =
    "INSERT OR REPLACE INTO daily_app_rollups(date, bundle_id, avg_energy_impact, max_energy_impact, sample_count, "
    "on_battery_samples) SELECT ?, bundle_id, AVG(energy_impact), MAX(energy_impact), COUNT(*), SUM(on_battery) "
    "FROM samples WHERE ts >= ? AND ts < ? GROUP BY bundle_id;";

// min and max widen from both sides: SQLite's two-argument MIN/MAX answer NULL when either side is NULL, so each
// side falls back to the other and an absent value never erases a stored one.
constexpr const char* kUpsertDailyBattery =
    "INSERT INTO daily_battery_rollups(date, start_pct, end_pct, min_pct, max_pct, on_battery_minutes, "
    "on_ac_minutes, screen_on_minutes, cycle_count_end, battery_consumed_pct, avg_temp_c, min_temp_c, max_temp_c, "
    "temp_sample_count, max_capacity_mah, design_capacity_mah, health_pct, updated_at) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
    "ON CONFLICT(date) DO UPDATE SET "
    "start_pct = COALESCE(daily_battery_rollups.start_pct, excluded.start_pct), "
    "end_pct = excluded.end_pct, "
    "min_pct = MIN(COALESCE(daily_battery_rollups.min_pct, excluded.min_pct), "
    "COALESCE(excluded.min_pct, daily_battery_rollups.min_pct)), "
    "max_pct = MAX(COALESCE(daily_battery_rollups.max_pct, excluded.max_pct), "
    "COALESCE(excluded.max_pct, daily_battery_rollups.max_pct)), "
    "on_battery_minutes = excluded.on_battery_minutes, on_ac_minutes = excluded.on_ac_minutes, "
    "screen_on_minutes = excluded.screen_on_minutes, cycle_count_end = excluded.cycle_count_end, "
    "battery_consumed_pct = excluded.battery_consumed_pct, avg_temp_c = excluded.avg_temp_c, "
    "min_temp_c = excluded.min_temp_c, max_temp_c = excluded.max_temp_c, "
    "temp_sample_count = excluded.temp_sample_count, "
    "max_capacity_mah = COALESCE(excluded.max_capacity_mah, daily_battery_rollups.max_capacity_mah), "
    "design_capacity_mah = COALESCE(excluded.design_capacity_mah, daily_battery_rollups.design_capacity_mah), "
    "health_pct = COALESCE(excluded.health_pct, daily_battery_rollups.health_pct), "
    "updated_at = excluded.updated_at;";

constexpr const char* kInsertTemp = "INSERT INTO temp_samples(ts, temp_c) VALUES (?, ?);";
constexpr const char* kInsertLevel = "INSERT INTO level_samples(ts, pct, charging, plugged) VALUES (?, ?, ?, ?);";

} // namespace

template <typename Write> auto EnergyStore::writing(Write&& write) -> decltype(write())
{
    settle();
    if constexpr (std::is_void_v<decltype(write())>) {
        write();
        if (settle()) write();
    } else {
        auto result = write();
        if (settle()) result = write();
        return result;
    }
}

void EnergyStore::insertSamples(const QDateTime& tick, int windowSeconds, bool onBattery,
                                const std::vector<SystemStatsBridge::RawEntry>& entries)
{
    writing([&] { insertSamplesOnce(tick, windowSeconds, onBattery, entries); });
}

void EnergyStore::insertSamplesOnce(const QDateTime& tick, int windowSeconds, bool onBattery,
                                    const std::vector<SystemStatsBridge::RawEntry>& entries)
{
    if (!writable()) return;
    const std::int64_t ts = unixSeconds(tick);
    // Without the transaction (another one is open) each row commits by itself; the rows are written either way.
    const bool inTransaction = execKept(kBegin) == SQLITE_OK;
    // The summary counts distinct on-battery tick times, so a second write of the same time adds no tick.
    bool newBatteryTick = false;
    if (summaryReady_ && onBattery && !entries.empty()) {
        Statement exists(*statements_, db_, &damage_, kOnBatteryTickExists);
        exists.bindInt64(1, ts);
        newBatteryTick = exists.valid() && !exists.next();
    }
    // Only rows that were written reach the summary.
    std::map<QString, TickTotals> written;
    {
        Statement insert(*statements_, db_, &damage_, kInsertSample);
        if (insert.valid()) {
            for (const SystemStatsBridge::RawEntry& entry : entries) {
                sqlite3_reset(insert.get());
                insert.bindInt64(1, ts);
                insert.bindText(2, entry.bundleId);
                insert.bindDouble(3, entry.energyImpact);
                insert.bindOptionalText(4, entry.responsibleBundleId);
                insert.bindInt(5, windowSeconds);
                insert.bindInt(6, onBattery ? 1 : 0);
                if (!stepWrite(insert.get(), kInsertSample)) {
                    if (damage_ != SQLITE_OK) break;
                    continue;
                }
                TickTotals& totals = written[entry.bundleId];
                totals.max = totals.count == 0 ? entry.energyImpact : std::max(totals.max, entry.energyImpact);
                totals.sum += entry.energyImpact;
                ++totals.count;
            }
        }
    }
    if (damage_ != SQLITE_OK) {
        // Nothing more goes into a damaged file; the caller writes the tick again on a new one.
        if (inTransaction && sqlite3_get_autocommit(db_) == 0) execCode("ROLLBACK;");
        return;
    }
    if (summaryReady_ && !written.empty()) {
        // The tick goes first: whatever fails after it leaves written rows out of the app hours, and that
        // difference of counts is what the next open looks for.
        const std::int64_t hour = hourOf(ts);
        bool summarised = true;
        if (onBattery) {
            double tickSum = 0;
            for (const auto& [bundleId, totals] : written)
                tickSum += totals.sum;
            Statement add(*statements_, db_, &damage_, kAddBatteryTick);
            add.bindInt64(1, hour);
            add.bindInt(2, newBatteryTick ? 1 : 0);
            add.bindDouble(3, tickSum);
            summarised = add.valid() && stepWrite(add.get(), kAddBatteryTick);
        }
        if (summarised) {
            Statement add(*statements_, db_, &damage_, kAddAppHour);
            summarised = add.valid();
            for (auto it = written.begin(); summarised && it != written.end(); ++it) {
                sqlite3_reset(add.get());
                add.bindInt64(1, hour);
                add.bindText(2, it->first);
                add.bindDouble(3, it->second.sum);
                add.bindInt(4, it->second.count);
                add.bindDouble(5, it->second.max);
                summarised = stepWrite(add.get(), kAddAppHour);
            }
        }
        if (!summarised) abandonSummary();
    }
    if (!inTransaction) return;
    if (execKept(kCommit) != SQLITE_OK) {
        reportWriteFailure(kCommit, QString::fromUtf8(sqlite3_errmsg(db_)));
        // Never leave the connection inside a transaction that later writes would silently join.
        if (sqlite3_get_autocommit(db_) == 0) execCode("ROLLBACK;");
    }
}

void EnergyStore::upsertApp(const QString& bundleId, const QString& displayName, const std::optional<QString>& appPath,
                            const QDateTime& lastSeen)
{
    writing([&] {
        if (!writable()) return;
        Statement upsert(*statements_, db_, &damage_, kUpsertApp);
        if (!upsert.valid()) return;
        upsert.bindText(1, bundleId);
        upsert.bindText(2, displayName);
        upsert.bindOptionalText(3, appPath);
        upsert.bindInt64(4, unixSeconds(lastSeen));
        stepWrite(upsert.get(), kUpsertApp);
    });
}

int EnergyStore::rollupAppDay(const QDateTime& dayStart, const QDateTime& nextDayStart, const QString& dayKey)
{
    return writing([&] {
        if (!writable()) return 0;
        Statement rollup(db_, &damage_, kRollupAppDay);
        if (!rollup.valid()) return 0;
        rollup.bindText(1, dayKey);
        rollup.bindInt64(2, unixSeconds(dayStart));
        rollup.bindInt64(3, unixSeconds(nextDayStart));
        if (!stepWrite(rollup.get(), kRollupAppDay)) return 0;
        return sqlite3_changes(db_);
    });
}

void EnergyStore::upsertDailyBattery(const DailyBatterySnapshot& snapshot)
{
    writing([&] {
        if (!writable()) return;
        Statement upsert(*statements_, db_, &damage_, kUpsertDailyBattery);
        if (!upsert.valid()) return;
        upsert.bindText(1, snapshot.date);
        upsert.bindOptionalInt(2, snapshot.startPct);
        upsert.bindOptionalInt(3, snapshot.endPct);
        upsert.bindOptionalInt(4, snapshot.minPct);
        upsert.bindOptionalInt(5, snapshot.maxPct);
        upsert.bindInt(6, snapshot.onBatteryMinutes);
        upsert.bindInt(7, snapshot.onACMinutes);
        upsert.bindInt(8, snapshot.screenOnMinutes);
        upsert.bindOptionalInt(9, snapshot.cycleCountEnd);
        upsert.bindDouble(10, snapshot.batteryConsumedPct);
        upsert.bindOptionalDouble(11, snapshot.avgTempC);
        upsert.bindOptionalDouble(12, snapshot.minTempC);
        upsert.bindOptionalDouble(13, snapshot.maxTempC);
        upsert.bindInt(14, snapshot.tempSampleCount);
        upsert.bindOptionalInt(15, snapshot.maxCapacityMah);
        upsert.bindOptionalInt(16, snapshot.designCapacityMah);
        upsert.bindOptionalInt(17, snapshot.healthPct);
        upsert.bindInt64(18, nowSeconds());
        stepWrite(upsert.get(), kUpsertDailyBattery);
    });
}

void EnergyStore::insertTempSample(const QDateTime& ts, double tempC)
{
    writing([&] {
        if (!writable()) return;
        Statement insert(*statements_, db_, &damage_, kInsertTemp);
        if (!insert.valid()) return;
        insert.bindInt64(1, unixSeconds(ts));
        insert.bindDouble(2, tempC);
        stepWrite(insert.get(), kInsertTemp);
    });
}

void EnergyStore::recordTempSample(double tempC, const QDateTime& ts)
{
    queue_.async([this, ts, tempC] { insertTempSample(ts, tempC); });
}

void EnergyStore::insertLevelSample(const QDateTime& ts, int pct, bool charging, bool plugged)
{
    writing([&] {
        if (!writable()) return;
        Statement insert(*statements_, db_, &damage_, kInsertLevel);
        if (!insert.valid()) return;
        insert.bindInt64(1, unixSeconds(ts));
        insert.bindInt(2, pct);
        insert.bindInt(3, charging ? 1 : 0);
        insert.bindInt(4, plugged ? 1 : 0);
        stepWrite(insert.get(), kInsertLevel);
    });
}

void EnergyStore::pruneSamples(double ageSeconds)
{
    pruneBatch(PruneTable::samples, pruneCutoff(ageSeconds), 0);
}

void EnergyStore::pruneTempSamples(double ageSeconds)
{
    pruneBatch(PruneTable::tempSamples, pruneCutoff(ageSeconds), 0);
}

void EnergyStore::pruneLevelSamples(double ageSeconds)
{
    pruneBatch(PruneTable::levelSamples, pruneCutoff(ageSeconds), 0);
}

bool EnergyStore::pruneBatch(PruneTable table, std::int64_t cutoff, int maxRows)
{
    settle();
    if (!writable()) return false;
    const PruneStatements& sql = kPruneStatements[static_cast<int>(table)];
    // The step ends just after the second of its maxRows-th oldest row: a tick's rows go together, and every step
    // deletes at least one row, so a run of steps always ends.
    std::int64_t end = cutoff;
    if (maxRows > 0) {
        Statement nth(db_, &damage_, sql.nthOldest);
        if (!nth.valid()) return false;
        nth.bindInt64(1, cutoff);
        nth.bindInt(2, maxRows - 1);
        const int rc = nth.step();
        if (rc == SQLITE_ROW) {
            const std::int64_t last = nth.int64At(0); // a REAL ts reads truncated toward zero
            if (last < cutoff) end = last + 1;
        } else if (rc != SQLITE_DONE) {
            return false;
        }
    }
    const bool deleted = table == PruneTable::samples ? deleteSamplesBefore(end) : deleteBefore(sql.deleteBefore, end);
    return deleted && end < cutoff;
}

std::int64_t EnergyStore::pruneCutoff(double ageSeconds) const
{
    const qint64 nowMs = clock_().toMSecsSinceEpoch();
    const double cutoffSeconds = (static_cast<double>(nowMs) - ageSeconds * 1000.0) / 1000.0;
    return static_cast<std::int64_t>(cutoffSeconds); // the cast truncates toward zero
}

bool EnergyStore::deleteSamplesBefore(std::int64_t end)
{
    if (!summaryReady_) return deleteBefore(kDeleteOldSamples, end);
    // Samples and summary go together or not at all.
    if (execCode("BEGIN IMMEDIATE TRANSACTION;") != SQLITE_OK) {
        const bool deleted = deleteBefore(kDeleteOldSamples, end);
        abandonSummary();
        return deleted;
    }
    // Hours that start before the end go; the one the end falls inside is summarised again from the samples it
    // keeps.
    const std::int64_t cutHour = hourOf(end);
    bool ok = deleteBefore(kDeleteOldSamples, end) && deleteBefore(kDeleteOldAppHours, end) &&
              deleteBefore(kDeleteOldBatteryHours, end);
    if (ok && cutHour < end) ok = rebuildSummary(cutHour, cutHour + kHourSeconds);
    if (ok && execCode(kCommit) == SQLITE_OK) return true;
    if (ok) reportWriteFailure(kCommit, QString::fromUtf8(sqlite3_errmsg(db_)));
    if (sqlite3_get_autocommit(db_) == 0) execCode("ROLLBACK;");
    return false;
}

bool EnergyStore::deleteBefore(const char* sql, std::int64_t end)
{
    if (!writable()) return false;
    Statement prune(db_, &damage_, sql);
    if (!prune.valid()) return false;
    prune.bindInt64(1, end);
    return stepWrite(prune.get(), sql);
}

void EnergyStore::prepareSummary()
{
    // Every write of samples here keeps the summary, so differing counts mean rows came or went behind its back
    // (a file from before the summary, another connection's writes, a summary write that failed).
    const auto count = [this](const char* sql) -> std::optional<std::int64_t> {
        Statement scalar(db_, &damage_, sql);
        if (!scalar.valid() || !scalar.next()) return std::nullopt;
        return scalar.int64At(0);
    };
    const std::optional<std::int64_t> samples = count("SELECT COUNT(*) FROM samples WHERE " AMBREL_SUMMARISED_TS ";");
    const std::optional<std::int64_t> summarised =
        count("SELECT COALESCE(SUM(sample_count), 0) FROM hourly_app_energy;");
    if (!samples || !summarised) return;
    if (*samples == *summarised) {
        summaryReady_ = true;
        return;
    }
    if (!writable() || execCode("BEGIN IMMEDIATE TRANSACTION;") != SQLITE_OK) return;
    if (rebuildSummary(std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()) &&
        execCode(kCommit) == SQLITE_OK) {
        summaryReady_ = true;
        return;
    }
    if (sqlite3_get_autocommit(db_) == 0) execCode("ROLLBACK;");
}

bool EnergyStore::rebuildSummary(std::int64_t fromHour, std::int64_t toHour)
{
    // The samples summarised are those of the summary's range of times (see kSummaryTsLimit).
    const std::int64_t fromTs = std::max(fromHour, -detail::kSummaryTsLimit);
    const std::int64_t toTs = std::min(toHour, detail::kSummaryTsLimit + 1);
    const std::pair<const char*, std::pair<std::int64_t, std::int64_t>> statements[] = {
        {kClearAppHours, {fromHour, toHour}},
        {kClearBatteryHours, {fromHour, toHour}},
        {kSummariseAppHours, {fromTs, toTs}},
        {kSummariseBatteryHours, {fromTs, toTs}},
    };
    for (const auto& [sql, range] : statements) {
        Statement statement(db_, &damage_, sql);
        if (!statement.valid()) return false;
        statement.bindInt64(1, range.first);
        statement.bindInt64(2, range.second);
        if (!stepWrite(statement.get(), sql)) return false;
    }
    return true;
}

void EnergyStore::abandonSummary()
{
    summaryReady_ = false;
    // An empty summary beside samples is what the next open rebuilds (should these fail too, the counts still
    // differ). Inside the tick's transaction they join it, so the samples and the emptied summary commit together.
    execQuietly("DELETE FROM hourly_app_energy;");
    execQuietly("DELETE FROM hourly_battery_ticks;");
}

platform::Result<void, EnergyStore::WipeError> EnergyStore::wipeAll()
{
    settle();
    if (!writable()) return platform::Result<void, WipeError>::failure(WipeError::noConnection);
    int failed = 0;
    const std::initializer_list<const char*> statements{"DELETE FROM samples;",
                                                        "DELETE FROM apps;",
                                                        "DELETE FROM daily_app_rollups;",
                                                        "DELETE FROM daily_battery_rollups;",
                                                        "DELETE FROM temp_samples;",
                                                        "DELETE FROM level_samples;",
                                                        "DELETE FROM hourly_app_energy;",
                                                        "DELETE FROM hourly_battery_ticks;",
                                                        "VACUUM;"};
    for (const char* sql : statements)
        if (!exec(sql)) ++failed;
    if (failed > 0) {
        // Samples and summary may no longer agree; the counts tell the next open to rebuild.
        summaryReady_ = false;
        // Each failure was logged by exec(); the closing line must not claim a wipe that did not happen.
        log_.log(QStringLiteral("⚡️ EnergyStore: wipe incomplete: %1 of %2 statements failed")
                     .arg(failed)
                     .arg(statements.size()),
                 false);
        return platform::Result<void, WipeError>::failure(WipeError::statementFailed);
    }
    log_.log(QStringLiteral("⚡️ EnergyStore: wiped all samples, rollups, and apps"), false);
    return platform::Result<void, WipeError>::success();
}

} // namespace energy
