#pragma once

#include "platform/ManualScheduler.h"
#include "platform/SerialQueue.h"

#include <condition_variable>
#include <mutex>

namespace testing_support {

// Lets a backend's request queue and the manual scheduler hand each other work until neither holds any: the queued
// requests run, their answers are posted back and run, and what those start runs too. From a test body only.
inline void settle(platform::SerialQueue& queue, platform::ManualScheduler& scheduler)
{
    do {
        queue.sync([] {});
    } while (scheduler.runPending() > 0);
}

// Holds a queue from its making until released (at the latest when it goes), so that what is queued behind it
// waits: a write on its way, say, while the test looks at what the main thread does meanwhile.
class QueueGate {
public:
    explicit QueueGate(platform::SerialQueue& queue)
    {
        queue.async([this] {
            std::unique_lock lock(mutex_);
            released_.wait(lock, [this] { return open_; });
            // The gate may go as soon as it is seen open.
            done_ = true;
            released_.notify_all();
        });
    }
    ~QueueGate()
    {
        release();
        std::unique_lock lock(mutex_);
        released_.wait(lock, [this] { return done_; });
    }
    QueueGate(const QueueGate&) = delete;
    QueueGate& operator=(const QueueGate&) = delete;

    void release()
    {
        const std::lock_guard lock(mutex_);
        open_ = true;
        released_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable released_;
    bool open_ = false;
    bool done_ = false;
};

} // namespace testing_support
