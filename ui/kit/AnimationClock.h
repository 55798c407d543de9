#pragma once

#include "platform/Scheduler.h"

#include <QtCore/QAbstractAnimation>

namespace platform {
class InterfacePreferences;
}

namespace kit {

// The clock every Qt animation of the process runs on: a frame tick on platform::Scheduler, held only between
// Qt's start() and stop(), so nothing ticks while nothing moves and, under the manual scheduler, advancing time
// moves every animation to the frame it would show then. Constructing one installs it in place of Qt's timer;
// destroying it gives Qt back its own. One at a time, on the main thread.
class AnimationClock final : public QAnimationDriver {
    Q_OBJECT

public:
    // About 60 frames a second: smooth on the Mac's displays without waking more than drawing needs.
    static constexpr platform::Duration kFrameInterval{16};

    // `preferences`, when given, is asked at the start of every kit animation whether the user reduces motion; it
    // must outlive the clock.
    explicit AnimationClock(platform::Scheduler& scheduler,
                            const platform::InterfacePreferences* preferences = nullptr);
    ~AnimationClock() override;
    AnimationClock(const AnimationClock&) = delete;
    AnimationClock& operator=(const AnimationClock&) = delete;

    // The clock installed now, if any. Qt keeps its animation driver per thread; this mirrors it for the kit.
    static AnimationClock* installed();

    // The share of their stated durations kit animations take: 1 normally, 0 to jump straight to the end (the review
    // shots, and always while Reduce Motion is on).
    double durationFactor() const;
    void setDurationFactor(double factor) { factor_ = factor; }

    // Milliseconds since the tick started, on the scheduler's monotonic clock.
    qint64 elapsed() const override;
    // True while a frame tick is scheduled.
    bool isTicking() const { return frame_.isActive(); }

protected:
    void start() override;
    void stop() override;

private:
    platform::Scheduler& scheduler_;
    const platform::InterfacePreferences* preferences_;
    platform::TimerHandle frame_;
    platform::Duration startedAt_{0};
    double factor_ = 1;
};

// The share of a stated duration kit animations take now: the installed clock's factor, 1 without a clock.
double animationDurationFactor();

} // namespace kit
