// The reads of EnergyStore. All run on the store's queue, take the rows while SQLite gives them and answer what was
// read when a step fails; nothing here logs.

#include "energy/EnergyStore.h"
#include "energy/EnergyStoreStatement.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <ctime>
#include <string>
#include <string_view>
#include <unordered_map>

namespace energy {

using detail::dateOfSeconds;
using detail::hourOf;
using detail::kHourSeconds;
using detail::Statement;
using detail::unixSeconds;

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
    // The offsets follow the order of AMBREL_BATTERY_COLUMNS, so a change to that list has to be
    // made here too. `first` is 0 when the query selects just the value columns and 1 when the
    // date comes before them; health_pct is then column 15 or 16.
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

// Expects a valid statement with its parameters already bound, the date in column 0 and the value
// columns from 1 on. Rows keep the order the query gives them, and a step that fails ends the list
// with what was read before it.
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

// Ranks the apps by average impact over the window, from the hourly summary when it is ready and
// fits the window, otherwise from the samples themselves. Both ways apply the same app filter and
// the same rules for shares, so a change to one needs the same change in the other.
std::vector<EnergyAppAggregate> EnergyStore::topApps(EnergyTimeWindow window, int limit)
{
    // Damage noted by earlier statements is dealt with before db_ and summaryReady_ are looked at.
    // The helpers called below do not settle again and rely on this call.
    settle();
    if (db_ == nullptr) return {};
    // The clock is read once and handed on, so the window's start, its bucket edges and its end
    // all come from the same moment.
    const std::int64_t now = unixSeconds(clock_());
    // The summary serves windows whose buckets are whole hours and end at now: all three. Even the day's, whose
    // hours a bucket edge cuts unless now is on the hour, reads faster from it (one pass, no query per app).
    const bool hourBuckets = window.bucketWidthSeconds() % kHourSeconds == 0 &&
                             window.seriesBuckets() * window.bucketWidthSeconds() == window.spanSeconds();
    if (summaryReady_ && hourBuckets) return topAppsFromSummary(window, limit, now);
    return topAppsFromSamples(window, limit, now);
}

// Ranks with one grouped query, then asks for the series of each app that made the list. Called
// from topApps(), which has settled the store and checked db_.
std::vector<EnergyAppAggregate> EnergyStore::topAppsFromSamples(EnergyTimeWindow window, int limit, std::int64_t now)
{
    const std::int64_t since = now - window.spanSeconds();
    const int buckets = window.seriesBuckets();
    const std::int64_t width = window.bucketWidthSeconds();

    // Each distinct on-battery sample time counts as one minute, and the sum is capped at the
    // window's length: a span of 86400 s allows at most 1440. If this query fails the count stays
    // 0 and the ranking is still given, without battery costs.
    std::int64_t onBatteryMinutes = 0;
    {
        Statement count(db_, &damage_, "SELECT COUNT(DISTINCT ts) FROM samples WHERE ts >= ? AND on_battery = 1;");
        if (count.valid()) {
            count.bindInt64(1, since);
            if (count.next()) onBatteryMinutes = std::min(count.int64At(0), window.spanSeconds() / 60);
        }
    }

    // The apps drive the join, so each app's samples are one range of the (bundle_id, ts) index: the cost follows
    // the window's rows, not the whole table.
    Statement rows(db_, &damage_,
                   "SELECT a.bundle_id, a.display_name, a.app_path, AVG(s.energy_impact) AS avg_impact, "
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
        // The total is taken after LIMIT, so shares are relative to the listed apps and not to
        // everything that ran. Averages of 6, 3 and 1 give shares of 0.6, 0.3 and 0.1.
        total += app.averageImpact;
        out.push_back(std::move(app));
    }
    for (EnergyAppAggregate& app : out) {
        app.share = total > 0 ? app.averageImpact / total : 0;
        // With no on-battery time the cost keeps its initial value instead of being set to a
        // computed zero.
        if (onBatteryMinutes > 0) app.batteryMinutesCost = static_cast<double>(onBatteryMinutes) * app.share;
        app.series = energySeries(app.bundleId, since, now, width, buckets);
    }
    return out;
}

namespace {

// A running sum, count and maximum, from which averages are worked out at the end. Sums and counts
// of hours and of single samples can be mixed freely, which averages could not.
struct Totals {
    double sum = 0;
    std::int64_t count = 0;
    double max = 0;

