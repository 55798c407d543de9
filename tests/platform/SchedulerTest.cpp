/*
 * Pins down the timer and task rules of two schedulers. The ManualScheduler tests move the clock
 * by hand with advance(), or drain posted tasks with runPending(), and mostly compare a log of
 * names stamped with the elapsed time, so real time plays no part. The QtScheduler tests use the
 * system clock, and one of them runs a real event loop. Both schedulers hand out a TimerHandle
 * that controls its timer: cancelling, replacing or destroying it stops the timer, which is why
 * the tests store even handles they never read.
 */
#include "fakes/FakeLocalTimeZone.h"
#include "platform/ManualScheduler.h"
#include "platform/QtScheduler.h"

#include <QtCore/QEventLoop>
#include <QtCore/QThread>
#include <QtCore/QTimer>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using platform::Duration;
using platform::ManualScheduler;
using platform::TimerHandle;

namespace {

// Records "name@elapsed" for every callback, so a test reads as the expected timeline.
class ManualSchedulerTest : public ::testing::Test {
protected:
    // The returned task reads the clock when it runs, not when it is made: mark("b") run at 50 ms
    // appends "b@50". It captures the fixture, so it must not run after the fixture is gone.
    // Called directly, as in mark("outer")(), it logs at once from inside another callback.
    platform::Task mark(std::string name)
    {
        return
            [this, name = std::move(name)] { log.push_back(name + "@" + std::to_string(scheduler.elapsed().count())); };
    }

