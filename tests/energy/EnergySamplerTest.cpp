/*
 * Runs the energy sampler against a scripted statistics library, a fake Mac and a clock moved by
 * hand, then checks when it ticks, what it publishes and which rows reach a real SQLite file. The
 * fixture collects background pipelines in a vector, so a test decides when the probe or a tick's
 * work runs and how it interleaves with the clock. The order is to build the sampler, start it on
 * a battery service, let the probe answer and only then move time. The last group uses the
 * sampler's own queue instead and pumps the main-thread steps through a HandBackScheduler.
 */
#include "energy/EnergySampler.h"

#include "battery/BatteryService.h"
#include "battery/FakeMac.h"
#include "energy/EnergyStore.h"
#include "fakes/FakeWorkspace.h"
#include "platform/NotificationCenter.h"
#include "platform/SleepWake.h"
#include "support/HandBackScheduler.h"
#include "tests/energy/RawDb.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <sqlite3.h>

#include <atomic>
#include <future>

using namespace energy;
using namespace battery;

namespace {

using platform::SystemStatisticsLoad;
using platform::Value;
using std::chrono::milliseconds;
using std::chrono::seconds;
using testing::ElementsAre;
using Dictionary = Value::Dictionary;

// The statistics library as the test scripts it. Safe to call from the sampler's own queue.
class FakeSystemStatistics final : public platform::SystemStatistics {
public:
    // Tests that want another answer set it before start(), because the probe that follows start()
    // is what asks for it.
    SystemStatisticsLoad load() override { return answer; }
    std::optional<Value> topCoalitions(int, double) override
    {
        // Counted before anything else, so a call that ends without data counts too; the retry
        // tests rely on that.
        ++calls;
        // Runs before the lock is taken: the mutex is not recursive, so a hook that calls
        // setResult() would deadlock under it. This way the same call already returns the hook's
        // new value.
        if (onCall) onCall();
        std::lock_guard lock(mutex);
        // Returned as a copy, so one setResult() serves every later tick until it is changed.
        return result;
    }
    // An empty optional scripts a library call that yields nothing, which is different from a
    // window without entries.
    void setResult(std::optional<Value> value)
    {
        std::lock_guard lock(mutex);
        result = std::move(value);
    }

    SystemStatisticsLoad answer = SystemStatisticsLoad::loaded;
    // Atomic because a pipeline on the sampler's own queue may count while the main thread reads.
    std::atomic<int> calls = 0;
    std::function<void()> onCall;

private:
    std::mutex mutex;
    std::optional<Value> result;
};

// The bundle id is a borrowed pointer. Whoever builds it at run time has to keep the string alive
// until window() has run, as the twelve-app test does with its vector of names.
struct Coalition {
    const char* bundleId;
    double impact;
};

// One report window of the library, as a single-window dictionary.
Value window(std::vector<Coalition> coalitions, std::int64_t duration = 60)
{
    // The two arrays are parallel: entry i of both belongs to the same app. Orbit at 30 and Mail
    // at 10 become the ids [orbit, mail] and the impacts [30, 10].
    Value::Array ids, impacts;
    for (const Coalition& c : coalitions) {
        ids.emplace_back(c.bundleId);
        impacts.emplace_back(c.impact);
    }
    // The duration given here is what ends up in the window_s column, which one test shows by
    // passing 61 while the timer runs at 60.
    return Value::dictionary({{"report_duration", static_cast<long long>(duration)},
                              {"bundle_identifiers", Value(std::move(ids))},
                              {"energy_impacts", Value(std::move(impacts))}});
}

class EnergySamplerTest : public testing::Test {
protected:
    // Handed to the sampler as its own identity; entries with this id are stored as an app but get
    // no sample.
    static constexpr const char* kOwnBundleId = "io.tarnwick.ambrel";

