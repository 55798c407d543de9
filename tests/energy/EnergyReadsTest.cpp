/*
 * Checks that each energy read answers from the source chosen by two stored switches: the
 * database, synthetic data or nothing. A fetch takes an owner and a callback, and its answer
 * arrives only after the store's queue has run and the scheduler has delivered. The expected
 * values come from calling the store or the mock generator directly with the same arguments. The
 * store and the reads share the manual scheduler's clock, so both sides work from the same now.
 */
#include "energy/EnergyReads.h"

#include "foundation/LogManager.h"
#include "platform/ManualScheduler.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestLogEnvironment.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace energy;
using namespace foundation;

namespace {

const QString kCursor = QStringLiteral("com.todesktop.230313mzl4w4u92");

// Holds a real store in a temporary home together with the reads object under test. Declaration
// order matters: the clocks use scheduler, the mock inputs use zone and point at dayKeys, and the
// resolver writes to resolverThread, so all of these are declared before reads. Destruction runs
// in reverse, so reads goes before the things it refers to.
class EnergyReadsTest : public testing::Test {
protected:
    EnergyReadsTest()
        : log(testing_support::testLogEnvironment(home.paths().applicationSupport())),
          store(home.paths(), log, [this] { return scheduler.now(); }),
          defaults(QStringLiteral("io.tarnwick.ambrel"), home.file(QStringLiteral("defaults.json"))),
          reads(
              store, defaults, scheduler, [this] { return scheduler.now(); }, mockInputs())
    {
        // A database with something in every table the fetches read, so each answer tells its source.
        const QDateTime now = scheduler.now();
        // Database work runs on the store's own queue. The five samples lie 60 to 300 seconds
        // back, which gives the later count of 5 and an earliest sample five minutes old. The 42
        // battery minutes are a marker by which the stored day is recognised.
        store.queue().sync([&] {
            store.upsertApp("com.a", "A", QString("/Applications/A.app"), now);
            for (int i = 1; i <= 5; ++i)
                store.insertSamples(now.addSecs(-60 * i), 60, true, {{"com.a", {}, double(i), {}}});
            EnergyStore::DailyBatterySnapshot today =
                EnergyStore::DailyBatterySnapshot::empty(store.dayKeys().key(now.toLocalTime().date()));
            today.onBatteryMinutes = 42;
            store.upsertDailyBattery(today);
            store.insertTempSample(now.addSecs(-600), 35.5);
            store.insertLevelSample(now.addSecs(-600), 61, false, true);
        });
    }

    EnergyReads::MockInputs mockInputs()
    {
        EnergyReads::MockInputs inputs;
        inputs.zone = zone;
        inputs.dayKeys = &dayKeys;
        inputs.applicationPath = [this](const QString& bundleId) -> std::optional<QString> {
            // Records the calling thread, so a test can tell where the synthetic rows were made.
            // Only Cursor gets a path, which shows in the results that the resolver was asked.
            resolverThread = std::this_thread::get_id();
            if (bundleId == kCursor) return QStringLiteral("/Applications/Cursor.app");
            return std::nullopt;
        };
        return inputs;
    }

    void setSwitches(bool fake, bool empty)
    {
        defaults.set(QString::fromLatin1(EnergySamplerService::kUseFakeEnergyData.name), fake);
        defaults.set(QString::fromLatin1(EnergySamplerService::kForceEmptyEnergyData.name), empty);
    }

    // Runs a direct store call on the store's queue and hands back its result, for use as the
    // expected value.
    template <typename F> auto onQueue(F&& f) { return store.queue().syncResult(std::forward<F>(f)); }

    // A fetch's answer, as the main loop hands it over: never before the call returns, then after the store's
    // queue has run and the scheduler has delivered.
    template <typename T> T await(const std::function<void(EnergyReads::Done<T>)>& fetch)
    {
        // The outer optional means "has answered", apart from the value itself. An answer of 0 or,
        // for the earliest date, of nullopt still counts as one.
        std::optional<T> answer;
        fetch([&answer](T value) { answer = std::move(value); });
        EXPECT_FALSE(answer) << "answered before the call returned";
        // The empty block waits for the work queued before it. Only then is the answer there for
        // the scheduler to deliver, so the two steps cannot change places.
        store.queue().sync([] {});
        scheduler.runPending();
        EXPECT_TRUE(answer) << "no answer once the queue and the main loop have run";
        // After a missing answer the test goes on with an empty value instead of reading an empty
        // optional.
        return answer.value_or(T{});
    }