    void add(double partSum, std::int64_t partCount, double partMax)
    {
        // The maximum is settled before the count goes up, because a count of 0 is what marks the
        // stored maximum as not yet set. Otherwise the initial 0 would win over a first part that
        // is negative.
        max = count == 0 ? partMax : std::max(max, partMax);
        add(partSum, partCount);
    }
    // For the buckets, which need no maximum; a negative part takes samples out.
    void add(double partSum, std::int64_t partCount)
    {
        sum += partSum;
        count += partCount;
    }
};

// One app that the rankings may show, with its totals over the window and per bucket.
struct Candidate {
    QString bundleId;
    QString displayName;
    std::optional<QString> appPath;
    Totals window;
    // One entry per bucket of the series, sized when the candidate is made, so later code indexes
    // it without growing it.
    std::vector<Totals> buckets;
};

// Bundle identifiers as SQLite hands them out, looked up without a copy.
struct BytesHash {
    using is_transparent = void;
    // A std::string and a string_view of the same bytes hash alike, which lets find() take a view
    // while the keys are stored as strings.
    std::size_t operator()(std::string_view bytes) const { return std::hash<std::string_view>()(bytes); }
};
using CandidateIndex = std::unordered_map<std::string, std::size_t, BytesHash, std::equal_to<>>;

// The view points into memory SQLite owns and ends with the next step, reset or finalize of the
// row's statement, so it has to be used or copied at once. The text is asked for before the byte
// count so that the count is that of the UTF-8 form. NULL gives an empty view.
std::string_view bytesAt(const Statement& row, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row.get(), column));
    return text != nullptr ? std::string_view(text, std::size_t(sqlite3_column_bytes(row.get(), column)))
                           : std::string_view();
}

} // namespace

