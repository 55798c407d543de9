/*
 * Tests the aggregator that turns battery readings into one stored row per day, thins level and
 * temperature samples, rolls app energy up by day and prunes old rows. Rig joins it to a battery
 * model on fakes and to a real SQLite store, with a manual scheduler for time and posts. The
 * battery reads and the store work on queues of their own and hand results back as posts, so tests
 * act through Rig's helpers, which settle both sides before rows are compared. The wall clock, the
 * current zone and the zone of the day keys can be set apart from each other.
 */
#include "energy/EnergyDailyAggregator.h"

#include "battery/BatteryService.h"
#include "energy/EnergyStore.h"
#include "platform/BackgroundWork.h"
#include "platform/ManualScheduler.h"
#include "platform/NotificationCenter.h"
#include "platform/SleepWake.h"
#include "tests/battery/FakeMac.h"
#include "tests/energy/RawDb.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QtCore/QFile>

#include <sqlite3.h>

#include <future>
#include <memory>
#include <string>

using namespace energy;
using namespace battery;

using testing::ElementsAre;
using testing::IsEmpty;
using Snapshot = EnergyStore::DailyBatterySnapshot;
using Dictionary = platform::Value::Dictionary;
using std::chrono::hours;
using std::chrono::milliseconds;
using std::chrono::minutes;
using std::chrono::seconds;

namespace {

// The Mac's wall clock, which the user may set back or forward, over the manual scheduler's timers and posts.
class AdjustableClock final : public platform::Scheduler {
public:
    explicit AdjustableClock(platform::ManualScheduler& timers) : timers_(timers) {}
    // Shifts add up, and a negative one sets the clock back. Just now() changes: elapsed() and the
    // timers follow the manual scheduler, so a shift neither fires nor delays a timer.
    void setBy(platform::Duration shift) { offset_ += shift; }

    QDateTime now() const override { return timers_.now().addMSecs(offset_.count()); }
    platform::Duration elapsed() const override { return timers_.elapsed(); }
    platform::TimerHandle schedule(platform::Duration delay, platform::Task task) override
    {
        return timers_.schedule(delay, std::move(task));
    }
    platform::TimerHandle scheduleRepeating(platform::Duration interval, platform::Task task) override
    {
        return timers_.scheduleRepeating(interval, std::move(task));
    }
    void post(platform::Task task) override { timers_.post(std::move(task)); }

private:
    platform::ManualScheduler& timers_;
    platform::Duration offset_{0};
};

QDateTime utc(int year, int month, int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), QTimeZone::utc());
}

std::string text(const std::optional<int>& v)
{
    return v ? std::to_string(*v) : "-";
}

// QString::number keeps six significant digits, so an average of 181 / 6 prints as 30.1667 in the
// expected lines.
std::string text(const std::optional<double>& v)
{
    return v ? QString::number(*v).toStdString() : "-";
}

// One day's row in a line, so a failing comparison shows every field.
std::string describe(const std::optional<Snapshot>& s)
{
    if (!s) return "<no row>";
    // The explicit optional picks the overload for doubles, so a consumption of 12.5 keeps its
    // fraction.
    return "pct " + text(s->startPct) + ">" + text(s->endPct) + " [" + text(s->minPct) + "," + text(s->maxPct) +
           "] consumed " + text(std::optional<double>(s->batteryConsumedPct)) + " | min bat " +
           std::to_string(s->onBatteryMinutes) + " ac " + std::to_string(s->onACMinutes) + " screen " +
           std::to_string(s->screenOnMinutes) + " | temp avg " + text(s->avgTempC) + " [" + text(s->minTempC) + "," +
           text(s->maxTempC) + "] n " + std::to_string(s->tempSampleCount) + " | cycles " + text(s->cycleCountEnd) +
           " cap " + text(s->maxCapacityMah) + "/" + text(s->designCapacityMah) + " health " + text(s->healthPct);
}

struct RigOptions {
    QDateTime start = utc(2026, 1, 5, 9, 0);
    QTimeZone zone = QTimeZone::utc(); // the day keys' frozen zone, and the current zone at first
    PowerSourceDescription power = PowerSourceDescription::onBattery(80);
    bool smartBattery = true; // temperature 30.5 °C, 120 cycles, 4600 of 5000 mAh (92 %)
    // Laid over the default properties by key, so a test can change one value, such as the
    // current, and keep the rest.
    Dictionary smartBatteryExtra;
    int pruneBatchRows = EnergyDailyAggregator::kPruneBatchRows;
};

