// The simulated Mac's clock and the scheduler that follows it: a fast machine moves in small steps, only the
// subscribers that name the clock hear it, and a process on SimClockScheduler sees its timers fire by machine time.

#include "platform/sim/SimClockScheduler.h"

#include "platform/sim/LineSocket.h"
#include "platform/sim/SimProtocol.h"
#include "platform/sim/SocketSimChannel.h"
#include "sim/SimServerThread.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

#include <gtest/gtest.h>

#include <vector>

using namespace std::chrono_literals;
using platform::LineSocket;
using platform::SimClockScheduler;
using testing_support::connectRaw;
using testing_support::exchange;
using testing_support::SimServerThread;
using testing_support::Waiter;
namespace proto = platform::simproto;

namespace {

QByteArray request(int id, const char* op, QJsonObject arguments = {})
{
    arguments.insert(QLatin1String(proto::kId), id);
    arguments.insert(QLatin1String(proto::kOp), QLatin1String(op));
    return QJsonDocument(arguments).toJson(QJsonDocument::Compact);
}

// Every line that has arrived on socket by now.
std::vector<QJsonObject> arrived(LineSocket& socket)
{
    std::vector<QJsonObject> lines;
    while (auto line = socket.readLine(LineSocket::Clock::now() + 200ms))
        lines.push_back(QJsonDocument::fromJson(line.value()).object());
    return lines;
}

class MachineClockTest : public testing_support::SimSocketTest {
protected:
    static void fineTicks(sim::SimServer::Options& options) { options.maxTickSimulatedSeconds = 10; }
};

TEST_F(MachineClockTest, AFastMachineMovesInStepsOfAtMostTheLimitAndOnlyNamedSubscribersHearTheClock)
{
    SimServerThread server(runtime(), std::nullopt, {}, fineTicks);
    ASSERT_TRUE(server.error().isEmpty()) << server.error().toStdString();
    LineSocket named = connectRaw(socketPath());
    LineSocket everything = connectRaw(socketPath());
    ASSERT_TRUE(
        exchange(named, request(1, proto::kSubscribe,
                                {{QLatin1String(proto::arg::kEvents), QJsonArray{QLatin1String(proto::kEventClock)}}}))
            .value(QLatin1String(proto::kOk))
            .toBool());
    ASSERT_TRUE(exchange(everything, request(1, proto::kSubscribe)).value(QLatin1String(proto::kOk)).toBool());
    const QJsonObject clock =
        exchange(named, request(2, proto::kClock)).value(QLatin1String(proto::kResult)).toObject();
    const qint64 startMs = clock.value(QLatin1String(proto::reply::kMs)).toInteger();
    ASSERT_GT(startMs, 0);
    ASSERT_TRUE(exchange(named, request(3, proto::kSpeed, {{QLatin1String(proto::arg::kFactor), 1000}}))
                    .value(QLatin1String(proto::kOk))
                    .toBool());

    // A quarter second of real time at 1000×: 250 simulated seconds, as 25 steps of 10 s rather than one.
    server.advance(250ms);

    std::vector<qint64> times;
    for (const QJsonObject& event : arrived(named))
        times.push_back(event.value(QLatin1String(proto::reply::kMs)).toInteger());
    ASSERT_EQ(times.size(), 25u);
    qint64 previous = startMs;
    for (const qint64 ms : times) {
        EXPECT_GT(ms, previous);
        EXPECT_LE(ms - previous, 10'000);
        previous = ms;
    }
    EXPECT_EQ(times.back() - startMs, 250'000);
    for (const QJsonObject& event : arrived(everything))
        EXPECT_NE(event.value(QLatin1String(proto::kEvent)).toString(), QLatin1String(proto::kEventClock));
}

TEST_F(MachineClockTest, SleepingMovesTheClockByTheNight)
{
    SimServerThread server(runtime());
    ASSERT_TRUE(server.error().isEmpty()) << server.error().toStdString();
    platform::SocketSimChannel channel(socketPath());
    const auto before = channel.call(QLatin1String(proto::kClock));
    ASSERT_TRUE(before);
    ASSERT_TRUE(channel.call(QLatin1String(proto::kSleep), {{QLatin1String(proto::arg::kSeconds), 8 * 3600}}));
    const auto after = channel.call(QLatin1String(proto::kClock));
    ASSERT_TRUE(after);
    EXPECT_EQ(after.value()[QLatin1String(proto::reply::kMs)].toInteger() -
                  before.value()[QLatin1String(proto::reply::kMs)].toInteger(),
              8 * 3600 * 1000);
}

// The scheduler on its own, moved by hand.
class SimClockSchedulerTest : public ::testing::Test {
protected:
    static constexpr qint64 kStart = 1'800'000'000'000;
    SimClockScheduler scheduler{kStart};
};

TEST_F(SimClockSchedulerTest, TimersFireInDeadlineOrderOnceTheClockPassesThemAndSeeTheMachineTime)
{
    std::vector<std::pair<int, qint64>> fired;
    const auto note = [&](int which) {
        return [&fired, which, this] { fired.emplace_back(which, scheduler.now().toMSecsSinceEpoch()); };
    };
    const auto late = scheduler.schedule(30s, note(30));
    const auto early = scheduler.schedule(10s, note(10));

    scheduler.advanceTo(kStart + 9'999);
    EXPECT_TRUE(fired.empty());
    // One jump past both: each fires late, at the time the machine has reached, earliest deadline first.
    scheduler.advanceTo(kStart + 45'000);
    const std::vector<std::pair<int, qint64>> expected{{10, kStart + 45'000}, {30, kStart + 45'000}};
    EXPECT_EQ(fired, expected);
    EXPECT_EQ(scheduler.elapsed(), 45s);
    EXPECT_FALSE(early.isActive());

    // The machine's clock never runs back.
    scheduler.advanceTo(kStart);
    EXPECT_EQ(scheduler.now().toMSecsSinceEpoch(), kStart + 45'000);
}

TEST_F(SimClockSchedulerTest, ARepeatingTimerSkipsTheTicksAJumpMissedAndKeepsItsPeriodFromThere)
{
    int runs = 0;
    const auto every = scheduler.scheduleRepeating(60s, [&] { ++runs; });
    scheduler.advanceTo(kStart + 60'000);
    EXPECT_EQ(runs, 1);
    // A night's sleep: one run on waking, not 480.
    scheduler.advanceTo(kStart + 8 * 3'600'000 + 5'000);
    EXPECT_EQ(runs, 2);
    scheduler.advanceTo(kStart + 8 * 3'600'000 + 64'999);
    EXPECT_EQ(runs, 2);
    scheduler.advanceTo(kStart + 8 * 3'600'000 + 65'000);
    EXPECT_EQ(runs, 3);
}

TEST_F(SimClockSchedulerTest, ACancelledTimerNeverRunsAndAHandleMayOutliveItsScheduler)
{
    int runs = 0;
    auto cancelled = scheduler.schedule(1s, [&] { ++runs; });
    // A timer cancelled by the one before it in the same pass does not run either.
    platform::TimerHandle second;
    const auto first = scheduler.schedule(2s, [&] { second.cancel(); });
    second = scheduler.schedule(2s, [&] { ++runs; });
    cancelled.cancel();
    scheduler.advanceTo(kStart + 5'000);
    EXPECT_EQ(runs, 0);

    platform::TimerHandle outliving;
    {
        SimClockScheduler gone(kStart);
        outliving = gone.schedule(1s, [&] { ++runs; });
    }
    outliving.cancel();
    EXPECT_EQ(runs, 0);
}

TEST_F(SimClockSchedulerTest, ATimerScheduledAlreadyDueRunsOnTheNextPassWithoutTheClockMoving)
{
    bool ran = false;
    Waiter waiter;
    const auto now = scheduler.schedule(0ms, [&] {
        ran = true;
        waiter.wake();
    });
    EXPECT_FALSE(ran) << "not inside schedule()";
    EXPECT_TRUE(waiter.until([&] { return ran; }));
}

// The scheduler following a served machine.
TEST_F(MachineClockTest, AFollowingSchedulerStartsAtTheMachinesTimeAndFiresWhenTheMachineGetsThere)
{
    SimServerThread server(runtime());
    ASSERT_TRUE(server.error().isEmpty()) << server.error().toStdString();
    platform::SocketSimChannel channel(socketPath());
    const auto clock = channel.call(QLatin1String(proto::kClock));
    ASSERT_TRUE(clock);
    auto following = SimClockScheduler::follow(socketPath(), 2s);
    ASSERT_TRUE(following) << following.error().toStdString();
    SimClockScheduler& scheduler = *following.value();
    EXPECT_EQ(scheduler.now().toMSecsSinceEpoch(), clock.value()[QLatin1String(proto::reply::kMs)].toInteger());

    bool fired = false;
    Waiter waiter;
    const auto timer = scheduler.schedule(std::chrono::hours(2), [&] {
        fired = true;
        waiter.wake();
    });
    ASSERT_TRUE(channel.call(QLatin1String(proto::kStep), {{QLatin1String(proto::arg::kSeconds), 3600}}));
    EXPECT_FALSE(waiter.until([&] { return fired; }, 300ms)) << "an hour in, the timer of two waits";
    ASSERT_TRUE(channel.call(QLatin1String(proto::kStep), {{QLatin1String(proto::arg::kSeconds), 3600}}));
    EXPECT_TRUE(waiter.until([&] { return fired; }));
    EXPECT_EQ(scheduler.elapsed(), std::chrono::hours(2));
}

TEST_F(MachineClockTest, OnceTheSimulatorHasGoneTheClockGoesOnAtTheWallClocksPace)
{
    auto server = std::make_unique<SimServerThread>(runtime());
    ASSERT_TRUE(server->error().isEmpty()) << server->error().toStdString();
    auto following = SimClockScheduler::follow(socketPath(), 2s);
    ASSERT_TRUE(following) << following.error().toStdString();
    SimClockScheduler& scheduler = *following.value();
    server.reset();

    // Without it, a process on the machine's clock could never reach a deadline again, nor quit.
    bool fired = false;
    Waiter waiter;
    const auto timer = scheduler.schedule(100ms, [&] {
        fired = true;
        waiter.wake();
    });
    EXPECT_TRUE(waiter.until([&] { return fired; }, 3s));
}

TEST_F(MachineClockTest, FollowingWithoutASimulatorFailsWithTheReason)
{
    const auto following = SimClockScheduler::follow(socketPath(), 1s);
    ASSERT_FALSE(following);
    EXPECT_TRUE(following.error().contains(QStringLiteral("clock"))) << following.error().toStdString();
}

} // namespace