// The same answer as topAppsFromSamples(), with the samples' hours read from the summary. The window's aggregate
// covers every sample from since on: whole hours from the summary, and the samples of [since, the next hour) when
// since is not on the hour. The series covers [since, now) in buckets of whole hours, so all their edges sit at
// since's offset into the hour: when that is not 0, each later edge cuts one hour in two; the hour goes to the
// bucket on one side and the samples of the shorter side are moved to the other.
std::vector<EnergyAppAggregate> EnergyStore::topAppsFromSummary(EnergyTimeWindow window, int limit, std::int64_t now)
{
    const std::int64_t since = now - window.spanSeconds();
    const int bucketCount = window.seriesBuckets();
    const std::int64_t width = window.bucketWidthSeconds();
    // For a window that starts at 10:20, firstHour is 10:00 and edgeOffset 1200 s. The later
    // bucket edges then also sit at 20 minutes past, and the 20 minutes before each edge are the
    // shorter side. With a start at 10:40 the shorter side is the 20 minutes after the edge.
    const std::int64_t firstHour = hourOf(since);
    const std::int64_t edgeOffset = since - firstHour;
    const bool edgesCutHours = edgeOffset != 0;
    const bool readBeforeEdge = edgeOffset <= kHourSeconds / 2;
    // The bucket of a time, or none from now on (the window's aggregate still counts it).
    const auto bucketIndex = [&](std::int64_t ts) -> std::optional<std::size_t> {
        // Callers pass times from since on; an earlier time would not give a usable index. The
        // index stays below bucketCount because topApps() has checked that the buckets times their
        // width make up exactly the span.
        if (ts >= now) return std::nullopt;
        return std::size_t((ts - since) / width);
    };

    // The list stops growing once the apps are read. Both the positions in the index and the
    // pointers handed out by candidateFor and kept in ranked depend on that.
    std::vector<Candidate> candidates;
    CandidateIndex index;
    {
        Statement apps(db_, &damage_,
                       "SELECT bundle_id, display_name, app_path FROM apps WHERE app_path IS NOT NULL "
                       "AND bundle_id != ? AND app_path NOT LIKE '/System/Library/%';");
        if (!apps.valid()) return {};
        apps.bindText(1, options_.ownBundleId);
        while (apps.next()) {
            // The position is recorded before the push, while size() is still the index the new
            // candidate will get.
            index.emplace(std::string(bytesAt(apps, 0)), candidates.size());
            candidates.push_back({apps.textAt(0).value_or(QString()),
                                  apps.textAt(1).value_or(QString()),
                                  apps.textAt(2),
                                  {},
                                  std::vector<Totals>(std::size_t(bucketCount))});
        }
    }
    // Gives null for an app the filter above left out or that has no row in apps; callers skip
    // such rows, which does the work of the join in topAppsFromSamples().
    const auto candidateFor = [&](const Statement& row, int column) -> Candidate* {
        const auto found = index.find(bytesAt(row, column));
        return found != index.end() ? &candidates[found->second] : nullptr;
    };

    // A first hour that since cuts is left out here, as its summary also holds samples from before
    // the window. With since at 10:20 the summary is read from 11:00, and [10:20, 11:00) comes
    // from the samples below.
    const std::int64_t wholeHoursFrom = edgesCutHours ? firstHour + kHourSeconds : firstHour;
    const bool shiftCutHours = edgesCutHours && readBeforeEdge;
    {
        Statement hours(db_, &damage_,
                        "SELECT hour, bundle_id, impact_sum, sample_count, max_impact FROM hourly_app_energy "
                        "WHERE hour >= ?;");
        if (!hours.valid()) return {};
        hours.bindInt64(1, wholeHoursFrom);
        while (hours.next()) {
            Candidate* app = candidateFor(hours, 1);
            if (app == nullptr) continue;
            const std::int64_t hour = hours.int64At(0);
            const double sum = hours.doubleAt(2);
            const std::int64_t count = hours.int64At(3);
            app->window.add(sum, count, hours.doubleAt(4));
            // A cut hour goes to the side of its edge whose samples are not read below.
            const bool cut = (hour - firstHour) % width == 0;
            // Take buckets of four hours from 10:20: the 14:00 hour is cut at 14:20. Since the
            // samples before the edge are the ones read below, the hour is filed under 14:20, in
            // bucket 1. From 10:40 it would be filed under 14:00 itself, in bucket 0. An hour
            // filed at now or later enters no bucket.
            if (const auto bucket = bucketIndex(cut && shiftCutHours ? hour + edgeOffset : hour))
                app->buckets[*bucket].add(sum, count);
        }
    }
    std::int64_t onBatteryMinutes = 0;
    {
        // A failure here costs just the battery minutes, whereas a failure of the statements that
        // feed the ranking gives an empty answer rather than a partial one.
        Statement ticks(db_, &damage_, "SELECT SUM(ticks) FROM hourly_battery_ticks WHERE hour >= ?;");
        if (ticks.valid()) {
            ticks.bindInt64(1, wholeHoursFrom);
            if (ticks.next()) onBatteryMinutes = ticks.int64At(0);
        }
    }
    if (edgesCutHours) {
        // Grouping these few samples in SQL costs more than adding them up here.
        Statement rows(db_, &damage_,
                       "SELECT ts, bundle_id, energy_impact, on_battery FROM samples "
                       "WHERE ts >= ? AND ts < ? ORDER BY ts;");
        if (!rows.valid()) return {};
        // The window's first, partial hour counts whole.
        rows.bindInt64(1, since);
        rows.bindInt64(2, firstHour + kHourSeconds);
        // Rows come in time order, so those of one tick stand together and comparing with the last
        // counted time is enough to count distinct ticks. On-battery rows at 100, 100 and 160 add
        // two. This happens before the app lookup because ticks count whichever app the row
        // belongs to.
        std::optional<std::int64_t> lastBatteryTick;
        while (rows.next()) {
            const std::int64_t ts = rows.int64At(0);
            if (rows.intAt(3) == 1 && lastBatteryTick != ts) {
                ++onBatteryMinutes;
                lastBatteryTick = ts;
            }
            Candidate* app = candidateFor(rows, 1);
            if (app == nullptr) continue;
            const double impact = rows.doubleAt(2);
            app->window.add(impact, 1, impact);
            if (const auto bucket = bucketIndex(ts)) app->buckets[*bucket].add(impact, 1);
        }
        // Each later cut hour: the shorter side's samples move from the other side's bucket to their own.
        for (std::int64_t hour = firstHour + width; hour <= hourOf(now); hour += width) {
            // From 10:20 with four-hour buckets, the first pass reads [14:00, 14:20), whose own
            // bucket is 0 and whose holder is 1. From 10:40 it reads [14:40, 15:00), with own
            // bucket 1 and holder 0. The window totals are left alone, since moving samples
            // between buckets does not change them.
            const std::int64_t edge = hour + edgeOffset;
            const std::int64_t from = readBeforeEdge ? hour : edge;
            const std::optional<std::size_t> own = bucketIndex(from);
            const std::optional<std::size_t> holder = bucketIndex(readBeforeEdge ? edge : hour);
            // SQLite refuses new bindings on a statement that has been stepped and not reset, so
            // the reset comes before both binds.
            sqlite3_reset(rows.get());
            rows.bindInt64(1, from);
            rows.bindInt64(2, readBeforeEdge ? edge : hour + kHourSeconds);
            while (rows.next()) {
                Candidate* app = candidateFor(rows, 1);
                if (app == nullptr) continue;
                const double impact = rows.doubleAt(2);
                // The last edge is now itself, so one of the two sides has no bucket there.
                // Samples before now are then added without being taken from anywhere, or samples
                // from now on are taken out without being added.
                if (own) app->buckets[*own].add(impact, 1);
                if (holder) app->buckets[*holder].add(-impact, -1);
            }
        }
    }
    // Same cap as in topAppsFromSamples(), applied after the whole hours and the partial first
    // hour have been added together.
    onBatteryMinutes = std::min(onBatteryMinutes, window.spanSeconds() / 60);

    std::vector<Candidate*> ranked;
    for (Candidate& app : candidates)
        if (app.window.count > 0) ranked.push_back(&app);
    // Divides by the count, so it must not be given empty totals. The filter on ranked ensures
    // that for windows, and the series below tests each bucket first.
    const auto average = [](const Totals& totals) { return totals.sum / double(totals.count); };
    // Apps with equal averages keep the order in which they were read from apps.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [&](const Candidate* a, const Candidate* b) { return average(a->window) > average(b->window); });
    // SQLite reads a negative limit as none.
    if (limit >= 0 && ranked.size() > std::size_t(limit)) ranked.resize(std::size_t(limit));

    std::vector<EnergyAppAggregate> out;
    out.reserve(ranked.size());
    double total = 0;
    for (const Candidate* app : ranked) {
        EnergyAppAggregate aggregate;
        aggregate.bundleId = app->bundleId;
        aggregate.displayName = app->displayName;
        aggregate.appPath = app->appPath;
        aggregate.averageImpact = average(app->window);
        aggregate.peakImpact = app->window.max;
        aggregate.sampleCount = int(app->window.count);
        aggregate.series.reserve(app->buckets.size());
        for (std::size_t i = 0; i < app->buckets.size(); ++i) {
            const Totals& bucket = app->buckets[i];
            // The count decides whether a bucket is empty, not the sum: adding and taking out the
            // same doubles can leave a small remainder where no sample is left.
            aggregate.series.push_back(
                {dateOfSeconds(since + std::int64_t(i) * width), bucket.count > 0 ? average(bucket) : 0.0});
        }
        // Summed after the cut to limit, so the shares of the listed apps add up to 1 here as
        // well.
        total += aggregate.averageImpact;
        out.push_back(std::move(aggregate));
    }
    for (EnergyAppAggregate& app : out) {
        app.share = total > 0 ? app.averageImpact / total : 0;
        if (onBatteryMinutes > 0) app.batteryMinutesCost = static_cast<double>(onBatteryMinutes) * app.share;
    }
    return out;
}