    EnergySamplerTest()
    {
        // The store reads its time from the fake scheduler, so its clock stands still unless a
        // test moves it.
        store = std::make_unique<EnergyStore>(mac.home.paths(), *mac.logger, [this] { return mac.scheduler.now(); });
        // The apps of the default window: one installed app, another in the system's applications folder.
        workspace.installBundle("com.example.orbit", "/Applications/Orbit.app", Dictionary{{"CFBundleName", "Orbit"}});
        workspace.installBundle("com.apple.mail", "/System/Applications/Mail.app",
                                Dictionary{{"CFBundleName", "Mail"}});
        workspace.installBundle(kOwnBundleId, "/Applications/Ambrel.app", Dictionary{{"CFBundleName", "Ambrel"}});
        // The impacts add up to 40, which gives the default shares: 30/40 = 0.75 and 10/40 = 0.25.
        statistics.setResult(window({{"com.example.orbit", 30}, {"com.apple.mail", 10}}));
    }
    ~EnergySamplerTest() override
    {
        // The sampler was started on the battery service, so it has to go first. The store, the
        // workspace and the other fakes are members and outlive both.
        sampler.reset();
        battery.reset();
    }

    BatteryService& makeBattery(bool onAC)
    {
        // The power source is in place before the service is built, so the service has no earlier
        // state to pick up.
        mac.setPowerSource(onAC ? PowerSourceDescription::onAC(80) : PowerSourceDescription::onBattery(80));
        battery = std::make_unique<BatteryService>(mac.powerSources, mac.registry, mac.systemInfo, *mac.smc,
                                                   *mac.defaults, mac.scheduler, *mac.logger);
        return *battery;
    }
    void setOnAC(bool onAC)
    {
        mac.setPowerSource(onAC ? PowerSourceDescription::onAC(80) : PowerSourceDescription::onBattery(80));
        battery->refresh();
        // A refresh does its reading on the service's queue and delivers through the scheduler.
        // One round waits for that queue and then runs what was delivered, which may in turn queue
        // more reading; the loop ends after a round that delivered nothing.
        do
            battery->readQueue().sync([] {});
        while (mac.scheduler.runPending() > 0);
        // ASSERT only leaves this helper, not the calling test. It holds because the fake's source
        // on AC at 80 % reads as charging.
        ASSERT_EQ(battery->isCharging(), onAC);
    }

    // The sampler with the pipelines on `pipelines`, which the test runs by hand (on this, the main thread), or on
    // its own queue; on the Mac's scheduler unless given another.
    EnergySampler& makeSampler(bool ownQueue = false, platform::Scheduler* scheduler = nullptr)
    {
        // Positional initialisation: the entries have to stay in the order in which Dependencies
        // declares its fields.
        EnergySampler::Dependencies deps{scheduler ? *scheduler : mac.scheduler,
                                         notifications,
                                         *mac.logger,
                                         topCoalitions,
                                         shapeLog,
                                         *store,
                                         workspace,
                                         QString::fromLatin1(kOwnBundleId),
                                         [this](BatteryService&) { ++aggregatorStarts; },
                                         [this] { ++aggregatorTicks; },
                                         nullptr};
        // With `background` set, a pipeline merely lands in the vector and nothing runs until the
        // test takes it out. Without it the sampler falls back to its own queue.
        if (!ownQueue) deps.background = [this](platform::Task task) { pipelines.push_back(std::move(task)); };
        sampler = std::make_unique<EnergySampler>(std::move(deps));
        return *sampler;
    }
    EnergySampler& startSampler(bool onAC = false)
    {
        // start() only queues the probe; running it here delivers the answer and starts the
        // timers. The clock does not move meanwhile, so the first tick is due 5 s after the
        // fixture's start time.
        EnergySampler& s = makeSampler();
        s.start(makeBattery(onAC));
        runPipelines(); // the library's probe
        return s;
    }

    // On the sampler's own queue: the library's probe runs there, and the timers start once its answer has been
    // delivered here.
    void awaitProbeOnOwnQueue(testing_support::HandBackScheduler& handBack)
    {
        // The interval stays empty until a timer exists, as the test without the library shows, so
        // a value here means that the probe has succeeded.
        ASSERT_TRUE(handBack.runUntil([this] { return sampler->currentIntervalSeconds().has_value(); }))
            << "the probe never answered";
    }

