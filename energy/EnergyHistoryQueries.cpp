// The reads of EnergyStore. All run on the store's queue, take the rows while SQLite gives them and answer what was
// read when a step fails; nothing here logs.

#include "energy/EnergyStore.h"
#include "energy/EnergyStoreStatement.h"

#include <sqlite3.h>

#include <algorithm>

using energy_store::dateOfSeconds;
using energy_store::Statement;
using energy_store::unixSeconds;

namespace {

// The sixteen value columns of daily_battery_rollups, in the order of DailyBatterySnapshot's fields.
#define AMBREL_BATTERY_COLUMNS                                                                                         \
    "start_pct, end_pct, min_pct, max_pct, on_battery_minutes, on_ac_minutes, screen_on_minutes, cycle_count_end, "    \
    "battery_consumed_pct, avg_temp_c, min_temp_c, max_temp_c, temp_sample_count, max_capacity_mah, "                  \
    "design_capacity_mah, health_pct"

// Reads the sixteen columns from `first` on.
EnergyStore::DailyBatterySnapshot readBatteryValues(const Statement& row, QString date, int first)
{
    EnergyStore::DailyBatterySnapshot s;
    s.date = std::move(date);
    s.startPct = row.optionalIntAt(first + 0);
    s.endPct = row.optionalIntAt(first + 1);
    s.minPct = row.optionalIntAt(first + 2);
    s.maxPct = row.optionalIntAt(first + 3);
    s.onBatteryMinutes = row.intAt(first + 4);
    s.onACMinutes = row.intAt(first + 5);
    s.screenOnMinutes = row.intAt(first + 6);
    s.cycleCountEnd = row.optionalIntAt(first + 7);
    s.batteryConsumedPct = row.doubleAt(first + 8);
    s.avgTempC = row.optionalDoubleAt(first + 9);
    s.minTempC = row.optionalDoubleAt(first + 10);
    s.maxTempC = row.optionalDoubleAt(first + 11);
    s.tempSampleCount = row.intAt(first + 12);
    s.maxCapacityMah = row.optionalIntAt(first + 13);
    s.designCapacityMah = row.optionalIntAt(first + 14);
    s.healthPct = row.optionalIntAt(first + 15);
    return s;
}

std::vector<EnergyStore::DailyBatterySnapshot> readBatteryRows(Statement& rows)
{
    std::vector<EnergyStore::DailyBatterySnapshot> out;
    while (rows.next()) {
        // A NULL date never comes from our writes; such a row has no day to stand for.
        std::optional<QString> date = rows.textAt(0);
        if (!date) continue;
        out.push_back(readBatteryValues(rows, std::move(*date), 1));
    }
    return out;
}

} // namespace

std::vector<EnergyAppAggregate> EnergyStore::topApps(EnergyTimeWindow window, int limit)
{
    if (db_ == nullptr) return {};
    const std::int64_t now = unixSeconds(clock_());
    const std::int64_t since = now - window.spanSeconds();
    const int buckets = window.seriesBuckets();
    const std::int64_t width = window.bucketWidthSeconds();

    std::int64_t onBatteryMinutes = 0;
    {
        Statement count(db_, "SELECT COUNT(DISTINCT ts) FROM samples WHERE ts >= ? AND on_battery = 1;");
        if (count.valid()) {
            count.bindInt64(1, since);
            if (count.next()) onBatteryMinutes = std::min(count.int64At(0), window.spanSeconds() / 60);
        }
    }

    // The apps drive the join, so each app's samples are one range of the covering (bundle_id, ts, energy_impact)
    // index: the cost follows the window's rows, not the whole table.
    Statement rows(db_, "SELECT a.bundle_id, a.display_name, a.app_path, AVG(s.energy_impact) AS avg_impact, "
                        "MAX(s.energy_impact) AS peak_impact, COUNT(*) "
                        "FROM apps a CROSS JOIN samples s ON s.bundle_id = a.bundle_id "
                        "WHERE s.ts >= ? AND a.app_path IS NOT NULL AND a.bundle_id != ? "
                        "AND a.app_path NOT LIKE '/System/Library/%' "
                        "GROUP BY a.bundle_id ORDER BY avg_impact DESC LIMIT ?;");
    if (!rows.valid()) return {};
    rows.bindInt64(1, since);
    rows.bindText(2, options_.ownBundleId);
    rows.bindInt(3, limit);
    std::vector<EnergyAppAggregate> out;
    double total = 0;
    while (rows.next()) {
        EnergyAppAggregate app;
        app.bundleId = rows.textAt(0).value_or(QString());
        app.displayName = rows.textAt(1).value_or(QString());
        app.appPath = rows.textAt(2);
        app.averageImpact = rows.doubleAt(3);
        app.peakImpact = rows.doubleAt(4);
        app.sampleCount = rows.intAt(5);
        total += app.averageImpact;
        out.push_back(std::move(app));
    }
    for (EnergyAppAggregate& app : out) {
        app.share = total > 0 ? app.averageImpact / total : 0;
        if (onBatteryMinutes > 0) app.batteryMinutesCost = static_cast<double>(onBatteryMinutes) * app.share;
        app.series = energySeries(app.bundleId, since, now, width, buckets);
    }
    return out;
}