// Averages one app's samples per bucket and fills buckets without samples with 0, so a query that
// compiles gives bucketCount entries. A sample exactly at `end` passes the filter but can fall
// past the last bucket: with start 0, width 100 and three buckets, time 300 lands in bucket 3,
// which is not looked up.
std::vector<EnergyBucket> EnergyStore::energySeries(const QString& bundleId, std::int64_t start, std::int64_t end,
                                                    std::int64_t bucketWidth, int bucketCount)
{
    if (db_ == nullptr || bucketWidth <= 0) return {};
    Statement rows(db_, &damage_,
                   "SELECT ((ts - ?) / ?) AS bucket, AVG(energy_impact) FROM samples "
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
    // A negative count is raised to 0 first, as the cast would otherwise turn it into an enormous
    // size.
    out.reserve(static_cast<std::size_t>(std::max(bucketCount, 0)));
    for (int i = 0; i < bucketCount; ++i) {
        const auto found = averages.find(i);
        out.push_back({dateOfSeconds(start + i * bucketWidth), found != averages.end() ? found->second : 0.0});
    }
    return out;
}

std::vector<EnergyBucket> EnergyStore::energySeries(const QString& bundleId, EnergyTimeWindow window)
{
    settle();
    const std::int64_t now = unixSeconds(clock_());
    return energySeries(bundleId, now - window.spanSeconds(), now, window.bucketWidthSeconds(), window.seriesBuckets());
}

// Counting walks the table, so the result is kept together with the data version it belongs to and
// reused while that version stands.
int EnergyStore::sampleCount()
{
    settle();
    // The version is read before the rows are counted. A commit between the two leaves the newer
    // count under the older version, and the next call counts again; the other order could keep an
    // outdated count.
    const std::optional<unsigned> version = dataVersion();
    if (version && countedSamples_ && countedSamples_->dataVersion == *version) return countedSamples_->count;
    countedSamples_.reset();
    Statement count(db_, &damage_, "SELECT COUNT(*) FROM samples;");
    // A failed count answers 0 but is not stored, so the next call tries again.
    if (!count.valid() || !count.next()) return 0;
    const int counted = count.intAt(0);
    if (version) countedSamples_ = CountedSamples{*version, counted};
    return counted;
}

std::optional<unsigned> EnergyStore::dataVersion()
{
    if (db_ == nullptr) return std::nullopt;
    // The pager notices another connection's commit when a read begins; this statement begins one. The file
    // control then answers for this connection's own commits too, which the pragma leaves out.
    Statement begin(db_, &damage_, "PRAGMA data_version;");
    if (!begin.valid() || !begin.next()) return std::nullopt;
    unsigned version = 0;
    // The number is good for equality on this connection and nothing more; it has no order and
    // cannot be compared with another connection's.
    if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_DATA_VERSION, &version) != SQLITE_OK) return std::nullopt;
    return version;
}

