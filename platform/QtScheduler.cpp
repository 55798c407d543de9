#include "platform/QtScheduler.h"

#include "platform/LocalTimeZone.h"

#include <QtCore/QMetaObject>
#include <QtCore/QPointer>
#include <QtCore/QSocketNotifier>

#include <algorithm>
#include <limits>

namespace platform {

QtScheduler::QtScheduler(QObject* parent) : QObject(parent), timers_([this] { rearm(); })
{
    clock_.start();
    wake_.setSingleShot(true);
    // Precise, because the queue applies the tolerance itself: a coarse Qt timer may fire up to 5 % early, and an
    // early wake would only be armed again.
    wake_.setTimerType(Qt::PreciseTimer);
    connect(&wake_, &QTimer::timeout, this, &QtScheduler::wake);
}

QtScheduler::QtScheduler(const LocalTimeZone& zone, QObject* parent) : QtScheduler(parent)
{
    zone_ = &zone;
}

QtScheduler::~QtScheduler() = default;

QDateTime QtScheduler::now() const
{
    return zone_ ? zone_->now() : QDateTime::currentDateTime();
}

QTimeZone QtScheduler::localZone() const
{
    return zone_ ? zone_->zone() : QTimeZone();
}

Duration QtScheduler::elapsed() const
{
    return Duration(clock_.elapsed());
}

TimerHandle QtScheduler::schedule(Duration delay, Task task)
{
    return timers_.add(elapsed(), delay, std::move(task), false);
}

TimerHandle QtScheduler::scheduleRepeating(Duration interval, Task task)
{
    return timers_.add(elapsed(), interval, std::move(task), true);
}

TimerHandle QtScheduler::scheduleWithTolerance(Duration delay, Duration tolerance, Task task)
{
    return timers_.add(elapsed(), delay, std::move(task), false, tolerance);
}

TimerHandle QtScheduler::scheduleRepeatingWithTolerance(Duration interval, Duration tolerance, Task task)
{
    return timers_.add(elapsed(), interval, std::move(task), true, tolerance);
}

TimerHandle QtScheduler::scheduleRepeatingFrom(Duration first, Duration interval, Task task)
{
    return timers_.addRepeating(elapsed(), first, interval, std::move(task));
}

namespace {

class NotifierWatch final : public Scheduler::ReadableWatch {
public:
    NotifierWatch(int fd, Task readable, QObject* parent)
        : notifier_(new QSocketNotifier(static_cast<qintptr>(fd), QSocketNotifier::Read, parent))
    {
        QObject::connect(notifier_, &QSocketNotifier::activated, notifier_,
                         [readable = std::move(readable)] { readable(); });
    }
    // Later, as the watch may go inside its own callback.
    ~NotifierWatch() override
    {
        if (!notifier_) return;
        notifier_->setEnabled(false);
        notifier_->deleteLater();
    }

private:
    QPointer<QSocketNotifier> notifier_;
};

} // namespace

std::unique_ptr<Scheduler::ReadableWatch> QtScheduler::watchReadable(int fd, Task readable)
{
    if (fd < 0 || !readable) return nullptr;
    return std::make_unique<NotifierWatch>(fd, std::move(readable), this);
}

void QtScheduler::post(Task task)
{
    if (!task) return;
    // Always queued, also from the scheduler's own thread, so the caller finishes first.
    QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection);
}

void QtScheduler::rearm()
{
    if (waking_) return;
    const std::optional<Duration> next = timers_.nextWake();
    if (!next) {
        wake_.stop();
        return;
    }
    // QTimer takes an int of milliseconds (about 24.8 days); a longer wait wakes once on the way and arms again.
    const auto wait = std::clamp<Duration::rep>((*next - elapsed()).count(), 0, std::numeric_limits<int>::max());
    wake_.start(static_cast<int>(wait));
}

void QtScheduler::wake()
{
    const std::optional<Duration> next = timers_.nextWake();
    const Duration now = elapsed();
    if (next && *next <= now) {
        waking_ = true;
        timers_.runDue(now);
        waking_ = false;
    }
    rearm();
}

} // namespace platform
