#pragma once

#include "platform/Scheduler.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QObject>

namespace platform {

// The application's scheduler: Qt's event loop on the thread that created it.
class QtScheduler final : public QObject, public Scheduler {
    Q_OBJECT
public:
    explicit QtScheduler(QObject* parent = nullptr);

    QDateTime now() const override;
    Duration elapsed() const override;
    TimerHandle schedule(Duration delay, Task task) override;
    TimerHandle scheduleRepeating(Duration interval, Task task) override;
    void post(Task task) override;

private:
    QElapsedTimer clock_;
};

} // namespace platform