std::optional<QDateTime> EnergyStore::earliestSampleDate()
{
    settle();
    return scalarDate("SELECT MIN(ts) FROM samples;");
}

std::optional<QString> EnergyStore::latestAppRollupDate()
{
    settle();
    Statement latest(db_, &damage_, "SELECT MAX(date) FROM daily_app_rollups;");
    if (!latest.valid() || !latest.next()) return std::nullopt;
    // MAX over an empty table still gives a row, holding NULL, which comes out as none. The latest
    // day is the greatest key as text, so it depends on keys that sort in calendar order.
    return latest.textAt(0);
}

// None means the day has no stored row or the read failed; no empty day is made up, unlike in
// dailyBatteryRollups().
std::optional<EnergyStore::DailyBatterySnapshot> EnergyStore::dailyBatterySnapshot(const QString& dayKey)
{
    settle();
    Statement row(db_, &damage_, "SELECT " AMBREL_BATTERY_COLUMNS " FROM daily_battery_rollups WHERE date = ?;");
    if (!row.valid()) return std::nullopt;
    row.bindText(1, dayKey);
    if (!row.next()) return std::nullopt;
    // The date is not selected, so the values start at column 0 and the caller's key becomes the
    // snapshot's date.
    return readBatteryValues(row, dayKey, 0);
}

// Today counts as one of the days: 1 gives today, and 7 asked on 10 March gives 4 March. Zero or
// fewer days, or a date outside QDate's range, give none.
std::optional<QDate> EnergyStore::firstDayOfLast(int days) const
{
    if (days <= 0) return std::nullopt;
    // Day boundaries follow the calendar of the moment; the keys come from the one formatter.
    const QDate first = clock_().toLocalTime().date().addDays(1 - static_cast<qint64>(days));
    if (!first.isValid()) return std::nullopt;
    return first;
}

// There is no upper limit, so a stored row dated after today is returned too.
std::vector<EnergyStore::DailyBatterySnapshot> EnergyStore::batteryRowsFrom(const QDate& first)
{
    settle();
    if (db_ == nullptr) return {};
    Statement rows(db_, &damage_,
                   "SELECT date, " AMBREL_BATTERY_COLUMNS
                   " FROM daily_battery_rollups WHERE date >= ? ORDER BY date ASC;");
    if (!rows.valid()) return {};
    rows.bindText(1, dayKeys_->key(first));
    return readBatteryRows(rows);
}

