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
// label's name (threadNameFor), so a profile or /proc/PID/task/*/comm says which queue woke. It is
// started by the first async(), so a queue that is never given a task has no thread.
//
// As a dispatch queue does, sync() on an idle queue runs its task on the calling thread while it holds
// the queue, so nothing else runs on the queue meanwhile and no thread is woken twice for a call that
// found the queue free; isCurrent() is true inside it.
class SerialQueue {
public:
    explicit SerialQueue(QString label);
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const QString& label() const { return label_; }

    // Queues task and returns at once. Callable from any thread.
    void async(std::function<void()> task);
    // Runs task on the queue and waits for it: at once on the calling thread when the queue is idle,
    // else on the worker after what is queued. Called from inside one of the queue's own tasks it runs
    // inline instead of deadlocking.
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

    // True inside one of the queue's tasks: on its worker thread, or in a sync() run on the caller's thread.
    bool isCurrent() const;

private:
    void run();
    // Runs task on this thread as the queue's current task; the queue must be held.
    void runHeld(const std::function<void()>& task);

    QString label_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
    // A task runs, on the worker or in a caller's sync(); the worker starts none while it is set.
    bool held_ = false;
    bool stopping_ = false;
    // Started by the first async(), under mutex_.
    std::thread worker_;
};

// A label as a thread name: without the "io.tarnwick.ambrel." every queue shares, and cut to the 15
// bytes the kernel keeps (prctl(2) PR_SET_NAME).
QByteArray threadNameFor(const QString& label);

} // namespace platform
