#pragma once

#include "platform/ManualScheduler.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>

#include <functional>

namespace testing_support {

// Turns the event loop, and the manual scheduler's posted work when one is given, until done() holds: for what
// another process sends back. The deadline outlasts a loaded machine; false when it passed first.
inline bool turnEventsUntil(const std::function<bool()>& done, platform::ManualScheduler* scheduler = nullptr)
{
    const QDeadlineTimer deadline(60000);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        if (scheduler) scheduler->runPending();
    }
    return true;
}

} // namespace testing_support
