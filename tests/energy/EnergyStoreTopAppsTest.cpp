// The top-apps read over the store's hourly summary: whatever the window and the moment, its answer is the one a
// plain reading of the samples gives, and the summary keeps agreeing with the samples through opens, prunes, wipes
// and failed writes.

#include "energy/EnergyStore.h"

#include "foundation/LogManager.h"
#include "platform/ManualScheduler.h"
#include "tests/energy/RawDb.h"
#include "tests/support/LogLines.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestLogEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <set>

using namespace energy;
using namespace foundation;

namespace {

using Entry = SystemStatsBridge::RawEntry;

constexpr std::int64_t kHour = 3600;
constexpr std::int64_t kDay = 86400;
const QString kOwnBundleId = QStringLiteral("io.tarnwick.ambrel");

// One sample as the reference reads it: one app's impact at one tick. The tests keep a vector of
// these beside the database and apply to it the same deletions the database gets, so
// expectedTopApps never has to query the store.
struct Row {
    std::int64_t ts;
    QString bundleId;
    double impact;
    bool onBattery;
};

struct App {
    const char* bundleId;
    const char* path; // nullptr: no known path
    double baseImpact;
};

// Ranked apps, apps the rankings leave out, and one that never gets an apps row.
const App kApps[] = {
    {"com.a", "/Applications/A.app", 9},
    {"com.b", "/Applications/B.app", 4},
    {"com.c", "/Applications/C.app", 14},
    {"com.d", "/Applications/D.app", 2},
    {"com.e", "/Applications/E.app", 6},
    {"com.sys", "/System/Library/CoreServices/S.app", 30},
    {"com.nopath", nullptr, 20},
    {"io.tarnwick.ambrel", "/Applications/Ambrel.app", 25},
    {"com.unlisted", "", 40},
};

// Gives the reference its own rule for who may appear in the rankings. An app with a null or empty
// path, one under /System/Library/ and the own bundle id are all refused, which leaves com.a to
// com.e. An id that is not in the table is refused too.
bool ranked(const QString& bundleId)
{
    for (const App& app : kApps)
        if (bundleId == QLatin1String(app.bundleId))
            return app.path != nullptr && *app.path != '\0' &&
                   !QString::fromLatin1(app.path).startsWith("/System/Library/") && bundleId != kOwnBundleId;
    return false;
}

// What the top apps are, worked out from the rows alone.
std::vector<EnergyAppAggregate> expectedTopApps(const std::vector<Row>& rows, EnergyTimeWindow window, int limit,
                                                std::int64_t now)
{
    // The window is closed at its start and has no upper bound here: a row at exactly `since`
    // counts, and so does one later than `now`. Only the series below stops at the clock.
    const std::int64_t since = now - window.spanSeconds();
    const std::int64_t width = window.bucketWidthSeconds();
    struct Totals {
        double sum = 0;
        int count = 0;
        double peak = 0;
        std::map<std::int64_t, std::pair<double, int>> buckets;
    };
    std::map<QString, Totals> byApp;
    std::set<std::int64_t> batteryTimes;
    for (const Row& row : rows) {
        if (row.ts < since) continue;
        // Battery times are gathered before the ranking check, so a tick that holds only unranked
        // apps still counts as time on battery. The set makes two writes at the same second count
        // once.
        if (row.onBattery) batteryTimes.insert(row.ts);
        if (!ranked(row.bundleId)) continue;
        Totals& totals = byApp[row.bundleId];
        // The first row sets the peak outright instead of being compared with the initial 0, so
        // the peak is a value that really occurs among the rows.
        totals.peak = totals.count == 0 ? row.impact : std::max(totals.peak, row.impact);
        totals.sum += row.impact;
        ++totals.count;
        if (row.ts < now) {
            // Buckets are counted from the window's start, not from clock hours. With since = 1000
            // and width = 300, a row at 1650 gives 650 / 300 = 2, the bucket that starts at 1600.
            // The `since` check above keeps the dividend from being negative.
            auto& bucket = totals.buckets[(row.ts - since) / width];
            bucket.first += row.impact;
            ++bucket.second;
        }
    }
    std::vector<EnergyAppAggregate> out;
    for (const auto& [bundleId, totals] : byApp) {
        EnergyAppAggregate app;
        app.bundleId = bundleId;
        // The count cannot be zero, because an app gets its entry in byApp only when a row of its
        // own is being added.
        app.averageImpact = totals.sum / totals.count;
        app.peakImpact = totals.peak;
        app.sampleCount = totals.count;
        // The series has one point for each bucket of the window, and a bucket without samples is
        // reported as 0.0 rather than skipped, so its length does not depend on the data.
        for (int i = 0; i < window.seriesBuckets(); ++i) {
            const auto found = totals.buckets.find(i);
            app.series.push_back({QDateTime::fromSecsSinceEpoch(since + i * width, Qt::UTC),
                                  found != totals.buckets.end() ? found->second.first / found->second.second : 0.0});
        }
        out.push_back(app);
    }
    std::sort(out.begin(), out.end(), [](const EnergyAppAggregate& a, const EnergyAppAggregate& b) {
        return a.averageImpact > b.averageImpact;
    });
    // The cut comes before the shares are worked out, so shares are relative to the apps returned
    // and add up to 1 among them. With averages 6, 3 and 1 and a limit of 2, the shares are 6/9
    // and 3/9, not 0.6 and 0.3.
    if (int(out.size()) > limit) out.resize(std::size_t(limit));
    double total = 0;
    for (const EnergyAppAggregate& app : out)
        total += app.averageImpact;
    // Each distinct battery time stands for one minute, but ticks can be closer together than
    // that, so the count is capped at the minutes in the window: a span of 86400 s allows at most
    // 1440.
    const auto minutes = std::min<std::int64_t>(std::int64_t(batteryTimes.size()), window.spanSeconds() / 60);
    for (EnergyAppAggregate& app : out) {
        app.share = app.averageImpact / total;
        // With no battery time the cost stays unset rather than becoming 0, and expectSameTopApps
        // tells the two apart.
        if (minutes > 0) app.batteryMinutesCost = double(minutes) * app.share;
    }
    return out;
}

// Sums are added in another order than the reference adds them, so only their last bits may differ.
bool close(double actual, double expected)
{
    // The tolerance is relative for large values and absolute below 1: an expected 20 allows a
    // difference of 2e-8, while an expected 0.0 from an empty bucket still allows 1e-9.
    return std::abs(actual - expected) <= 1e-9 * std::max(1.0, std::abs(expected));
}

// Compares rank by rank, so the order is checked as well as the figures. The ASSERTs on sizes and
// on has_value guard the indexing and dereferencing after them; when one fails it leaves only this
// helper, and the calling test goes on.
void expectSameTopApps(const std::vector<EnergyAppAggregate>& actual, const std::vector<EnergyAppAggregate>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        const EnergyAppAggregate& a = actual[i];
        const EnergyAppAggregate& e = expected[i];
        SCOPED_TRACE(e.bundleId.toStdString());
        ASSERT_EQ(a.bundleId, e.bundleId) << "rank " << i;
        EXPECT_EQ(a.sampleCount, e.sampleCount);
        EXPECT_PRED2(close, a.averageImpact, e.averageImpact);
        // Peaks and counts are compared exactly, since taking a maximum or counting gives the same
        // result in whatever order the rows are read.
        EXPECT_EQ(a.peakImpact, e.peakImpact);
        EXPECT_PRED2(close, a.share, e.share);
        ASSERT_EQ(a.batteryMinutesCost.has_value(), e.batteryMinutesCost.has_value());
        if (e.batteryMinutesCost) {
            EXPECT_PRED2(close, *a.batteryMinutesCost, *e.batteryMinutesCost);
        }
        ASSERT_EQ(a.series.size(), e.series.size());
        for (std::size_t b = 0; b < a.series.size(); ++b) {
            EXPECT_EQ(a.series[b].ts, e.series[b].ts) << "bucket " << b;
            EXPECT_PRED2(close, a.series[b].value, e.series[b].value) << "bucket " << b;
        }
    }
}

