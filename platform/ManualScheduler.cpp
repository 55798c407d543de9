#include "platform/ManualScheduler.h"

#include "platform/MainThreadWaits.h"

#include <algorithm>

namespace platform {

ManualScheduler::ManualScheduler(QDateTime start) : start_(std::move(start)) {}

QDateTime ManualScheduler::now() const
{
    return start_.addMSecs(elapsed_.count());
}

Duration ManualScheduler::elapsed() const
{
    return elapsed_;
}

TimerHandle ManualScheduler::schedule(Duration delay, Task task)
{
    return add(delay, std::move(task), false);
}

TimerHandle ManualScheduler::scheduleRepeating(Duration interval, Task task)
{
    return add(interval, std::move(task), true);
}

TimerHandle ManualScheduler::scheduleWithTolerance(Duration delay, Duration /*tolerance*/, Task task)
{
    return add(delay, std::move(task), false);
}

TimerHandle ManualScheduler::scheduleRepeatingWithTolerance(Duration interval, Duration /*tolerance*/, Task task)
{
    return add(interval, std::move(task), true);
}

TimerHandle ManualScheduler::scheduleRepeatingFrom(Duration first, Duration interval, Task task)
{
    return add(interval, std::move(task), true, std::max(first, Duration::zero()));
}

void ManualScheduler::post(Task task)
{
    if (!task) return;
    std::lock_guard lock(postedMutex_);
    posted_.push_back(std::move(task));
}

TimerHandle ManualScheduler::add(Duration delay, Task task, bool repeating, std::optional<Duration> firstRun)
{
    auto state = std::make_shared<TimerHandle::State>();
    state->repeating = repeating;
    // A repeating timer with no period would keep advance() busy forever.
    const Duration interval = repeating ? std::max(delay, Duration(1)) : Duration::zero();
    const Duration first = firstRun ? *firstRun : repeating ? interval : std::max(delay, Duration::zero());
    timers_.emplace(Key{elapsed_ + first, sequence_++}, Entry{interval, std::move(task), state});
    // Cancelled entries are skipped and dropped when they reach the front; the
    // handle keeps no reference to the scheduler, so it may outlive it.
    return TimerHandle(std::move(state));
}

void ManualScheduler::advance(Duration d)
{
    const Duration limit = elapsed_ + std::max(d, Duration::zero());
    // What the clock delivers stands for the main loop's work.
    const mainthreadwaits::EventLoopScope loop;
    runPending();
    while (runOneTimer(limit)) {
    }
    // max(): a callback that advanced the clock itself must not see it go back.
    elapsed_ = std::max(elapsed_, limit);
}

std::size_t ManualScheduler::runPending()
{
    std::size_t ran = 0;
    const mainthreadwaits::EventLoopScope loop;
    for (;;) {
        std::vector<Task> batch;
        {
            std::lock_guard lock(postedMutex_);
            batch.swap(posted_);
        }
        if (batch.empty()) return ran;
        for (auto& task : batch)
            task();
        ran += batch.size();
    }
}

std::size_t ManualScheduler::pendingTimers() const
{
    return static_cast<std::size_t>(
        std::count_if(timers_.begin(), timers_.end(), [](const auto& item) { return !item.second.state->cancelled; }));
}

std::optional<Duration> ManualScheduler::nextDeadline() const
{
    for (const auto& [key, entry] : timers_)
        if (!entry.state->cancelled) return key.first;
    return std::nullopt;
}

bool ManualScheduler::runOneTimer(Duration limit)
{
    while (!timers_.empty() && timers_.begin()->second.state->cancelled)
        timers_.erase(timers_.begin());
    if (timers_.empty() || timers_.begin()->first.first > limit) return false;

    // Taken out of the map while it runs, so the callback may schedule and cancel freely.
    auto node = timers_.extract(timers_.begin());
    const Duration deadline = node.key().first;
    Entry& entry = node.mapped();
    elapsed_ = std::max(elapsed_, deadline);

    // The next tick counts as scheduled now, before anything the callback schedules.
    const std::uint64_t nextSequence = entry.state->repeating ? sequence_++ : 0;
    if (!entry.state->repeating) entry.state->fired = true;
    if (entry.task) entry.task();
    if (entry.state->repeating && !entry.state->cancelled) {
        node.key() = Key{deadline + entry.interval, nextSequence};
        timers_.insert(std::move(node));
    }
    runPending();
    return true;
}

} // namespace platform
