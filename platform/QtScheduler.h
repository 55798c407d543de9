#pragma once

#include "platform/Scheduler.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QObject>

namespace platform {

class LocalTimeZone;

// The application's scheduler: Qt's event loop on the thread that created it.
class QtScheduler final : public QObject, public Scheduler {
    Q_OBJECT
public:
    // now() in Qt::LocalTime, which asks the C library (and so the zone file) at every conversion.
    explicit QtScheduler(QObject* parent = nullptr);
    // now() in the zone's current QTimeZone: the same local date, time and offset, converted from memory. The zone
    // outlives the scheduler.
    explicit QtScheduler(const LocalTimeZone& zone, QObject* parent = nullptr);

    // Thread-safe.
    QDateTime now() const override;
    Duration elapsed() const override;
    TimerHandle schedule(Duration delay, Task task) override;
    TimerHandle scheduleRepeating(Duration interval, Task task) override;
    void post(Task task) override;

private:
    QElapsedTimer clock_;
    const LocalTimeZone* zone_ = nullptr;
};

} // namespace platform
