#include "platform/SerialQueue.h"

#include "platform/MainThreadWaits.h"

#include <pthread.h>

namespace platform {

namespace {

// The queues whose task runs on this thread, innermost first: a sync() run on its caller's thread
// is current there too, and may nest inside another queue's task.
struct CurrentQueue {
    const SerialQueue* queue;
    const CurrentQueue* outer;
};
thread_local const CurrentQueue* tCurrent = nullptr;

class CurrentScope {
public:
    explicit CurrentScope(const SerialQueue* queue) : entry_{queue, tCurrent} { tCurrent = &entry_; }
    ~CurrentScope() { tCurrent = entry_.outer; }
    CurrentScope(const CurrentScope&) = delete;
    CurrentScope& operator=(const CurrentScope&) = delete;

private:
    CurrentQueue entry_;
};

} // namespace

SerialQueue::SerialQueue(QString label) : label_(std::move(label)) {}

SerialQueue::~SerialQueue()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    if (worker_.joinable()) {
        if (std::this_thread::get_id() == worker_.get_id())
            worker_.detach(); // destroyed from its own task; nothing left to wait for
        else
            worker_.join();
    }
}

void SerialQueue::async(std::function<void()> task)
{
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
        // The worker starts with the first task it is given: a process makes some thirty queues at start, and
        // many get nothing to do for a while, or ever (a sync() on an idle queue needs no worker).
        if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
    }
    wake_.notify_one();
}

void SerialQueue::sync(const std::function<void()>& task)
{
    if (isCurrent()) {
        task();
        return;
    }
    mainthreadwaits::noteWaitingCall("SerialQueue::sync");
    {
        std::unique_lock lock(mutex_);
        if (!held_ && tasks_.empty()) {
            held_ = true;
            lock.unlock();
            runHeld(task);
            lock.lock();
            held_ = false;
            // What was queued meanwhile waited for the queue, not for a wake-up of its own.
            if (!tasks_.empty()) wake_.notify_one();
            return;
        }
    }
    std::mutex doneMutex;
    std::condition_variable doneSignal;
    bool done = false;
    async([&] {
        task();
        std::lock_guard lock(doneMutex);
        done = true;
        doneSignal.notify_one();
    });
    std::unique_lock lock(doneMutex);
    doneSignal.wait(lock, [&] { return done; });
}

bool SerialQueue::isCurrent() const
{
    for (const CurrentQueue* entry = tCurrent; entry; entry = entry->outer) {
        if (entry->queue == this) return true;
    }
    return false;
}

void SerialQueue::runHeld(const std::function<void()>& task)
{
    const CurrentScope scope(this);
    task();
}

QByteArray threadNameFor(const QString& label)
{
    static constexpr QLatin1StringView kCommonPrefix("io.tarnwick.ambrel.");
    const QString name = label.startsWith(kCommonPrefix) ? label.mid(kCommonPrefix.size()) : label;
    return name.toUtf8().left(15);
}

void SerialQueue::run()
{
    ::pthread_setname_np(::pthread_self(), threadNameFor(label_).constData());
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return (stopping_ && !held_) || (!tasks_.empty() && !held_); });
            if (tasks_.empty()) return; // stopping and drained
            task = std::move(tasks_.front());
            tasks_.pop_front();
            held_ = true;
        }
        runHeld(task);
        std::lock_guard lock(mutex_);
        held_ = false;
    }
}

} // namespace platform