// The summary, row for row, against the same figures worked out from the samples (sums to their last bits);
// `samples` may name a subquery of the rows the summary is to hold.
void expectSummaryMatchesSamples(RawDb& raw, const std::string& samples = "samples")
{
    // Rounds a time down to its hour. SQLite's % keeps the sign of the dividend, so the remainder
    // is made non-negative first: 7300 gives 7300 - 100 = 7200, and -1 gives -1 - 3599 = -3600
    // instead of 0.
    const std::string grouped = "(SELECT ts - ((ts % 3600) + 3600) % 3600 AS h, bundle_id, SUM(energy_impact) AS "
                                "total, COUNT(*) AS n, MAX(energy_impact) AS peak FROM " +
                                samples + " GROUP BY h, bundle_id)";
    // Selects only disagreements, so an empty result means agreement and a failure prints both
    // sets of figures. The LEFT JOIN makes an hour and app missing from the summary show up as a
    // NULL hour.
    EXPECT_EQ(raw.rows((std::string("SELECT g.h, g.bundle_id, g.total, g.n, g.peak, s.impact_sum, s.sample_count, "
                                    "s.max_impact FROM ") +
                        grouped +
                        " g LEFT JOIN hourly_app_energy s ON s.hour = g.h AND s.bundle_id = g.bundle_id "
                        "WHERE s.hour IS NULL OR s.sample_count != g.n OR s.max_impact != g.peak "
                        "OR abs(s.impact_sum - g.total) > 1e-9 * max(1, abs(g.total))")
                           .c_str()),
              std::vector<std::string>{});
    // The join above starts from the samples and cannot see summary rows that have no samples
    // behind them. Equal row counts rule out such leftovers.
    EXPECT_EQ(raw.rows("SELECT COUNT(*) FROM hourly_app_energy"),
              raw.rows((std::string("SELECT COUNT(*) FROM ") + grouped).c_str()));
    // Battery ticks are distinct times within the hour, so a time written twice counts once, while
    // the impact total takes in the battery rows of all apps, ranked or not.
    const std::string battery = "(SELECT ts - ((ts % 3600) + 3600) % 3600 AS h, COUNT(DISTINCT ts) AS n, "
                                "SUM(energy_impact) AS total FROM " +
                                samples + " WHERE on_battery = 1 GROUP BY h)";
    EXPECT_EQ(raw.rows("SELECT hour, ticks FROM hourly_battery_ticks ORDER BY hour"),
              raw.rows("SELECT h, n FROM " + battery + " ORDER BY h"));
    // A plain inner join is enough here because the comparison just before has already checked
    // that both sides list the same hours.
    EXPECT_EQ(raw.rows("SELECT g.h, g.total, s.impact_sum FROM " + battery +
                       " g JOIN hourly_battery_ticks s ON s.hour = g.h "
                       "WHERE abs(s.impact_sum - g.total) > 1e-9 * max(1, abs(g.total))"),
              std::vector<std::string>{});
}

