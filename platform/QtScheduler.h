#pragma once

#include "platform/Scheduler.h"
#include "platform/TimerQueue.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QObject>
#include <QtCore/QTimer>

namespace platform {

class LocalTimeZone;

// The application's scheduler: Qt's event loop on the thread that created it. Every timer lives in one TimerQueue
// driven by one Qt timer, so timers due near each other wake the thread once (see TimerQueue for how late one may
// run; never early).
class QtScheduler final : public QObject, public Scheduler {
    Q_OBJECT
public:
    // now() in Qt::LocalTime, which asks the C library (and so the zone file) at every conversion.
    explicit QtScheduler(QObject* parent = nullptr);
    // now() in the zone's current QTimeZone: the same local date, time and offset, converted from memory. The zone
    // outlives the scheduler.
    explicit QtScheduler(const LocalTimeZone& zone, QObject* parent = nullptr);
    ~QtScheduler() override;

    // Thread-safe.
    QDateTime now() const override;
    QTimeZone localZone() const override;
    Duration elapsed() const override;
    // The scheduler's thread only.
    TimerHandle schedule(Duration delay, Task task) override;
    TimerHandle scheduleRepeating(Duration interval, Task task) override;
    TimerHandle scheduleWithTolerance(Duration delay, Duration tolerance, Task task) override;
    TimerHandle scheduleRepeatingWithTolerance(Duration interval, Duration tolerance, Task task) override;
    TimerHandle scheduleRepeatingFrom(Duration first, Duration interval, Task task) override;
    // Thread-safe.
    void post(Task task) override;
    // A QSocketNotifier on this scheduler's thread.
    std::unique_ptr<ReadableWatch> watchReadable(int fd, Task readable) override;
    bool canWatchReadable() const override { return true; }

private:
    void rearm();
    void wake();

    QElapsedTimer clock_;
    const LocalTimeZone* zone_ = nullptr;
    QTimer wake_;
    bool waking_ = false;
    // Last, so its timers go before the Qt timer that drives them.
    TimerQueue timers_;
};

} // namespace platform
