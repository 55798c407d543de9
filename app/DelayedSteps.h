#pragma once

#include "platform/Scheduler.h"

#include <algorithm>
#include <vector>

namespace app {

// Timed steps that run once after their delay and that nothing cancels while their owner lives: the
// owner's "after N s" blocks. Destroying the owner cancels what has not run, so no step outlives the
// objects it touches. Main thread only; the scheduler must outlive this.
class DelayedSteps final {
public:
    explicit DelayedSteps(platform::Scheduler& scheduler) : scheduler_(scheduler) {}
    DelayedSteps(const DelayedSteps&) = delete;
    DelayedSteps& operator=(const DelayedSteps&) = delete;

    void after(platform::Duration delay, platform::Task step)
    {
        std::erase_if(handles_, [](const platform::TimerHandle& handle) { return !handle.isActive(); });
        handles_.push_back(scheduler_.schedule(delay, std::move(step)));
    }
    // Steps scheduled and not yet run.
    std::size_t pending() const
    {
        return static_cast<std::size_t>(
            std::count_if(handles_.begin(), handles_.end(), [](const auto& handle) { return handle.isActive(); }));
    }

private:
    platform::Scheduler& scheduler_;
    std::vector<platform::TimerHandle> handles_;
};

} // namespace app
