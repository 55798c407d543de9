#pragma once

#include "platform/ManualScheduler.h"
#include "support/ForwardingScheduler.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace testing_support {

// The manual scheduler as a service sees it whose work runs on a thread of its own and hops back through post():
// each post wakes the test waiting in runUntil, so the test runs the hand-back when it is queued instead of polling
// a clock. Timers stay on the manual scheduler's virtual time.
class HandBackScheduler final : public ForwardingScheduler {
public:
    explicit HandBackScheduler(platform::ManualScheduler& inner) : ForwardingScheduler(inner), inner_(inner) {}

    void post(platform::Task task) override
    {
        inner_.post(std::move(task));
        {
            const std::lock_guard lock(mutex_);
            ++posts_;
        }
        posted_.notify_all();
    }

    // Runs what has been handed back until done() holds, sleeping until the next post in between. False when no
    // post comes within `silence`: the work never handed back (a hang, not a slow machine).
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds silence = std::chrono::seconds(60))
    {
        for (;;) {
            std::uint64_t seen = 0;
            {
                const std::lock_guard lock(mutex_);
                seen = posts_;
            }
            inner_.runPending();
            if (done()) return true;
            std::unique_lock lock(mutex_);
            if (!posted_.wait_for(lock, silence, [&] { return posts_ != seen; })) return false;
        }
    }

    // Waits, running nothing, until count tasks have been handed back since the scheduler was made; false when
    // silence passes first.
    bool awaitPosts(std::uint64_t count, std::chrono::milliseconds silence = std::chrono::seconds(60))
    {
        std::unique_lock lock(mutex_);
        return posted_.wait_for(lock, silence, [&] { return posts_ >= count; });
    }
    std::uint64_t posts()
    {
        const std::lock_guard lock(mutex_);
        return posts_;
    }

private:
    platform::ManualScheduler& inner_;
    std::mutex mutex_;
    std::condition_variable posted_;
    std::uint64_t posts_ = 0;
};

} // namespace testing_support
