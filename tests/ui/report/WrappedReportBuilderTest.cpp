/*
 * Checks the yearly report against a real energy store filled with hand-made days, app rollups and
 * samples. A build reads the history on the store's queue and hands the report over through the
 * scheduler, so the fixture first drains the queue and then runs the pending main-thread work. The
 * battery readings passed to a build stand in where the history has no value, and fixed defaults
 * stand in where the readings have none. Several tests add days between builds to show which value
 * wins.
 */
#include "ui/report/WrappedReportBuilder.h"

#include "energy/DayKeyFormatter.h"
#include "foundation/LogManager.h"
#include "platform/ManualScheduler.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestLogEnvironment.h"

#include <gtest/gtest.h>

#include <memory>

using namespace energy;
using namespace foundation;

using namespace report;

namespace {

using Day = EnergyStore::DailyBatterySnapshot;
using Readings = WrappedReport::BatteryReadings;

// A real store in a temporary home, its days keyed in UTC, "now" mid-June 2026.
class WrappedReportBuilderTest : public testing::Test {
protected:
    // The store asks the scheduler for the time at each call of the lambda, so it and the report
    // builder share one clock.
    WrappedReportBuilderTest()
        : log(testing_support::testLogEnvironment(home.paths().applicationSupport())),
          store(
              home.paths(), log, [this] { return scheduler.now(); }, options(keys))
    {
    }

    // The options keep the address of the formatter, so it has to outlive the store.
    static EnergyStore::Options options(const DayKeyFormatter& keys)
    {
        EnergyStore::Options o;
        o.ownBundleId = QStringLiteral("io.tarnwick.ambrel");
        o.dayKeys = &keys;
        return o;
    }

    // Starts from an empty day, so a test names just the fields it is about. The store is written
    // on its own queue, and sync returns after the block has run, which keeps the captured
    // references valid and the row in place for the next build.
    void addDay(const QString& key, const std::function<void(Day&)>& fill)
    {
        Day day = Day::empty(key);
        fill(day);
        store.queue().sync([&] { store.upsertDailyBattery(day); });
    }

    // One day of an app's rollups: `samples` samples averaging `impact`.
    void addAppDay(const QString& bundleId, const QString& key, double impact, int samples,
                   const QString& path = QString())
    {
        // The app's name and path are stored apart from its rollups, so both are written in one
        // block. The name is the bundle id in capitals, which is where \"COM.A\" comes from in the
        // ranking test. The INSERT names no columns, so its values must follow the table's column
        // order.
        store.queue().sync([&] {
            store.upsertApp(bundleId, bundleId.toUpper(),
                            path.isEmpty() ? QStringLiteral("/Applications/%1.app").arg(bundleId) : path,
                            scheduler.now());
            store.exec(QStringLiteral("INSERT INTO daily_app_rollups VALUES('%1', '%2', %3, %3, %4, %4);")
                           .arg(key, bundleId)
                           .arg(impact)
                           .arg(samples)
                           .toUtf8()
                           .constData());
        });
    }

    // Builds as the developer tools do and takes the report from the main thread.
    WrappedReport build(int year, const Readings& readings = {})
    {
        // Stays empty until the callback runs, which tells a missing delivery from a report full
        // of zeros.
        std::optional<WrappedReport> got;
        buildWrappedReport(store, scheduler, log, owner, year, readings, [&](WrappedReport r) { got = std::move(r); });
        // An empty block on the queue returns once the build queued before it is done. The
        // finished report then waits in the scheduler, so nothing may have arrived yet.
        store.queue().sync([] {});
        EXPECT_FALSE(got) << "delivered before the main thread ran";
        scheduler.runPending();
        EXPECT_TRUE(got);
        // A failed delivery is already recorded above; the default report lets the caller's checks
        // go on without reading an empty optional.
        return got.value_or(WrappedReport{});
    }