// A battery model on the fakes of tests/battery, a real store in a temporary home, and the aggregator, all on one
// manual scheduler whose wall clock can be set.
class Rig {
public:
    explicit Rig(RigOptions options = {})
        : start(options.start), scheduler(options.start), clock(scheduler), dayKeys(options.zone),
          currentZone(options.zone)
    {
        mac.setPowerSource(options.power);
        if (options.smartBattery) {
            Dictionary properties{{"DesignCapacity", 5000},
                                  {"NominalChargeCapacity", 4600},
                                  {"AppleRawCurrentCapacity", 3000},
                                  {"CycleCount", 120},
                                  {"Voltage", 12000},
                                  {"InstantAmperage", -1000},
                                  {"Temperature", 3050}};
            for (const auto& [key, value] : options.smartBatteryExtra)
                properties[key] = value;
            smartBattery = mac.registry.add(QStringLiteral("AppleSmartBattery"), properties);
        }
        EnergyStore::Options storeOptions;
        storeOptions.dayKeys = &dayKeys;
        // The lambda reads the adjustable clock through this, so the store follows a clock shift
        // and a Rig must stay at the address it was built at.
        store = std::make_unique<EnergyStore>(
            mac.home.paths(), *mac.logger, [this] { return clock.now(); }, storeOptions);
        // Gets the manual scheduler, not the clock: a shift of the wall clock reaches the store
        // and the aggregator but not the battery model.
        battery = std::make_unique<BatteryService>(mac.powerSources, mac.registry, mac.systemInfo, *mac.smc,
                                                   *mac.defaults, scheduler, *mac.logger);
        // The zone is asked for through a function, so a test can change currentZone later and the
        // next rollup follows it, while dayKeys keeps the zone it was built with.
        aggregator = std::make_unique<EnergyDailyAggregator>(
            EnergyDailyAggregator::Dependencies{clock, notifications, *mac.logger, *store, dayKeys,
                                                [this] { return currentZone; }, options.pruneBatchRows});
    }

    // Starting also runs a catch-up of the app rollup, so samples and a changed zone have to be in
    // place before this call to count in it.
    void startAggregator()
    {
        aggregator->start(*battery);
        settle();
    }

    // Waits for the battery model's reads and the store's queue, and runs what they and the aggregator posted,
    // until nothing is left.
    void settle()
    {
        // One pass is not enough: a task run by the scheduler can queue new work, and that work
        // can post again. The loop ends after a pass that waited for both queues and then found
        // nothing to run.
        do {
            battery->readQueue().sync([] {});
            store->queue().sync([] {});
        } while (scheduler.runPending() > 0);
    }
    // One timer deadline at a time, so each battery read lands at the time its timer fired.
    void advance(platform::Duration duration)
    {
        // The end is fixed first, then time moves from deadline to deadline: 20 s with a timer due
        // at 12 s moves 12 s, settles, then moves the remaining 8. A deadline exactly at the end
        // is included, and the next one is asked for after each step because a timer may have set
        // a new one.
        const platform::Duration until = scheduler.elapsed() + duration;
        settle();
        for (auto next = scheduler.nextDeadline(); next && *next <= until; next = scheduler.nextDeadline()) {
            scheduler.advance(*next - scheduler.elapsed());
            settle();
        }
        scheduler.advance(until - scheduler.elapsed());
        settle();
    }
    // The tick comes after the time has passed, so it sees the whole duration as its interval.
    // With zero it makes a first tick that adds no minutes.
    void tickAfter(platform::Duration duration)
    {
        advance(duration);
        aggregator->tick();
        settle();
    }

    // The rollup and its prunes, run on the store's queue, and the log line they hand back.
    void rollUp()
    {
        // Works on an aggregator that has not been started, which lets the rollup and retention
        // tests run without ticks or level samples of its own.
        aggregator->rollUpAppEnergy();
        settle();
    }

    void setPower(const PowerSourceDescription& description)
    {
        mac.setPowerSource(description);
        battery->refresh();
        settle();
    }
    void setPercent(std::int64_t percent) { setPower(PowerSourceDescription::onBattery(percent)); }
    void setTemperature(double celsius)
    {
        // The registry holds hundredths of a degree: 30.5 is stored as 3050. This needs the smart
        // battery entry, so it does not go with smartBattery set to false.
        mac.registry.setProperty(smartBattery, QStringLiteral("Temperature"), static_cast<std::int64_t>(celsius * 100));
        battery->refreshHealthMetrics();
        settle();
    }
    void postScreens(const char* name) { notifications.post(QString::fromLatin1(name)); }

    std::optional<Snapshot> day(const QString& key)
    {
        return store->queue().syncResult([&] { return store->dailyBatterySnapshot(key); });
    }
    std::string dayText(const char* key) { return describe(day(QString::fromLatin1(key))); }

    void addSample(const QDateTime& ts, const char* bundleId, double impact = 10)
    {
        SystemStatsBridge::RawEntry entry;
        entry.bundleId = QString::fromLatin1(bundleId);
        entry.energyImpact = impact;
        store->queue().sync([&] { store->insertSamples(ts, 60, true, {entry}); });
    }

    // Every row of a query on a second connection, columns joined by "|".
    std::vector<std::string> rows(const std::string& sql)
    {
        // Opened for writing because one test sends an UPDATE through here, which returns no rows.
        // The connection sees what the store has committed, so its queue has to be settled first.
        return RawDb(store->dbURL().value_or(QString()), SQLITE_OPEN_READWRITE).rows(sql);
    }
    // The level samples as "seconds since the rig's start|pct|charging|plugged".
    std::vector<std::string> levelSamples()
    {
        const std::string sql = "SELECT ts - " + std::to_string(start.toSecsSinceEpoch()) +
                                ", pct, charging, plugged FROM level_samples ORDER BY ts";
        return rows(sql.c_str());
    }
    std::vector<std::string> appRollups()
    {
        return rows("SELECT date, bundle_id, sample_count FROM daily_app_rollups ORDER BY date, bundle_id");
    }
    // The aggregator's own log lines.
    std::vector<QString> aggregatorLog()
    {
        std::vector<QString> out;
        for (const QString& line : mac.logLines())
            if (line.startsWith(QStringLiteral("⚡️ DailyAggregator"))) out.push_back(line);
        return out;
    }

