#pragma once

#include "platform/ManualScheduler.h"
#include "platform/SerialQueue.h"

namespace testing_support {

// Lets a backend's request queue and the manual scheduler hand each other work until neither holds any: the queued
// requests run, their answers are posted back and run, and what those start runs too. From a test body only.
inline void settle(platform::SerialQueue& queue, platform::ManualScheduler& scheduler)
{
    do {
        queue.sync([] {});
    } while (scheduler.runPending() > 0);
}

} // namespace testing_support
