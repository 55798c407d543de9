#include "ui/kit/SectionDragFlag.h"

#include "platform/Scheduler.h"

#include <chrono>

namespace {

bool dragging = false;
int generation = 0;
// The reset of the last drop; a later drop replaces it (the older reset would find its generation stale anyway).
platform::TimerHandle pendingReset;

} // namespace

bool SectionDragFlag::isDraggingSection()
{
    return dragging;
}

int SectionDragFlag::dragGeneration()
{
    return generation;
}

void SectionDragFlag::beginDrag()
{
    ++generation;
    dragging = true;
}

void SectionDragFlag::scheduleReset(platform::Scheduler& scheduler)
{
    const int mine = ++generation;
    pendingReset = scheduler.schedule(std::chrono::milliseconds(kResetDelayMs), [mine] {
        if (generation == mine) dragging = false;
    });
}

void SectionDragFlag::resetForTesting()
{
    pendingReset.cancel();
    dragging = false;
    generation = 0;
}