std::vector<EnergyBucket> EnergyStore::energySeries(const QString& bundleId, std::int64_t start, std::int64_t end,
                                                    std::int64_t bucketWidth, int bucketCount)
{
    if (db_ == nullptr || bucketWidth <= 0) return {};
    Statement rows(db_, "SELECT ((ts - ?) / ?) AS bucket, AVG(energy_impact) FROM samples "
                        "WHERE bundle_id = ? AND ts >= ? AND ts <= ? GROUP BY bucket ORDER BY bucket ASC;");
    if (!rows.valid()) return {};
    rows.bindInt64(1, start);
    rows.bindInt64(2, bucketWidth);
    rows.bindText(3, bundleId);
    rows.bindInt64(4, start);
    rows.bindInt64(5, end);
    std::map<std::int64_t, double> averages;
    while (rows.next())
        averages[rows.int64At(0)] = rows.doubleAt(1);
    std::vector<EnergyBucket> out;
    out.reserve(static_cast<std::size_t>(std::max(bucketCount, 0)));
    for (int i = 0; i < bucketCount; ++i) {
        const auto found = averages.find(i);
        out.push_back({dateOfSeconds(start + i * bucketWidth), found != averages.end() ? found->second : 0.0});
    }
    return out;
}

int EnergyStore::sampleCount()
{
    Statement count(db_, "SELECT COUNT(*) FROM samples;");
    if (!count.valid() || !count.next()) return 0;
    return count.intAt(0);
}

std::optional<QDateTime> EnergyStore::earliestSampleDate()
{
    return scalarDate("SELECT MIN(ts) FROM samples;");
}

std::optional<QString> EnergyStore::latestAppRollupDate()
{
    Statement latest(db_, "SELECT MAX(date) FROM daily_app_rollups;");
    if (!latest.valid() || !latest.next()) return std::nullopt;
    return latest.textAt(0);
}

std::optional<EnergyStore::DailyBatterySnapshot> EnergyStore::dailyBatterySnapshot(const QString& dayKey)
{
    Statement row(db_, "SELECT " AMBREL_BATTERY_COLUMNS " FROM daily_battery_rollups WHERE date = ?;");
    if (!row.valid()) return std::nullopt;
    row.bindText(1, dayKey);
    if (!row.next()) return std::nullopt;
    return readBatteryValues(row, dayKey, 0);
}

std::vector<EnergyStore::DailyBatterySnapshot> EnergyStore::dailyBatteryRollups(int days)
{
    if (db_ == nullptr || days <= 0) return {};
    // Day boundaries follow the calendar of the moment; the keys come from the one formatter.
    const QDate today = clock_().toLocalTime().date();
    const QDate first = today.addDays(1 - static_cast<qint64>(days));
    if (!first.isValid()) return {};

    Statement rows(db_, "SELECT date, " AMBREL_BATTERY_COLUMNS
                        " FROM daily_battery_rollups WHERE date >= ? ORDER BY date ASC;");
    if (!rows.valid()) return {};
    rows.bindText(1, dayKeys_->key(first));
    std::map<QString, DailyBatterySnapshot> byDay;
    for (DailyBatterySnapshot& snapshot : readBatteryRows(rows)) {
        QString key = snapshot.date;
        byDay.emplace(std::move(key), std::move(snapshot));
    }

    std::vector<DailyBatterySnapshot> out;
    out.reserve(static_cast<std::size_t>(days));
    for (int i = 0; i < days; ++i) {
        const QDate day = first.addDays(i);
        if (!day.isValid()) continue;
        const QString key = dayKeys_->key(day);
        const auto found = byDay.find(key);
        out.push_back(found != byDay.end() ? found->second : DailyBatterySnapshot::empty(key));
    }
    return out;
}

std::vector<EnergyStore::DailyBatterySnapshot> EnergyStore::dailyBatteryRollupsInRange(const QString& firstKey,
                                                                                       const QString& lastKey)
{
    Statement rows(db_, "SELECT date, " AMBREL_BATTERY_COLUMNS
                        " FROM daily_battery_rollups WHERE date >= ? AND date <= ? ORDER BY date ASC;");
    if (!rows.valid()) return {};
    rows.bindText(1, firstKey);
    rows.bindText(2, lastKey);
    return readBatteryRows(rows);
}