// Gives one entry per calendar day, oldest first and ending today, with an empty snapshot for a
// day that has no row. Stored rows outside those days are not looked up and so drop out.
std::vector<EnergyStore::DailyBatterySnapshot> EnergyStore::dailyBatteryRollups(int days)
{
    const std::optional<QDate> first = firstDayOfLast(days);
    if (!first) return {};
    std::map<QString, DailyBatterySnapshot> byDay;
    for (DailyBatterySnapshot& snapshot : batteryRowsFrom(*first)) {
        // The key is copied out first because the snapshot, its date included, is moved into the
        // map by the next call.
        QString key = snapshot.date;
        byDay.emplace(std::move(key), std::move(snapshot));
    }

    std::vector<DailyBatterySnapshot> out;
    out.reserve(static_cast<std::size_t>(days));
    for (int i = 0; i < days; ++i) {
        const QDate day = first->addDays(i);
        if (!day.isValid()) continue;
        const QString key = dayKeys_->key(day);
        const auto found = byDay.find(key);
        out.push_back(found != byDay.end() ? found->second : DailyBatterySnapshot::empty(key));
    }
    return out;
}

// Returns just the rows that exist, so the list can be shorter than `days` and have gaps between
// dates.
std::vector<EnergyStore::DailyBatterySnapshot> EnergyStore::storedDailyBatteryRollups(int days)
{
    const std::optional<QDate> first = firstDayOfLast(days);
    return first ? batteryRowsFrom(*first) : std::vector<DailyBatterySnapshot>{};
}

// Both ends are included. Keys are compared as text, and a first key greater than the last gives
// an empty list.
std::vector<EnergyStore::DailyBatterySnapshot> EnergyStore::dailyBatteryRollupsInRange(const QString& firstKey,
                                                                                       const QString& lastKey)
{
    settle();
    Statement rows(db_, &damage_,
                   "SELECT date, " AMBREL_BATTERY_COLUMNS
                   " FROM daily_battery_rollups WHERE date >= ? AND date <= ? ORDER BY date ASC;");
    if (!rows.valid()) return {};
    rows.bindText(1, firstKey);
    rows.bindText(2, lastKey);
    return readBatteryRows(rows);
}

