/*
 * Follows sleep and wake events from the simulator's channel to the signals of SimSleepWake and on
 * to the notifications a Platform posts. The fixture tests emit events by hand on a fake channel
 * and check order, thread and lifetime; the last test lets a simulated Mac sleep and watches the
 * complete chain. Signals arrive only when the manual scheduler runs, so a test can look at the
 * state between an event and its delivery.
 */
#include "platform/sim/SimSleepWake.h"

#include "FakeSimChannel.h"
#include "platform/ManualScheduler.h"
#include "platform/Platform.h"
#include "platform/sim/SimBackends.h"
#include "platform/sim/SimProtocol.h"
#include "sim/InProcessChannel.h"
#include "sim/Machine.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <memory>

using namespace platform;
namespace proto = platform::simproto;

namespace {

QString op(const char* name)
{
    return QString::fromLatin1(name);
}

// Connects the four signals before any test emits an event and records them in one list, which
// makes their relative order visible.
struct SimSleepWakeTest : ::testing::Test {
    SimSleepWakeTest()
    {
        QObject::connect(sleepWake.get(), &SleepWake::willSleep, [this] { seen << QStringLiteral("willSleep"); });
        QObject::connect(sleepWake.get(), &SleepWake::didWake, [this] { seen << QStringLiteral("didWake"); });
        QObject::connect(sleepWake.get(), &SleepWake::screensDidSleep,
                         [this] { seen << QStringLiteral("screensDidSleep"); });
        QObject::connect(sleepWake.get(), &SleepWake::screensDidWake,
                         [this] { seen << QStringLiteral("screensDidWake"); });
    }

    FakeSimChannel channel;
    ManualScheduler scheduler;
    // Built from the channel and the scheduler, so it must stay declared after them. Held by
    // pointer so that a test can destroy it early.
    std::unique_ptr<SimSleepWake> sleepWake = std::make_unique<SimSleepWake>(channel, scheduler);
    QStringList seen;
};

TEST_F(SimSleepWakeTest, EventsBecomeSignalsOnTheMainThreadInTheirOrder)
{
    // Compares the list exactly, so a change in the order of subscription shows up here as well.
    EXPECT_EQ(channel.subscribedEvents(),
              (QStringList{op(proto::kEventSystemWillSleep), op(proto::kEventSystemDidWake),
                           op(proto::kEventScreensDidSleep), op(proto::kEventScreensDidWake)}));
    channel.emitEvent(op(proto::kEventScreensDidSleep));
    channel.emitEvent(op(proto::kEventSystemWillSleep));
    channel.emitEvent(op(proto::kEventSystemDidWake));
    channel.emitEvent(op(proto::kEventScreensDidWake));
    EXPECT_TRUE(seen.isEmpty()) << "not on the channel's thread";

    scheduler.runPending();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("screensDidSleep"), QStringLiteral("willSleep"),
                                 QStringLiteral("didWake"), QStringLiteral("screensDidWake")}));
}

TEST_F(SimSleepWakeTest, AReattachedSimulatorHasNotSlept)
{
    // The 1 shows that the event does find a subscriber; the silence checked below is thus the
    // backend's answer to it and not a lost event.
    EXPECT_EQ(channel.emitEvent(op(SimChannel::kReattachedEvent)), 1);
    scheduler.runPending();
    EXPECT_TRUE(seen.isEmpty());
}

TEST_F(SimSleepWakeTest, AnEventPostedBeforeTheBackendWentRunsIntoNothing)
{
    channel.emitEvent(op(proto::kEventSystemDidWake));
    // Destroyed between the post and its run: the task is still waiting in the scheduler and must
    // not reach the object that is gone.
    sleepWake.reset();
    EXPECT_EQ(channel.subscriberCount(), 0);
    scheduler.runPending();
    EXPECT_TRUE(seen.isEmpty());
}

// The whole path: the simulator's sleep, its events, the backend, and the Platform's posts on its centre, in the
// order a client sees them (the night's power-source change between the two).
TEST(SimSleepWakeOnTheSimulatedMac, ASleepReachesTheCentreAroundTheNightsPowerSourceChange)
{
    testing_support::TempHome home;
    ManualScheduler scheduler;
    auto channel = std::make_shared<sim::InProcessChannel>(std::make_unique<sim::Machine>());
    Platform platform(home.paths(), scheduler, simBackends(channel, scheduler));

    // Notifications and the power source signal share this list, since the test is about how they
    // interleave.
    QStringList seen;
    const auto record = [&seen](const Notification& n) { seen << n.name; };
    const auto sleepToken =
        platform.notificationCenter().addObserver(op(kWorkspaceWillSleepNotification), nullptr, record);
    const auto wakeToken =
        platform.notificationCenter().addObserver(op(kWorkspaceDidWakeNotification), nullptr, record);
    const auto screensSleepToken =
        platform.notificationCenter().addObserver(op(kWorkspaceScreensDidSleepNotification), nullptr, record);
    const auto screensWakeToken =
        platform.notificationCenter().addObserver(op(kWorkspaceScreensDidWakeNotification), nullptr, record);
    QObject::connect(&platform.powerSources(), &PowerSources::powerSourcesChanged,
                     [&seen] { seen << QStringLiteral("powerSourcesChanged"); });

    // One request covers the whole night of 8 * 3600 = 28800 simulated seconds; the test itself
    // does not wait.
    ASSERT_TRUE(channel->call(op(proto::kSleep), {{QLatin1String(proto::arg::kSeconds), 8 * 3600}}));
    scheduler.runPending();
    EXPECT_EQ(seen,
              (QStringList{QStringLiteral("NSWorkspaceScreensDidSleepNotification"),
                           QStringLiteral("NSWorkspaceWillSleepNotification"), QStringLiteral("powerSourcesChanged"),
                           QStringLiteral("NSWorkspaceDidWakeNotification"),
                           QStringLiteral("NSWorkspaceScreensDidWakeNotification")}));

    seen.clear();
    // Screens that sleep and wake on their own must bring neither the system's notifications nor a
    // power source change, so exactly two names are expected.
    ASSERT_TRUE(channel->call(op(proto::kScreensSleep)));
    ASSERT_TRUE(channel->call(op(proto::kScreensWake)));
    scheduler.runPending();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("NSWorkspaceScreensDidSleepNotification"),
                                 QStringLiteral("NSWorkspaceScreensDidWakeNotification")}));
}

} // namespace
