#pragma once

#include "platform/ManualScheduler.h"
#include "ui/kit/AnimationClock.h"

#include <QtCore/QCoreApplication>

#include <chrono>

// The process's animations on a test's manual scheduler: constructing it installs an AnimationClock over
// `scheduler` (Qt's own timer comes back when it goes). Qt starts and stops its animation timer through posted
// calls, which a test loop never turns, so every step here delivers them around moving time.
class AnimationTestClock {
public:
    // Calls Qt left posted by an earlier test's animations are delivered first, so they stop nothing of this one.
    explicit AnimationTestClock(platform::ManualScheduler& scheduler)
        : scheduler_(scheduler), clock_((deliver(), scheduler))
    {
    }
    // Lets Qt stop the tick of what ended with the test (declare the clock before the widgets it drives), so the
    // next test starts with nothing running.
    ~AnimationTestClock() { deliver(); }
    AnimationTestClock(const AnimationTestClock&) = delete;
    AnimationTestClock& operator=(const AnimationTestClock&) = delete;

    kit::AnimationClock& clock() { return clock_; }

    // Starts what was asked to start, moves time by `by` frame by frame and brings every animation to that instant.
    void advance(platform::Duration by)
    {
        deliver();
        scheduler_.advance(by);
        if (clock_.isRunning()) clock_.advance();
        deliver();
    }

    // Runs every animation to its end (within `limit`) and lets Qt stop the tick.
    void settle(platform::Duration limit = std::chrono::seconds(10))
    {
        deliver();
        for (platform::Duration spent{0}; clock_.isRunning() && spent < limit;
             spent += kit::AnimationClock::kFrameInterval)
            advance(kit::AnimationClock::kFrameInterval);
    }

private:
    static void deliver()
    {
        // Qt's stop goes through two posted calls, one from the other.
        for (int round = 0; round < 3; ++round)
            QCoreApplication::sendPostedEvents();
    }

    platform::ManualScheduler& scheduler_;
    kit::AnimationClock clock_;
};
