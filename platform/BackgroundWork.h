#pragma once

#include "platform/Scheduler.h"
#include "platform/SerialQueue.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace platform {

// Who asked for a piece of background work: its completion is dropped once the owner has gone. A QObject is followed
// through a QPointer (checked on the main thread, where it is destroyed); anything else through a weak pointer to
// what it owns.
class WorkOwner {
public:
    WorkOwner(const QObject* object) : object_(object), isObject_(true) {}              // NOLINT: implicit by design
    WorkOwner(std::weak_ptr<const void> token) : token_(std::move(token)) {}            // NOLINT: implicit by design
    template <typename T> WorkOwner(const std::shared_ptr<T>& token) : token_(token) {} // NOLINT

    bool alive() const { return isObject_ ? !object_.isNull() : !token_.expired(); }

private:
    QPointer<const QObject> object_;
    std::weak_ptr<const void> token_;
    bool isObject_ = false;
};

// Hands result to done on the main thread through the scheduler, unless owner has gone by then.
template <typename Done, typename Result>
void postToOwner(Scheduler& scheduler, WorkOwner owner, Done done, Result result)
{
    scheduler.post([owner = std::move(owner), done = std::move(done), result = std::move(result)]() mutable {
        if (owner.alive()) done(std::move(result));
    });
}

// Runs work (which may wait: a simulator round trip, a store query) on queue, then hands its result to done on the
// main thread through the scheduler, unless owner has gone by then. work runs on the queue's thread and must only
// touch what is safe there; done runs on the main thread.
template <typename Work, typename Done>
void runThenDeliver(SerialQueue& queue, Scheduler& scheduler, WorkOwner owner, Work work, Done done)
{
    queue.async([&scheduler, owner = std::move(owner), work = std::move(work), done = std::move(done)]() mutable {
        if constexpr (std::is_void_v<std::invoke_result_t<Work&>>) {
            work();
            scheduler.post([owner = std::move(owner), done = std::move(done)]() mutable {
                if (owner.alive()) done();
            });
        } else {
            postToOwner(scheduler, std::move(owner), std::move(done), work());
        }
    });
}

// runThenDeliver for work whose result moves the main thread only now and then: a result wanted (asked on the queue)
// turns down stays there, and the main thread does not wake for it.
template <typename Work, typename Wanted, typename Done>
void runThenDeliverIf(SerialQueue& queue, Scheduler& scheduler, WorkOwner owner, Work work, Wanted wanted, Done done)
{
    queue.async([&scheduler, owner = std::move(owner), work = std::move(work), wanted = std::move(wanted),
                 done = std::move(done)]() mutable {
        auto result = work();
        if (wanted(std::as_const(result))) postToOwner(scheduler, std::move(owner), std::move(done), std::move(result));
    });
}

// The last result a worker handed to the main thread, kept on the worker's side, so that a poll whose answer has not
// changed stays there and the main thread does not wake for it. Touched only on the worker's queue (or by a caller
// holding it, as SerialQueue::sync does).
template <typename Result, typename Same = std::equal_to<>> class LastDelivered {
public:
    LastDelivered() = default;
    explicit LastDelivered(Same same) : same_(std::move(same)) {}

    // Whether result has to go to the main thread: it differs from the last one, or force asks for it anyway (the
    // receiver has a decision due that an equal result would still move). If so, it becomes the last one.
    bool admit(const Result& result, bool force = false)
    {
        if (!force && last_ && same_(*last_, result)) return false;
        last_ = result;
        return true;
    }
    // The main thread has result by other means (a start-up read it waited for).
    void remember(Result result) { last_ = std::move(result); }

private:
    std::optional<Result> last_;
    Same same_;
};

// The delivering half of deliverIfChanged, for a worker that ran the work itself: posts result to done on the main
// thread, unless last already holds it (and force is off); then settle runs here, on the worker, in place of done,
// so whatever the caller keeps for a read in flight ends either way. Returns whether it posted.
template <typename Result, typename Same, typename Done, typename Settle>
bool deliverUnlessUnchanged(Scheduler& scheduler, WorkOwner owner, LastDelivered<Result, Same>& last, bool force,
                            Result result, Done done, Settle settle)
{
    if (!last.admit(result, force)) {
        settle();
        return false;
    }
    postToOwner(scheduler, std::move(owner), std::move(done), std::move(result));
    return true;
}

// runThenDeliver for a repeated read: a result equal to the last one delivered through last is not posted, and
// settle runs on the queue instead of done (see deliverUnlessUnchanged). last must outlive the queue's tasks.
template <typename Result, typename Same, typename Work, typename Done, typename Settle>
void deliverIfChanged(SerialQueue& queue, Scheduler& scheduler, WorkOwner owner,
                      std::shared_ptr<LastDelivered<Result, Same>> last, bool force, Work work, Done done,
                      Settle settle)
{
    queue.async([&scheduler, owner = std::move(owner), last = std::move(last), force, work = std::move(work),
                 done = std::move(done), settle = std::move(settle)]() mutable {
        deliverUnlessUnchanged(scheduler, std::move(owner), *last, force, Result(work()), std::move(done),
                               std::move(settle));
    });
}

// The process's worker for calls that may wait on another process, so that the main thread never does. Serial:
// what one caller queues runs in order. A caller that repeats work (a rescan, a poll) keeps at most one request in
// flight, so a stalled peer does not pile them up here.
class BackgroundWork {
public:
    explicit BackgroundWork(Scheduler& scheduler, QString label = QStringLiteral("io.tarnwick.ambrel.background"))
        : scheduler_(scheduler), queue_(std::move(label))
    {
    }

    template <typename Work, typename Done> void run(WorkOwner owner, Work work, Done done)
    {
        runThenDeliver(queue_, scheduler_, std::move(owner), std::move(work), std::move(done));
    }
    // Work with nothing to hand back (a command whose answer nobody reads).
    template <typename Work> void run(Work work) { queue_.async(std::move(work)); }

    // Waits until everything queued so far has run; its completions are posted, not yet run. For tests and for
    // shutdown, never on the running main thread.
    void waitUntilIdle()
    {
        queue_.sync([] {});
    }

    Scheduler& scheduler() const { return scheduler_; }
    SerialQueue& queue() { return queue_; }

private:
    Scheduler& scheduler_;
    SerialQueue queue_;
};

} // namespace platform
