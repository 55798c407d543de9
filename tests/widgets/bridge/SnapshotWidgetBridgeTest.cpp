#include "widgets/bridge/SnapshotWidgetBridge.h"

#include "widgets/model/WidgetSnapshotStore.h"

#include "fakes/FakeDarwinNotifyCenter.h"
#include "fakes/FakeSleepWake.h"
#include "fakes/FakeWidgetCenter.h"
#include "fakes/SampleDevices.h"
#include "platform/BackgroundWork.h"
#include "platform/ManualScheduler.h"
#include "platform/UserDefaults.h"
#include "support/FileBytes.h"
#include "support/QueueSettling.h"
#include "support/TempHome.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

#include <thread>

using namespace widgetbridge;

namespace {

using namespace std::chrono_literals;
using Answer = FakeWidgetCenter::Answer;

class FakeWidgetSources final : public WidgetSources {
public:
    WidgetLiveState state;
    mutable int reads = 0; // one per build of a snapshot
    WidgetLiveState read() const override
    {
        ++reads;
        return state;
    }
    void announce() { Q_EMIT changed(); }
};

class SnapshotWidgetBridgeTest : public ::testing::Test {
protected:
    SnapshotWidgetBridgeTest()
    {
        sources->state.mac.effectivePercent = 11;
        sources->state.visibleDevices = {singleBatteryDevice("kvc:mouse", "Mouse", 40)};
    }

    SnapshotWidgetBridge& bridge()
    {
        if (!bridge_)
            bridge_ = std::make_unique<SnapshotWidgetBridge>(SnapshotWidgetBridge::Dependencies{
                scheduler,
                standard,
                &group,
                notices,
                center,
                sleepWake,
                background,
                [this] { return container; },
                [] {
                    return WidgetHostFacts{QStringLiteral("1.6.2"), QStringLiteral("Mac15,6"), QStringLiteral("Mac")};
                },
                [](const QString&) { return true; },
                [this](const QString& line) { lines << line; },
                {},
                {},
                inBackground});
        return *bridge_;
    }
    void start()
    {
        auto owned = std::make_unique<FakeWidgetSources>();
        owned->state = sources->state;
        sources = owned.get();
        bridge().startWith(std::move(owned));
    }
    std::optional<widgetmodel::WidgetSnapshot> file() const
    {
        return container ? widgetmodel::WidgetSnapshotStore::load(container) : std::nullopt;
    }
    QByteArray fileBytes() const
    {
        QFile f(widgetmodel::WidgetSnapshotStore::fileURL(*container));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList linesContaining(const char* text) const { return lines.filter(QString::fromUtf8(text)); }

    testing_support::TempHome home;
    platform::ManualScheduler scheduler;
    platform::UserDefaults standard{QStringLiteral("io.tarnwick.ambrel"), home.file(QStringLiteral("standard.json"))};
    platform::UserDefaults group{QStringLiteral("group"), home.file(QStringLiteral("group.json"))};
    FakeDarwinNotifyCenter notices;
    FakeWidgetCenter center;
    FakeSleepWake sleepWake;
    platform::BackgroundWork background{scheduler};
    std::optional<QString> container = home.paths().groupContainer();
    QStringList lines;
    // Before start, the state the sources will hand over; afterwards the bridge's own sources.
    FakeWidgetSources initial;
    FakeWidgetSources* sources = &initial;
    bool inBackground = false;
    std::unique_ptr<SnapshotWidgetBridge> bridge_;
};

// Runs what the bridge has queued for its writer, then the results it posted back.
void landWrites(SnapshotWidgetBridge& bridge, platform::ManualScheduler& scheduler)
{
    testing_support::settle(*bridge.writeQueue(), scheduler);
}

TEST_F(SnapshotWidgetBridgeTest, StartWritesAndReloadsOnceLaunchLineFirst)
{
    bridge().publish(QStringLiteral("dev-refresh"), true);
    EXPECT_FALSE(file()) << "nothing before start";
    EXPECT_TRUE(lines.isEmpty());

    start();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("🧩 Widgets: reload (launch) · 1 in 24h"));
    EXPECT_EQ(lines[1], QStringLiteral("🧩 Widgets: bridge started (container: %1)").arg(*container));
    EXPECT_TRUE(fileBytes().startsWith(R"({"appIsRunning":true)"));
    EXPECT_EQ(file()->mac->percent, 11);
    EXPECT_EQ(center.reloads(), 1);
    EXPECT_EQ(center.pendingConfigurationRequests(), 1);
    EXPECT_EQ(group.integerForKey(QStringLiteral("widgetReloadLog")), 1);
    EXPECT_EQ(bridge().state().reloadsLast24h, 1);

