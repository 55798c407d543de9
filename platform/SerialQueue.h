#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <vector>

namespace platform {

// One worker thread that runs tasks one at a time, in the order queued
// (a serial dispatch queue). Destruction runs what is queued, then joins. The thread carries the
// label's name (threadNameFor), so a profile or /proc/PID/task/*/comm says which queue woke. It is
// started by the first async(), so a queue that is never given a task has no thread.
//
// As a dispatch queue does, sync() on an idle queue runs its task on the calling thread while it holds
// the queue, so nothing else runs on the queue meanwhile and no thread is woken twice for a call that
// found the queue free; isCurrent() is true inside it.
//
// Queues whose labels shareWorkerThread() named before they were made share one thread instead, as dispatch
// queues share the system's threads: each stays serial and keeps its order, and tasks of different queues run in
// the order they were queued. Work handed to several of them at one moment then wakes one thread, not one each.
// Destroying such a queue runs what it has queued; the thread stays for the others.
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
    // inline instead of deadlocking; so it does from a task of another queue on the same shared thread,
    // after what this queue has queued.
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

    // The core that the thread of every queue started from now on is held to, as batch work (SCHED_BATCH, unless
    // the process runs under a policy of its own); none (the default) leaves each where the kernel puts it. Threads
    // already running stay where they are.
    static void setWorkerCore(std::optional<int> core);
    static std::optional<int> workerCore();
    // Holds the calling thread to that core as a queue's thread is held; nothing when there is none.
    static void holdCallingThreadToWorkerCore();

    // Queues made from now on with one of labels share one worker thread, named threadName, for the rest of the
    // process. For queues whose tasks are short and are often handed work at the same moment; a task that waits
    // holds up the others on the thread.
    static void shareWorkerThread(const std::vector<QString>& labels, const QByteArray& threadName);

    struct Lane;
    struct State;

private:
    QString label_;
    // The thread and the tasks waiting for it: this queue's own, or shared with others.
    std::shared_ptr<Lane> lane_;
    // This queue's part in it; also held by its queued tasks, so a task outlives the queue it finishes.
    std::shared_ptr<State> state_;
};

// A label as a thread name: without the "io.tarnwick.ambrel." every queue shares, and cut to the 15
// bytes the kernel keeps (prctl(2) PR_SET_NAME).
QByteArray threadNameFor(const QString& label);

} // namespace platform
