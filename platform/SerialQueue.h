#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>

namespace platform {

// One worker thread that runs tasks one at a time, in the order queued
// (a serial dispatch queue). Destruction runs what is queued, then joins. The thread carries the
// label's name (threadNameFor), so a profile or /proc/PID/task/*/comm says which queue woke.
class SerialQueue {
public:
    explicit SerialQueue(QString label);
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const QString& label() const { return label_; }

    // Queues task and returns at once. Callable from any thread.
    void async(std::function<void()> task);
    // Runs task on the queue and waits for it. Called from the queue's own
    // thread it runs inline instead of deadlocking.
    void sync(const std::function<void()>& task);

    template <typename F> auto syncResult(F&& f) -> std::invoke_result_t<F>
    {
        using R = std::invoke_result_t<F>;
        if constexpr (std::is_void_v<R>) {
            sync(std::forward<F>(f));
        } else {
            std::optional<R> out;
            sync([&] { out.emplace(f()); });
            return std::move(*out);
        }
    }

    // True when called from the queue's worker thread.
    bool isCurrent() const;

private:
    void run();

    QString label_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
    bool stopping_ = false;
    std::thread worker_;
};

// A label as a thread name: without the "io.tarnwick.ambrel." every queue shares, and cut to the 15
// bytes the kernel keeps (prctl(2) PR_SET_NAME).
QByteArray threadNameFor(const QString& label);

} // namespace platform
