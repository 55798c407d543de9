#pragma once

#include "platform/Scheduler.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace platform {

// Virtual time for tests. Nothing runs until the test advances the clock.
// Timers with equal deadlines run in the order they were scheduled; callbacks
// that schedule new timers inside the advanced window see them run too.
// Every timer runs exactly at its deadline, whatever its tolerance: a test sees
// the earliest time it may run, and virtual time has no wakes to share.
class ManualScheduler final : public Scheduler {
public:
    // Virtual time starts at `start` (a fixed date by default, so tests are repeatable).
    explicit ManualScheduler(QDateTime start = QDateTime(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC));

    QDateTime now() const override;
    // None unless set: local times then come from the C library, as they do without a LocalTimeZone.
    QTimeZone localZone() const override { return localZone_; }
    // As the application's scheduler holds the system's zone. Before the scheduler is shared with other threads.
    void setLocalZone(QTimeZone zone) { localZone_ = std::move(zone); }
    Duration elapsed() const override;
    TimerHandle schedule(Duration delay, Task task) override;
    TimerHandle scheduleRepeating(Duration interval, Task task) override;
    TimerHandle scheduleWithTolerance(Duration delay, Duration tolerance, Task task) override;
    TimerHandle scheduleRepeatingWithTolerance(Duration interval, Duration tolerance, Task task) override;
    TimerHandle scheduleRepeatingFrom(Duration first, Duration interval, Task task) override;
    void post(Task task) override;

    // Runs posted tasks, then moves the clock forward by d, running every timer
    // (and posted task) that falls due on the way, in deadline order.
    void advance(Duration d);
    // Runs posted tasks (and tasks they post) without moving the clock; answers how
    // many ran, so a test can tell when work hopping back from a queue has settled.
    std::size_t runPending();
    // Number of timers still scheduled.
    std::size_t pendingTimers() const;
    // The earliest deadline of a timer still scheduled (elapsed time), or none.
    std::optional<Duration> nextDeadline() const;

private:
    struct Entry {
        Duration interval;
        Task task;
        std::shared_ptr<TimerHandle::State> state;
    };
    using Key = std::pair<Duration, std::uint64_t>; // deadline, sequence

    TimerHandle add(Duration delay, Task task, bool repeating, std::optional<Duration> firstRun = std::nullopt);
    bool runOneTimer(Duration limit);

    QDateTime start_;
    QTimeZone localZone_;
    Duration elapsed_{0};
    std::uint64_t sequence_ = 0;
    std::map<Key, Entry> timers_;
    mutable std::mutex postedMutex_;
    std::vector<Task> posted_;
};

} // namespace platform