    // Runs the pipelines queued so far, and those they queue.
    void runPipelines()
    {
        while (!pipelines.empty()) {
            // Moved out and erased before it runs, because the task may push another pipeline and
            // so reallocate the vector it came from.
            platform::Task task = std::move(pipelines.front());
            pipelines.erase(pipelines.begin());
            task();
            // Delivers the main-thread steps the task has posted. These can queue a further
            // pipeline, as a coalesced tick does, which is why the loop looks at the vector again.
            mac.scheduler.runPending();
        }
    }
    // Moves the clock one timer deadline at a time, running each tick's pipeline at the moment it fired.
    void advance(milliseconds duration)
    {
        const platform::Duration until = mac.scheduler.elapsed() + duration;
        // Work left over from before the call runs at the present time, before the clock moves; a
        // probe still waiting starts its timers here.
        runPipelines();
        // A single large jump would let several ticks fire while the first pipeline still waits,
        // and they would be coalesced into one. The next deadline is read anew each time, since a
        // publication restarts the timer.
        for (auto next = mac.scheduler.nextDeadline(); next && *next <= until; next = mac.scheduler.nextDeadline()) {
            mac.scheduler.advance(*next - mac.scheduler.elapsed());
            runPipelines();
        }
        // Covers the rest of the time after the last deadline. With a duration of zero the whole
        // call just runs what is already pending.
        mac.scheduler.advance(until - mac.scheduler.elapsed());
        runPipelines();
    }
    // Counts from the scheduler's zero, not from now, so the target must not lie before the time
    // already reached.
    void advanceTo(milliseconds sinceStart) { advance(sinceStart - mac.scheduler.elapsed()); }

    QDateTime at(milliseconds sinceStart) const { return start.addMSecs(sinceStart.count()); }
    // Whole seconds as text, the form in which the ts column comes back from a query.
    std::string secs(milliseconds sinceStart) const { return std::to_string(at(sinceStart).toSecsSinceEpoch()); }
    QString dbPath() const { return QDir(mac.home.paths().applicationSupport()).filePath("Ambrel/energy.db"); }
    std::vector<std::string> query(const char* sql)
    {
        store->queue().sync([] {}); // the writes queued so far are done
        // A second, read-only connection sees what has been committed to the file, not the store's
        // view of it.
        return RawDb(dbPath(), SQLITE_OPEN_READONLY).rows(sql);
    }
    std::vector<QString> samplerLines()
    {
        std::vector<QString> out;
        // The log is shared with the store and the battery service; filtering lets the tests
        // demand an exact list of the sampler's lines.
        for (const QString& line : mac.logLines())
            if (line.startsWith(QStringLiteral("⚡️ EnergySampler"))) out.push_back(line);
        return out;
    }

    FakeMac mac;
    // Taken from the fake clock before any test moves it, so `mac` has to be declared above.
    // Members are destroyed from the bottom up, which keeps the Mac alive longest.
    const QDateTime start = mac.scheduler.now();
    platform::NotificationCenter notifications;
    FakeSystemStatistics statistics;
    SystemStatsBridge::TopCoalitions topCoalitions{statistics};
    SystemStatsBridge::ShapeLog shapeLog{[](const QString&) {}};
    FakeWorkspace workspace;
    std::unique_ptr<EnergyStore> store;
    std::unique_ptr<BatteryService> battery;
    // Holds the probe as well as the ticks' pipelines, in the order in which they were handed
    // over.
    std::vector<platform::Task> pipelines;
    int aggregatorStarts = 0;
    int aggregatorTicks = 0;
    std::unique_ptr<EnergySampler> sampler;
};

// --- start, timer and power ---------------------------------------------------------------------------------------

struct StartCase {
    const char* name;
    bool onAC;
    const char* logLine;
    int period;
    // Without this, gtest would print the struct as raw bytes when a case fails.
    friend void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }
};

class EnergySamplerStartTest : public EnergySamplerTest, public testing::WithParamInterface<StartCase> {};

