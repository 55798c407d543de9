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

#include <memory>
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

// Builds one compact JSON line. The id and operation are inserted last, so they replace arguments
// of the same name.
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
    // The deadline is renewed for each line, so reading ends after 200 ms of silence. Each call
    // therefore takes at least that long, even when nothing has arrived.
    while (auto line = socket.readLine(LineSocket::Clock::now() + 200ms))
        lines.push_back(QJsonDocument::fromJson(line.value()).object());
    return lines;
}

class MachineClockTest : public testing_support::SimSocketTest {
protected:
    // Caps one tick at 10 simulated seconds. The step counts and the exact clock positions below
    // rest on this value.
    static void fineTicks(sim::SimServer::Options& options) { options.maxTickSimulatedSeconds = 10; }
};

TEST_F(MachineClockTest, AFastMachineMovesInStepsOfAtMostTheLimitAndOnlyNamedSubscribersHearTheClock)
{
    SimServerThread server(runtime(), std::nullopt, {}, fineTicks);
    ASSERT_TRUE(server.error().isEmpty()) << server.error().toStdString();
    // Both connections subscribe, one naming the clock event and the other naming no events, so
    // the difference in what they hear comes from the list alone.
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
    // Read before the speed changes, as the base for the first step and for the total.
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
    // Each event must move the clock forward by 10 s at most. Together with the total checked
    // below, 25 events then mean 25 full steps with nothing lost between them.
    for (const qint64 ms : times) {
        EXPECT_GT(ms, previous);
        EXPECT_LE(ms - previous, 10'000);
        previous = ms;
    }
    EXPECT_EQ(times.back() - startMs, 250'000);
    // A subscription without a list leaves the clock out, so a subscriber has to ask for these
    // frequent events by name.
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
    // The clock moves by the whole sleep before the call returns: 8 hours are 28,800,000 ms, with
    // no tick of the server in between.
    ASSERT_TRUE(channel.call(QLatin1String(proto::kSleep), {{QLatin1String(proto::arg::kSeconds), 8 * 3600}}));
    const auto after = channel.call(QLatin1String(proto::kClock));
    ASSERT_TRUE(after);
    EXPECT_EQ(after.value()[QLatin1String(proto::reply::kMs)].toInteger() -
                  before.value()[QLatin1String(proto::reply::kMs)].toInteger(),
              8 * 3600 * 1000);
}

// Followers that gate the clock: the ticks hold it within the lead of the slowest one's acknowledgement.
class ClockGateTest : public MachineClockTest {
protected:
    // The lead the server grants past the slowest acknowledgement; at ticks of 10 s it is used up
    // after two.
    static constexpr qint64 kLeadMs = 20'000;

    // The count signal is connected before the first client connects, so that no change is missed.
    // The start time comes last, because it is read over the control connection.
    void SetUp() override
    {
        server = std::make_unique<SimServerThread>(runtime(), std::nullopt, sim::SimServer::LogSink{}, fineTicks);
        ASSERT_TRUE(server->error().isEmpty()) << server->error().toStdString();
        // Each connection that goes lowers the count once; the changes arrive in their order.
        QObject::connect(server->server(), &sim::SimServer::clientCountChanged, &context, [this](int count) {
            // The count also rises when clients connect, so only a drop is a departure. Counting
            // departures lets a test wait for them without knowing how many connections are open.
            if (count < clients) ++departures;
            clients = count;
            waiter.wake();
        });
        control = connectRaw(socketPath());
        startMs = clockMs();
    }

    // Until the server has seen this many connections go.
    ::testing::AssertionResult connectionsGone(int count)
    {
        // The departure reaches this thread as a signal, so a test has to wait for it here before
        // it relies on a connection being gone.
        return waiter.until([&] { return departures >= count; });
    }

    // The reply to id on a connection that also hears the clock's events.
    static QJsonObject call(LineSocket& socket, int id, const char* op, const QJsonObject& arguments = {})
    {
        const auto deadline = LineSocket::Clock::now() + 2s;
        EXPECT_TRUE(socket.writeLine(request(id, op, arguments), deadline));
        // Clock events may arrive ahead of the reply. Lines with another id, or with none, are
        // skipped, and one deadline of 2 s covers the write and all reads.
        while (auto line = socket.readLine(deadline)) {
            const QJsonObject object = QJsonDocument::fromJson(line.value()).object();
            if (object.value(QLatin1String(proto::kId)).toInt(-1) == id) return object;
        }
        ADD_FAILURE() << "no reply to " << op;
        return {};
    }
    // Subscribes to the clock with the gate flag set. Until it sends an acknowledgement, it holds
    // the clock to the lead past the time at which it subscribed. The gate lasts as long as the
    // returned socket, so the caller must keep it.
    LineSocket gatingFollower()
    {
        LineSocket socket = connectRaw(socketPath());
        EXPECT_TRUE(call(socket, 1, proto::kSubscribe,
                         {{QLatin1String(proto::arg::kEvents), QJsonArray{QLatin1String(proto::kEventClock)}},
                          {QLatin1String(proto::arg::kGate), true}})
                        .value(QLatin1String(proto::kOk))
                        .toBool());
        return socket;
    }
    // The reply is awaited, so the server has taken the acknowledgement in before the test
    // advances it again.
    static void ack(LineSocket& follower, qint64 ms)
    {
        EXPECT_TRUE(call(follower, 2, proto::kClockAck, {{QLatin1String(proto::arg::kMs), ms}})
                        .value(QLatin1String(proto::kOk))
                        .toBool());
    }
    // Asks over the control connection, which never subscribes, so no event can be mistaken for
    // the reply.
    qint64 clockMs()
    {
        return exchange(control, request(1, proto::kClock))
            .value(QLatin1String(proto::kResult))
            .toObject()
            .value(QLatin1String(proto::reply::kMs))
            .toInteger();
    }
    void setSpeed(double factor)
    {
        ASSERT_TRUE(exchange(control, request(1, proto::kSpeed, {{QLatin1String(proto::arg::kFactor), factor}}))
                        .value(QLatin1String(proto::kOk))
                        .toBool());
    }

    std::unique_ptr<SimServerThread> server;
    // As the receiver of the signal, it makes the handler run on the test's own thread, which is
    // why the two counts can be plain integers.
    QObject context;
    Waiter waiter;
    int clients = 0;
    int departures = 0;
    LineSocket control;
    qint64 startMs = 0;
};

TEST_F(ClockGateTest, TheTicksHoldTheClockAtTheSlowestAckPlusTheLeadAndDropTheTimeTheyCouldNotUse)
{
    // Neither follower has acknowledged anything yet, so both hold the clock to 20 s past the
    // start.
    LineSocket quick = gatingFollower();
    LineSocket slow = gatingFollower();
    setSpeed(1000);

    // A quarter second at 1000× would be 250 simulated seconds.
    server->advance(250ms);
    // Two ticks of 10 s fit into the lead; the other 230 s are dropped, not saved up.
    EXPECT_EQ(clockMs() - startMs, kLeadMs);
    ack(quick, startMs + kLeadMs);
    server->advance(250ms);
    EXPECT_EQ(clockMs() - startMs, kLeadMs) << "the slower follower still holds it";

    // Now both stand at 20 s, and the limit moves to 40 s.
    ack(slow, startMs + kLeadMs);
    // One tick of 10 ms: 10 s, not the half second of real time spent waiting.
    server->advance(10ms);
    EXPECT_EQ(clockMs() - startMs, kLeadMs + 10'000);
    server->advance(250ms);
    // From 30 s only one more tick fits below the limit, although the quarter second offered 25.
    EXPECT_EQ(clockMs() - startMs, 2 * kLeadMs);
}

TEST_F(ClockGateTest, AGoneFollowerReleasesTheClock)
{
    {
        // The inner scope closes the socket, which is all the follower does to leave; it never
        // acknowledges or unsubscribes.
        LineSocket follower = gatingFollower();
        setSpeed(1000);
        server->advance(250ms);
        EXPECT_EQ(clockMs() - startMs, kLeadMs);
    }
    ASSERT_TRUE(connectionsGone(1));
    server->advance(250ms);
    // The 20 s reached under the gate plus a full 250 s at the set speed.
    EXPECT_EQ(clockMs() - startMs, kLeadMs + 250'000);
}

TEST_F(ClockGateTest, AStepMovesAGatedClockAndTheTicksWaitForTheAcksToCatchUp)
{
    // The follower stays at the start time while the explicit step carries the clock an hour
    // ahead, far past the lead.
    LineSocket follower = gatingFollower();
    ASSERT_TRUE(exchange(control, request(1, proto::kStep, {{QLatin1String(proto::arg::kSeconds), 3600}}))
                    .value(QLatin1String(proto::kOk))
                    .toBool());
    setSpeed(1000);
    server->advance(250ms);
    // The ticks must neither add to the step nor pull the clock back to the limit.
    EXPECT_EQ(clockMs() - startMs, 3'600'000);
    // An ack past the clock counts as the clock's own time.
    ack(follower, startMs + 10 * 3'600'000);
    server->advance(250ms);
    // The acknowledgement names 36,000,000 ms but counts as 3,600,000, so the new limit is
    // 3,620,000. Taken literally, it would have let the clock run on for the full quarter second.
    EXPECT_EQ(clockMs() - startMs, 3'600'000 + kLeadMs);
}

TEST_F(ClockGateTest, RequestsThatCannotGateFailWithTheReason)
{
    struct Case {
        const char* name;
        // Whether the connection already gates before the request is sent. The error text is
        // matched in part, by the words or the field it must name.
        bool gating;
        const char* op;
        QJsonObject arguments;
        const char* error;
    };
    const Case cases[] = {
        {"an ack from a connection without a gate",
         false,
         proto::kClockAck,
         {{QLatin1String(proto::arg::kMs), startMs}},
         "does not gate"},
        {"an ack without a time",
         true,
         proto::kClockAck,
         {{QLatin1String(proto::arg::kMs), QStringLiteral("now")}},
         "\"ms\""},
        {"a gate that does not hear the clock",
         false,
         proto::kSubscribe,
         {{QLatin1String(proto::arg::kEvents), QJsonArray{QLatin1String(proto::kEventPowerSourcesChanged)}},
          {QLatin1String(proto::arg::kGate), true}},
         "\"clock\""},
        {"a gate that is not a flag",
         false,
         proto::kSubscribe,
         {{QLatin1String(proto::arg::kEvents), QJsonArray{QLatin1String(proto::kEventClock)}},
          {QLatin1String(proto::arg::kGate), 1}},
         "\"gate\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each socket closes at the end of its round. One case does hold a working gate, so the
        // clock can run freely only after its departure has been seen.
        LineSocket socket = c.gating ? gatingFollower() : connectRaw(socketPath());
        // Id 7 differs from the id the follower used to subscribe, so the reply cannot be confused
        // with an earlier one.
        const QJsonObject reply = call(socket, 7, c.op, c.arguments);
        EXPECT_FALSE(reply.value(QLatin1String(proto::kOk)).toBool());
        EXPECT_TRUE(reply.value(QLatin1String(proto::kError)).toString().contains(QLatin1String(c.error)))
            << reply.value(QLatin1String(proto::kError)).toString().toStdString();
    }
    // None of them gates: the clock runs at its speed.
    ASSERT_TRUE(connectionsGone(static_cast<int>(std::size(cases))));
    setSpeed(1000);
    server->advance(250ms);
    EXPECT_EQ(clockMs() - startMs, 250'000);
}

// The scheduler on its own, moved by hand.
class SimClockSchedulerTest : public ::testing::Test {
protected:
    // A fixed start makes each expected time exact and independent of the wall clock.
    static constexpr qint64 kStart = 1'800'000'000'000;
    SimClockScheduler scheduler{kStart};
};

TEST_F(SimClockSchedulerTest, TimersFireInDeadlineOrderOnceTheClockPassesThemAndSeeTheMachineTime)
{
    std::vector<std::pair<int, qint64>> fired;
    const auto note = [&](int which) {
        // Captures its number by value but the list by reference, and records the scheduler's time
        // at the moment it runs rather than the deadline.
        return [&fired, which, this] { fired.emplace_back(which, scheduler.now().toMSecsSinceEpoch()); };
    };
    // The later timer is scheduled first, so the order of firing cannot come from the order of
    // scheduling.
    const auto late = scheduler.schedule(30s, note(30));
    const auto early = scheduler.schedule(10s, note(10));

    // One millisecond short of the first deadline.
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

// After a late run the next deadline counts from the time reached, not from the original grid.
// Waking at 8 h 5 s puts it at 8 h 65 s: one millisecond earlier nothing runs, and at that time
// the third run comes.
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
    // Captures the handle by reference, since it is filled only on the next line. Both timers are
    // due at 2 s, so the pass has to look again at whether the second is still active after the
    // first has run.
    const auto first = scheduler.schedule(2s, [&] { second.cancel(); });
    second = scheduler.schedule(2s, [&] { ++runs; });
    cancelled.cancel();
    scheduler.advanceTo(kStart + 5'000);
    EXPECT_EQ(runs, 0);

    // The handle is cancelled after its scheduler has been destroyed; that must do nothing, and
    // the timer must not have run on destruction either.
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
    // A delay of zero is due at once, but the callback waits for the event loop. Code that
    // schedules can therefore finish its own work first.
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
    // Equal to the millisecond, because nothing advances the server between the two readings.
    EXPECT_EQ(scheduler.now().toMSecsSinceEpoch(), clock.value()[QLatin1String(proto::reply::kMs)].toInteger());

    bool fired = false;
    Waiter waiter;
    const auto timer = scheduler.schedule(std::chrono::hours(2), [&] {
        fired = true;
        waiter.wake();
    });
    ASSERT_TRUE(channel.call(QLatin1String(proto::kStep), {{QLatin1String(proto::arg::kSeconds), 3600}}));
    // The short wait in real time gives the clock event a chance to arrive, so that a timer firing
    // too early would be noticed.
    EXPECT_FALSE(waiter.until([&] { return fired; }, 300ms)) << "an hour in, the timer of two waits";
    ASSERT_TRUE(channel.call(QLatin1String(proto::kStep), {{QLatin1String(proto::arg::kSeconds), 3600}}));
    EXPECT_TRUE(waiter.until([&] { return fired; }));
    // The second step lands exactly on the deadline, which already counts as reached.
    EXPECT_EQ(scheduler.elapsed(), std::chrono::hours(2));
}

TEST_F(MachineClockTest, AFollowingSchedulerHoldsTheClockWhileItsThreadStallsAndMissesNoTickOnceItRuns)
{
    SimServerThread server(runtime(), std::nullopt, {}, fineTicks);
    ASSERT_TRUE(server.error().isEmpty()) << server.error().toStdString();
    platform::SocketSimChannel channel(socketPath());
    // A failed call gives 0, which the comparisons with the scheduler's time would not accept as a
    // normal reading.
    const auto machineMs = [&] {
        const auto clock = channel.call(QLatin1String(proto::kClock));
        return clock ? clock.value()[QLatin1String(proto::reply::kMs)].toInteger() : 0;
    };
    auto following = SimClockScheduler::follow(socketPath(), 2s);
    ASSERT_TRUE(following) << following.error().toStdString();
    SimClockScheduler& scheduler = *following.value();
    int samples = 0;
    const auto sampler = scheduler.scheduleRepeating(60s, [&] { ++samples; });
    ASSERT_TRUE(channel.call(QLatin1String(proto::kSpeed), {{QLatin1String(proto::arg::kFactor), 1000}}));

    // This thread runs no event loop here, as a stalled main thread would not: a second at 1000× moves the machine
    // only the lead past what the scheduler has acknowledged.
    server.advance(1s);
    // The scheduler still stands at its start, and the machine stopped 20 s ahead of it instead of
    // 1000 s.
    EXPECT_EQ(machineMs() - scheduler.now().toMSecsSinceEpoch(), 20'000);

    // Running again, it keeps up; an ack still on its way only holds the clock a moment longer.
    Waiter waiter;
    // A round moves the machine by 20 s at most, so 10 minutes take at least 30 rounds. The upper
    // bound ends the loop if the clock gets stuck.
    for (int round = 0; round < 2000 && scheduler.elapsed() < 10min; ++round) {
        const qint64 before = scheduler.now().toMSecsSinceEpoch();
        server.advance(20ms);
        const qint64 reached = machineMs();
        // The machine can lead by no more than 20 s over what was acknowledged, and the scheduler
        // cannot have acknowledged more than its own time.
        ASSERT_LE(reached - before, 20'000);
        bool there = false;
        // A timer set to the machine's present time shows when the scheduler has caught up. With
        // no distance left it is due at once and runs on the next pass.
        const auto arrival = scheduler.schedule(platform::Duration(reached - before), [&] {
            there = true;
            waiter.wake();
        });
        ASSERT_TRUE(waiter.until([&] { return there; }));
    }
    ASSERT_GE(scheduler.elapsed(), 10min);
    // Dividing the durations gives whole minutes. The gate keeps each advance shorter than the
    // period of 60 s, so the rule of skipping missed ticks never applies and the count is exact.
    EXPECT_EQ(samples, scheduler.elapsed() / 60s) << "a tick every simulated minute";
}

TEST_F(MachineClockTest, OnceTheSimulatorHasGoneTheClockGoesOnAtTheWallClocksPace)
{
    auto server = std::make_unique<SimServerThread>(runtime());
    ASSERT_TRUE(server->error().isEmpty()) << server->error().toStdString();
    auto following = SimClockScheduler::follow(socketPath(), 2s);
    ASSERT_TRUE(following) << following.error().toStdString();
    SimClockScheduler& scheduler = *following.value();
    // Stops the server while the scheduler follows it. The timer is set afterwards, so nothing but
    // the scheduler's own fallback can make it due.
    server.reset();

    // Without it, a process on the machine's clock could never reach a deadline again, nor quit.
    bool fired = false;
    Waiter waiter;
    const auto timer = scheduler.schedule(100ms, [&] {
        fired = true;
        waiter.wake();
    });
    // The 100 ms now pass in real time; the wait is far longer to leave room for the loss of the
    // connection to be noticed.
    EXPECT_TRUE(waiter.until([&] { return fired; }, 3s));
}

TEST_F(MachineClockTest, FollowingWithoutASimulatorFailsWithTheReason)
{
    // No server was started on this path, so following must return an error rather than a
    // scheduler that stands still.
    const auto following = SimClockScheduler::follow(socketPath(), 1s);
    ASSERT_FALSE(following);
    EXPECT_TRUE(following.error().contains(QStringLiteral("clock"))) << following.error().toStdString();
}

} // namespace