    start();
    bridge().startWith(std::make_unique<FakeWidgetSources>());
    EXPECT_EQ(notices.observerCount(QString::fromLatin1(SnapshotWidgetBridge::kRefreshRequestedNotice)), 1);
    EXPECT_EQ(center.pendingConfigurationRequests(), 1) << "a second start asks nothing";

    // The subscriptions' first delivery costs one quiet build, the bridge's own app-group writes none: no loop.
    scheduler.advance(10min);
    EXPECT_EQ(center.reloads(), 1);
    EXPECT_EQ(lines.size(), 2);
    EXPECT_EQ(bridge().state().lastWriteDate, scheduler.now().addSecs(-600));
}

TEST_F(SnapshotWidgetBridgeTest, ChangesAreDebouncedAndOnlyRealChangesWrite)
{
    start();
    scheduler.advance(1s);
    const auto launch = bridge().state().lastWriteDate;

    // A burst: one publication 0.6 s after its last change.
    sources->state.mac.effectivePercent = 10;
    sources->announce();
    scheduler.advance(500ms);
    sources->announce();
    scheduler.advance(599ms);
    EXPECT_EQ(file()->mac->percent, 11);
    scheduler.advance(1ms);
    EXPECT_EQ(file()->mac->percent, 10);
    EXPECT_TRUE(bridge().state().lastWriteDate > launch);

    // Crossing the mark 10 is urgent: the reload comes 8 s after the launch one, not 120 s.
    scheduler.advance(6s);
    EXPECT_EQ(center.reloads(), 2);

    // Only timestamps move: nothing written.
    const auto written = bridge().state().lastWriteDate;
    scheduler.advance(1min);
    sources->announce();
    scheduler.advance(1s);
    EXPECT_EQ(bridge().state().lastWriteDate, written);

    // A defaults key no widget reads still schedules a publication, which writes nothing.
    standard.set(QStringLiteral("someOtherKey"), 3);
    scheduler.advance(1s);
    EXPECT_EQ(bridge().state().lastWriteDate, written);

    // A known device's sighting is compared as it is: the mouse away for two minutes, then its entry refreshed.
    sources->state.visibleDevices.front().isConnected = false;
    sources->announce();
    scheduler.advance(1s);
    ASSERT_EQ(file()->knownDevices.size(), 1u);
    const auto ordinary = bridge().state().lastWriteDate;
    EXPECT_TRUE(ordinary > written);
    EXPECT_EQ(center.reloads(), 3) << "a device leaving is urgent";

    // Forced and unchanged: written again, with an urgent request.
    scheduler.advance(2s);
    bridge().publish(QStringLiteral("dev-refresh"), true);
    EXPECT_TRUE(bridge().state().lastWriteDate > ordinary);
    EXPECT_EQ(center.reloads(), 3);
    scheduler.advance(6s);
    EXPECT_EQ(center.reloads(), 4);
    EXPECT_EQ(lines.back(), QStringLiteral("🧩 Widgets: reload (dev-refresh(deferred)) · 4 in 24h"));
}

// A build that saves the device registry, and the reload that counts itself, write to the app group's defaults the
// bridge observes: neither may wake it for a build that could only find the snapshot it has just written.
TEST_F(SnapshotWidgetBridgeTest, TheBridgesOwnDefaultsWritesScheduleNoFurtherBuild)
{
    start();
    scheduler.advance(10min);
    const int settled = sources->reads;
    const QString registryKey = QString::fromLatin1(WidgetDeviceRegistry::kDefaultsKey);
    const auto storedBefore = group.object(registryKey);
    const auto writtenBefore = bridge().state().lastWriteDate;

    // The look at whether the change moved the snapshot, then the publication: two builds, and none after them.
    sources->state.visibleDevices.push_back(singleBatteryDevice("kvc:keyboard", "Keyboard", 70));
    sources->announce();
    scheduler.advance(1min);
    EXPECT_EQ(sources->reads - settled, 2);
    EXPECT_NE(group.object(registryKey), storedBefore) << "the build saved the new device's entry";
    EXPECT_TRUE(bridge().state().lastWriteDate > writtenBefore);

    // Anyone else's write to those defaults still leads to a build.
    group.set(QStringLiteral("someOtherKey"), 1);
    scheduler.advance(1s);
    EXPECT_EQ(sources->reads - settled, 3);
}

// At rest most announcements move nothing a widget shows: those arm no debounce, so nothing wakes 0.6 s later. A
// change in the same turn as an empty announcement still publishes, and one inside a pending debounce restarts it.
TEST_F(SnapshotWidgetBridgeTest, AnAnnouncementThatLeavesTheSnapshotAsWrittenArmsNoDebounce)
{
    start();
    scheduler.advance(10min);
    const std::size_t timers = scheduler.pendingTimers();
    const auto written = bridge().state().lastWriteDate;

    sources->announce();
    scheduler.runPending();
    EXPECT_EQ(scheduler.pendingTimers(), timers) << "no debounce for an unchanged snapshot";
    standard.set(QStringLiteral("someOtherKey"), 3);
    scheduler.runPending();
    EXPECT_EQ(scheduler.pendingTimers(), timers);

    // The announcement comes before the value moves within the turn: the look comes after the turn, and sees it.
    sources->announce();
    sources->state.mac.effectivePercent = 12;
    scheduler.runPending();
    EXPECT_EQ(scheduler.pendingTimers(), timers + 1);
    scheduler.advance(400ms);
    sources->announce(); // inside the debounce: restarts it, with no look
    scheduler.advance(599ms);
    EXPECT_EQ(file()->mac->percent, 11);
    scheduler.advance(1ms);
    EXPECT_EQ(file()->mac->percent, 12);
    EXPECT_TRUE(bridge().state().lastWriteDate > written);
    EXPECT_EQ(scheduler.pendingTimers(), timers) << "the debounce is spent";
}

TEST_F(SnapshotWidgetBridgeTest, WithoutContainerEveryPublicationTriesAgainUntilAWriteWorks)
{
    container.reset();
    start();
    const QString storeError =
        QStringLiteral("App Group container K8ZRW2NQ5T.io.tarnwick.ambrel is unavailable (missing entitlement?)");
    EXPECT_EQ(lines[0],
              QStringLiteral("⚠️ Widgets: App Group container unavailable — check the application-groups "
                             "entitlement"));
    EXPECT_EQ(lines[1], QStringLiteral("⚠️ Widgets: snapshot write failed: ") + storeError);
    EXPECT_EQ(lines[2], QStringLiteral("🧩 Widgets: bridge started (container: nil)"));
    EXPECT_EQ(bridge().state().lastError, storeError);
    EXPECT_FALSE(bridge().state().containerAvailable);
    EXPECT_EQ(center.reloads(), 0);

    scheduler.advance(1s);
    EXPECT_EQ(linesContaining("snapshot write failed").size(), 2) << "even the unchanged change publication tries";

    container = home.paths().groupContainer();
    sources->announce();
    scheduler.advance(1s);
    EXPECT_FALSE(bridge().state().lastError);
    ASSERT_TRUE(file());
    EXPECT_EQ(bridge().state().lastWriteDate->toSecsSinceEpoch(), file()->generatedAt.toSecsSinceEpoch());
    EXPECT_EQ(center.reloads(), 1);
}

// A link planted at the snapshot's name in the shared container must not carry the app's writes out of it.
TEST_F(SnapshotWidgetBridgeTest, ALinkAtTheSnapshotsNameIsRefusedNotFollowed)
{
    struct Case {
        const char* name;
        const char* target;
        std::optional<QByteArray> outside; // the target's bytes before the write; none: the link dangles
    };
    std::unique_ptr<FakeWidgetSources> kept;
    for (const Case& c : {Case{"to a file outside", "outside.json", QByteArray("precious")},
                          Case{"dangling", "planted.json", std::nullopt}}) {
        SCOPED_TRACE(c.name);
        lines.clear();
        // The bridge owns the sources it started with: the state the next start copies is kept apart first.
        kept = std::make_unique<FakeWidgetSources>();
        kept->state = sources->state;
        sources = kept.get();
        bridge_.reset();
        const QString target = home.file(QString::fromLatin1(c.target));
        if (c.outside) testing_support::writeBytes(target, *c.outside);
        const QString link = widgetmodel::WidgetSnapshotStore::fileURL(*container);
        ASSERT_TRUE(QDir().mkpath(*container));
        QFile::remove(link);
        ASSERT_TRUE(QFile::link(target, link));

        start();
        if (c.outside)
            EXPECT_EQ(testing_support::readBytes(target), *c.outside);
        else
            EXPECT_FALSE(QFileInfo::exists(target)) << "nothing is created where the link points";
        EXPECT_TRUE(QFileInfo(link).isSymLink()) << "the link is left as it is";
        const QStringList failures = linesContaining("snapshot write failed");
        ASSERT_EQ(failures.size(), 1);
        EXPECT_TRUE(failures[0].contains(link)) << failures[0].toStdString();
        EXPECT_TRUE(failures[0].contains(QStringLiteral("links are not followed"))) << failures[0].toStdString();
        EXPECT_EQ(failures[0], QStringLiteral("⚠️ Widgets: snapshot write failed: ") +
                                   bridge().state().lastError.value_or(QString()));
        EXPECT_EQ(center.reloads(), 0);
        EXPECT_EQ(QDir(*container).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  QStringList{QString::fromLatin1(widgetmodel::WidgetSnapshotStore::kFileName)})
            << "no temporary file is left";
    }
}

TEST_F(SnapshotWidgetBridgeTest, HeartbeatPublishesWhenNoReloadFor1080Seconds)
{
    struct Case {
        std::chrono::milliseconds lastReloadAt;
        int heartbeats;
    };
    // The bridge owns the sources it started with: the state each restart copies is kept apart first.
    std::unique_ptr<FakeWidgetSources> kept;
    for (const Case c : {Case{120s, 1}, Case{121s, 0}}) {
        SCOPED_TRACE(c.lastReloadAt.count());
        lines.clear();
        kept = std::make_unique<FakeWidgetSources>();
        kept->state = sources->state;
        sources = kept.get();
        bridge_.reset();
        start();
        scheduler.advance(c.lastReloadAt - 1ms);
        scheduler.advance(1ms);
        bridge().publish(QStringLiteral("dev-refresh"), true);
        scheduler.advance(1200s - c.lastReloadAt);
        EXPECT_EQ(linesContaining("reload (heartbeat)").size(), static_cast<qsizetype>(c.heartbeats));
    }
    // With no reload at all (no container), the heartbeat publishes at every tick.
    lines.clear();
    container.reset();
    kept = std::make_unique<FakeWidgetSources>();
    kept->state = sources->state;
    sources = kept.get();
    bridge_.reset();
    start();
    scheduler.advance(1199s);
    EXPECT_EQ(linesContaining("snapshot write failed").size(), 2) << "launch and the first change publication";
    scheduler.advance(1s);
    EXPECT_EQ(linesContaining("snapshot write failed").size(), 3) << "the heartbeat";
}

TEST_F(SnapshotWidgetBridgeTest, RefreshRequestsFromAnyThreadHopToTheMainThreadAndAreFolded)
{
    start();
    scheduler.advance(20s);
    const auto post = [this] {
        std::thread other(
            [this] { notices.deliver(QString::fromLatin1(SnapshotWidgetBridge::kRefreshRequestedNotice)); });
        other.join();
    };
    post();
    EXPECT_TRUE(linesContaining("refresh requested").isEmpty()) << "not handled on the receive thread";
    scheduler.runPending();
    EXPECT_EQ(linesContaining("refresh requested from a widget").size(), 1);
    EXPECT_EQ(lines.back(), QStringLiteral("🧩 Widgets: reload (widget-button) · 2 in 24h"));

    scheduler.advance(4s);
    post();
    scheduler.runPending();
    EXPECT_EQ(linesContaining("refresh requested from a widget").size(), 1);
    EXPECT_EQ(lines.back(), QStringLiteral("🧩 Widgets: refresh request folded into the widget-button publication of "
                                           "4.0 s ago"));
    scheduler.advance(1s);
    post();
    scheduler.runPending();
    EXPECT_EQ(linesContaining("refresh requested from a widget").size(), 2);
}

TEST_F(SnapshotWidgetBridgeTest, PlacedWidgetsAreCountedOnTheMainThreadEvery600Seconds)
{
    start();
    ASSERT_TRUE(center.answerConfigurations(Answer::success(
        {{QStringLiteral("io.tarnwick.ambrel.widget.mac"), QStringLiteral("systemSmall"), {}},
         {QStringLiteral("io.tarnwick.ambrel.widget.batteries"), QStringLiteral("systemMedium"), {}}})));
    EXPECT_NE(center.lastCallbackThread(), std::this_thread::get_id());
    EXPECT_FALSE(bridge().state().installedWidgetCount) << "not touched before the hop";
    scheduler.runPending();
    EXPECT_EQ(bridge().state().installedWidgetCount, 2);

    scheduler.advance(600s);
    ASSERT_TRUE(center.answerConfigurations(Answer::failure(QStringLiteral("The host is gone."))));
    scheduler.runPending();
    EXPECT_FALSE(bridge().state().installedWidgetCount);
    EXPECT_EQ(lines.back(), QStringLiteral("🧩 Widgets: getCurrentConfigurations failed: The host is gone."));

    // An answer that arrives after the bridge has gone touches nothing.
    scheduler.advance(600s);
    bridge_.reset();
    ASSERT_TRUE(center.answerConfigurations(Answer::success({})));
    scheduler.runPending();
}

TEST_F(SnapshotWidgetBridgeTest, GoodbyeCancelsPendingWorkAndTellsTheWidgetsAtOnce)
{
    bridge().writeGoodbyeSnapshot();
    EXPECT_FALSE(file()) << "nothing before start";

    start();
    scheduler.advance(2s);
    bridge().publish(QStringLiteral("dev-refresh"), true); // a deferred reload is pending
    sources->state.mac.effectivePercent = 9;
    sources->announce(); // and a debounced publication
    const int reloads = center.reloads();

    bridge().writeGoodbyeSnapshot();
    EXPECT_FALSE(file()->appIsRunning);
    EXPECT_EQ(file()->mac->percent, 9);
    EXPECT_EQ(center.reloads(), reloads + 1);
    EXPECT_TRUE(bridge().state().lastSnapshot->appIsRunning) << "the published state is the last running one";

    sources->announce();
    sleepWake.emitDidWake();
    scheduler.advance(30min);
    EXPECT_EQ(center.reloads(), reloads + 1);
    EXPECT_FALSE(file()->appIsRunning) << "nothing overwrites the goodbye";
}

TEST_F(SnapshotWidgetBridgeTest, WakePublishesForced)
{
    start();
    scheduler.advance(1min);
    sleepWake.emitDidWake();
    EXPECT_EQ(lines.back(), QStringLiteral("🧩 Widgets: reload (wake) · 2 in 24h"));
}

TEST_F(SnapshotWidgetBridgeTest, SampleFeedIsAnnouncedOncePerChangeAndLeavesTheRegistryAlone)
{
    start();
    scheduler.advance(1s);
    const auto registry = bridge().registry().entries();
    const QString key = QString::fromLatin1(WidgetBridge::kSampleScenarioOverrideKey);
    standard.set(key, QStringLiteral("household"));
    scheduler.advance(1s);
    bridge().publish(QStringLiteral("dev-scenario"), true);
    EXPECT_EQ(linesContaining("publishing SAMPLE scenario 'household' instead of live data").size(), 1);
    EXPECT_EQ(file()->appVersion, QStringLiteral("1.6.2 (sample)"));
    EXPECT_EQ(file()->devices.front().key, QStringLiteral("sample:airpodspro"));

    standard.set(key, QStringLiteral("custom"));
    scheduler.advance(1s);
    EXPECT_EQ(linesContaining("SAMPLE scenario 'custom'").size(), 1);
    EXPECT_EQ(file()->devices.front().name, QStringLiteral("AirPods Pro"));

    standard.set(key, QStringLiteral("notAScenario"));
    scheduler.advance(1s);
    EXPECT_EQ(file()->appVersion, QStringLiteral("1.6.2"));
    standard.set(key, QStringLiteral("custom"));
    scheduler.advance(1s);
    EXPECT_EQ(linesContaining("SAMPLE scenario 'custom'").size(), 2) << "announced again after a live build";
    EXPECT_EQ(bridge().registry().entries(), registry);
}

// Written on the bridge's queue, a snapshot counts once it has landed; while it is on its way, later publications
// compare with it, and a failure sends the next one back to the last snapshot that landed.
TEST_F(SnapshotWidgetBridgeTest, WrittenInTheBackgroundAResultCountsWhenItLandsAndAFailureIsTriedAgain)
{
    inBackground = true;
    start();
    EXPECT_FALSE(bridge().state().lastWriteDate);
    EXPECT_EQ(center.reloads(), 0) << "the reload waits for the write";
    EXPECT_TRUE(lines.isEmpty());
    landWrites(bridge(), scheduler);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("🧩 Widgets: reload (launch) · 1 in 24h"),
                                  QStringLiteral("🧩 Widgets: bridge started (container: %1)").arg(*container)}))
        << "in the order of a write made in place";
    EXPECT_EQ(file()->mac->percent, 11);
    EXPECT_EQ(bridge().state().lastWriteDate, scheduler.now());
    EXPECT_EQ(center.reloads(), 1);
    scheduler.advance(1s);
    landWrites(bridge(), scheduler);

    const QString notAFolder = home.file(QStringLiteral("not-a-folder"));
    testing_support::writeBytes(notAFolder, "file");
    const std::optional<QString> good = std::exchange(container, notAFolder);
    sources->state.mac.effectivePercent = 12;
    {
        const testing_support::QueueGate gate(*bridge().writeQueue());
        sources->announce();
        scheduler.advance(1s);
        sources->announce(); // the same state as the write on its way: no second one
        scheduler.advance(1s);
    }
    landWrites(bridge(), scheduler);
    EXPECT_EQ(linesContaining("snapshot write failed").size(), 1);
    EXPECT_TRUE(bridge().state().lastError);
    EXPECT_EQ(bridge().state().lastSnapshot->mac->percent, 11);

    container = good;
    sources->announce(); // nothing new, but the snapshot has not landed
    scheduler.advance(1s);
    landWrites(bridge(), scheduler);
    EXPECT_EQ(file()->mac->percent, 12);
    EXPECT_FALSE(bridge().state().lastError);
    EXPECT_EQ(bridge().state().lastSnapshot->mac->percent, 12);
}

TEST_F(SnapshotWidgetBridgeTest, AGoodbyeIsNeverOverwrittenByAWriteQueuedBeforeIt)
{
    inBackground = true;
    start();
    landWrites(bridge(), scheduler);
    const int reloads = center.reloads();
    {
        const testing_support::QueueGate gate(*bridge().writeQueue());
        sources->state.mac.effectivePercent = 9;
        bridge().publish(QStringLiteral("dev-refresh"), true);
        bridge().writeGoodbyeSnapshot();
        EXPECT_FALSE(file()->appIsRunning) << "written at once";
        EXPECT_EQ(file()->mac->percent, 9);
    }
    landWrites(bridge(), scheduler);
    EXPECT_FALSE(file()->appIsRunning);
    EXPECT_EQ(center.reloads(), reloads + 1);
    EXPECT_EQ(bridge().state().lastSnapshot->mac->percent, 11) << "the write behind the gate never landed";
}

} // namespace
