#pragma once

#include "platform/Scheduler.h"

namespace kit {

// The dropdown's "a section is being dragged" flag: true from a section's lift until 0.25 s after its drop. The
// headers of the dropdown's sections ignore clicks while it is true (their shortcuts still act), so a drop never reads
// as a click on the header under the pointer. A generation counter orders the delayed resets against later lifts: a
// reset scheduled by one drop leaves the flag set when another drag began meanwhile.
//
// The view that holds the sections owns one and hands it to its drag model and its section cards; a pending reset
// goes with the flag. Main thread only.
class SectionDragFlag {
public:
    static constexpr int kResetDelayMs = 250;

    SectionDragFlag() = default;
    SectionDragFlag(const SectionDragFlag&) = delete;
    SectionDragFlag& operator=(const SectionDragFlag&) = delete;

    bool isDraggingSection() const { return dragging_; }
    int dragGeneration() const { return generation_; }

    // A lift: the generation moves on and the flag is set.
    void beginDrag();
    // A drop, or a drag that ended any other way: the generation moves on, and the flag clears after the delay
    // unless a newer drag has begun by then.
    void scheduleReset(platform::Scheduler& scheduler);

private:
    bool dragging_ = false;
    int generation_ = 0;
    // The reset of the last drop; a later drop replaces it (the older reset would find its generation stale anyway).
    platform::TimerHandle pendingReset_;
};

} // namespace kit
