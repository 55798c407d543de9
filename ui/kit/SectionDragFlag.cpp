/*
 * Keeps a dragging flag raised until a delayed reset, with a generation counter that makes a reset
 * outdated by a newer drag or schedule do nothing.
 */
#include "ui/kit/SectionDragFlag.h"

#include <chrono>

namespace kit {

void SectionDragFlag::beginDrag()
{
    ++generation_;
    dragging_ = true;
}

void SectionDragFlag::scheduleReset(platform::Scheduler& scheduler)
{
    const int mine = ++generation_;
    pendingReset_ = scheduler.schedule(std::chrono::milliseconds(kResetDelayMs), [this, mine] {
        if (generation_ == mine) dragging_ = false;
    });
}

} // namespace kit