    // The order of the members matters: they are built from the top and destroyed from the bottom.
    // The clock refers to the scheduler above it, and the aggregator, declared last, goes before
    // the battery model and the store it uses.
    QDateTime start;
    FakeMac mac; // its own scheduler is left unused
    platform::ManualScheduler scheduler;
    AdjustableClock clock;
    platform::NotificationCenter notifications;
    DayKeyFormatter dayKeys;
    QTimeZone currentZone;
    platform::RegistryEntryId smartBattery{};
    std::unique_ptr<EnergyStore> store;
    std::unique_ptr<BatteryService> battery;
    std::unique_ptr<EnergyDailyAggregator> aggregator;
};

const char* kToday = "2026-01-05";

// --- the day's minutes -----------------------------------------------------------------------------------------

TEST(EnergyDailyAggregatorTest, EachTickCreditsWholeMinutesByPowerAndItsFullSecondsOfScreen)
{
    // Power minutes are cut to whole ones at each tick, while screen time is summed across ticks
    // and cut for the row. Two ticks of 90 s give 1 + 1 minutes but 180 s of screen, 3 minutes;
    // two of 59.9 s give no minute but nearly 120 s of screen, 1 minute. An interval above ten
    // minutes counts as ten, so three hours of sleep are not credited in full.
    struct Case {
        const char* name;
        PowerSourceDescription power;
        platform::Duration spacing;
        int ticks;
        int onBattery, onAC, screen;
    };
    const Case cases[] = {
        {"60 s on battery: a minute each", PowerSourceDescription::onBattery(80), seconds(60), 3, 3, 0, 3},
        {"300 s on AC: five minutes each", PowerSourceDescription::onAC(80), seconds(300), 2, 0, 10, 10},
        {"59.9 s: no minute, and no remainder carried; the screen keeps its fraction",
         PowerSourceDescription::onBattery(80), milliseconds(59900), 2, 0, 0, 1},
        {"12 s quick retries: screen time only", PowerSourceDescription::onBattery(80), seconds(12), 5, 0, 0, 1},
        {"90 s: one minute and 90 s of screen", PowerSourceDescription::onBattery(80), seconds(90), 2, 2, 0, 3},
        {"three hours asleep count ten minutes", PowerSourceDescription::onBattery(80), hours(3), 1, 10, 0, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RigOptions options;
        options.power = c.power;
        Rig rig(options);
        rig.startAggregator();
        rig.tickAfter(seconds(0));
        for (int i = 0; i < c.ticks; ++i)
            rig.tickAfter(c.spacing);
        const auto row = rig.day(QString::fromLatin1(kToday));
        ASSERT_TRUE(row);
        EXPECT_EQ(row->onBatteryMinutes, c.onBattery);
        EXPECT_EQ(row->onACMinutes, c.onAC);
        EXPECT_EQ(row->screenOnMinutes, c.screen);
    }
}

// The state is read at the tick, not followed in between. The screen is awake for the first 30 of
// 120 s and none are credited; in the next 120 s it is awake for the last 20 and the whole
// interval counts.
TEST(EnergyDailyAggregatorTest, TheScreensStateAtATickDecidesItsWholeInterval)
{
    Rig rig;
    rig.postScreens(platform::kWorkspaceScreensDidSleepNotification);
    EXPECT_FALSE(rig.aggregator->screenIsAsleep()) << "not observed before start";
    rig.startAggregator();
    rig.tickAfter(seconds(0));

    rig.advance(seconds(30));
    rig.postScreens(platform::kWorkspaceScreensDidSleepNotification);
    rig.tickAfter(seconds(90));
    EXPECT_EQ(rig.day(QString::fromLatin1(kToday))->screenOnMinutes, 0) << "asleep at the tick: none of the 120 s";
    rig.advance(seconds(100));
    rig.postScreens(platform::kWorkspaceScreensDidWakeNotification);
    rig.tickAfter(seconds(20));
    const auto row = rig.day(QString::fromLatin1(kToday));
    EXPECT_EQ(row->screenOnMinutes, 2) << "awake at the tick: all of the 120 s";
    EXPECT_EQ(row->onBatteryMinutes, 4) << "minutes go on whatever the screen";
}

// Clock set back: the negative interval counts as nothing; the clock moving on again counts from the new time.
TEST(EnergyDailyAggregatorTest, AClockSetBackCreditsNothingForThatTick)
{
    Rig rig;
    rig.startAggregator();
    rig.tickAfter(seconds(0));
    rig.tickAfter(seconds(120));
    // The next interval is 60 - 600 = -540 s, which adds nothing to either counter. That tick
    // still moves the reference to the new time, so the following 60 s count as one minute;
    // otherwise the clock would first have to make up the ten minutes.
    rig.clock.setBy(-minutes(10));
    rig.tickAfter(seconds(60));
    auto row = rig.day(QString::fromLatin1(kToday));
    EXPECT_EQ(row->onBatteryMinutes, 2);
    EXPECT_EQ(row->screenOnMinutes, 2);
    rig.tickAfter(seconds(60));
    row = rig.day(QString::fromLatin1(kToday));
    EXPECT_EQ(row->onBatteryMinutes, 3);
    EXPECT_EQ(row->screenOnMinutes, 3);
}

// --- percentages, temperatures and the stored row ----------------------------------------------------------------

TEST(EnergyDailyAggregatorTest, TheFirstTickResumesTodaysRowWithoutCountingTheDropAcrossTheRestart)
{
    Rig rig;
    Snapshot stored = Snapshot::empty(QString::fromLatin1(kToday));
    stored.startPct = 90;
    stored.endPct = 72;
    stored.minPct = 70;
    stored.maxPct = 95;
    stored.onBatteryMinutes = 30;
    stored.onACMinutes = 10;
    stored.screenOnMinutes = 20;
    stored.batteryConsumedPct = 12.5;
    stored.avgTempC = 30.0;
    stored.minTempC = 28.0;
    stored.maxTempC = 33.0;
    stored.tempSampleCount = 4;
    rig.store->queue().sync([&] { rig.store->upsertDailyBattery(stored); });
    rig.setPercent(60);
    rig.startAggregator();

    // The drop from the stored end, 72, to 60 is not added to the 12.5 consumed, though end and
    // minimum move to 60. The average goes on by weight: (30.0 * 4 + 30.5) / 5 = 30.1. Battery and
    // screen minutes each grow by one from the stored values.
    rig.tickAfter(seconds(60));
    EXPECT_EQ(rig.dayText(kToday), "pct 90>60 [60,95] consumed 12.5 | min bat 31 ac 10 screen 21 | temp avg 30.1 "
                                   "[28,33] n 5 | cycles 120 cap 4600/5000 health 92");
    // Now there is an earlier tick to compare with: 60 to 58 adds 2 and gives 14.5. The average
    // becomes (30.1 * 5 + 30.5) / 6 = 30.1667.
    rig.setPercent(58);
    rig.tickAfter(seconds(60));
    EXPECT_EQ(rig.dayText(kToday), "pct 90>58 [58,95] consumed 14.5 | min bat 32 ac 10 screen 22 | temp avg 30.1667 "
                                   "[28,33] n 6 | cycles 120 cap 4600/5000 health 92");
}

TEST(EnergyDailyAggregatorTest, OnlyDropsBetweenTicksCountAsConsumed)
{
    Rig rig;
    rig.startAggregator();
    for (const int pct : {80, 75, 77, 70}) {
        rig.setPercent(pct);
        rig.tickAfter(seconds(60));
    }
    const auto row = rig.day(QString::fromLatin1(kToday));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->batteryConsumedPct, 12.0) << "5 + 7; the rise to 77 is ignored";
    EXPECT_EQ(row->startPct, 80);
    EXPECT_EQ(row->endPct, 70);
    EXPECT_EQ(row->minPct, 70);
    EXPECT_EQ(row->maxPct, 80);
}