    ManualScheduler scheduler;
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

TEST_F(ManualSchedulerTest, TimersRunInDeadlineOrderAndTiesInSchedulingOrder)
{
    auto a = scheduler.schedule(100ms, mark("a"));
    auto b = scheduler.schedule(50ms, mark("b"));
    auto c = scheduler.schedule(100ms, mark("c"));
    auto d = scheduler.schedule(100ms, mark("d"));
    auto late = scheduler.schedule(101ms, mark("late"));

    // The window includes its end, so the three 100 ms timers run while the one at 101 ms stays
    // pending.
    scheduler.advance(100ms);

    EXPECT_EQ(log, (Log{"b@50", "a@100", "c@100", "d@100"}));
    EXPECT_EQ(scheduler.elapsed(), 100ms);
    EXPECT_EQ(scheduler.pendingTimers(), 1u);
}

TEST_F(ManualSchedulerTest, ClockEndsAtTheWindowAndNowFollowsIt)
{
    const QDateTime start = scheduler.now();
    QDateTime seen;
    auto t = scheduler.schedule(250ms, [&] { seen = scheduler.now(); });

    // The clock is moved in one jump of 1 s, yet the callback must see it standing at its own
    // deadline, 250 ms.
    scheduler.advance(1s);

    EXPECT_EQ(seen, start.addMSecs(250));
    EXPECT_EQ(scheduler.now(), start.addMSecs(1000));
    scheduler.advance(-5s);
    EXPECT_EQ(scheduler.elapsed(), 1s) << "the clock never runs backwards";
}

TEST_F(ManualSchedulerTest, TimersScheduledByCallbacksRunInTheSameWindow)
{
    std::vector<TimerHandle> nested;
    // Delays given inside a callback count from its deadline. This one runs at 10 ms, so "plus20"
    // falls due at 30, "now" at 10 and "beyond" at 110. The handles are kept in nested, because
    // one destroyed at the end of the callback would cancel its timer.
    auto outer = scheduler.schedule(10ms, [&] {
        mark("outer")();
        nested.push_back(scheduler.schedule(20ms, mark("plus20")));
        nested.push_back(scheduler.schedule(0ms, mark("now")));
        nested.push_back(scheduler.schedule(100ms, mark("beyond")));
    });
    // Same deadline as "plus20" but scheduled earlier, so it goes first.
    auto existing = scheduler.schedule(30ms, mark("existing"));

    scheduler.advance(50ms);
    EXPECT_EQ(log, (Log{"outer@10", "now@10", "existing@30", "plus20@30"}));

    scheduler.advance(60ms);
    EXPECT_EQ(log.back(), "beyond@110");
}

TEST_F(ManualSchedulerTest, RepeatingTimerRearmsFromItsDeadlineUntilCancelled)
{
    auto tick = scheduler.scheduleRepeating(30ms, mark("tick"));

    scheduler.advance(100ms);
    EXPECT_EQ(log, (Log{"tick@30", "tick@60", "tick@90"}));
    // The window that just ended at 100 ms lies between two ticks. These 20 ms reach 120, which is
    // enough only because the period counts from the last deadline, 90; counted from the end of
    // the window, the tick would come at 130.
    scheduler.advance(20ms);
    EXPECT_EQ(log.back(), "tick@120");
    EXPECT_TRUE(tick.isActive());

    tick.cancel();
    EXPECT_FALSE(tick.isActive());
    scheduler.advance(1s);
    EXPECT_EQ(log.size(), 4u);
    EXPECT_EQ(scheduler.pendingTimers(), 0u);
}

TEST_F(ManualSchedulerTest, ARepeatingTimerMayRunFirstSoonerThanItsPeriod)
{
    auto tick = scheduler.scheduleRepeatingFrom(10ms, 30ms, mark("tick"));

    // The first delay is 10 ms and the period 30 ms; the fourth tick, at 100, lies outside the
    // window.
    scheduler.advance(75ms);

    EXPECT_EQ(log, (Log{"tick@10", "tick@40", "tick@70"}));
}

TEST_F(ManualSchedulerTest, NonPositiveRepeatingIntervalIsClampedInsteadOfLoopingForever)
{
    int ticks = 0;
    auto zero = scheduler.scheduleRepeating(0ms, [&] { ++ticks; });
    auto negative = scheduler.scheduleRepeating(-10ms, [&] { ++ticks; });

    scheduler.advance(5ms);

    // Ten ticks in 5 ms fit two timers that each tick at 1, 2, 3, 4 and 5 ms, so both intervals
    // count as 1 ms. With an interval of zero the next deadline would never leave the window, and
    // advance() would not return.
    EXPECT_EQ(ticks, 10);
}

TEST_F(ManualSchedulerTest, CancelledTimersNeverRun)
{
    TimerHandle destroyed = scheduler.schedule(10ms, mark("destroyed"));
    destroyed = TimerHandle(); // move-assigning cancels the old timer
    {
        auto scoped = scheduler.schedule(10ms, mark("scoped"));
    }
    TimerHandle replaced = scheduler.schedule(10ms, mark("replaced"));
    // The new timer is scheduled first, then the assignment cancels the old one. Both were due at
    // 10 ms, but only "replacement" may log.
    replaced = scheduler.schedule(10ms, mark("replacement"));

    // Cancelled by an earlier callback in the same window, including one due at the same instant.
    TimerHandle victimLater = scheduler.schedule(40ms, mark("victimLater"));
    // Ticks once at 15 ms, before the killer drops it at 20; its next tick would have been at 30.
    TimerHandle victimRepeating = scheduler.scheduleRepeating(15ms, mark("victimRepeating"));
    TimerHandle killer;
    // Declared before the killer's callback, which captures it by reference, but scheduled after
    // the killer, so that the killer goes first at their common deadline.
    TimerHandle victimSameTime;
    killer = scheduler.schedule(20ms, [&] {
        mark("killer")();
        victimLater.cancel();
        victimRepeating = TimerHandle();
        victimSameTime.cancel();
    });
    victimSameTime = scheduler.schedule(20ms, mark("victimSameTime"));

    scheduler.advance(100ms);

    EXPECT_EQ(log, (Log{"replacement@10", "victimRepeating@15", "killer@20"}));
    EXPECT_EQ(scheduler.pendingTimers(), 0u);
}

TEST_F(ManualSchedulerTest, RepeatingTimerCanCancelItselfFromItsCallback)
{
    TimerHandle self;
    int ticks = 0;
    self = scheduler.scheduleRepeating(10ms, [&] {
        // The assignment cancels the timer while its own callback is running, so the scheduler
        // must not arm it again afterwards. Left alone, it would tick ten times in this window.
        if (++ticks == 2) self = TimerHandle();
    });

    scheduler.advance(100ms);

    EXPECT_EQ(ticks, 2);
}

TEST_F(ManualSchedulerTest, HandleReportsWhetherTheTimerCanStillFire)
{
    TimerHandle empty;
    auto once = scheduler.schedule(10ms, [] {});
    bool activeWhileRunning = true;
    // Shares the deadline of once but was scheduled later, so it runs when once has already fired.
    // The flag starts as true, so the test also fails if this callback never runs.
    auto probe = scheduler.schedule(10ms, [&] { activeWhileRunning = once.isActive(); });
    auto repeating = scheduler.scheduleRepeating(10ms, [] {});

    EXPECT_FALSE(empty.isActive());
    EXPECT_TRUE(once.isActive());
    scheduler.advance(10ms);
    EXPECT_FALSE(once.isActive());
    EXPECT_FALSE(activeWhileRunning);
    EXPECT_TRUE(repeating.isActive());

    TimerHandle moved = std::move(repeating);
    EXPECT_TRUE(moved.isActive());
    EXPECT_FALSE(repeating.isActive()); // a moved-from handle is empty
}

TEST_F(ManualSchedulerTest, PostedTasksRunBeforeTimersAndAfterEachCallback)
{
    scheduler.post(mark("early"));
    // Posted tasks are drained until none is left before the next timer runs. So "posted" and the
    // task it posts both come ahead of "second", although that timer is already due.
    auto first = scheduler.schedule(0ms, [&] {
        mark("first")();
        scheduler.post([&] {
            mark("posted")();
            scheduler.post(mark("postedByPosted"));
        });
    });
    auto second = scheduler.schedule(0ms, mark("second"));

    scheduler.advance(0ms);

    EXPECT_EQ(log, (Log{"early@0", "first@0", "posted@0", "postedByPosted@0", "second@0"}));
}

TEST_F(ManualSchedulerTest, RunPendingDrainsTasksFromOtherThreadsWithoutMovingTheClock)
{
    std::vector<std::thread> posters;
    int ran = 0;
    // Four threads post at once, so post() must be thread-safe. The counter needs no lock: the
    // tasks run inside runPending() on this thread, after the posters are joined.
    for (int i = 0; i < 4; ++i)
        posters.emplace_back([&] {
            for (int j = 0; j < 100; ++j)
                scheduler.post([&] { ++ran; });
        });
    for (auto& t : posters)
        t.join();
    // Adds two tasks to the 400, of which only the inner one counts itself. So runPending()
    // reports 402 while ran ends at 401.
    scheduler.post([&] { scheduler.post([&] { ++ran; }); });
    auto timer = scheduler.schedule(0ms, mark("timer"));

    EXPECT_EQ(scheduler.runPending(), 402u) << "the tasks posted by posted tasks count too";

    EXPECT_EQ(ran, 401);
    EXPECT_TRUE(log.empty()) << "runPending runs no timers";
    EXPECT_EQ(scheduler.elapsed(), 0ms);
    EXPECT_EQ(scheduler.runPending(), 0u);
}

TEST_F(ManualSchedulerTest, NextDeadlineSkipsCancelledTimersAndFollowsARepeatingOne)
{
    EXPECT_EQ(scheduler.nextDeadline(), std::nullopt);
    auto late = scheduler.schedule(30ms, mark("late"));
    auto early = scheduler.schedule(10ms, mark("early"));
    auto repeating = scheduler.scheduleRepeating(20ms, mark("repeating"));
    EXPECT_EQ(scheduler.nextDeadline(), 10ms);
    early.cancel();
    EXPECT_EQ(scheduler.nextDeadline(), 20ms);
    // Runs the tick at 20 ms and arms the next for 40, which leaves "late" at 30 in front until it
    // is cancelled.
    scheduler.advance(25ms);
    EXPECT_EQ(scheduler.nextDeadline(), 30ms);
    late.cancel();
    EXPECT_EQ(scheduler.nextDeadline(), 40ms) << "the repeating timer's next tick";
}

TEST(ManualSchedulerLifetime, HandleMayOutliveItsScheduler)
{
    TimerHandle handle;
    {
        ManualScheduler scheduler;
        handle = scheduler.scheduleRepeating(10ms, [] {});
    }
    // The end of the scheduler does not change what the handle reports; only cancel() does.
    // Whatever the handle touches here must therefore outlive the scheduler.
    EXPECT_TRUE(handle.isActive());
    handle.cancel();
    EXPECT_FALSE(handle.isActive());
}

TEST(QtSchedulerTest, NowIsInTheLocalZoneAsItIsAtEachCall)
{
    FakeLocalTimeZone zone(QTimeZone("Asia/Tokyo"));
    // The scheduler has to notice the later setZone(), so it goes on using this zone object, which
    // is declared first and thus destroyed last.
    platform::QtScheduler scheduler(zone);
    const auto inZone = [&](const char* id) {
        // Taken just before now(), so the difference is not negative unless the system clock steps
        // back. msecsTo() compares instants, so it does not matter that the two times are in
        // different zones.
        const QDateTime before = QDateTime::currentDateTimeUtc();
        const QDateTime now = scheduler.now();
        EXPECT_EQ(now.timeZone().id(), QByteArray(id));
        // Asks for the offset at this very instant, so the check holds in New York both in summer
        // and in winter time.
        EXPECT_EQ(now.offsetFromUtc(), QTimeZone(id).offsetFromUtc(now));
        EXPECT_LE(before.msecsTo(now), 1000);
        EXPECT_GE(before.msecsTo(now), 0);
    };
    inZone("Asia/Tokyo");
    zone.setZone(QTimeZone("America/New_York"));
    inZone("America/New_York");

    // Without a zone, the C library's local time as before.
    EXPECT_EQ(platform::QtScheduler().now().timeSpec(), Qt::LocalTime);
}

// The Qt backend on a real event loop. Each step starts the next, so the order
// does not depend on how fast the machine is; the loop is quit by the last task.
TEST(QtSchedulerTest, RunsPostsAndTimersOnItsThreadAndNeverRunsCancelledTimers)
{
    platform::QtScheduler scheduler;
    QEventLoop loop;
    std::vector<std::string> steps;
    QThread* postedOn = nullptr;

    auto cancelledEarly = scheduler.schedule(0ms, [&] { steps.push_back("cancelledEarly"); });
    // No event loop has run yet, so the timer cannot have fired before this, although its delay is
    // zero.
    cancelledEarly.cancel();

    // Declared outside the callbacks, so the timers outlive the callback that starts them and one
    // callback can cancel another's timer.
    TimerHandle victim;
    TimerHandle killer;
    TimerHandle repeating;
    TimerHandle finish;
    // Posts from a thread that has ended before the loop starts. The task must still run on the
    // scheduler's thread, which postedOn records.
    std::thread poster([&] {
        scheduler.post([&] {
            postedOn = QThread::currentThread();
            steps.push_back("post");
            // Both due at once when the loop is slow; the earlier deadline fires first and cancels the later.
            killer = scheduler.schedule(0ms, [&] {
                steps.push_back("killer");
                victim.cancel();
            });
            victim = scheduler.schedule(1ms, [&] { steps.push_back("victim"); });
            repeating = scheduler.scheduleRepeating(2ms, [&] {
                steps.push_back("tick");
                // With post, killer and one tick logged before it, the second tick makes four
                // steps. Had the victim run, the count would be reached one tick early and the
                // final comparison would fail.
                if (steps.size() == 4) {
                    repeating.cancel();
                    finish = scheduler.schedule(3ms, [&] {
                        steps.push_back("finish");
                        loop.quit();
                    });
                }
            });
        });
    });
    poster.join();

    // Guard against a broken backend hanging the suite; not part of the behaviour under test.
    QTimer::singleShot(10000, &loop, [&] { loop.exit(1); });
    // exec() returns 0 after quit() and 1 after the guard's exit(1), so a hang shows up here as a
    // failure.
    ASSERT_EQ(loop.exec(), 0);

    EXPECT_EQ(postedOn, QThread::currentThread());
    EXPECT_EQ(steps, (Log{"post", "killer", "tick", "tick", "finish"}));
    EXPECT_FALSE(finish.isActive());
    // The second tick comes no sooner than 4 ms after the start, and the last timer waits 3 ms
    // more.
    EXPECT_GE(scheduler.elapsed(), 7ms);
}

TEST(QtSchedulerTest, HandleMayOutliveItsScheduler)
{
    TimerHandle handle;
    {
        platform::QtScheduler scheduler;
        handle = scheduler.scheduleRepeating(10ms, [] {});
        EXPECT_TRUE(handle.isActive());
    }
    // Checks only that cancel() may still be called once the scheduler is gone and that it leaves
    // the handle inactive.
    handle.cancel();
    EXPECT_FALSE(handle.isActive());
}

} // namespace
