#pragma once

#include "platform/Scheduler.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace platform {

// The timers of one scheduler, on its monotonic clock, and the one time to wake for them.
//
// A timer runs at its deadline or after it, never before, and may be late by the small leeway a system applies to
// every timer, also one without a tolerance of its own (a tenth of its length, at most kMaxTolerance), or by the
// tolerance it was given when that is larger (a repeating timer's stays below its period): timers whose windows
// overlap share one wake, at the latest deadline that keeps every one of them inside its window. Two polls
// of one period started a moment apart so wake the thread once per period, and a short timer never waits for a long
// one's leeway. A repeating timer keeps its period from its deadlines, not from
// when it ran, so the slack never accumulates; ticks missed while the thread was held are skipped, not replayed.
//
// Not thread-safe: one thread adds, cancels and runs. Handles may outlive the queue.
class TimerQueue {
public:
    // Long enough for the polls the services start one after another at launch (a few tens of milliseconds apart,
    // more on a loaded machine) to share their wakes, short against any period it applies to.
    static constexpr Duration kMaxTolerance{250};

    // How late a timer of this length may run.
    static Duration toleranceFor(Duration length);

    // onChange runs after a timer is added or cancelled outside runDue(), when the wake time may have moved.
    explicit TimerQueue(std::function<void()> onChange = {});
    ~TimerQueue();
    TimerQueue(const TimerQueue&) = delete;
    TimerQueue& operator=(const TimerQueue&) = delete;

    // A timer due at now + delay (negative counts as zero); a repeating one then every interval (at least 1 ms). It
    // may run up to the larger of tolerance and its leeway after each deadline.
    [[nodiscard]] TimerHandle add(Duration now, Duration delay, Task task, bool repeating,
                                  Duration tolerance = Duration::zero());
    // A repeating timer first due at now + first (negative counts as zero), then every interval from that deadline.
    [[nodiscard]] TimerHandle addRepeating(Duration now, Duration first, Duration interval, Task task,
                                           Duration tolerance = Duration::zero());

    // When to wake next; none while no timer is scheduled.
    std::optional<Duration> nextWake() const;
    // Runs, in deadline order, every timer due by now that was scheduled before the call: what a task schedules for
    // now waits for the next wake, so a task that reschedules itself cannot hold the thread. Answers how many ran.
    std::size_t runDue(Duration now);
    // Timers still scheduled.
    std::size_t size() const;

private:
    // A one-shot has a zero interval.
    TimerHandle insert(Duration now, Duration first, Duration interval, Task task, Duration tolerance);

    struct Core;
    std::shared_ptr<Core> core_;
};

} // namespace platform