// The ticks fall at 0, 60, 120, 300 and 360 s. The five readings go into the average, 154 / 5 =
// 30.8, and into the minimum and maximum. Those at 0 and 300 s are stored as samples; the others
// come less than 300 s after the last stored one.
TEST(EnergyDailyAggregatorTest, EveryReadingFeedsTheStatisticsButSamplesAreFiveMinutesApart)
{
    Rig rig;
    rig.startAggregator();
    const std::int64_t t0 = rig.start.toSecsSinceEpoch();
    struct Step {
        platform::Duration after;
        double celsius;
    };
    for (const Step& s : {Step{seconds(0), 30}, Step{seconds(60), 34}, Step{seconds(60), 28}, Step{seconds(180), 31},
                          Step{seconds(60), 31}}) {
        rig.setTemperature(s.celsius);
        rig.tickAfter(s.after);
    }
    const auto row = rig.day(QString::fromLatin1(kToday));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->tempSampleCount, 5);
    EXPECT_DOUBLE_EQ(*row->avgTempC, 30.8);
    EXPECT_EQ(row->minTempC, 28.0);
    EXPECT_EQ(row->maxTempC, 34.0);
    const std::string sql = "SELECT ts - " + std::to_string(t0) + ", temp_c FROM temp_samples ORDER BY ts";
    EXPECT_THAT(rig.rows(sql.c_str()), ElementsAre("0|30.0", "300|31.0")) << "the first reading is always due";
}

TEST(EnergyDailyAggregatorTest, MissingReadingsWriteNullAndTheStoreKeepsTheDaysEarlierCapacities)
{
    RigOptions options;
    options.smartBattery = false; // no temperature, cycle count, capacities or health
    Rig rig(options);
    rig.startAggregator();
    rig.tickAfter(seconds(0));
    rig.tickAfter(seconds(300));
    EXPECT_EQ(rig.dayText(kToday), "pct 80>80 [80,80] consumed 0 | min bat 5 ac 0 screen 5 | temp avg - [-,-] n 0 "
                                   "| cycles - cap -/- health -");
    EXPECT_THAT(rig.rows("SELECT * FROM temp_samples"), IsEmpty());

    // When the new row has no capacities or health, the store keeps the earlier ones, while the
    // cycle count is overwritten with null. The 6 minutes expected are the aggregator's running 5
    // plus this tick's, not values taken from the row written here.
    Snapshot earlier = Snapshot::empty(QString::fromLatin1(kToday));
    earlier.cycleCountEnd = 120;
    earlier.maxCapacityMah = 4600;
    earlier.designCapacityMah = 5000;
    earlier.healthPct = 92;
    rig.store->queue().sync([&] { rig.store->upsertDailyBattery(earlier); });
    rig.tickAfter(seconds(60));
    EXPECT_EQ(rig.dayText(kToday), "pct 80>80 [80,80] consumed 0 | min bat 6 ac 0 screen 6 | temp avg - [-,-] n 0 "
                                   "| cycles - cap 4600/5000 health 92");
}

