/*
 * Stops timers through the state a handle shares with its backend.
 */
#include "platform/Scheduler.h"

#include <utility>

namespace platform {

TimerHandle& TimerHandle::operator=(TimerHandle&& other) noexcept
{
    if (this != &other) {
        cancel();
        state_ = std::move(other.state_);
    }
    return *this;
}

void TimerHandle::cancel()
{
    // Detached first, so a nested cancel() on this handle finds null; the atomic exchange lets
    // release run once.
    const auto state = std::exchange(state_, nullptr);
    if (!state || state->cancelled.exchange(true)) return;
    if (state->release) state->release();
}

bool TimerHandle::isActive() const
{
    return state_ && !state_->cancelled && (state_->repeating || !state_->fired);
}

} // namespace platform
