#include "platform/SerialQueue.h"

#include "platform/MainThreadWaits.h"

#include <pthread.h>

namespace platform {

SerialQueue::SerialQueue(QString label) : label_(std::move(label)), worker_([this] { run(); }) {}

SerialQueue::~SerialQueue()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    if (worker_.joinable()) {
        if (isCurrent())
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
    return std::this_thread::get_id() == worker_.get_id();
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
            wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
            if (tasks_.empty()) return; // stopping and drained
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        task();
    }
}

} // namespace platform
