#pragma once

namespace platform {
class Scheduler;
}

// The process-wide "a dropdown section is being dragged" flag: true from a section's lift until 0.25 s after its
// drop. The headers of the dropdown's sections ignore clicks while it is true (their shortcuts still act), so a drop
// never reads as a click on the header under the pointer. A generation counter orders the delayed resets against
// later lifts: a reset scheduled by one drop leaves the flag set when another drag began meanwhile.
// Main thread only.
class SectionDragFlag {
public:
    static constexpr int kResetDelayMs = 250;

    static bool isDraggingSection();
    static int dragGeneration();

    // A lift: the generation moves on and the flag is set.
    static void beginDrag();
    // A drop, or a drag that ended any other way: the generation moves on, and the flag clears after the delay
    // unless a newer drag has begun by then.
    static void scheduleReset(platform::Scheduler& scheduler);

    // Tests: the state at start.
    static void resetForTesting();
};