// On battery the two ticks fall at 5 s and 65 s, on AC at 5 s and 305 s. Checking one millisecond
// before each deadline proves that nothing comes early.
TEST_P(EnergySamplerStartTest, LogsTheIntervalTicksAtFiveSecondsThenOncePerPeriodAfterTheLastSample)
{
    const StartCase& c = GetParam();
    EnergySampler& s = startSampler(c.onAC);

    EXPECT_TRUE(s.isAvailable());
    EXPECT_THAT(samplerLines(), ElementsAre(QString::fromUtf8(c.logLine)));
    EXPECT_EQ(aggregatorStarts, 1);
    EXPECT_EQ(s.currentIntervalSeconds(), c.period);

    advanceTo(milliseconds(4999));
    EXPECT_EQ(statistics.calls, 0);
    advanceTo(seconds(5));
    EXPECT_EQ(statistics.calls, 1);
    EXPECT_EQ(aggregatorTicks, 1);

    // The publish at 5 s restarted the timer: the next tick is one full period later.
    advanceTo(seconds(5 + c.period) - milliseconds(1));
    EXPECT_EQ(statistics.calls, 1);
    advanceTo(seconds(5 + c.period));
    EXPECT_EQ(statistics.calls, 2);
    EXPECT_EQ(aggregatorTicks, 2);
}

// The case name becomes part of the test's name, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Power, EnergySamplerStartTest,
    testing::Values(StartCase{"OnAC", true, "⚡️ EnergySampler: started (interval 300.0s)", 300},
                    StartCase{"OnBattery", false, "⚡️ EnergySampler: started (interval 60.0s)", 60}),
    [](const auto& c) { return std::string(c.param.name); });

// The tick at 5 s arms the timer for 300 s. Unplugging right after does not re-arm it, so the next
// tick comes at 305 s, carries the battery flag and switches to 60 s; the one after it comes at
// 365 s.
TEST_F(EnergySamplerTest, UnpluggingKeepsTheTimerUntilItsNextTickAndFlagsEachTickByThePowerAtThatMoment)
{
    EnergySampler& s = startSampler(/*onAC=*/true);
    advanceTo(seconds(5));
    setOnAC(false);

    advanceTo(seconds(304));
    EXPECT_EQ(statistics.calls, 1); // still the 300 s timer
    advanceTo(seconds(305));
    EXPECT_EQ(statistics.calls, 2);
    EXPECT_EQ(s.currentIntervalSeconds(), 60); // from this publish on
    advanceTo(seconds(365));
    EXPECT_EQ(statistics.calls, 3);

    EXPECT_EQ(
        query("SELECT ts, on_battery FROM samples WHERE bundle_id = 'com.example.orbit' ORDER BY ts"),
        (std::vector<std::string>{secs(seconds(5)) + "|0", secs(seconds(305)) + "|1", secs(seconds(365)) + "|1"}));
}

TEST_F(EnergySamplerTest, WithoutTheLibraryNothingTicksAndTheAggregatorNeverStarts)
{
    statistics.answer = SystemStatisticsLoad::symbolMissing;
    EnergySampler& s = startSampler();

    EXPECT_FALSE(s.isAvailable());
    EXPECT_THAT(samplerLines(), ElementsAre("⚡️ EnergySampler: libsystemstats unavailable. feature disabled"));
    // A direct request, a wake and a long stretch of time are the three ways to a tick; without
    // the library none of them may reach it or the aggregator.
    s.sampleNow();
    notifications.post(QString::fromLatin1(platform::kWorkspaceDidWakeNotification));
    advance(seconds(1000));

    EXPECT_EQ(statistics.calls, 0);
    EXPECT_EQ(aggregatorStarts, 0);
    EXPECT_EQ(aggregatorTicks, 0);
    EXPECT_EQ(s.currentIntervalSeconds(), std::nullopt);

    // No timer came of it, so a second start probes and logs again.
    s.start(*battery);
    runPipelines();
    EXPECT_EQ(samplerLines().size(), 2u);
}

// What blocks the second start is the timer of the first. The test above shows that a start which
// ended without a timer can be repeated.
TEST_F(EnergySamplerTest, ASecondStartAfterASuccessfulOneDoesNothing)
{
    EnergySampler& s = startSampler();
    s.start(*battery);
    runPipelines();

    EXPECT_EQ(samplerLines().size(), 1u);
    EXPECT_EQ(aggregatorStarts, 1);
    advanceTo(seconds(5));
    EXPECT_EQ(statistics.calls, 1); // one first-sample job, not two
}

// --- ticks without data -------------------------------------------------------------------------------------------