// Runs a real store on a database in a temporary home, with a clock the tests move by hand. The
// usual order is open(), addApps(), history() to fill `writes`, then writeThroughStore(); a
// separate RawDb connection inspects or alters the file.
class EnergyStoreTopAppsTest : public testing::Test {
protected:
    EnergyStoreTopAppsTest() : log(testing_support::testLogEnvironment(home.paths().applicationSupport())) {}

    QString dbPath() const { return QDir(home.paths().applicationSupport()).filePath("Ambrel/energy.db"); }
    std::int64_t now() const { return scheduler.now().toSecsSinceEpoch(); }
    static QDateTime at(std::int64_t seconds) { return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC); }

    EnergyStore& open()
    {
        // The old store has to be gone before the new one is built. Assigning over it would
        // construct the second store on the same file while the first was still open.
        store.reset();
        EnergyStore::Options options;
        options.ownBundleId = kOwnBundleId;
        store = std::make_unique<EnergyStore>(
            home.paths(), log, [this] { return scheduler.now(); }, options);
        return *store;
    }
    // Runs the callable on the store's own queue and hands back its result. Callers capture locals
    // by reference, which relies on the call finishing before this returns.
    template <typename F> auto onQueue(F&& f) { return store->queue().syncResult(std::forward<F>(f)); }

    // Registers the apps the store should know about. A null path is stored as no path, whereas
    // the empty path marks com.unlisted, which is skipped: it gets samples but no apps row. The
    // null test comes first so that the dereference is valid.
    void addApps()
    {
        onQueue([&] {
            for (const App& app : kApps)
                if (app.path == nullptr || *app.path != '\0')
                    store->upsertApp(app.bundleId, app.bundleId,
                                     app.path ? std::optional<QString>(app.path) : std::nullopt, at(now()));
        });
    }

    // A seeded history of 31 days up to three hours past the clock: ticks at odd seconds, sparse in the old days and
    // a few minutes apart in the last two, runs on battery, ticks written twice, and ticks exactly on the hour, at
    // the clock, and at the edges of the 30-day window's start.
    std::vector<Row> history()
    {
        // The fixed seed and the engine's standard-defined sequence, reduced with % instead of a
        // library distribution, give the same draws on each run. Adding or removing a draw shifts
        // everything generated after it.
        std::mt19937 random(20260105);
        const std::int64_t end = now() + 3 * kHour;
        std::set<std::int64_t> times;
        for (std::int64_t t = now() - 31 * kDay; t < end;) {
            times.insert(t);
            const bool recent = t > now() - 2 * kDay;
            // The leading 1 keeps the loop moving forward. Old ticks are 1 to 3000 s apart and
            // recent ones 1 to 300 s, so recent hours hold many samples while some old hours hold
            // few or none.
            t += 1 + std::int64_t(random() % (recent ? 300 : 3000));
        }
        // Edge times the random walk could miss. At the starting clock, now() - 30 * kDay is the
        // first second inside a 30-day window and the one before it is outside, while a row at
        // now() counts towards averages but not the series.
        for (std::int64_t t : {now(), now() - 1, now() - kHour, now() - 30 * kDay, now() - 30 * kDay - 1,
                               now() - 7 * kDay + 4 * kHour, now() + kHour + 1})
            times.insert(t);
        std::vector<Row> rows;
        bool onBattery = false;
        for (std::int64_t t : times) {
            if (random() % 40 == 0) onBattery = !onBattery;
            const int ticks = random() % 25 == 0 ? 2 : 1; // the second write of a time may change the power source
            for (int tick = 0; tick < ticks; ++tick) {
                const bool battery = tick == 0 ? onBattery : random() % 2 == 0;
                std::vector<Entry> entries;
                for (const App& app : kApps) {
                    if (random() % 3 != 0) continue;
                    // The factor runs from 0.2 to 2.198, so com.a with base 9 gets 1.8 to about
                    // 19.78. Impacts stay above zero, which keeps the reference's division by the
                    // total valid.
                    const double impact = app.baseImpact * (0.2 + double(random() % 1000) / 500.0);
                    entries.push_back({app.bundleId, std::nullopt, impact, std::nullopt});
                    rows.push_back({t, app.bundleId, impact, battery});
                }
                // Some ticks without entries are written as well. They add nothing to `rows`, so
                // the reference expects them to count neither as samples nor as battery time.
                // `writes` is appended to, so a second history() needs it cleared first.
                if (!entries.empty() || random() % 2 == 0) writes.push_back({t, battery, entries});
            }
        }
        return rows;
    }
    struct Tick {
        std::int64_t ts;
        bool onBattery;
        std::vector<Entry> entries;
    };
    // Replays `writes` in order as one job on the queue and leaves the list as it is, so a test
    // that writes in two parts must replace the list between the calls.
    void writeThroughStore()
    {
        onQueue([&] {
            for (const Tick& tick : writes)
                store->insertSamples(at(tick.ts), 60, tick.onBattery, tick.entries);
        });
    }

    // Every window, at moments on the hour, a second past it and in between, against the reference.
    void expectEveryWindowAgrees(const std::vector<Row>& rows)
    {
        const std::int64_t start = now();
        // The offsets rise because the clock only moves forward, and it stays moved after the
        // helper returns. The last one lies beyond the three hours of samples generated ahead of
        // the clock, so rows that began in the future have by then all passed into the series.
        for (std::int64_t offset :
             {std::int64_t(0), std::int64_t(1), std::int64_t(1777), kHour - 1, kHour, kHour + 1, 3 * kHour + 253}) {
            if (start + offset < now()) continue;
            // Advances by the difference from the present moment, not by the offset itself: going
            // from +1 to +1777 moves the clock 1776 s.
            scheduler.advance(std::chrono::seconds(start + offset - now()));
            for (EnergyTimeWindow window : EnergyTimeWindow::all()) {
                // Five apps can be ranked, so 50 cuts nothing while 3 drops some and changes the
                // shares of those that remain.
                for (int limit : {50, 3}) {
                    SCOPED_TRACE(window.rawValue().toStdString() + " at +" + std::to_string(offset) + "s, limit " +
                                 std::to_string(limit));
                    expectSameTopApps(onQueue([&] { return store->topApps(window, limit); }),
                                      expectedTopApps(rows, window, limit, now()));
                }
            }
        }
    }

    testing_support::TempHome home;
    LogManager log;
    platform::ManualScheduler scheduler;
    std::unique_ptr<EnergyStore> store;
    std::vector<Tick> writes;
};

