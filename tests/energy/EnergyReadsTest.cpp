#include "energy/EnergyReads.h"

#include "foundation/LogManager.h"
#include "platform/ManualScheduler.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestLogEnvironment.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

const QString kCursor = QStringLiteral("com.todesktop.230313mzl4w4u92");

class EnergyReadsTest : public testing::Test {
protected:
    EnergyReadsTest()
        : log(testing_support::testLogEnvironment(home.paths().applicationSupport())),
          store(home.paths(), log, [this] { return scheduler.now(); }),
          defaults(QStringLiteral("io.tarnwick.ambrel"), home.file(QStringLiteral("defaults.json"))),
          reads(
              store, defaults, [this] { return scheduler.now(); }, mockInputs())
    {
        // A database with something in every table the fetches read, so each answer tells its source.
        const QDateTime now = scheduler.now();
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
            resolverThread = std::this_thread::get_id();
            if (bundleId == kCursor) return QStringLiteral("/Applications/Cursor.app");
            return std::nullopt;
        };
        return inputs;
    }

    void setSwitches(bool fake, bool empty)
    {
        defaults.set(QString::fromLatin1(EnergySamplerService::kUseFakeEnergyDataKey), fake);
        defaults.set(QString::fromLatin1(EnergySamplerService::kForceEmptyEnergyDataKey), empty);
    }

    template <typename F> auto onQueue(F&& f) { return store.queue().syncResult(std::forward<F>(f)); }

    testing_support::TempHome home;
    platform::ManualScheduler scheduler;
    const QTimeZone zone{QByteArrayLiteral("Asia/Tokyo")};
    const DayKeyFormatter dayKeys{zone};
    LogManager log;
    EnergyStore store;
    platform::UserDefaults defaults;
    std::optional<std::thread::id> resolverThread;
    EnergyReads reads;
};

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
    const Case cases[] = {
        {"both off: the database", false, false, Source::database, 5},
        {"synthetic only: generated lists, the real count", true, false, Source::synthetic, 5},
        {"forced empty only", false, true, Source::empty, 0},
        {"both on: forced empty wins", true, true, Source::empty, 0},
        {"forced empty off again: the database", true, false, Source::synthetic, 5},
        {"both off again", false, false, Source::database, 5},
    };

    const QDateTime now = scheduler.now();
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

        const auto days = reads.fetchDailyBatteryRollups(7);
        EXPECT_EQ(days, expect(
                            c.lists, [&] { return store.dailyBatteryRollups(7); },
                            [&] { return EnergyMockData::dailyBatteryRollups(7, now, zone, dayKeys); }));
        EXPECT_EQ(reads.fetchTempSamples(24), expect(
                                                  c.lists, [&] { return store.tempSamples(24); },
                                                  [&] { return EnergyMockData::tempSamples(24, now); }));
        EXPECT_EQ(reads.fetchLevelSamples(336), expect(
                                                    c.lists, [&] { return store.levelSamples(336); },
                                                    [&] { return EnergyMockData::levelSamples(336, now, zone); }));
        const auto top = reads.fetchTopApps(EnergyTimeWindow::last7d, 3);
        EXPECT_EQ(top, expect(
                           c.lists, [&] { return store.topApps(EnergyTimeWindow::last7d, 3); },
                           [&] {
                               return EnergyMockData::topApps(EnergyTimeWindow::last7d, 3, now,
                                                              mockInputs().applicationPath);
                           }));
        EXPECT_EQ(reads.fetchSampleCount(), c.sampleCount);

        // The expectations above are not trivially equal: each source gives something the others do not.
        switch (c.lists) {
        case Source::database:
            ASSERT_EQ(top.size(), 1u);
            EXPECT_EQ(top[0].bundleId, "com.a");
            ASSERT_EQ(days.size(), 7u);
            EXPECT_EQ(days.back().onBatteryMinutes, 42);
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
            break;
        }
    }
}

TEST_F(EnergyReadsTest, SyntheticDataIsMadeOnTheCallingThread)
{
    setSwitches(true, false);
    reads.fetchTopApps(EnergyTimeWindow::last24h, 10);
    EXPECT_EQ(resolverThread, std::this_thread::get_id());
}

} // namespace