TEST_F(EnergySamplerTest, TicksWithoutDataScheduleFifteenQuickRetriesTwelveSecondsApartThenOnlyTheTimerTicks)
{
    statistics.setResult(std::nullopt);
    EnergySampler& s = startSampler(); // 60 s timer

    advanceTo(seconds(5));
    EXPECT_EQ(s.quickRetryCount(), 1);
    advanceTo(seconds(17) - milliseconds(1));
    EXPECT_EQ(statistics.calls, 1);
    advanceTo(seconds(17));
    EXPECT_EQ(statistics.calls, 2);
    EXPECT_EQ(s.quickRetryCount(), 2);

    // The chain (5 + 12k s) and the timer's ticks (60, 120 s), each scheduling its own retry, use up the fifteen.
    advanceTo(seconds(600));
    EXPECT_EQ(s.quickRetryCount(), EnergySampler::maxQuickRetries);
    // The first tick, fifteen retries and ten timer ticks at 60, 120 and so on up to 600 s make 26
    // calls. The timer's ticks fall on whole minutes because without a publication nothing
    // restarts it.
    EXPECT_EQ(statistics.calls, 1 + EnergySampler::maxQuickRetries + 10);
    EXPECT_FALSE(s.hasSampledThisSession());
    EXPECT_TRUE(s.liveTop().empty());
    EXPECT_EQ(s.lastSampleAt(), std::nullopt);

    // Another ten minutes bring ten timer ticks and no more, so the used-up retries are not
    // granted again while the data stays away.
    const int before = statistics.calls;
    advance(seconds(600));
    EXPECT_EQ(statistics.calls, before + 10);
    EXPECT_EQ(s.quickRetryCount(), EnergySampler::maxQuickRetries);
}

TEST_F(EnergySamplerTest, NoDataCoversANullResultNoWindowAndWindowsWithoutEntries)
{
    for (std::optional<Value> empty : {std::optional<Value>(), std::optional<Value>(Value::array({})),
                                       std::optional<Value>(Value::array({window({}), window({})}))}) {
        statistics.setResult(empty);
        EnergySampler& s = startSampler();
        // The clock and the store carry over from round to round, so the target is relative to the
        // time already reached and the empty apps table also vouches for the rounds before.
        advanceTo(mac.scheduler.elapsed() + seconds(5));
        EXPECT_EQ(s.quickRetryCount(), 1);
        EXPECT_EQ(query("SELECT COUNT(*) FROM apps"), std::vector<std::string>{"0"});
        // Each round gets a sampler of its own, so the retry count expected above is 1 every time
        // instead of adding up.
        sampler.reset();
    }
}

TEST_F(EnergySamplerTest, AfterTheFirstSuccessATickWithoutDataSchedulesNoRetryAndKeepsTheRows)
{
    statistics.setResult(std::nullopt);
    EnergySampler& s = startSampler();
    advanceTo(seconds(5)); // no data: retry at 17 s
    statistics.setResult(window({{"com.example.orbit", 30}}));
    advanceTo(seconds(17));
    ASSERT_TRUE(s.hasSampledThisSession());
    const std::vector<LiveEnergyRow> rowsAfterSuccess = s.liveTop();
    ASSERT_EQ(rowsAfterSuccess.size(), 1u);

    statistics.setResult(std::nullopt);
    // The success at 17 s restarted the timer, so three ticks follow at 77, 137 and 197 s. A retry
    // scheduled by one of them would push the calls above five.
    advanceTo(seconds(17 + 60 * 3));
    EXPECT_EQ(statistics.calls, 2 + 3);
    EXPECT_EQ(s.quickRetryCount(), 1);
    EXPECT_EQ(s.liveTop(), rowsAfterSuccess);
    EXPECT_EQ(s.lastSampleAt(), at(seconds(17)));
}

// --- wakes, publishing and coalescing -----------------------------------------------------------------------------

TEST_F(EnergySamplerTest, AWakeCausesOneTickBesidesTheTimer)
{
    makeSampler();
    notifications.post(QString::fromLatin1(platform::kWorkspaceDidWakeNotification)); // not observed before start
    sampler->start(makeBattery(false));
    // This test calls start() itself, so the probe is still waiting in the vector; it runs at the
    // beginning of this call, and the tick at 5 s follows.
    advanceTo(seconds(5));
    ASSERT_EQ(statistics.calls, 1);

    advanceTo(seconds(20));
    notifications.post(QString::fromLatin1(platform::kWorkspaceDidWakeNotification));
    // Moves no time: it only runs the pipeline that the wake has started, so the sample carries
    // the 20 s mark.
    advance(milliseconds(0));
    EXPECT_EQ(statistics.calls, 2);
    EXPECT_EQ(aggregatorTicks, 2);
    EXPECT_EQ(sampler->lastSampleAt(), at(seconds(20)));
}