TEST_F(EnergyStoreTopAppsTest, EveryWindowAgreesWithThePlainReadingOfTheSamplesAtAnyMoment)
{
    open();
    addApps();
    const std::vector<Row> rows = history();
    writeThroughStore();
    RawDb raw(dbPath());
    expectSummaryMatchesSamples(raw);
    expectEveryWindowAgrees(rows);
}

TEST_F(EnergyStoreTopAppsTest, AnOpenRebuildsASummaryThatDisagreesWithTheSamplesUnlessTheFileIsReadOnly)
{
    struct Case {
        const char* name;
        const char* behindTheStoresBack; // run by another connection on a complete history
        bool removesEverySeventhSecond;  // of the sample times
        bool readOnly;
    };
    const Case cases[] = {
        {"a file from before the summary", "DELETE FROM hourly_app_energy; DELETE FROM hourly_battery_ticks;", false,
         false},
        {"samples deleted by another program", "DELETE FROM samples WHERE ts % 7 = 0;", true, false},
        {"a newer version's file is only read",
         "DELETE FROM hourly_app_energy; DELETE FROM hourly_battery_ticks; CREATE TABLE gpu_samples(ts INTEGER);",
         false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store.reset();
        // The write-ahead log and shared-memory files go with the database, so that nothing from
        // the previous case is left beside the new file. The store is closed first because it
        // holds them open.
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(dbPath() + suffix);
        writes.clear();
        open();
        addApps();
        std::vector<Row> rows = history();
        writeThroughStore();
        // The store is closed before the outside change, so it is the following open() that has to
        // notice the disagreement.
        store.reset();
        {
            RawDb raw(dbPath());
            raw.exec(c.behindTheStoresBack);
        }
        // The reference loses the same rows as the SQL deletion, including both writes of a
        // repeated time.
        if (c.removesEverySeventhSecond) std::erase_if(rows, [](const Row& row) { return row.ts % 7 == 0; });

        open();
        ASSERT_EQ(store->isReadOnly(), c.readOnly);
        RawDb raw(dbPath());
        // A read-only open must leave the emptied summary empty, yet the loop below still expects
        // full answers, so these have to come from the samples themselves.
        if (c.readOnly)
            EXPECT_EQ(raw.rows("SELECT COUNT(*) FROM hourly_app_energy"), std::vector<std::string>{"0"});
        else
            expectSummaryMatchesSamples(raw);
        for (EnergyTimeWindow window : EnergyTimeWindow::all()) {
            SCOPED_TRACE(window.rawValue().toStdString());
            expectSameTopApps(onQueue([&] { return store->topApps(window, 50); }),
                              expectedTopApps(rows, window, 50, now()));
        }
    }
}

TEST_F(EnergyStoreTopAppsTest, APruneInsideAnHourKeepsTheSummaryInStepWithTheSamplesItKeeps)
{
    open();
    addApps();
    std::vector<Row> rows = history();
    // The first age is 92366 s and the second 86400 s, so the cut-off moves forward and the second
    // prune has rows of its own to remove. The first one splits an hour, whose sum, count and peak
    // must then describe only the rows that remain.
    writeThroughStore();
    // A cut-off 1234 s into an hour of dense samples, and later one exactly on an hour.
    for (const std::int64_t age : {std::int64_t(kDay + 2 * kHour - 1234), std::int64_t(kDay)}) {
        SCOPED_TRACE(age);
        onQueue([&] { store->pruneSamples(double(age)); });
        // Strictly older rows go; a sample exactly at the cut-off is kept.
        std::erase_if(rows, [&](const Row& row) { return row.ts < now() - age; });
        RawDb raw(dbPath());
        expectSummaryMatchesSamples(raw);
        // Without this, a prune that deleted everything would leave an empty summary agreeing with
        // empty samples.
        ASSERT_FALSE(raw.rows("SELECT 1 FROM samples").empty());
        for (EnergyTimeWindow window : EnergyTimeWindow::all())
            expectSameTopApps(onQueue([&] { return store->topApps(window, 50); }),
                              expectedTopApps(rows, window, 50, now()));
    }
}

TEST_F(EnergyStoreTopAppsTest, WipeEmptiesTheSummaryAndLaterTicksAreSummarisedAgain)
{
    open();
    addApps();
    // Called only to fill `writes`; the returned rows are not needed because the wipe is expected
    // to remove them.
    history();
    writeThroughStore();
    ASSERT_TRUE(onQueue([&] { return store->wipeAll(); }).ok());
    RawDb raw(dbPath());
    EXPECT_EQ(raw.rows("SELECT (SELECT COUNT(*) FROM hourly_app_energy) + (SELECT COUNT(*) FROM hourly_battery_ticks)"),
              std::vector<std::string>{"0"});

    // com.a needs an apps row to be ranked, so the apps are registered again before the new tick
    // is read back.
    addApps();
    onQueue([&] { store->insertSamples(at(now() - 2 * kDay - 5), 60, true, {{"com.a", {}, 3, {}}}); });
    expectSummaryMatchesSamples(raw);
    const auto top = onQueue([&] { return store->topApps(EnergyTimeWindow::last30d, 5); });
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0].averageImpact, 3);
    // One battery time gives one minute, and the only app has a share of 3 / 3 = 1, so it bears
    // the whole minute.
    EXPECT_EQ(top[0].batteryMinutesCost, 1);
}

