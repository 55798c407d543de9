#include "platform/SerialQueue.h"

#include "platform/MainThreadWaits.h"

#include <algorithm>
#include <atomic>

#include <pthread.h>
#include <sched.h>

namespace platform {

namespace {

// The queues whose task runs on this thread, innermost first: a sync() run on its caller's thread
// is current there too, and may nest inside another queue's task.
struct CurrentQueue {
    const SerialQueue::State* queue;
    const CurrentQueue* outer;
};
thread_local const CurrentQueue* tCurrent = nullptr;

std::atomic<int> gWorkerCore{-1};

class CurrentScope {
public:
    explicit CurrentScope(const SerialQueue::State* queue) : entry_{queue, tCurrent} { tCurrent = &entry_; }
    ~CurrentScope() { tCurrent = entry_.outer; }
    CurrentScope(const CurrentScope&) = delete;
    CurrentScope& operator=(const CurrentScope&) = delete;

private:
    CurrentQueue entry_;
};

} // namespace

struct SerialQueue::State {
    // Tasks of this queue waiting in the lane's entries.
    std::size_t pending = 0;
    // A task of this queue runs, on the lane's worker or in a caller's sync(); the worker starts none while it is set.
    bool held = false;
};

struct SerialQueue::Lane {
    struct Entry {
        std::shared_ptr<State> queue;
        std::function<void()> task;
    };

    Lane(QByteArray threadName, bool isShared) : name(std::move(threadName)), shared(isShared) {}

    // The worker's loop: the oldest task whose queue is not held, until a private lane is stopped and drained.
    void run();
    // Takes the queued tasks of queue out of entries, oldest first; under mutex.
    std::vector<std::function<void()>> take(const State& queue);