TEST_F(EnergySamplerTest, PublishSetsTheRowsAndTheTickTimeNotTheTimeOfPublishing)
{
    EnergySampler& s = startSampler();
    int rowChanges = 0;
    QObject::connect(&s, &EnergySamplerService::liveTopChanged, [&rowChanges] { ++rowChanges; });

    // The scheduler is moved directly, not through the fixture's advance(), so the pipeline stays
    // in the vector until 8 s. The published time must still be 5 s, when the tick fired.
    mac.scheduler.advance(seconds(5)); // the tick: its pipeline waits
    mac.scheduler.advance(seconds(3));
    ASSERT_EQ(pipelines.size(), 1u);
    runPipelines();

    EXPECT_EQ(s.lastSampleAt(), at(seconds(5)));
    EXPECT_EQ(s.liveTop(), (std::vector<LiveEnergyRow>{
                               {"com.example.orbit", "Orbit", QStringLiteral("/Applications/Orbit.app"), 30, 0.75},
                               {"com.apple.mail", "Mail", QStringLiteral("/System/Applications/Mail.app"), 10, 0.25}}));
    EXPECT_EQ(rowChanges, 1);
    EXPECT_TRUE(s.hasSampledThisSession());
}

TEST_F(EnergySamplerTest, ATickDuringAPipelineIsCoalescedAndRunsWhenThatOneEnds)
{
    // On AC the timer's period is 300 s, so none of its ticks can fall among the three this test
    // makes by hand at 5, 6 and 7 s.
    EnergySampler& s = startSampler(/*onAC=*/true);
    mac.scheduler.advance(seconds(5));
    ASSERT_EQ(pipelines.size(), 1u);
    ASSERT_TRUE(s.isPipelineRunning());

    mac.scheduler.advance(seconds(1));
    s.sampleNow();
    mac.scheduler.advance(seconds(1));
    setOnAC(false);
    s.sampleNow(); // the newest tick's time and power win
    EXPECT_EQ(pipelines.size(), 1u);
    EXPECT_EQ(aggregatorTicks, 3); // every tick ticks the aggregator at once

    // Taken out and run by hand, because runPipelines() would run the follow-up at once and hide
    // that it was the end of the first that queued it.
    platform::Task first = std::move(pipelines.front());
    pipelines.clear();
    first();
    ASSERT_EQ(pipelines.size(), 1u); // started by the end of the first
    runPipelines();

    EXPECT_EQ(statistics.calls, 2);
    // The tick at 6 s leaves no row: the one at 7 s replaced it while both waited, and brought the
    // battery flag along.
    EXPECT_EQ(query("SELECT ts, on_battery FROM samples WHERE bundle_id = 'com.example.orbit' ORDER BY ts"),
              (std::vector<std::string>{secs(seconds(5)) + "|0", secs(seconds(7)) + "|1"}));
    EXPECT_EQ(s.lastSampleAt(), at(seconds(7)));
    EXPECT_FALSE(s.isPipelineRunning());
}

// --- what a tick writes -------------------------------------------------------------------------------------------

