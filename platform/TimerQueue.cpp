#include "platform/TimerQueue.h"

#include <algorithm>
#include <limits>
#include <map>
#include <set>
#include <utility>

namespace platform {

struct TimerQueue::Core {
    struct Entry {
        Duration deadline;
        Duration interval; // zero for a one-shot
        Duration tolerance;
        std::shared_ptr<Task> task;
        std::shared_ptr<TimerHandle::State> state;
    };
    using Key = std::pair<Duration, std::uint64_t>; // deadline, sequence

    std::function<void()> onChange;
    std::uint64_t sequence = 0;
    std::map<std::uint64_t, Entry> entries; // by sequence of the current deadline
    std::set<Key> order;
    bool running = false;

    void insert(Entry entry)
    {
        const std::uint64_t id = sequence++;
        order.insert({entry.deadline, id});
        entries.emplace(id, std::move(entry));
    }

    void erase(const std::shared_ptr<TimerHandle::State>& state)
    {
        const auto it =
            std::find_if(entries.begin(), entries.end(), [&](const auto& item) { return item.second.state == state; });
        if (it == entries.end()) return;
        order.erase({it->second.deadline, it->first});
        // Destroyed after the tables are consistent again: the task's captures may cancel other timers.
        const auto node = entries.extract(it);
        if (!running && onChange) onChange();
    }
};

Duration TimerQueue::toleranceFor(Duration length)
{
    return std::clamp(length / 10, Duration::zero(), kMaxTolerance);
}

TimerQueue::TimerQueue(std::function<void()> onChange) : core_(std::make_shared<Core>())
{
    core_->onChange = std::move(onChange);
}

TimerQueue::~TimerQueue() = default;

TimerHandle TimerQueue::add(Duration now, Duration delay, Task task, bool repeating, Duration tolerance)
{
    if (repeating) return addRepeating(now, std::max(delay, Duration(1)), delay, std::move(task), tolerance);
    return insert(now, std::max(delay, Duration::zero()), Duration::zero(), std::move(task), tolerance);
}

TimerHandle TimerQueue::addRepeating(Duration now, Duration first, Duration interval, Task task, Duration tolerance)
{
    return insert(now, std::max(first, Duration::zero()), std::max(interval, Duration(1)), std::move(task), tolerance);
}

TimerHandle TimerQueue::insert(Duration now, Duration first, Duration interval, Task task, Duration tolerance)
{
    const bool repeating = interval > Duration::zero();
    auto state = std::make_shared<TimerHandle::State>();
    state->repeating = repeating;
    // The leeway follows the period, also for a first run that comes sooner.
    Duration window = std::max(toleranceFor(repeating ? interval : first), tolerance);
    // A tick run a whole period late would count as missed and move the timer's phase.
    if (repeating) window = std::min(window, interval - Duration(1));
    core_->insert({now + first, interval, window, std::make_shared<Task>(std::move(task)), state});
    state->release = [weak = std::weak_ptr<Core>(core_), state = std::weak_ptr<TimerHandle::State>(state)] {
        const auto core = weak.lock();
        const auto held = state.lock();
        if (core && held) core->erase(held);
    };
    if (!core_->running && core_->onChange) core_->onChange();
    return TimerHandle(std::move(state));
}

std::optional<Duration> TimerQueue::nextWake() const
{
    if (core_->order.empty()) return std::nullopt;
    // In deadline order, a timer joins the wake while its deadline is inside every window taken so far; the wake is
    // the last deadline taken, which lies inside all of them.
    Duration wake = core_->order.begin()->first;
    Duration latest = Duration::max();
    for (const auto& [deadline, id] : core_->order) {
        if (deadline > latest) break;
        wake = deadline;
        const Duration tolerance = core_->entries.at(id).tolerance;
        latest = std::min(latest, deadline > Duration::max() - tolerance ? Duration::max() : deadline + tolerance);
    }
    return wake;
}

std::size_t TimerQueue::runDue(Duration now)
{
    Core& core = *core_;
    const std::uint64_t before = core.sequence;
    const bool wasRunning = std::exchange(core.running, true);
    std::size_t ran = 0;
    for (;;) {
        const auto next = std::find_if(core.order.begin(), core.order.end(),
                                       [&](const Core::Key& key) { return key.first > now || key.second < before; });
        if (next == core.order.end() || next->first > now) break;
        const std::uint64_t id = next->second;
        core.order.erase(next);
        auto node = core.entries.extract(id);
        Core::Entry& entry = node.mapped();
        const std::shared_ptr<Task> task = entry.task;
        if (entry.interval > Duration::zero()) {
            // The next tick counts from this deadline, so running late does not shift the period; ticks missed while
            // the thread was held are skipped.
            entry.deadline += entry.interval;
            if (entry.deadline <= now) entry.deadline = now + entry.interval;
            core.insert(std::move(entry));
        } else {
            entry.state->fired = true;
        }
        ++ran;
        if (*task) (*task)();
    }
    core.running = wasRunning;
    return ran;
}

std::size_t TimerQueue::size() const
{
    return core_->entries.size();
}

} // namespace platform