// --- level samples --------------------------------------------------------------------------------------------

TEST(EnergyDailyAggregatorTest, LevelSamplesAreThinnedOnOneClockAndDroppedNotDeferred)
{
    RigOptions options;
    options.smartBattery = false;
    Rig rig(options);
    rig.startAggregator();
    EXPECT_THAT(rig.levelSamples(), IsEmpty()) << "the values at start are no change";

    // A change of level is written 90 s after the last sample but not 30 s after it, a tick's
    // sample at 300 s but not at 190 s. Both count from the last sample written by either: the
    // tick at 390 s is long after the last tick's sample, at 0 s, but 190 s after the change
    // written at 200 s, so it adds nothing.
    rig.tickAfter(seconds(0));
    rig.advance(seconds(30));
    rig.setPercent(79); // 30 s after the tick's sample: dropped
    rig.advance(seconds(60));
    rig.setPercent(78); // 90 s: written
    rig.battery->refresh();
    rig.settle();               // the same values again: no change
    rig.tickAfter(seconds(30)); // 120 s: 30 s after the last sample
    rig.advance(seconds(80));
    rig.setPower(PowerSourceDescription::onAC(78)); // 200 s: plugged in, written
    rig.tickAfter(seconds(190));                    // 390 s: 190 s after
    rig.tickAfter(seconds(110));                    // 500 s: 300 s after

    EXPECT_THAT(rig.levelSamples(), ElementsAre("0|80|0|0", "90|78|0|0", "200|78|1|1", "500|78|1|1"));
}

