#include "platform/TimerQueue.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using platform::Duration;
using platform::TimerHandle;
using platform::TimerQueue;

namespace {

// A thread's life on virtual time: it sleeps until the queue's next wake, runs what is due, and counts its wakes.
struct Thread {
    TimerQueue queue;
    Duration now{0};
    int wakes = 0;
    std::vector<std::string> ran;

    TimerHandle every(Duration interval, std::string name, Duration tolerance = Duration::zero())
    {
        return queue.add(
            now, interval, [this, name] { ran.push_back(name + "@" + std::to_string(now.count())); }, true, tolerance);
    }
    TimerHandle after(Duration delay, std::string name, Duration tolerance = Duration::zero())
    {
        return queue.add(
            now, delay, [this, name] { ran.push_back(name + "@" + std::to_string(now.count())); }, false, tolerance);
    }
    // Sleeps from wake to wake until the clock would pass until.
    void runUntil(Duration until)
    {
        for (std::optional<Duration> next = queue.nextWake(); next && *next <= until; next = queue.nextWake()) {
            now = *next;
            ++wakes;
            queue.runDue(now);
        }
        now = until;
    }
};

TEST(TimerQueueTest, LeewayIsATenthOfTheLengthUpToAQuarterSecond)
{
    struct Case {
        Duration length;
        Duration tolerance;
    };
    for (const Case& c : {Case{0ms, 0ms}, Case{16ms, 1ms}, Case{600ms, 60ms}, Case{2'500ms, 250ms}, Case{30s, 250ms},
                          Case{20min, 250ms}})
        EXPECT_EQ(TimerQueue::toleranceFor(c.length), c.tolerance) << c.length.count();
}

// Polls the services start a moment apart at launch: one wake per period serves them all, none of them early.
TEST(TimerQueueTest, PollsOfOnePeriodStartedAMomentApartShareOneWake)
{
    Thread thread;
    const TimerHandle battery = thread.every(30s, "battery");
    thread.now = 65ms;
    const TimerHandle registry = thread.every(30s, "registry");
    thread.now = 200ms;
    const TimerHandle paired = thread.every(30s, "paired");
    // Beyond the leeway: a poll due later than the others may wait keeps a wake of its own.
    thread.now = 300ms;
    const TimerHandle later = thread.every(30s, "later");

    thread.runUntil(90s);

    EXPECT_EQ(thread.wakes, 4);
    EXPECT_EQ(thread.ran, (std::vector<std::string>{"battery@30200", "registry@30200", "paired@30200", "later@30300",
                                                    "battery@60200", "registry@60200", "paired@60200", "later@60300"}));
}

// A debounce or a frame never waits for a long poll's leeway, and a poll joins it only inside its own window.
TEST(TimerQueueTest, AShortTimerKeepsItsTimeAndAPollDueInsideItsWindowJoinsIt)
{
    Thread thread;
    const TimerHandle poll = thread.every(30s, "poll");
    thread.now = 29'420ms;
    const TimerHandle debounce = thread.after(600ms, "debounce");

    thread.runUntil(31s);

    // The poll, due at 30 s, may wait until 30.05 s: the debounce's wake at 30.02 s lies in both windows.
    EXPECT_EQ(thread.wakes, 1);
    EXPECT_EQ(thread.ran, (std::vector<std::string>{"poll@30020", "debounce@30020"}));

    thread.now = 31s;
    const TimerHandle frame = thread.after(16ms, "frame");
    thread.runUntil(60s);
    EXPECT_EQ(thread.ran.at(2), "frame@31016");
    // Run late once, the poll keeps its period from its deadline.
    EXPECT_EQ(thread.ran.at(3), "poll@60000");
}

// A retry or a watchdog with nothing pending holds no wake: a cancelled timer leaves the queue at once.
TEST(TimerQueueTest, ACancelledTimerHoldsNoWakeAndAHandleMayOutliveTheQueue)
{
    int changes = 0;
    TimerHandle outliving;
    {
        TimerQueue queue([&] { ++changes; });
        TimerHandle retry = queue.add(
            0ms, 2s, [] {}, true);
        outliving = queue.add(
            0ms, 1s, [] {}, false);
        EXPECT_EQ(queue.nextWake(), std::optional<Duration>(1s));
        EXPECT_EQ(changes, 2);

        outliving.cancel();
        EXPECT_EQ(queue.nextWake(), std::optional<Duration>(2s));
        retry.cancel();
        EXPECT_EQ(queue.size(), 0u);
        EXPECT_EQ(queue.nextWake(), std::nullopt);
        EXPECT_EQ(changes, 4);
        outliving = queue.add(
            0ms, 1s, [] {}, false);
    }
    outliving.cancel();
    EXPECT_FALSE(outliving.isActive());
}

TEST(TimerQueueTest, TasksMayCancelAndScheduleWhileTheyRunButNewWorkWaitsForTheNextWake)
{
    Thread thread;
    TimerHandle victim;
    TimerHandle again;
    TimerHandle self;
    const TimerHandle killer = thread.queue.add(
        0ms, 10ms,
        [&] {
            thread.ran.push_back("killer");
            victim.cancel();
            // Due at once, yet not in this pass, so a task that keeps rescheduling itself cannot hold the thread.
            again = thread.queue.add(
                thread.now, 0ms, [&] { thread.ran.push_back("again"); }, false);
        },
        false);
    victim = thread.after(10ms, "victim");
    self = thread.queue.add(
        0ms, 10ms,
        [&] {
            thread.ran.push_back("self");
            self.cancel();
        },
        true);

    thread.now = 10ms;
    EXPECT_EQ(thread.queue.runDue(thread.now), 2u);
    EXPECT_EQ(thread.ran, (std::vector<std::string>{"killer", "self"}));
    EXPECT_EQ(thread.queue.nextWake(), std::optional<Duration>(10ms));
    EXPECT_EQ(thread.queue.runDue(thread.now), 1u);
    EXPECT_EQ(thread.queue.size(), 0u);
    EXPECT_FALSE(self.isActive());
}

// A minute tick with a tolerance of its own rides on the wake of a stricter timer due inside its window, and is
// never pulled before its deadline by one due earlier.
TEST(TimerQueueTest, ATolerantTimerJoinsAStricterOnesWakeInsideItsWindowOnly)
{
    struct Case {
        const char* name;
        Duration tolerance;
        Duration strictAt;
        int wakes;
        std::vector<std::string> ran;
    };
    const Case cases[] = {
        {"a strict timer inside the window takes it along", 10s, 65s, 1, {"tolerant@65000", "strict@65000"}},
        {"a strict timer at the window's end still does", 10s, 70s, 1, {"tolerant@70000", "strict@70000"}},
        {"one past the window leaves it at its deadline", 10s, 70'001ms, 2, {"tolerant@60000", "strict@70001"}},
        {"one due earlier does not pull it early", 10s, 55s, 2, {"strict@55000", "tolerant@60000"}},
        {"a tolerance below the leeway keeps the leeway", 10ms, 60'040ms, 1, {"tolerant@60040", "strict@60040"}},
    };
    for (const Case& c : cases) {
        Thread thread;
        const TimerHandle tolerant = thread.after(60s, "tolerant", c.tolerance);
        const TimerHandle strict = thread.after(c.strictAt, "strict");

        thread.runUntil(80s);

        EXPECT_EQ(thread.wakes, c.wakes) << c.name;
        EXPECT_EQ(thread.ran, c.ran) << c.name;
    }
}

// Beside a strict poll of another period, a tolerant repeating timer runs late on many ticks, yet its n-th run stays
// inside the n-th window: never early, never a whole period late, so it neither drifts nor loses a tick. A tolerance
// longer than the period is held below it, or a late tick would be taken for a missed one and move the phase.
TEST(TimerQueueTest, ATolerantRepeatingTimerKeepsItsPeriodFromItsDeadlines)
{
    struct Case {
        const char* name;
        Duration period;
        Duration tolerance;
        Duration strictPeriod;
    };
    const Case cases[] = {
        {"the Watch relay's minute tick beside a 67 s poll", 60s, 10s, 67s},
        {"a tolerance longer than the period", 1s, 5s, 1'500ms},
    };
    for (const Case& c : cases) {
        Thread thread;
        std::vector<Duration> runs;
        const TimerHandle tolerant = thread.queue.add(
            thread.now, c.period, [&] { runs.push_back(thread.now); }, true, c.tolerance);
        const TimerHandle strict = thread.every(c.strictPeriod, "strict");

        thread.runUntil(c.period * 20 + c.period / 2);

        ASSERT_EQ(runs.size(), 20u) << c.name;
        int late = 0;
        for (std::size_t i = 0; i < runs.size(); ++i) {
            const Duration deadline = c.period * static_cast<int>(i + 1);
            EXPECT_GE(runs[i], deadline) << c.name << ", run " << i;
            EXPECT_LT(runs[i], deadline + c.period) << c.name << ", run " << i;
            EXPECT_LE(runs[i], deadline + c.tolerance) << c.name << ", run " << i;
            if (runs[i] > deadline) ++late;
        }
        EXPECT_GT(late, 0) << c.name << ": the tolerance was never used";
    }
}

// A poll whose period changed and changed back rejoins the wake of a poll started beside it, on its old grid.
TEST(TimerQueueTest, ARepeatingTimerWithItsOwnFirstDeadlineKeepsThePeriodFromThatDeadline)
{
    Thread thread;
    const TimerHandle battery = thread.every(30s, "battery");
    thread.runUntil(47s);
    const Duration first = platform::untilNextTick(thread.now, 0s, 30s);
    const TimerHandle registry = thread.queue.addRepeating(
        thread.now, first, 30s, [&] { thread.ran.push_back("registry@" + std::to_string(thread.now.count())); });

    thread.runUntil(91s);

    EXPECT_EQ(thread.ran, (std::vector<std::string>{"battery@30000", "battery@60000", "registry@60000", "battery@90000",
                                                    "registry@90000"}));
    EXPECT_EQ(thread.wakes, 3);
}

TEST(TimerQueueTest, TheNextTickOfAPeriodCountsFromItsAnchor)
{
    struct Case {
        Duration now;
        Duration anchor;
        Duration interval;
        Duration expected;
    };
    for (const Case& c : {Case{0s, 0s, 30s, 30s}, Case{47s, 0s, 30s, 13s}, Case{60s, 0s, 30s, 30s},
                          Case{47s, 5s, 10s, 8s}, Case{3s, 5s, 30s, 30s}, Case{9s, 0s, 0s, 0s}})
        EXPECT_EQ(platform::untilNextTick(c.now, c.anchor, c.interval), c.expected)
            << c.now.count() << " " << c.anchor.count() << " " << c.interval.count();
}

// A thread held for a long time runs a repeating timer once, not once per missed tick.
TEST(TimerQueueTest, TicksMissedWhileTheThreadWasHeldAreSkipped)
{
    Thread thread;
    const TimerHandle tick = thread.every(1s, "tick");
    thread.now = 5'500ms;
    thread.queue.runDue(thread.now);
    EXPECT_EQ(thread.ran, (std::vector<std::string>{"tick@5500"}));
    EXPECT_EQ(thread.queue.nextWake(), std::optional<Duration>(6'500ms));
}

} // namespace
