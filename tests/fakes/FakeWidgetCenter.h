#pragma once

#include "platform/WidgetCenter.h"

#include <deque>
#include <mutex>
#include <thread>
#include <vector>

// The widget host in unit tests: counts reloads and keeps each configurations request until the test answers it
// with answerConfigurations(), which runs the callback on a thread of its own (the host's "worker"), as the real
// centre does. Any thread.
class FakeWidgetCenter final : public platform::WidgetCenter {
public:
    using Answer = platform::Result<std::vector<platform::WidgetConfigurationInfo>, QString>;

    // Interface: WidgetCenter
    void reloadAllTimelines() override
    {
        std::lock_guard lock(mutex_);
        ++reloads_;
    }
    void getCurrentConfigurations(ConfigurationsCallback callback) override
    {
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(callback));
    }

    int reloads() const
    {
        std::lock_guard lock(mutex_);
        return reloads_;
    }
    int pendingConfigurationRequests() const
    {
        std::lock_guard lock(mutex_);
        return static_cast<int>(pending_.size());
    }
    // Answers the oldest request on a worker thread and waits for its callback to return; the id of that thread is
    // kept for the test. False when nothing was asked.
    bool answerConfigurations(Answer answer)
    {
        ConfigurationsCallback callback;
        {
            std::lock_guard lock(mutex_);
            if (pending_.empty()) return false;
            callback = std::move(pending_.front());
            pending_.pop_front();
        }
        std::thread worker([this, &callback, &answer] {
            {
                std::lock_guard lock(mutex_);
                lastCallbackThread_ = std::this_thread::get_id();
            }
            callback(std::move(answer));
        });
        worker.join();
        return true;
    }
    std::thread::id lastCallbackThread() const
    {
        std::lock_guard lock(mutex_);
        return lastCallbackThread_;
    }

private:
    mutable std::mutex mutex_;
    int reloads_ = 0;
    std::deque<ConfigurationsCallback> pending_;
    std::thread::id lastCallbackThread_;
};