    const QByteArray name;
    // Shared lanes live as long as the process; a private one goes with its queue.
    const bool shared;
    std::mutex mutex;
    // An entry was added, or a held queue was given back: the worker may have something to run.
    std::condition_variable work;
    // A task ended or a held queue was given back: for sync() and a shared queue's destruction.
    std::condition_variable released;
    std::deque<Entry> entries;
    bool stopping = false;
    // Started by the first async(), under mutex.
    std::thread worker;
};

namespace {

struct SharedLaneRule {
    std::vector<QString> labels;
    std::shared_ptr<SerialQueue::Lane> lane;
};

std::mutex gSharedLanesMutex;
// Never destroyed: a shared lane's thread runs until the process ends.
std::vector<SharedLaneRule>& sharedLanes()
{
    static auto* rules = new std::vector<SharedLaneRule>();
    return *rules;
}

std::shared_ptr<SerialQueue::Lane> laneFor(const QString& label)
{
    {
        std::lock_guard lock(gSharedLanesMutex);
        for (const SharedLaneRule& rule : sharedLanes())
            if (std::find(rule.labels.begin(), rule.labels.end(), label) != rule.labels.end()) return rule.lane;
    }
    return std::make_shared<SerialQueue::Lane>(threadNameFor(label), false);
}

} // namespace

void SerialQueue::shareWorkerThread(const std::vector<QString>& labels, const QByteArray& threadName)
{
    auto lane = std::make_shared<Lane>(threadName.left(15), true);
    std::lock_guard lock(gSharedLanesMutex);
    sharedLanes().push_back({labels, std::move(lane)});
}

void SerialQueue::Lane::run()
{
    ::pthread_setname_np(::pthread_self(), name.constData());
    holdCallingThreadToWorkerCore();
    std::unique_lock lock(mutex);
    for (;;) {
        auto next = entries.end();
        work.wait(lock, [&] {
            next = std::find_if(entries.begin(), entries.end(), [](const Entry& entry) { return !entry.queue->held; });
            return next != entries.end() || (stopping && entries.empty());
        });
        if (next == entries.end()) return; // stopping and drained
        Entry entry = std::move(*next);
        entries.erase(next);
        --entry.queue->pending;
        entry.queue->held = true;
        lock.unlock();
        {
            const CurrentScope scope(entry.queue.get());
            entry.task();
        }
        // What the task captured goes before the lock is taken again: its destructors may queue more work.
        entry.task = nullptr;
        lock.lock();
        entry.queue->held = false;
        released.notify_all();
    }
}

std::vector<std::function<void()>> SerialQueue::Lane::take(const State& queue)
{
    std::vector<std::function<void()>> taken;
    for (auto it = entries.begin(); it != entries.end();) {
        if (it->queue.get() != &queue) {
            ++it;
            continue;
        }
        taken.push_back(std::move(it->task));
        it = entries.erase(it);
    }
    return taken;
}

SerialQueue::SerialQueue(QString label)
    : label_(std::move(label)), lane_(laneFor(label_)), state_(std::make_shared<State>())
{
}

SerialQueue::~SerialQueue()
{
    if (!lane_->shared) {
        {
            std::lock_guard lock(lane_->mutex);
            lane_->stopping = true;
        }
        lane_->work.notify_one();
        if (lane_->worker.joinable()) {
            if (std::this_thread::get_id() == lane_->worker.get_id())
                lane_->worker.detach(); // destroyed from its own task; the worker keeps the lane while it ends
            else
                lane_->worker.join();
        }
        return;
    }
    std::unique_lock lock(lane_->mutex);
    const bool current = isCurrent();
    if (!current && std::this_thread::get_id() != lane_->worker.get_id()) {
        lane_->released.wait(lock, [this] { return state_->pending == 0 && !state_->held; });
        return;
    }
    // On the lane's own thread, or from the queue's own task, nobody else would run what is left: it runs here, in
    // order, after a caller that holds the queue has given it back.
    if (!current) lane_->released.wait(lock, [this] { return !state_->held; });
    std::vector<std::function<void()>> left = lane_->take(*state_);
    state_->pending = 0;
    lock.unlock();
    const CurrentScope scope(state_.get());
    for (auto& task : left)
        task();
}

void SerialQueue::async(std::function<void()> task)
{
    {
        std::lock_guard lock(lane_->mutex);
        lane_->entries.push_back({state_, std::move(task)});
        ++state_->pending;
        // The worker starts with the first task it is given: a process makes some thirty queues at start, and
        // many get nothing to do for a while, or ever (a sync() on an idle queue needs no worker).
        if (!lane_->worker.joinable()) lane_->worker = std::thread([lane = lane_] { lane->run(); });
    }
    lane_->work.notify_one();
}

void SerialQueue::sync(const std::function<void()>& task)
{
    if (isCurrent()) {
        task();
        return;
    }
    mainthreadwaits::noteWaitingCall("SerialQueue::sync");
    std::unique_lock lock(lane_->mutex);
    const bool onWorker = std::this_thread::get_id() == lane_->worker.get_id();
    if (onWorker) {
        // A task of another queue on this shared thread waits for this one, whose worker is this very thread:
        // what this queue has queued runs here first, in order, then task.
        lane_->released.wait(lock, [this] { return !state_->held; });
    }
    if (onWorker || (!state_->held && state_->pending == 0)) {
        std::vector<std::function<void()>> queued = lane_->take(*state_);
        state_->pending = 0;
        state_->held = true;
        lock.unlock();
        {
            const CurrentScope scope(state_.get());
            for (auto& earlier : queued)
                earlier();
            task();
        }
        queued.clear();
        lock.lock();
        state_->held = false;
        lane_->released.notify_all();
        // What was queued meanwhile waited for the queue, not for a wake-up of its own.
        if (state_->pending > 0) lane_->work.notify_one();
        return;
    }
    lock.unlock();
    std::mutex doneMutex;
    std::condition_variable doneSignal;
    bool done = false;
    async([&] {
        task();
        std::lock_guard signalling(doneMutex);
        done = true;
        doneSignal.notify_one();
    });
    std::unique_lock doneLock(doneMutex);
    doneSignal.wait(doneLock, [&] { return done; });
}

bool SerialQueue::isCurrent() const
{
    for (const CurrentQueue* entry = tCurrent; entry; entry = entry->outer) {
        if (entry->queue == state_.get()) return true;
    }
    return false;
}

QByteArray threadNameFor(const QString& label)
{
    static constexpr QLatin1StringView kCommonPrefix("io.tarnwick.ambrel.");
    const QString name = label.startsWith(kCommonPrefix) ? label.mid(kCommonPrefix.size()) : label;
    return name.toUtf8().left(15);
}

void SerialQueue::holdCallingThreadToWorkerCore()
{
#if defined(__linux__)
    const int core = gWorkerCore.load(std::memory_order_relaxed);
    if (core < 0 || core >= CPU_SETSIZE) return;
    cpu_set_t cores;
    CPU_ZERO(&cores);
    CPU_SET(core, &cores);
    // Refused (the core was taken from the process since), the thread stays where the kernel put it.
    ::pthread_setaffinity_np(::pthread_self(), sizeof cores, &cores);
    // As batch work a worker woken by a thread of its core waits for that thread's turn to end instead of cutting
    // it short, so a hand-over costs each side one switch. Only from the default policy, never over one chosen.
    if (::sched_getscheduler(0) == SCHED_OTHER) {
        const sched_param none{};
        ::pthread_setschedparam(::pthread_self(), SCHED_BATCH, &none);
    }
#endif
}

void SerialQueue::setWorkerCore(std::optional<int> core)
{
    gWorkerCore.store(core.value_or(-1), std::memory_order_relaxed);
}

std::optional<int> SerialQueue::workerCore()
{
    const int core = gWorkerCore.load(std::memory_order_relaxed);
    return core < 0 ? std::nullopt : std::optional<int>(core);
}

} // namespace platform