// Ranks apps over a range of days from the daily rollups, which the prunes of old samples do not
// touch. Average times sample count restores each day's sum, so busy days weigh more: 30 samples
// averaging 2 and 10 averaging 5 give 60 + 50 = 110.
std::vector<EnergyStore::WrappedAppAggregate> EnergyStore::wrappedAppAggregates(const QString& firstKey,
                                                                                const QString& lastKey, int limit)
{
    settle();
    Statement rows(db_, &damage_,
                   "SELECT r.bundle_id, a.display_name, a.app_path, "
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

// Gives the local hour of the day with the greatest summed on-battery impact, or none when there
// is no on-battery data.
std::optional<int> EnergyStore::peakOnBatteryHour()
{
    settle();
    // The outer optional says whether the summary could answer, the inner one what it answered.
    // Only an empty outer one leads on to the query over the samples.
    if (summaryReady_)
        if (const std::optional<std::optional<int>> fromSummary = peakOnBatteryHourFromSummary()) return *fromSummary;
    // Summed per tick first, in the time order of the ts index, so the local hour is worked out once a tick rather
    // than once a row (strftime with localtime dominated the plain per-row form tenfold).
    Statement peak(db_, &damage_,
                   "SELECT CAST(strftime('%H', ts, 'unixepoch', 'localtime') AS INTEGER) AS hour, "
                   "SUM(tick_total) AS total FROM (SELECT ts, SUM(energy_impact) AS tick_total FROM samples "
                   "WHERE on_battery = 1 GROUP BY ts) GROUP BY hour ORDER BY total DESC LIMIT 1;");
    if (!peak.valid() || !peak.next()) return std::nullopt;
    return peak.optionalIntAt(0);
}

std::optional<std::optional<int>> EnergyStore::peakOnBatteryHourFromSummary()
{
    Statement hours(db_, &damage_, "SELECT hour, impact_sum FROM hourly_battery_ticks;");
    if (!hours.valid()) return std::nullopt;
    // The same local time as SQLite's 'localtime' modifier, which calls localtime_r; tzset() makes both read the
    // zone of the moment rather than the one localtime_r first saw.
    tzset();
    // An hour of the day without data stays unset, so it cannot be taken for one whose total is 0.
    std::array<std::optional<double>, 24> totals;
    while (hours.next()) {
        const std::int64_t hour = hours.int64At(0);
        const auto first = static_cast<std::time_t>(hour);
        const auto last = static_cast<std::time_t>(hour + kHourSeconds - 1);
        std::tm start{};
        std::tm end{};
        if (localtime_r(&first, &start) == nullptr || localtime_r(&last, &end) == nullptr) return std::nullopt;
        // A summary hour counts only if it lies within a single local hour. In a zone at +5:30 it
        // starts at half past and spans two, and a clock change can split one as well. The summary
        // cannot divide such an hour, so the samples have to answer.
        if (start.tm_min != 0 || start.tm_sec != 0 || end.tm_hour != start.tm_hour) return std::nullopt;
        std::optional<double>& total = totals[std::size_t(start.tm_hour)];
        total = total.value_or(0) + hours.doubleAt(1);
    }
    std::optional<int> peak;
    // Only a greater total replaces the peak, so on a tie the earlier hour wins: equal totals at 9
    // and 14 give 9.
    for (int h = 0; h < 24; ++h)
        if (totals[std::size_t(h)] && (!peak || *totals[std::size_t(h)] > *totals[std::size_t(*peak)])) peak = h;
    // An empty peak is still returned inside a filled outer optional, so a summary without
    // on-battery hours is a final answer and the samples are not read.
    return peak;
}

std::vector<EnergyStore::TempSample> EnergyStore::tempSamples(int hoursBack)
{
    settle();
    Statement rows(db_, &damage_, "SELECT ts, temp_c FROM temp_samples WHERE ts >= ? ORDER BY ts ASC;");
    if (!rows.valid()) return {};
    // The cast comes before the multiplication so that a large hoursBack is multiplied in 64 bits.
    // 24 hours reach back 86400 s from now, with the boundary second included.
    rows.bindInt64(1, unixSeconds(clock_()) - static_cast<std::int64_t>(hoursBack) * 3600);
    std::vector<TempSample> out;
    while (rows.next())
        out.push_back({dateOfSeconds(rows.int64At(0)), rows.doubleAt(1)});
    return out;
}

std::vector<EnergyStore::LevelSample> EnergyStore::levelSamples(int hoursBack)
{
    settle();
    Statement rows(db_, &damage_,
                   "SELECT ts, pct, charging, plugged FROM level_samples WHERE ts >= ? ORDER BY ts ASC;");
    if (!rows.valid()) return {};
    rows.bindInt64(1, unixSeconds(clock_()) - static_cast<std::int64_t>(hoursBack) * 3600);
    std::vector<LevelSample> out;
    while (rows.next()) {
        LevelSample sample;
        sample.ts = dateOfSeconds(rows.int64At(0));
        sample.pct = rows.intAt(1);
        sample.charging = rows.intAt(2) != 0;
        // A NULL is not read as a value; plugged then keeps what LevelSample starts with.
        if (!rows.isNull(3)) sample.plugged = rows.intAt(3) != 0;
        out.push_back(sample);
    }
    return out;
}

// Each figure comes from its own statement, so one that fails leaves 0 or none in its field while
// the others are still filled.
EnergyStore::DataSummary EnergyStore::dataSummary()
{
    settle();
    DataSummary summary;
    if (db_ == nullptr) return summary;
    summary.sampleCount = scalarInt("SELECT COUNT(*) FROM samples");
    summary.appRollupCount = scalarInt("SELECT COUNT(*) FROM daily_app_rollups");
    summary.batteryRollupCount = scalarInt("SELECT COUNT(*) FROM daily_battery_rollups");
    summary.earliestSample = scalarDate("SELECT MIN(ts) FROM samples");
    summary.latestSample = scalarDate("SELECT MAX(ts) FROM samples");
    return summary;
}

// Answers 0 both for a real zero and for a statement that fails. Like scalarDate(), it leaves
// settle() to its caller.
int EnergyStore::scalarInt(const char* sql)
{
    Statement scalar(db_, &damage_, sql);
    if (!scalar.valid() || !scalar.next()) return 0;
    return scalar.intAt(0);
}

std::optional<QDateTime> EnergyStore::scalarDate(const char* sql)
{
    Statement scalar(db_, &damage_, sql);
    // MIN or MAX over an empty table gives a row holding NULL, so a successful next() does not yet
    // mean there is a date.
    if (!scalar.valid() || !scalar.next()) return std::nullopt;
    const std::int64_t seconds = scalar.int64At(0);
    // Times at or before the Unix epoch are treated as no date.
    if (seconds <= 0) return std::nullopt;
    return dateOfSeconds(seconds);
}

} // namespace energy