TEST_F(EnergySamplerTest, ATickStoresEveryNewAppOnceButSamplesOnlyUserFacingOnes)
{
    workspace.installBundle("com.example.corelib", "/System/Library/CoreServices/Lib.app",
                            Dictionary{{"CFBundleName", "Lib"}});
    // One entry per kind: an ordinary app, the sampler's own, one inside CoreServices, one in the
    // system's applications folder, a system process without a bundle, and an id that nothing can
    // resolve. Only the first and the fourth count as user-facing.
    statistics.setResult(window({{"com.example.orbit", 40},
                                 {kOwnBundleId, 30},
                                 {"com.example.corelib", 20},
                                 {"com.apple.mail", 10},
                                 {"com.apple.WindowServer", 5},
                                 {"com.example.gone", 1}},
                                61));
    EnergySampler& s = startSampler();
    advanceTo(seconds(5));

    const std::string t = secs(seconds(5));
    // All six are stored. Without a bundle the path is NULL, and the name comes from
    // systemDisplayName() or, failing that, is the bundle id itself.
    EXPECT_EQ(query("SELECT bundle_id, display_name, app_path, last_seen FROM apps ORDER BY bundle_id"),
              (std::vector<std::string>{
                  "com.apple.WindowServer|" + systemDisplayName("com.apple.WindowServer")->toStdString() + "|NULL|" + t,
                  "com.apple.mail|Mail|/System/Applications/Mail.app|" + t,
                  "com.example.corelib|Lib|/System/Library/CoreServices/Lib.app|" + t,
                  "com.example.gone|com.example.gone|NULL|" + t, "com.example.orbit|Orbit|/Applications/Orbit.app|" + t,
                  "io.tarnwick.ambrel|Ambrel|/Applications/Ambrel.app|" + t}));
    // The window length is the library's, not the timer's.
    EXPECT_EQ(query("SELECT bundle_id, energy_impact, window_s FROM samples ORDER BY rowid"),
              (std::vector<std::string>{"com.example.orbit|40.0|61", "com.apple.mail|10.0|61"}));
    ASSERT_EQ(s.liveTop().size(), 2u);
    // The share is 40 / (40 + 10), taken over the user-facing entries only; over all six it would
    // be 40 / 106.
    EXPECT_DOUBLE_EQ(s.liveTop()[0].share, 0.8);
}

TEST_F(EnergySamplerTest, AppsAreLookedUpOnceSoTheirLastSeenStaysAtTheFirstSighting)
{
    startSampler();
    advanceTo(seconds(5));
    // Taken after the first tick has resolved both apps. Three more ticks must leave it unchanged,
    // which also leaves last_seen alone while the samples grow to 4 ticks × 2 apps = 8 rows.
    const int lookups = workspace.urlLookups();
    advanceTo(seconds(5 + 60 * 3));

    EXPECT_EQ(workspace.urlLookups(), lookups);
    EXPECT_EQ(query("SELECT DISTINCT last_seen FROM apps"), std::vector<std::string>{secs(seconds(5))});
    EXPECT_EQ(query("SELECT COUNT(*) FROM samples"), std::vector<std::string>{"8"});
}

TEST_F(EnergySamplerTest, TwelveUserFacingEntriesGiveTwelveSamplesAndTenRowsWithSharesOverAllTwelve)
{
    std::vector<std::string> names;
    std::vector<Coalition> coalitions;
    // The names are complete before a pointer into them is taken below: growing the vector could
    // move the strings and leave the coalitions' pointers dangling.
    for (int i = 0; i < 12; ++i)
        names.push_back("com.example.app" + std::to_string(i));
    for (int i = 0; i < 12; ++i) {
        workspace.installBundle(QString::fromStdString(names[i]), QStringLiteral("/Applications/App%1.app").arg(i),
                                std::nullopt);
        coalitions.push_back({names[i].c_str(), 10});
    }
    statistics.setResult(window(coalitions));
    EnergySampler& s = startSampler();
    advanceTo(seconds(5));

    EXPECT_EQ(query("SELECT COUNT(*) FROM samples"), std::vector<std::string>{"12"});
    ASSERT_EQ(s.liveTop().size(), 10u);
    // All impacts are equal, so the library's order decides which ten stay: app0 to app9.
    EXPECT_EQ(s.liveTop().back().bundleId, QStringLiteral("com.example.app9"));
    EXPECT_EQ(s.liveTop().back().displayName, QStringLiteral("App9")); // the bundle could not be opened
    // Each share is 10 / 120. The ten rows therefore add up to 10/12, not to 1, since the two left
    // out still count in the total.
    for (const LiveEnergyRow& row : s.liveTop())
        EXPECT_DOUBLE_EQ(row.share, 1.0 / 12);
}