    // Members are built in this order, and the store depends on all four before it: home,
    // scheduler, day keys and log.
    testing_support::TempHome home;
    platform::ManualScheduler scheduler{QDateTime(QDate(2026, 6, 15), QTime(12, 0), Qt::UTC)};
    DayKeyFormatter keys{QTimeZone::utc()};
    LogManager log;
    EnergyStore store;
    std::shared_ptr<int> owner = std::make_shared<int>(0);
};

TEST_F(WrappedReportBuilderTest, AnEmptyHistoryGivesEveryFallback)
{
    // The readings are, in order, health percent, cycle count, design capacity, maximum capacity
    // and voltage. Zero counts as missing for the health, the capacities and the voltage, so the
    // fixed values below apply.
    const WrappedReport report = build(2026, {0, 0, 0, 0, 0});
    EXPECT_EQ(report.schemaVersion, 1);
    EXPECT_EQ(report.year, 2026);
    EXPECT_EQ(report.activeDays, 0);
    EXPECT_EQ(report.totalEnergyJoules, 0);
    EXPECT_EQ(report.chargeCycles, 0);
    EXPECT_EQ(report.peakHourOfDay, 13);
    EXPECT_EQ(report.peakMonth, 6); // the month of today, the window's end
    EXPECT_TRUE(report.topApps.empty());
    EXPECT_EQ(report.batteryHealth, (WrappedReport::BatterySnapshot{100, 0, 6000, 6000}));
}

TEST_F(WrappedReportBuilderTest, ActiveDaysCountAnyActivityWhileIdleDaysStillCount)
{
    // Each of these four days has a single kind of activity, so every kind must be enough by
    // itself to reach 4.
    addDay("2025-03-01", [](Day& d) { d.onBatteryMinutes = 10; });
    addDay("2025-03-02", [](Day& d) { d.onACMinutes = 10; });
    addDay("2025-03-03", [](Day& d) { d.screenOnMinutes = 10; });
    addDay("2025-03-04", [](Day& d) { d.batteryConsumedPct = 0.5; });
    // Idle, yet its cycle count, capacities and health are the latest.
    addDay("2025-03-05", [](Day& d) {
        d.cycleCountEnd = 300;
        d.maxCapacityMah = 4100;
        d.designCapacityMah = 4500;
        d.healthPct = 91;
    });
    addDay("2024-12-31", [](Day& d) { d.onBatteryMinutes = 600; }); // another year
    // The readings differ from the history on purpose: 91, 300, 4500 and 4100 all come from the
    // idle day, and none of 80, 7 or 9999 may show through.
    const WrappedReport report = build(2025, {80, 7, 9999, 9999, 12});
    EXPECT_EQ(report.activeDays, 4);
    EXPECT_EQ(report.batteryHealth, (WrappedReport::BatterySnapshot{91, 300, 4500, 4100}));
}

TEST_F(WrappedReportBuilderTest, EnergyIsTheConsumedShareOfTheCapacityAtTheVoltage)
{
    // Percentages add up over the days and may pass 100: 150 + 100 = 250 % is two and a half full
    // batteries. With 6000 mAh at 11.4 V that is 2.5 × 6 × 11.4 × 3600 = 615600 J.
    addDay("2025-05-01", [](Day& d) { d.batteryConsumedPct = 150; });
    addDay("2025-05-02", [](Day& d) { d.batteryConsumedPct = 100; });
    struct Case {
        const char* name;
        Readings readings;
        double joules;
    };
    // S = 250 %: 2.5 × D / 1000 × V × 3600.
    const Case cases[] = {
        {"no design capacity anywhere: 6000 mAh at 11.4 V", {0, 0, 0, 0, 0}, 615600},
        {"the battery's design capacity", {0, 0, 5000, 0, 0}, 513000},
        {"a voltage of exactly 3.0 counts as missing", {0, 0, 6000, 0, 3.0}, 615600},
        {"3.1 V is used as it is", {0, 0, 6000, 0, 3.1}, 167400},
        {"a voltage that is not a number", {0, 0, 6000, 0, std::nan("")}, 615600},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(build(2025, c.readings).totalEnergyJoules, c.joules, 1e-6) << c.name;

    // The history's design capacity wins over the battery's: the latest day that has one.
    addDay("2025-05-03", [](Day& d) { d.designCapacityMah = 4000; });
    // The later 5000 beats both the earlier 4000 and the reading of 6000, and the voltage still
    // comes from the reading: 2.5 × 5 × 10 × 3600 = 450000 J.
    addDay("2025-05-04", [](Day& d) { d.designCapacityMah = 5000; });
    EXPECT_NEAR(build(2025, {0, 0, 6000, 0, 10}).totalEnergyJoules, 2.5 * 5 * 10 * 3600, 1e-6);
}

TEST_F(WrappedReportBuilderTest, CyclesRunFromTheFirstToTheLastCountAndTheSnapshotTakesTheLatest)
{
    // The counts go up and then down. The 12 cycles are 312 − 300, highest less lowest, where the
    // last day less the first would give 5. The snapshot takes 305 from the latest day and ignores
    // the reading of 999.
    addDay("2025-02-01", [](Day& d) { d.cycleCountEnd = 300; });
    addDay("2025-02-02", [](Day& d) { d.cycleCountEnd = 312; });
    addDay("2025-02-03", [](Day& d) { d.cycleCountEnd = 305; });
    const WrappedReport report = build(2025, {0, 999, 0, 0, 0});
    EXPECT_EQ(report.chargeCycles, 12);
    EXPECT_EQ(report.batteryHealth.cycleCount, 305);
}

TEST_F(WrappedReportBuilderTest, ThePeakMonthHasTheLargestScore)
{
    // A day without a consumed percent scores its minutes on battery.
    addDay("2025-01-10", [](Day& d) { d.onBatteryMinutes = 45; });
    // The 500 minutes do not count, because this day has a consumed percent. March stands at 3.5 +
    // 40 = 43.5 and loses to January's 45 until the two minutes of a third day are added.
    addDay("2025-03-10", [](Day& d) {
        d.batteryConsumedPct = 3.5;
        d.onBatteryMinutes = 500;
    });
    addDay("2025-03-11", [](Day& d) { d.batteryConsumedPct = 40; });
    EXPECT_EQ(build(2025).peakMonth, 1);
    addDay("2025-03-12", [](Day& d) { d.onBatteryMinutes = 2; });
    EXPECT_EQ(build(2025).peakMonth, 3); // 3.5 + 40 + 2 = 45.5 over 45
}

TEST_F(WrappedReportBuilderTest, TopAppsAreTheFirstFiveWithSharesOfAllAggregates)
{
    addDay("2025-07-01", [](Day& d) {
        d.batteryConsumedPct = 100;
        d.onBatteryMinutes = 10;
    });
    // Impacts 40, 25, 15, 10, 5, 3, 2: 100 in all.
    const std::pair<const char*, double> apps[] = {{"com.a", 40}, {"com.b", 25}, {"com.c", 15}, {"com.d", 10},
                                                   {"com.e", 5},  {"com.f", 3},  {"com.g", 2}};
    for (const auto& [id, impact] : apps)
        addAppDay(id, "2025-07-01", impact, 1);
    // Adds a second active day to com.a without changing its impact, hence the 2 at the end of its
    // expected summary.
    addAppDay("com.a", "2025-07-02", 0, 1);
    // If this impact reached the total, com.a's share would fall from 40 of 100 to 40 of 600.
    addAppDay("com.apple.system", "2025-07-01", 500, 1, "/System/Library/CoreServices/X.app"); // never ranked

    const WrappedReport report = build(2025, {0, 0, 6000, 0, 10});
    ASSERT_EQ(report.topApps.size(), 5u);
    // One full battery of 6000 mAh at 10 V is 216000 J, of which com.a gets 0.4, or 86400 J. The
    // sixth and seventh apps are not listed but stay in the divisor; without them the share would
    // be 40 of 95.
    const double total = 1.0 * 6 * 10 * 3600;
    EXPECT_EQ(report.topApps[0], (WrappedReport::AppSummary{"com.a", "COM.A", 0.4 * total, 4, 2}));
    // 0.25 of 10 minutes is 2.5, rounded away from zero; so is 0.05 of them.
    EXPECT_EQ(report.topApps[1].batteryMinutesAttributed, 3);
    EXPECT_EQ(report.topApps[2].bundleId, "com.c");
    EXPECT_NEAR(report.topApps[2].totalEnergyJoules, 0.15 * total, 1e-6);
    EXPECT_EQ(report.topApps[4].bundleId, "com.e");
    EXPECT_EQ(report.topApps[4].batteryMinutesAttributed, 1);
}

TEST_F(WrappedReportBuilderTest, AppsWithoutImpactGetNothing)
{
    addDay("2025-07-01", [](Day& d) {
        d.batteryConsumedPct = 10;
        d.onBatteryMinutes = 60;
    });
    // Both apps have samples, yet their impacts sum to 0, so a plain share would be 0 / 0. The
    // figures have to be 0 and not NaN.
    addAppDay("com.a", "2025-07-01", 0, 4);
    addAppDay("com.b", "2025-07-01", 0, 2);
    for (const WrappedReport::AppSummary& app : build(2025).topApps) {
        EXPECT_EQ(app.totalEnergyJoules, 0);
        EXPECT_EQ(app.batteryMinutesAttributed, 0);
    }
}

TEST_F(WrappedReportBuilderTest, TheSnapshotFallsBackAndCapsHealth)
{
    // Each snapshot field is resolved by itself: the design capacity comes from the first day, the
    // health from the second, cut from 104 to 100, and the maximum capacity of 4000 from the
    // readings.
    addDay("2025-08-01", [](Day& d) { d.designCapacityMah = 5100; });
    addDay("2025-08-02", [](Day& d) { d.healthPct = 104; }); // the health day lacks a design capacity
    EXPECT_EQ(build(2025, {0, 0, 0, 4000, 0}).batteryHealth, (WrappedReport::BatterySnapshot{100, 0, 5100, 4000}));
    // No day of 2024 is stored, so the readings decide: 120 is capped at 100, −4 counts as missing
    // and becomes 100, and 64 is taken as it is.
    EXPECT_EQ(build(2024, {120, 3, 0, 0, 0}).batteryHealth, (WrappedReport::BatterySnapshot{100, 3, 6000, 6000}));
    EXPECT_EQ(build(2024, {-4, 3, 0, 0, 0}).batteryHealth.healthPercent, 100);
    EXPECT_EQ(build(2024, {64, 3, 0, 0, 0}).batteryHealth.healthPercent, 64);
}

TEST_F(WrappedReportBuilderTest, TheWindowEndsTodayForTheCurrentYearAndOnTheLastDayForAnother)
{
    // The scheduler stands at 15 June 2026, and keys of the form year-month-day sort as text in
    // date order, so a window is just a first and a last key.
    EXPECT_EQ(wrappedYearWindow(2026, scheduler.now(), keys).lastKey, "2026-06-15");
    EXPECT_EQ(wrappedYearWindow(2026, scheduler.now(), keys).firstKey, "2026-01-01");
    EXPECT_TRUE(wrappedYearWindow(2026, scheduler.now(), keys).isCurrentYear);
    EXPECT_EQ(wrappedYearWindow(2025, scheduler.now(), keys).lastKey, "2025-12-31");
    EXPECT_FALSE(wrappedYearWindow(2025, scheduler.now(), keys).isCurrentYear);
    // A later year starts after it ends, so the range reads find nothing.
    addDay("2026-06-01", [](Day& d) { d.onBatteryMinutes = 10; });
    EXPECT_EQ(wrappedYearWindow(2027, scheduler.now(), keys).lastKey, "2026-06-15");
    EXPECT_EQ(build(2027).activeDays, 0);
    EXPECT_EQ(build(2026).activeDays, 1);
}

TEST_F(WrappedReportBuilderTest, ThePeakHourComesFromTheSamplesOnlyForTheCurrentYear)
{
    // 09:00 UTC, with an impact of 50. The second sample, at 04:00 UTC, has 5, so the earlier hour
    // must lose.
    const QDateTime tick = scheduler.now().addSecs(-3 * 3600);
    store.queue().sync([&] {
        store.insertSamples(tick, 60, true, {{"com.a", {}, 50.0, {}}});
        store.insertSamples(tick.addSecs(-5 * 3600), 60, true, {{"com.a", {}, 5.0, {}}});
    });
    // The hour is local time, although the days are keyed in UTC. Converting the tick here keeps
    // the check independent of the machine's time zone.
    EXPECT_EQ(build(2026).peakHourOfDay, tick.toLocalTime().time().hour());
    // The samples are of this June, whatever year is asked for: another year takes the fallback.
    EXPECT_EQ(build(2025).peakHourOfDay, 13);
}

TEST_F(WrappedReportBuilderTest, ABuildAskedOnTheStoresQueueIsRefusedWithoutWaiting)
{
    addDay("2026-06-01", [](Day& d) { d.batteryConsumedPct = 50; });
    std::optional<WrappedReport> got;
    // The build is asked for from inside a block of the queue it would have to use; waiting for
    // that queue here would never end. The caller still gets a report, through the scheduler as
    // usual.
    store.queue().sync([&] {
        buildWrappedReport(store, scheduler, log, owner, 2026, {}, [&](WrappedReport r) { got = std::move(r); });
    });
    scheduler.runPending();
    ASSERT_TRUE(got);
    // The stored day consumed 50 %, so an energy of 0 shows that the history was not read.
    EXPECT_EQ(got->totalEnergyJoules, 0); // the report of no history
    EXPECT_EQ(got->batteryHealth.designCapacityMAh, 6000);
}

TEST_F(WrappedReportBuilderTest, NoReportReachesAnOwnerThatHasGone)
{
    bool delivered = false;
    buildWrappedReport(store, scheduler, log, owner, 2026, {}, [&](WrappedReport) { delivered = true; });
    // Drops the test's reference while the delivery is still to come. The builder must not keep
    // the owner alive, and the check for it has to hold when the scheduler runs the delivery.
    owner.reset();
    store.queue().sync([] {});
    scheduler.runPending();
    EXPECT_FALSE(delivered);
}

} // namespace