std::vector<EnergyStore::WrappedAppAggregate> EnergyStore::wrappedAppAggregates(const QString& firstKey,
                                                                                const QString& lastKey, int limit)
{
    Statement rows(db_, "SELECT r.bundle_id, a.display_name, a.app_path, "
                        "SUM(r.avg_energy_impact * r.sample_count) AS total_impact, SUM(r.sample_count), "
                        "SUM(r.on_battery_samples), COUNT(DISTINCT r.date) "
                        "FROM daily_app_rollups r JOIN apps a ON a.bundle_id = r.bundle_id "
                        "WHERE r.date >= ? AND r.date <= ? AND a.app_path IS NOT NULL AND a.bundle_id != ? "
                        "AND a.app_path NOT LIKE '/System/Library/%' "
                        "GROUP BY r.bundle_id ORDER BY total_impact DESC LIMIT ?;");
    if (!rows.valid()) return {};
    rows.bindText(1, firstKey);
    rows.bindText(2, lastKey);
    rows.bindText(3, options_.ownBundleId);
    rows.bindInt(4, limit);
    std::vector<WrappedAppAggregate> out;
    while (rows.next()) {
        WrappedAppAggregate app;
        app.bundleId = rows.textAt(0).value_or(QString());
        app.displayName = rows.textAt(1).value_or(QString());
        app.appPath = rows.textAt(2);
        app.totalImpact = rows.doubleAt(3);
        app.totalSamples = rows.intAt(4);
        app.onBatterySamples = rows.intAt(5);
        app.activeDays = rows.intAt(6);
        out.push_back(std::move(app));
    }
    return out;
}

std::optional<int> EnergyStore::peakOnBatteryHour()
{
    Statement peak(db_, "SELECT CAST(strftime('%H', ts, 'unixepoch', 'localtime') AS INTEGER) AS hour, "
                        "SUM(energy_impact) AS total FROM samples WHERE on_battery = 1 "
                        "GROUP BY hour ORDER BY total DESC LIMIT 1;");
    if (!peak.valid() || !peak.next()) return std::nullopt;
    return peak.optionalIntAt(0);
}

std::vector<EnergyStore::TempSample> EnergyStore::tempSamples(int hoursBack)
{
    Statement rows(db_, "SELECT ts, temp_c FROM temp_samples WHERE ts >= ? ORDER BY ts ASC;");
    if (!rows.valid()) return {};
    rows.bindInt64(1, unixSeconds(clock_()) - static_cast<std::int64_t>(hoursBack) * 3600);
    std::vector<TempSample> out;
    while (rows.next())
        out.push_back({dateOfSeconds(rows.int64At(0)), rows.doubleAt(1)});
    return out;
}

std::vector<EnergyStore::LevelSample> EnergyStore::levelSamples(int hoursBack)
{
    Statement rows(db_, "SELECT ts, pct, charging, plugged FROM level_samples WHERE ts >= ? ORDER BY ts ASC;");
    if (!rows.valid()) return {};
    rows.bindInt64(1, unixSeconds(clock_()) - static_cast<std::int64_t>(hoursBack) * 3600);
    std::vector<LevelSample> out;
    while (rows.next()) {
        LevelSample sample;
        sample.ts = dateOfSeconds(rows.int64At(0));
        sample.pct = rows.intAt(1);
        sample.charging = rows.intAt(2) != 0;
        if (!rows.isNull(3)) sample.plugged = rows.intAt(3) != 0;
        out.push_back(sample);
    }
    return out;
}

EnergyStore::DataSummary EnergyStore::dataSummary()
{
    DataSummary summary;
    if (db_ == nullptr) return summary;
    summary.sampleCount = scalarInt("SELECT COUNT(*) FROM samples");
    summary.appRollupCount = scalarInt("SELECT COUNT(*) FROM daily_app_rollups");
    summary.batteryRollupCount = scalarInt("SELECT COUNT(*) FROM daily_battery_rollups");
    summary.earliestSample = scalarDate("SELECT MIN(ts) FROM samples");
    summary.latestSample = scalarDate("SELECT MAX(ts) FROM samples");
    return summary;
}

int EnergyStore::scalarInt(const char* sql)
{
    Statement scalar(db_, sql);
    if (!scalar.valid() || !scalar.next()) return 0;
    return scalar.intAt(0);
}

std::optional<QDateTime> EnergyStore::scalarDate(const char* sql)
{
    Statement scalar(db_, sql);
    if (!scalar.valid() || !scalar.next()) return std::nullopt;
    const std::int64_t seconds = scalar.int64At(0);
    if (seconds <= 0) return std::nullopt;
    return dateOfSeconds(seconds);
}