TEST_F(EnergySamplerTest, ATickWhoseEntriesAreAllFilteredOutStillPublishes)
{
    // Neither entry is user-facing, yet the window is not empty. That counts as a successful
    // sample, so it publishes an empty list and uses up no retry.
    statistics.setResult(window({{"com.apple.WindowServer", 5}, {"com.example.gone", 1}}));
    EnergySampler& s = startSampler();
    advanceTo(seconds(5));

    EXPECT_TRUE(s.hasSampledThisSession());
    EXPECT_TRUE(s.liveTop().empty());
    EXPECT_EQ(s.lastSampleAt(), at(seconds(5)));
    EXPECT_EQ(s.quickRetryCount(), 0);
    EXPECT_EQ(query("SELECT COUNT(*) FROM samples"), std::vector<std::string>{"0"});
}

// --- its own queue and teardown -----------------------------------------------------------------------------------

TEST_F(EnergySamplerTest, OnItsOwnQueueThePipelineHopsToTheMainThreadAndPublishes)
{
    testing_support::HandBackScheduler handBack(mac.scheduler);
    makeSampler(/*ownQueue=*/true, &handBack).start(makeBattery(false));
    awaitProbeOnOwnQueue(handBack);
    // Fires the first-sample job on the Mac's scheduler; the tick's pipeline then runs on the
    // sampler's thread at its own pace, which is why the test waits for a condition below.
    mac.scheduler.advance(seconds(5));

    // The pipeline's main-thread steps run here as each is handed over.
    ASSERT_TRUE(handBack.runUntil([this] { return sampler->lastSampleAt().has_value(); }));
    EXPECT_EQ(sampler->lastSampleAt(), at(seconds(5)));
    EXPECT_EQ(sampler->liveTop().size(), 2u);
    EXPECT_EQ(query("SELECT COUNT(*) FROM samples"), std::vector<std::string>{"2"});
}

// The pipeline hands its last step, the publication, to the main thread and ends without waiting for it; a sampler
// gone before that step runs publishes nothing.
TEST_F(EnergySamplerTest, DestroyingTheSamplerBeforeItsPublicationRunsPublishesNothing)
{
    testing_support::HandBackScheduler handBack(mac.scheduler);
    makeSampler(/*ownQueue=*/true, &handBack).start(makeBattery(false));
    awaitProbeOnOwnQueue(handBack);
    // Posts from the probe are already in the count, so only growth beyond it belongs to the tick
    // below.
    const std::uint64_t before = handBack.posts();
    sampler->sampleNow(); // not through the scheduler, which would also run the pipeline's main-thread step
    ASSERT_TRUE(handBack.awaitPosts(before + 1)) << "the pipeline never handed its publication back";

    sampler.reset(); // joins its queue, which must not wait for the main-thread step
    // Runs the step that was left behind, now that its sampler is gone; it must not reach into the
    // destroyed object.
    mac.scheduler.runPending();

    // The tick's samples stay in the store: what is dropped with the sampler is the publication,
    // not the data.
    EXPECT_EQ(query("SELECT COUNT(DISTINCT ts) FROM samples"), std::vector<std::string>{"1"});
}

// A tick whose apps are all known reads them where it runs: it hands the main thread its publication only.
TEST_F(EnergySamplerTest, ATickOfKnownAppsHandsTheMainThreadOneStep)
{
    testing_support::HandBackScheduler handBack(mac.scheduler);
    makeSampler(/*ownQueue=*/true, &handBack).start(makeBattery(false));
    awaitProbeOnOwnQueue(handBack);
    // The first tick has to look its apps up and fills the cache; only the second one is measured.
    sampler->sampleNow();
    ASSERT_TRUE(handBack.runUntil([this] { return sampler->hasSampledThisSession(); }));
    ASSERT_FALSE(sampler->metaCache().empty());

    const std::uint64_t before = handBack.posts();
    // The clock has not moved, so both ticks share one timestamp and the second can only be told
    // apart by the number of rows.
    const int samplesBefore = std::stoi(query("SELECT COUNT(*) FROM samples").front());
    sampler->sampleNow();
    // Both conditions are needed: the new rows prove that the tick did its work, and the end of
    // the pipeline that its publication has run too.
    ASSERT_TRUE(handBack.runUntil([&] {
        return std::stoi(query("SELECT COUNT(*) FROM samples").front()) > samplesBefore &&
               !sampler->isPipelineRunning();
    }));
    EXPECT_EQ(handBack.posts(), before + 1);
}

} // namespace