TEST_F(EnergyStoreTopAppsTest, ASummaryWriteThatFailsKeepsTheSamplesAndTheNextOpenRebuilds)
{
    open();
    addApps();
    std::vector<Row> rows = history();
    // The first half goes in with a working summary and the second while summary inserts are
    // refused, which leaves a summary that is right for some hours and stale or missing for
    // others.
    const std::size_t half = writes.size() / 2;
    const std::vector<Tick> all = writes;
    writes.assign(all.begin(), all.begin() + std::ptrdiff_t(half));
    writeThroughStore();
    {
        RawDb raw(dbPath());
        raw.exec("CREATE TRIGGER refuse BEFORE INSERT ON hourly_app_energy BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    }
    writes.assign(all.begin() + std::ptrdiff_t(half), all.end());
    writeThroughStore();
    // `rows` covers both halves, so the still open store must already answer from complete data,
    // before any reopening has repaired the summary.
    for (EnergyTimeWindow window : EnergyTimeWindow::all())
        expectSameTopApps(onQueue([&] { return store->topApps(window, 50); }),
                          expectedTopApps(rows, window, 50, now()));

    RawDb raw(dbPath());
    // The trigger has to go before the reopening, since a rebuild inserts into the very table it
    // guards.
    raw.exec("DROP TRIGGER refuse;");
    open();
    expectSummaryMatchesSamples(raw);
    expectEveryWindowAgrees(rows);
}

TEST_F(EnergyStoreTopAppsTest, APruneInStepsKeepsWhatOneDeleteKeepsAndAnInterruptedOneResumesAtTheNextStart)
{
    // Ordering by all the selected columns gives repeated times a settled order, so two databases
    // with the same rows yield equal lists.
    const char* samplesInOrder = "SELECT ts, bundle_id, energy_impact, on_battery FROM samples ORDER BY ts, bundle_id, "
                                 "energy_impact, on_battery";
    // Folds both summary tables into one list, with 'ticks' in the bundle id column. The lists are
    // later compared as text, without the tolerance used elsewhere, so the sums have to come out
    // alike however the prune was divided.
    const char* summary = "SELECT hour, bundle_id, impact_sum, sample_count, max_impact FROM hourly_app_energy "
                          "UNION ALL SELECT hour, 'ticks', ticks, 0, 0 FROM hourly_battery_ticks ORDER BY 1, 2";
    // A cut-off 1234 s into an hour, a day after the history's first sample.
    const double age = double(30 * kDay - 1234);
    open();
    addApps();
    history();
    writeThroughStore();
    store.reset(); // the close copies the log into the file
    // Each case starts from this copy of the unpruned file, so differences in the outcome can come
    // only from how the prune was carried out.
    const QString whole = dbPath() + ".whole";
    ASSERT_TRUE(QFile::copy(dbPath(), whole));
    open();
    onQueue([&] { store->pruneSamples(age); });
    std::vector<std::string> keptSamples;
    std::vector<std::string> keptSummary;
    {
        RawDb raw(dbPath());
        keptSamples = raw.rows(samplesInOrder);
        keptSummary = raw.rows(summary);
    }

    struct Case {
        const char* name;
        // The row limit given to each step. A tick can hold up to nine rows at one time, so a
        // limit of 2 makes a step end in the middle of a tick.
        int maxRows;
        bool closedAfterTheFirstStep;
    };
    const Case cases[] = {
        {"steps of 20 rows", 20, false},
        {"steps smaller than a tick", 2, false},
        {"a run stopped after its first step and resumed by the next start", 20, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store.reset();
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(dbPath() + suffix);
        ASSERT_TRUE(QFile::copy(whole, dbPath()));
        open();
        // Computed once per case so that all steps share one cut-off, including those made after
        // the store is reopened.
        const std::int64_t cutoff = store->pruneCutoff(age);
        // Reaches the store through the fixture's pointer on each call, so the same lambda works
        // on the new store after open() replaces the old one.
        const auto step = [&] {
            return onQueue([&] { return store->pruneBatch(EnergyStore::PruneTable::samples, cutoff, c.maxRows); });
        };
        int steps = 0;
        if (c.closedAfterTheFirstStep) {
            // The first step must report that more remains; otherwise there would be no
            // interrupted prune to resume.
            ASSERT_TRUE(step());
            ++steps;
            open();
            RawDb raw(dbPath());
            expectSummaryMatchesSamples(raw);
        }
        // The bound ends the test if pruneBatch keeps reporting more work without finishing. The
        // final call, which returns false, is not counted.
        while (step())
            ASSERT_LT(++steps, 100'000);
        // Shows that the work really was divided. The old days average a tick each 1500 s, about
        // 58 a day with some three rows each, so a day's worth takes well over three steps even at
        // 20 rows.
        EXPECT_GT(steps, 3);
        RawDb raw(dbPath());
        EXPECT_EQ(raw.rows(samplesInOrder), keptSamples);
        EXPECT_EQ(raw.rows(summary), keptSummary);
    }
}

TEST_F(EnergyStoreTopAppsTest, RowsAtTimesNoClockGivesStayOutOfTheSummaryAndNoOpenFails)
{
    open();
    addApps();
    const std::vector<Row> rows = history();
    writeThroughStore();
    store.reset();
    {
        // Another program's rows: at the 64-bit edges and a fractional second of 1970.
        RawDb raw(dbPath());
        // Rounding the smallest 64-bit time down to its hour would fall below the integer range,
        // and 1000.5 is kept as a real number, so these rows test the hour arithmetic as well as
        // the window limits.
        raw.exec("INSERT INTO samples(ts, bundle_id, energy_impact, window_s, on_battery) VALUES "
                 "(-9223372036854775808, 'com.a', 5, 60, 1), (-9223372036854775000, 'com.b', 5, 60, 0), "
                 "(9223372036854775807, 'com.a', 5, 60, 1), (1000.5, 'com.a', 5, 60, 1);");
    }
    // The rows the summary is expected to hold: integer times from 0 to 1e12. This leaves out all
    // four inserted rows but none of those from history().
    const std::string clockTimes = "(SELECT * FROM samples WHERE typeof(ts) = 'integer' AND ts BETWEEN 0 AND 1e12)";
    // The second round opens the file as the first one left it, so a rebuild that failed or logged
    // something on each start would show up.
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        open();
        EXPECT_THAT(testing_support::loggedMessageStrings(log), testing::IsEmpty());
        RawDb raw(dbPath());
        expectSummaryMatchesSamples(raw, clockTimes);
        EXPECT_EQ(raw.one("SELECT COUNT(*) FROM samples"), std::to_string(rows.size() + 4)) << "no row lost";
        // `rows` does not contain the inserted samples, so the one at the largest 64-bit time must
        // not reach the answer, although ordinary samples a little ahead of the clock do.
        for (EnergyTimeWindow window : EnergyTimeWindow::all())
            expectSameTopApps(onQueue([&] { return store->topApps(window, 50); }),
                              expectedTopApps(rows, window, 50, now()));
    }
    onQueue([&] { store->pruneSamples(double(30 * kDay)); });
    RawDb raw(dbPath());
    // Three of the four inserted rows lie before the cut-off and must be deleted. The one at the
    // largest time is newer than it, so the check below still needs the clockTimes filter.
    EXPECT_EQ(raw.one("SELECT COUNT(*) FROM samples WHERE ts < 0 OR ts = 1000.5"), "0") << "the old ones go";
    expectSummaryMatchesSamples(raw, clockTimes);
}

} // namespace
