#include "platform/QtScheduler.h"

#include "platform/LocalTimeZone.h"

#include <QtCore/QMetaObject>
#include <QtCore/QPointer>
#include <QtCore/QTimer>

#include <algorithm>
#include <limits>

namespace platform {

namespace {

// QTimer takes an int of milliseconds (about 24.8 days); longer waits are
// covered by re-arming until the deadline is reached.
void arm(QTimer* timer, Duration wait)
{
    const auto capped = std::clamp<Duration::rep>(wait.count(), 0, std::numeric_limits<int>::max());
    timer->start(static_cast<int>(capped));
}

// Every timer is a single-shot QTimer re-armed towards a deadline on the
// monotonic clock, so it never fires early and long delays do not overflow.
TimerHandle startQtTimer(QtScheduler* scheduler, Duration delay, Duration interval, Task task, bool repeating)
{
    auto state = std::make_shared<TimerHandle::State>();
    state->repeating = repeating;

    auto* timer = new QTimer(scheduler);
    timer->setSingleShot(true);
    // Run-loop timers carry no tolerance by default; coarse Qt timers may fire up to 5 % early.
    timer->setTimerType(Qt::PreciseTimer);

    Duration deadline = scheduler->elapsed() + std::max(delay, Duration::zero());
    QObject::connect(timer, &QTimer::timeout, scheduler,
                     [scheduler, timer, state, interval, repeating, deadline, task = std::move(task)]() mutable {
                         // A timeout already queued when the handle was cancelled must not run.
                         if (state->cancelled) return;
                         const Duration now = scheduler->elapsed();
                         if (now < deadline) {
                             arm(timer, deadline - now);
                             return;
                         }
                         if (repeating) {
                             // Missed ticks are skipped, not replayed in a burst.
                             deadline += interval;
                             if (deadline <= now) deadline = now + interval;
                             arm(timer, deadline - now);
                         } else {
                             state->fired = true;
                             // Deferred: the timer is still emitting the signal that runs us.
                             timer->deleteLater();
                         }
                         if (task) task();
                     });
    state->release = [guard = QPointer<QTimer>(timer)] {
        if (guard) {
            guard->stop();
            guard->deleteLater();
        }
    };
    arm(timer, deadline - scheduler->elapsed());
    return TimerHandle(std::move(state));
}

} // namespace

QtScheduler::QtScheduler(QObject* parent) : QObject(parent)
{
    clock_.start();
}

QtScheduler::QtScheduler(const LocalTimeZone& zone, QObject* parent) : QtScheduler(parent)
{
    zone_ = &zone;
}

QDateTime QtScheduler::now() const
{
    return zone_ ? zone_->now() : QDateTime::currentDateTime();
}

Duration QtScheduler::elapsed() const
{
    return Duration(clock_.elapsed());
}

TimerHandle QtScheduler::schedule(Duration delay, Task task)
{
    return startQtTimer(this, delay, Duration::zero(), std::move(task), false);
}

TimerHandle QtScheduler::scheduleRepeating(Duration interval, Task task)
{
    // A zero interval would fire on every pass of the event loop.
    const Duration period = std::max(interval, Duration(1));
    return startQtTimer(this, period, period, std::move(task), true);
}

void QtScheduler::post(Task task)
{
    if (!task) return;
    // Always queued, also from the scheduler's own thread, so the caller finishes first.
    QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection);
}

} // namespace platform
