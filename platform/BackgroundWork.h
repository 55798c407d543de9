#pragma once

#include "platform/Scheduler.h"
#include "platform/SerialQueue.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <memory>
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
            auto result = work();
            scheduler.post([owner = std::move(owner), done = std::move(done), result = std::move(result)]() mutable {
                if (owner.alive()) done(std::move(result));
            });
        }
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