// The charging column means plugged in and not draining, and does not copy the second argument of
// onAC: the held charge passes false and is stored as 1, the drain passes true and is stored as 0.
// On battery a current of -1000 is no drain on AC, so the model reports false there.
TEST(EnergyDailyAggregatorTest, LevelSamplesCarryChargingOnlyWhileOnACAndNotDraining)
{
    struct Case {
        const char* name;
        PowerSourceDescription power;
        int milliamps;
        bool draining;
        const char* flags; // charging|plugged
    };
    const Case cases[] = {
        {"on AC, charge held", PowerSourceDescription::onAC(80, false), 0, false, "1|1"},
        {"on AC, draining", PowerSourceDescription::onAC(80, true), -500, true, "0|1"},
        {"on battery", PowerSourceDescription::onBattery(80), -1000, false, "0|0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RigOptions options;
        options.power = c.power;
        options.smartBatteryExtra = {{"InstantAmperage", c.milliamps}};
        Rig rig(options);
        rig.advance(seconds(20)); // the plug-in probe confirms a drain within 12 s
        ASSERT_EQ(rig.battery->isDrainingOnAC(), c.draining);
        rig.startAggregator();
        rig.tickAfter(seconds(0));
        const auto samples = rig.rows("SELECT charging || '|' || plugged FROM level_samples");
        EXPECT_THAT(samples, ElementsAre(c.flags));
    }
}

// --- the change of day -------------------------------------------------------------------------------------------

TEST(EnergyDailyAggregatorTest, TheFirstTickAfterMidnightClosesTheOldDayAndStartsTheCatchUp)
{
    RigOptions options;
    options.start = utc(2026, 1, 5, 23, 58);
    Rig rig(options);
    // Falls on the day about to end, so the run at start finds no complete day with samples and
    // the one after midnight finds this one.
    rig.addSample(utc(2026, 1, 5, 23, 58, 30), "com.example.editor");
    rig.startAggregator();
    rig.tickAfter(seconds(0));
    rig.setPercent(79);
    rig.tickAfter(seconds(60));
    EXPECT_THAT(rig.aggregatorLog(), IsEmpty());

    rig.setPercent(77);
    // Closing writes 77 as the old day's end but leaves its minimum at 79 and its consumption at
    // 1. The temperature read at this tick belongs to the new day, so the old count stays 2. The
    // 90 s give the new day one minute on battery and one of screen.
    rig.tickAfter(seconds(90)); // 00:00:30
    EXPECT_EQ(rig.dayText("2026-01-05"), "pct 80>77 [79,80] consumed 1 | min bat 1 ac 0 screen 1 | temp avg 30.5 "
                                         "[30.5,30.5] n 2 | cycles 120 cap 4600/5000 health 92")
        << "closed with the levels read at the new day's first tick";
    EXPECT_EQ(rig.dayText("2026-01-06"), "pct 77>77 [77,77] consumed 0 | min bat 1 ac 0 screen 1 | temp avg 30.5 "
                                         "[30.5,30.5] n 1 | cycles 120 cap 4600/5000 health 92")
        << "the interval across midnight is the new day's; the drop across it is neither day's";
    EXPECT_EQ(rig.aggregator->lastTickDay(), QStringLiteral("2026-01-06"));
    EXPECT_THAT(rig.aggregatorLog(), ElementsAre("⚡️ DailyAggregator: finalized 2026-01-05 battery rollup",
                                                 "⚡️ DailyAggregator: rolled up 1 day(s) of app energy"));
    EXPECT_THAT(rig.appRollups(), ElementsAre("2026-01-05|com.example.editor|1"));
}

// Keys come from the formatter frozen in the zone it was made in; the rollup's day boundaries follow the zone the
// Mac is in at the moment of the run.
TEST(EnergyDailyAggregatorTest, AfterAZoneChangeKeysStayFrozenAndRollupDaysFollowTheNewZone)
{
    RigOptions options;
    options.start = utc(2026, 1, 5, 15, 30); // 00:30 of Jan 6 in Tokyo
    Rig rig(options);
    // Has to be set before start, whose catch-up run reads it. The day keys stay in UTC, the zone
    // the rig was built with.
    rig.currentZone = QTimeZone(QByteArrayLiteral("Asia/Tokyo"));
    ASSERT_TRUE(rig.currentZone.isValid());
    rig.addSample(utc(2026, 1, 5, 14, 59, 59), "com.example.editor"); // Tokyo: the last second of Jan 5
    rig.addSample(utc(2026, 1, 5, 15, 0), "com.example.editor");      // Tokyo: Jan 6, today

    rig.startAggregator();
    // Tokyo's Jan 5 runs from Jan 4 15:00 to Jan 5 15:00 UTC with its end left out, so the sample
    // at 14:59:59 is counted and the one at 15:00 is not.
    EXPECT_THAT(rig.appRollups(), ElementsAre("2026-01-04|com.example.editor|1"))
        << "Tokyo's Jan 5 starts at Jan 4 15:00 UTC, which the UTC formatter keys as Jan 4";
    EXPECT_THAT(rig.aggregatorLog(), ElementsAre("⚡️ DailyAggregator: rolled up 1 day(s) of app energy"));

    rig.tickAfter(seconds(0));
    EXPECT_EQ(rig.aggregator->lastTickDay(), QString::fromLatin1(kToday)) << "Jan 6 in Tokyo, still Jan 5 in UTC";
    EXPECT_TRUE(rig.day(QString::fromLatin1(kToday)));
}

// --- before start, and after the aggregator has gone ---------------------------------------------------------------

TEST(EnergyDailyAggregatorTest, NothingIsWrittenBeforeStartOrByWorkLeftWhenTheAggregatorHasGone)
{
    Rig rig;
    // The battery model is handed over by start, so before it these calls have no reading to
    // store; they must return without a row or a log line.
    rig.aggregator->tick();
    rig.aggregator->recordLevelSample(0);
    rig.aggregator->finalizeDay(QString::fromLatin1(kToday), true);
    rig.settle();
    EXPECT_FALSE(rig.aggregator->isStarted());
    EXPECT_THAT(rig.rows("SELECT * FROM daily_battery_rollups"), IsEmpty());
    EXPECT_THAT(rig.levelSamples(), IsEmpty());
    EXPECT_THAT(rig.aggregatorLog(), IsEmpty());

    rig.startAggregator();
    // Set on the fake and refreshed by hand, not through setPower, which would settle and run the
    // level sample while the aggregator still exists.
    rig.mac.setPowerSource(PowerSourceDescription::onBattery(70));
    rig.battery->refresh();
    // Waits until the read has finished and posted its result, so that the reset posted next runs
    // after it.
    rig.battery->readQueue().sync([] {});
    // Runs after the read's result is published (which defers the level sample) and before that sample.
    rig.scheduler.post([&rig] { rig.aggregator.reset(); });
    rig.scheduler.runPending();
    ASSERT_EQ(rig.battery->percent(), 70);
    EXPECT_THAT(rig.levelSamples(), IsEmpty());
    // An observer left registered by the aggregator would be called here, after its object is
    // gone.
    rig.notifications.post(QString::fromLatin1(platform::kWorkspaceScreensDidSleepNotification));
}

// --- the per-app day rollup and retention ---------------------------------------------------------------------------

TEST(EnergyDailyAggregatorTest, EveryCompleteDayWithSamplesIsRolledUpOverItsHalfOpenDay)
{
    // A day includes its first midnight and leaves out the next, so the sample at 00:00 on Jan 5
    // belongs to the unfinished day. The two apps of Jan 4 give two rows but count as one day in
    // the log line.
    Rig rig;
    rig.addSample(utc(2026, 1, 2, 10, 0), "com.example.editor");
    rig.addSample(utc(2026, 1, 3, 12, 0), "com.example.editor");
    rig.addSample(utc(2026, 1, 4, 0, 0), "com.example.editor"); // at midnight: Jan 4's
    rig.addSample(utc(2026, 1, 4, 12, 0), "com.example.mail");
    rig.addSample(utc(2026, 1, 5, 0, 0), "com.example.editor"); // today's: never rolled up
    rig.rollUp();

    EXPECT_THAT(rig.appRollups(), ElementsAre("2026-01-02|com.example.editor|1", "2026-01-03|com.example.editor|1",
                                              "2026-01-04|com.example.editor|1", "2026-01-04|com.example.mail|1"));
    EXPECT_THAT(rig.aggregatorLog(), ElementsAre("⚡️ DailyAggregator: rolled up 3 day(s) of app energy"))
        << "the days of the 30-day window without samples are not counted";
}

TEST(EnergyDailyAggregatorTest, ARunAfterTheLatestDayOnlyPrunesAndAnUnreadableKeyRollsTheWindowAgain)
{
    // The sample count of Jan 4 shows whether the day was rolled up again: it stays 1 when the
    // latest key is yesterday or later, and becomes 2 when the window is run again. Setting the
    // clock back 48 h makes yesterday Jan 2, before the latest key. A key that is no date does not
    // hold the run back, and its row is left in place.
    struct Case {
        const char* name;
        platform::Duration clockShift;
        const char* storedKey; // written over the rolled-up day's rows; none: left as rolled up
        std::vector<std::string> rollups;
        std::vector<QString> log;
    };
    const QString once = QStringLiteral("⚡️ DailyAggregator: rolled up 1 day(s) of app energy");
    const Case cases[] = {
        {"latest is yesterday", {}, nullptr, {"2026-01-04|com.example.editor|1"}, {once}},
        {"the clock set back before the latest day", -hours(48), nullptr, {"2026-01-04|com.example.editor|1"}, {once}},
        {"an unreadable latest key",
         {},
         "garbage",
         {"2026-01-04|com.example.editor|2", "garbage|com.example.editor|1"},
         {once, once}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.addSample(utc(2026, 1, 4, 10, 0), "com.example.editor");
        rig.rollUp();
        if (c.storedKey) {
            const std::string sql = std::string("UPDATE daily_app_rollups SET date = '") + c.storedKey + "'";
            rig.rows(sql.c_str());
        }
        rig.addSample(utc(2026, 1, 4, 11, 0), "com.example.editor"); // seen only if Jan 4 is rolled up again
        rig.clock.setBy(c.clockShift);
        // Taken after the shift, so the level sample below is one second past its 14 days,
        // 1,209,600 s, by the same clock the prune reads, in the set-back case too.
        const QDateTime now = rig.clock.now();
        rig.store->queue().sync([&] { rig.store->insertLevelSample(now.addSecs(-1'209'601), 50, false, false); });

        rig.rollUp();
        EXPECT_EQ(rig.appRollups(), c.rollups);
        EXPECT_EQ(rig.aggregatorLog(), c.log);
        EXPECT_THAT(rig.levelSamples(), IsEmpty()) << "the prunes ran";
    }
}

TEST(EnergyDailyAggregatorTest, ADayOfTwentyThreeHoursIsRolledUpWholeUnderItsOwnKey)
{
    RigOptions options;
    options.zone = QTimeZone(QByteArrayLiteral("Europe/Berlin")); // clocks go forward on 29 March 2026
    // Midnight in Berlin falls at 23:00 UTC on 28 March and at 22:00 UTC on 29 March. A day taken
    // as 24 hours would reach 23:00 and count the sample of 22:00 as a third one.
    options.start = utc(2026, 3, 30, 10, 0);
    Rig rig(options);
    rig.addSample(utc(2026, 3, 28, 22, 59, 59), "com.example.editor"); // 28 Mar 23:59:59 local
    rig.addSample(utc(2026, 3, 28, 23, 0), "com.example.editor");      // 29 Mar 00:00 local
    rig.addSample(utc(2026, 3, 29, 21, 59, 59), "com.example.editor"); // 29 Mar 23:59:59 local, 23 h later
    rig.addSample(utc(2026, 3, 29, 22, 0), "com.example.editor");      // 30 Mar 00:00 local: today
    rig.rollUp();
    EXPECT_THAT(rig.appRollups(), ElementsAre("2026-03-28|com.example.editor|1", "2026-03-29|com.example.editor|2"));
}

TEST(EnergyDailyAggregatorTest, RowsOlderThanTheirRetentionGoAndRowsExactlyAtTheCutOffStay)
{
    Rig rig;
    const QDateTime now = rig.clock.now();
    const std::int64_t t = now.toSecsSinceEpoch();
    struct Table {
        const char* name;
        // In seconds: 30 days for the samples, 7 for the temperatures and 14 for the levels.
        std::int64_t age;
        std::function<void(const QDateTime&)> insert;
    };
    EnergyStore& store = *rig.store;
    const Table tables[] = {
        {"samples", 2'592'000,
         [&](const QDateTime& ts) {
             SystemStatsBridge::RawEntry entry;
             entry.bundleId = QStringLiteral("com.example.editor");
             store.insertSamples(ts, 60, true, {entry});
         }},
        {"temp_samples", 604'800, [&](const QDateTime& ts) { store.insertTempSample(ts, 30); }},
        {"level_samples", 1'209'600, [&](const QDateTime& ts) { store.insertLevelSample(ts, 50, false, false); }},
    };
    for (const Table& table : tables)
        store.queue().sync([&] {
            // One row exactly at the limit and one a second older pin the comparison to the
            // second. The clock stands still during the rollup, so the cut-off is the one computed
            // from now.
            table.insert(now.addSecs(-table.age));
            table.insert(now.addSecs(-table.age - 1));
        });

    rig.rollUp();
    for (const Table& table : tables) {
        SCOPED_TRACE(table.name);
        const std::string sql = "SELECT " + std::to_string(t) + " - ts FROM " + table.name;
        EXPECT_THAT(rig.rows(sql.c_str()), ElementsAre(std::to_string(table.age)));
    }
}

// Fifty expired rows and fifteen kept ones make 65. A step of 12 rows is filled up to whole ticks
// of five, so the first removes 15 and the read queued behind it counts 50. The read answers
// before the prune reports its end because the later steps are queued after it.
TEST(EnergyDailyAggregatorTest, TheRetentionRunsInStepsThatLetAReadQueuedMeanwhileAnswerFirstAndKeepsTheSameRows)
{
    RigOptions options;
    options.pruneBatchRows = 12;
    Rig rig(options);
    EnergyStore& store = *rig.store;
    const std::int64_t now = rig.clock.now().toSecsSinceEpoch();
    const std::int64_t cutoff = now - 2'592'000;
    const auto at = [](std::int64_t ts) { return QDateTime::fromSecsSinceEpoch(ts, Qt::UTC); };
    std::vector<SystemStatsBridge::RawEntry> apps;
    // The impacts run from 1.5 to 5.5, different for each app, so mixed-up apps would show in the
    // hourly sums and maxima. Halves add up exactly in floating point, which lets the totals be
    // compared as text.
    for (const char* id : {"com.a", "com.b", "com.c", "com.d", "com.e"})
        apps.push_back({QString::fromLatin1(id), std::nullopt, 1.5 + double(apps.size()), std::nullopt});
    // Ten expired ticks of five rows, 11 minutes apart so the steps end inside hours; three kept, one exactly at the
    // cut-off. Thirty expired readings of each other table, and one at its cut-off.
    const std::int64_t kept[] = {0, 600, 4000};
    store.queue().sync([&] {
        for (int i = 1; i <= 10; ++i)
            store.insertSamples(at(cutoff - i * 660), 60, i % 2 == 0, apps);
        for (std::int64_t offset : kept)
            store.insertSamples(at(cutoff + offset), 60, true, apps);
        for (int i = 0; i <= 30; ++i) {
            store.insertTempSample(at(now - 604'800 - i), 30);
            store.insertLevelSample(at(now - 1'209'600 - i), 50, false, false);
        }
    });

    std::vector<std::string> order;
    rig.aggregator->rollUpAppEnergy([&] { order.push_back("pruned"); });
    store.queue().sync([] {}); // the day rollups ran; their answer waits on the main thread
    // Held shut while the first step is queued and the read behind it, so the order does not hang on thread timing.
    std::promise<void> gate;
    // The future is shared so that the lambda holding it can be copied; a plain future can only be
    // moved.
    store.queue().async([opened = gate.get_future().share()] { opened.wait(); });
    // Delivers the rollup's answer, which queues the first prune step behind the closed gate, so
    // the read below lands behind that step.
    rig.scheduler.runPending();
    const auto reader = std::make_shared<int>(0);
    int seen = -1;
    platform::runThenDeliver(
        store.queue(), rig.scheduler, reader, [&store] { return store.sampleCount(); },
        [&](int count) {
            seen = count;
            order.push_back("read");
        });
    // Has to come before settle(), which waits for the store's queue and would not return while
    // the gate is shut.
    gate.set_value();
    rig.settle();

    EXPECT_THAT(order, ElementsAre("read", "pruned"));
    EXPECT_EQ(seen, 65 - 15) << "the read ran after the first step (three whole ticks) and before the others";
    EXPECT_THAT(rig.rows("SELECT DISTINCT ts - " + std::to_string(cutoff) + " FROM samples ORDER BY ts"),
                ElementsAre("0", "600", "4000"));
    EXPECT_THAT(rig.rows("SELECT COUNT(*) FROM samples"), ElementsAre("15"));
    EXPECT_THAT(rig.rows("SELECT " + std::to_string(now) + " - ts FROM temp_samples"), ElementsAre("604800"));
    EXPECT_THAT(rig.rows("SELECT " + std::to_string(now) + " - ts FROM level_samples"), ElementsAre("1209600"));
    // The hourly summary holds what the kept samples hold.
    EXPECT_EQ(rig.rows("SELECT hour, bundle_id, impact_sum, sample_count, max_impact FROM hourly_app_energy "
                       "ORDER BY 1, 2"),
              rig.rows("SELECT ts - ((ts % 3600) + 3600) % 3600 AS h, bundle_id, TOTAL(energy_impact), COUNT(*), "
                       "MAX(energy_impact) FROM samples GROUP BY 1, 2 ORDER BY 1, 2"));
    // The hour is ts rounded down to a multiple of 3600; adding 3600 before the second remainder
    // keeps that right for negative times. Ticks are counted by distinct time because a tick has
    // one row per app.
    EXPECT_EQ(rig.rows("SELECT hour, ticks FROM hourly_battery_ticks ORDER BY 1"),
              rig.rows("SELECT ts - ((ts % 3600) + 3600) % 3600, COUNT(DISTINCT ts) FROM samples WHERE on_battery = 1 "
                       "GROUP BY 1 ORDER BY 1"));
}

} // namespace
