/*
 * Drives Qt's animations from a repeating scheduler tick. Qt calls start() when animations begin,
 * each tick calls advance(), which has Qt read elapsed(), and stop() cancels the tick. A
 * file-level pointer lets animationDurationFactor() find the installed clock.
 */
#include "ui/kit/AnimationClock.h"

#include "platform/InterfacePreferences.h"

namespace kit {

namespace {

// Qt's driver is per thread and the kit animates on the main thread only.
AnimationClock* current = nullptr;

} // namespace

AnimationClock::AnimationClock(platform::Scheduler& scheduler, const platform::InterfacePreferences* preferences)
    : scheduler_(scheduler), preferences_(preferences)
{
    install();
    current = this;
}

AnimationClock::~AnimationClock()
{
    frame_.cancel();
    // A clock constructed after this one keeps its place: the pointer is cleared only while it
    // still names this one.
    if (current == this) current = nullptr;
    uninstall();
}

AnimationClock* AnimationClock::installed()
{
    return current;
}

double AnimationClock::durationFactor() const
{
    if (preferences_ != nullptr && preferences_->reduceMotion()) return 0;
    return factor_;
}

qint64 AnimationClock::elapsed() const
{
    return (scheduler_.elapsed() - startedAt_).count();
}

void AnimationClock::start()
{
    if (isRunning()) return;
    // Taken anew at each start, so elapsed() counts from 0 again.
    startedAt_ = scheduler_.elapsed();
    frame_ = scheduler_.scheduleRepeating(kFrameInterval, [this] { advance(); });
    QAnimationDriver::start();
}

void AnimationClock::stop()
{
    frame_.cancel();
    QAnimationDriver::stop();
}

double animationDurationFactor()
{
    const AnimationClock* clock = AnimationClock::installed();
    return clock != nullptr ? clock->durationFactor() : 1.0;
}

} // namespace kit
