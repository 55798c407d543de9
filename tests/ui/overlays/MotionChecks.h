#pragma once

#include "platform/Scheduler.h"
#include "ui/kit/Animation.h"

#include <chrono>

// Where a motion from `from` to `to` along `curve` (one run, no delay) stands `elapsed` after it started.
inline double along(const kit::AnimationCurve& curve, double from, double to, platform::Duration elapsed)
{
    const double seconds = std::chrono::duration<double>(elapsed).count();
    return from + (to - from) * curve.value(seconds / curve.duration());
}

// The clock moves every animation to the exact instant; what is left is the millisecond rounding of a duration.
inline constexpr double kMotionTolerance = 0.005;