    testing_support::TempHome home;
    platform::ManualScheduler scheduler;
    const QTimeZone zone{QByteArrayLiteral("Asia/Tokyo")};
    const DayKeyFormatter dayKeys{zone};
    LogManager log;
    EnergyStore store;
    platform::UserDefaults defaults;
    std::optional<std::thread::id> resolverThread;
    EnergyReads reads;
    std::shared_ptr<int> owner = std::make_shared<int>(); // the view that asks
};

// Where the list answers of a case should come from. The sample count has a column of its own,
// because it does not always follow the lists.
enum class Source { database, synthetic, empty };

// One reads object through every switch state in turn: the switches are read anew on each call, and turning the
// forced-empty switch off again brings the database back on the next fetch.
TEST_F(EnergyReadsTest, EachSwitchStateAnswersFromItsSource)
{
    struct Case {
        const char* name;
        bool fake;
        bool empty;
        Source lists;
        int sampleCount;
    };
    // The order is part of the test, as each row starts from the state the one before left behind.
    // Synthetic rows still expect 5 samples, because the count and the earliest date stay real,
    // and only forced empty brings them to 0 and nullopt.
    const Case cases[] = {
        {"both off: the database", false, false, Source::database, 5},
        {"synthetic only: generated lists, the real count", true, false, Source::synthetic, 5},
        {"forced empty only", false, true, Source::empty, 0},
        {"both on: forced empty wins", true, true, Source::empty, 0},
        {"forced empty off again: the database", true, false, Source::synthetic, 5},
        {"both off again", false, false, Source::database, 5},
    };

    const QDateTime now = scheduler.now();
    // Builds the expected value by calling only the lambda of the chosen source, the database one
    // on the store's queue and the synthetic one right here. The return type is spelled out
    // because the empty case returns {}, from which no type could be deduced.
    const auto expect = [&](Source source, auto database, auto synthetic) -> decltype(database()) {
        switch (source) {
        case Source::database:
            return onQueue(database);
        case Source::synthetic:
            return synthetic();
        case Source::empty:
            break;
        }
        return {};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setSwitches(c.fake, c.empty);

        using Days = std::vector<EnergyStore::DailyBatterySnapshot>;
        const auto days = await<Days>([&](auto done) { reads.fetchDailyBatteryRollups(7, owner, std::move(done)); });
        EXPECT_EQ(days, expect(
                            c.lists, [&] { return store.dailyBatteryRollups(7); },
                            [&] { return EnergyMockData::dailyBatteryRollups(7, now, zone, dayKeys); }));
        // The stored rows alone, behind the same switches.
        const auto stored =
            await<Days>([&](auto done) { reads.fetchStoredDailyBatteryRollups(7, owner, std::move(done)); });
        EXPECT_EQ(stored, expect(
                              c.lists, [&] { return store.storedDailyBatteryRollups(7); },
                              [&] { return EnergyMockData::dailyBatteryRollups(7, now, zone, dayKeys); }));
        EXPECT_EQ(
            await<std::vector<EnergyStore::TempSample>>(
                [&](auto done) { reads.fetchTempSamples(24, owner, std::move(done)); }),
            expect(
                c.lists, [&] { return store.tempSamples(24); }, [&] { return EnergyMockData::tempSamples(24, now); }));
        EXPECT_EQ(await<std::vector<EnergyStore::LevelSample>>(
                      [&](auto done) { reads.fetchLevelSamples(336, owner, std::move(done)); }),
                  expect(
                      c.lists, [&] { return store.levelSamples(336); },
                      [&] { return EnergyMockData::levelSamples(336, now, zone); }));
        const auto top = await<std::vector<EnergyAppAggregate>>(
            [&](auto done) { reads.fetchTopApps(EnergyTimeWindow::last7d, 3, owner, std::move(done)); });
        EXPECT_EQ(top, expect(
                           c.lists, [&] { return store.topApps(EnergyTimeWindow::last7d, 3); },
                           [&] {
                               return EnergyMockData::topApps(EnergyTimeWindow::last7d, 3, now,
                                                              mockInputs().applicationPath);
                           }));
        // One app's series: the sampled app from the database, the synthetic app from the made-up rows.
        const QString seriesApp = c.lists == Source::synthetic ? kCursor : QStringLiteral("com.a");
        const auto series = await<std::vector<EnergyBucket>>(
            [&](auto done) { reads.fetchEnergySeries(seriesApp, EnergyTimeWindow::last24h, owner, std::move(done)); });
        EXPECT_EQ(series, expect(
                              c.lists, [&] { return store.energySeries(seriesApp, EnergyTimeWindow::last24h); },
                              [&] {
                                  return EnergyMockData::topApps(EnergyTimeWindow::last24h, 10, now,
                                                                 mockInputs().applicationPath)[0]
                                      .series;
                              }));
        if (c.lists != Source::empty) {
            ASSERT_EQ(series.size(), 24u);
            EXPECT_GT(series.back().value, 0) << "the last hour holds the app's samples";
        }
        EXPECT_EQ(await<int>([&](auto done) { reads.fetchSampleCount(owner, std::move(done)); }), c.sampleCount);
        // The oldest sample follows the count: real unless forced empty, five minutes back in the fixture.
        const auto earliest =
            await<std::optional<QDateTime>>([&](auto done) { reads.fetchEarliestSampleDate(owner, std::move(done)); });
        // Going through whole seconds drops any milliseconds of the scheduler's time, so the
        // expected date has the same precision as the stored one.
        if (c.sampleCount > 0)
            EXPECT_EQ(earliest, std::optional(QDateTime::fromSecsSinceEpoch(now.addSecs(-300).toSecsSinceEpoch())));
        else
            EXPECT_EQ(earliest, std::nullopt);

        // The expectations above are not trivially equal: each source gives something the others do not.
        switch (c.lists) {
        case Source::database:
            ASSERT_EQ(top.size(), 1u);
            EXPECT_EQ(top[0].bundleId, "com.a");
            // dailyBatteryRollups fills the week up to seven days, while the stored variant
            // returns just the one row written by the fixture, which has to equal today's.
            ASSERT_EQ(days.size(), 7u);
            EXPECT_EQ(days.back().onBatteryMinutes, 42);
            ASSERT_EQ(stored.size(), 1u) << "the six days without a row are absent";
            EXPECT_EQ(stored[0], days.back());
            break;
        case Source::synthetic:
            ASSERT_EQ(top.size(), 3u);
            EXPECT_EQ(top[0].bundleId, kCursor);
            EXPECT_EQ(top[0].appPath, QStringLiteral("/Applications/Cursor.app")); // the resolver was used
            ASSERT_EQ(days.size(), 7u);
            EXPECT_EQ(days.back().date, dayKeys.key(now.toTimeZone(zone).date())); // in the given zone
            break;
        case Source::empty:
            EXPECT_TRUE(top.empty());
            EXPECT_TRUE(days.empty());
            EXPECT_TRUE(stored.empty());
            break;
        }
    }
}

TEST_F(EnergyReadsTest, SyntheticDataIsMadeOnTheCallingThread)
{
    setSwitches(true, false);
    reads.fetchTopApps(EnergyTimeWindow::last24h, 10, owner, [](auto) {});
    // Neither the queue nor the scheduler is run first, so the resolver must have been called
    // before fetchTopApps returned, and on this thread.
    EXPECT_EQ(resolverThread, std::this_thread::get_id());
}

// Whatever the source, a view that has gone by the time its answer is ready is not called; and answers keep the
// order they were asked in, a synthetic one never overtaking a database one asked before it.
TEST_F(EnergyReadsTest, AnswersKeepTheirOrderAndAreDroppedForAGoneOwner)
{
    std::vector<std::string> answered;
    const auto note = [&answered](const char* what) { return [&answered, what](auto) { answered.push_back(what); }; };
    auto gone = std::make_shared<int>();
    setSwitches(false, false);
    reads.fetchTopApps(EnergyTimeWindow::last7d, 3, owner, note("database"));
    reads.fetchSampleCount(gone, note("gone database"));
    setSwitches(true, false);
    reads.fetchTempSamples(24, owner, note("synthetic"));
    reads.fetchLevelSamples(24, gone, note("gone synthetic"));
    setSwitches(false, true);
    reads.fetchDailyBatteryRollups(7, gone, note("gone empty"));
    reads.fetchSampleCount(owner, note("empty"));
    // Drops the last reference after all six calls but before any delivery. A fetch that kept the
    // owner alive would still deliver its answer, and one of the "gone" notes would show up in the
    // list. The switches have changed twice by now, so the earlier answers also show that the
    // source is settled at the call.
    gone.reset();

    store.queue().sync([] {});
    scheduler.runPending();
    EXPECT_EQ(answered, (std::vector<std::string>{"database", "synthetic", "empty"}));
}

} // namespace
