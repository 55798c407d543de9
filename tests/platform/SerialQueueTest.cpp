#include "platform/SerialQueue.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using platform::SerialQueue;

namespace {

// A profile names the queue that woke: its worker thread carries the label, as far as the kernel keeps it.
TEST(SerialQueueTest, TheWorkerThreadIsNamedAfterTheLabel)
{
    struct Case {
        const char* label;
        const char* name;
    };
    for (const Case& c :
         {Case{"io.tarnwick.ambrel.background", "background"},
          Case{"io.tarnwick.ambrel.sim.peer-digests", "sim.peer-digest"}, Case{"sim-haptics", "sim-haptics"}}) {
        SerialQueue queue{QString::fromLatin1(c.label)};
        char name[16] = {};
        // Asked from a task the worker runs: a sync() on an idle queue would run on this thread.
        std::promise<void> named;
        queue.async([&] {
            ::pthread_getname_np(::pthread_self(), name, sizeof name);
            named.set_value();
        });
        named.get_future().wait();
        EXPECT_STREQ(name, c.name) << c.label;
    }
}

// This process's threads named `name` (a queue's label names its thread). Other tests' threads do not count, and
// one whose queue has just gone may still be listed a moment after its join returns (the kernel wakes the joiner
// before it reaps the thread), so a count that should drop is read again until it does, within a deadline that
// outlasts a loaded machine.
std::size_t threadsNamed(const QString& name, std::optional<std::size_t> awaited = std::nullopt)
{
    const auto count = [&] {
        std::size_t n = 0;
        const QDir tasks(QStringLiteral("/proc/self/task"));
        for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
            if (comm.open(QIODevice::ReadOnly) && QString::fromUtf8(comm.readAll()).trimmed() == name) ++n;
        }
        return n;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::size_t n = count();
    while (awaited && n != *awaited && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
        n = count();
    }
    return n;
}

// A process makes its queues at start, and many are given nothing to do for a while: each thread starts with
// its queue's first task. A sync() on an idle queue runs on the caller and needs none.
TEST(SerialQueueTest, AQueueStartsItsThreadWithItsFirstTask)
{
    const QString label = QStringLiteral("idle-queue");
    ASSERT_EQ(threadsNamed(label), 0u);
    {
        std::vector<std::unique_ptr<SerialQueue>> queues;
        for (int i = 0; i < 4; ++i)
            queues.push_back(std::make_unique<SerialQueue>(label));
        queues[0]->sync([] {});
        EXPECT_EQ(threadsNamed(label), 0u);

        std::promise<void> ran;
        queues[1]->async([&] { ran.set_value(); });
        ran.get_future().wait();
        EXPECT_EQ(threadsNamed(label), 1u);
    }
    EXPECT_EQ(threadsNamed(label, 0), 0u) << "joined, and the idle ones had none to join";
}

TEST(SerialQueueTest, RunsTasksOneAtATimeInQueueOrderOnItsOwnThread)
{
    SerialQueue queue(QStringLiteral("test.order"));
    std::vector<int> order;
    std::atomic<int> running{0};
    bool overlapped = false;
    bool allOnWorker = true;
    for (int i = 0; i < 200; ++i) {
        queue.async([&, i] {
            if (running.fetch_add(1) != 0) overlapped = true;
            allOnWorker = allOnWorker && queue.isCurrent();
            order.push_back(i);
            running.fetch_sub(1);
        });
    }
    queue.sync([] {}); // a marker: everything queued before it has run

    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
    EXPECT_FALSE(overlapped);
    EXPECT_TRUE(allOnWorker);
    EXPECT_FALSE(queue.isCurrent());
    EXPECT_EQ(queue.label(), QStringLiteral("test.order"));
}

TEST(SerialQueueTest, SyncFromItsOwnThreadRunsInlineInsteadOfDeadlocking)
{
    SerialQueue queue(QStringLiteral("test.reentrant"));
    std::vector<std::string> steps;
    queue.async([&] {
        steps.push_back("outer begins");
        queue.sync([&] { steps.push_back("nested"); });
        steps.push_back("outer ends");
    });
    queue.async([&] { steps.push_back("next task"); });
    queue.sync([] {});

    EXPECT_EQ(steps, (std::vector<std::string>{"outer begins", "nested", "outer ends", "next task"}));
}

TEST(SerialQueueTest, SyncResultReturnsWhatTheTaskComputedOnTheQueue)
{
    SerialQueue queue(QStringLiteral("test.result"));
    const bool onQueue = queue.syncResult([&] { return queue.isCurrent(); });
    // Move-only results come back without a copy.
    auto owned = queue.syncResult([] { return std::make_unique<std::string>("from the queue"); });
    int sideEffect = 0;
    queue.syncResult([&] { sideEffect = 7; });

    EXPECT_TRUE(onQueue);
    ASSERT_TRUE(owned);
    EXPECT_EQ(*owned, "from the queue");
    EXPECT_EQ(sideEffect, 7);
}

TEST(SerialQueueTest, SyncWaitsBehindTasksQueuedFromOtherThreads)
{
    SerialQueue queue(QStringLiteral("test.threads"));
    int count = 0; // only touched on the queue
    std::vector<std::thread> producers;
    for (int t = 0; t < 4; ++t)
        producers.emplace_back([&] {
            for (int i = 0; i < 250; ++i)
                queue.async([&] { ++count; });
        });
    for (auto& p : producers)
        p.join();

    EXPECT_EQ(queue.syncResult([&] { return count; }), 1000);
}

// As a dispatch queue's sync does: an idle queue lends itself to the caller, so the worker is never woken for it.
TEST(SerialQueueTest, SyncOnAnIdleQueueRunsOnTheCallersThreadAsTheQueue)
{
    SerialQueue queue(QStringLiteral("test.lend"));
    SerialQueue other(QStringLiteral("test.other"));
    const auto caller = std::this_thread::get_id();
    std::thread::id ranOn;
    bool currentInside = false;
    bool bothInsideNested = false;
    bool nestedRan = false;
    queue.sync([&] {
        ranOn = std::this_thread::get_id();
        currentInside = queue.isCurrent();
        // Nested calls see the queue as theirs: the same queue runs inline, another one is current as well.
        queue.sync([&] { nestedRan = true; });
        other.sync([&] { bothInsideNested = queue.isCurrent() && other.isCurrent(); });
    });

    EXPECT_EQ(ranOn, caller);
    EXPECT_TRUE(currentInside);
    EXPECT_TRUE(nestedRan);
    EXPECT_TRUE(bothInsideNested);
    EXPECT_FALSE(queue.isCurrent());
    EXPECT_FALSE(other.isCurrent());
}

// The queue stays serial while a caller holds it: what is queued meanwhile starts only after the lent task returns,
// and a sync that finds the queue busy waits its turn on the worker.
TEST(SerialQueueTest, ALentQueueRunsNothingElseUntilTheCallerReturnsIt)
{
    SerialQueue queue(QStringLiteral("test.held"));
    std::vector<std::string> steps; // only touched on the queue
    std::promise<void> queuedFromOutside;
    queue.sync([&] {
        steps.push_back("lent begins");
        std::thread producer([&] {
            queue.async([&] { steps.push_back("queued from another thread"); });
            queuedFromOutside.set_value();
        });
        queuedFromOutside.get_future().wait();
        producer.join();
        queue.async([&] { steps.push_back("queued from inside"); });
        steps.push_back("lent ends");
    });
    queue.sync([&] { steps.push_back("a later sync"); });

    EXPECT_EQ(steps, (std::vector<std::string>{"lent begins", "lent ends", "queued from another thread",
                                               "queued from inside", "a later sync"}));
}

TEST(SerialQueueTest, DestructionRunsEverythingStillQueued)
{
    std::promise<void> release;
    std::atomic<int> ran{0};
    {
        SerialQueue queue(QStringLiteral("test.drain"));
        // The first task holds the worker, so the rest are certainly still queued at destruction.
        queue.async([gate = release.get_future().share()] { gate.wait(); });
        for (int i = 0; i < 50; ++i)
            queue.async([&] { ++ran; });
        release.set_value();
    }
    EXPECT_EQ(ran.load(), 50);
}

// Queues named to share a thread: one thread runs both, each keeps its order, and tasks of the two run in the order
// they were queued. Each is current only in its own tasks.
TEST(SerialQueueTest, QueuesThatShareAThreadRunTheirTasksInQueueOrderOnIt)
{
    SerialQueue::shareWorkerThread({QStringLiteral("test.shared.order.a"), QStringLiteral("test.shared.order.b")},
                                   QByteArrayLiteral("shared-order"));
    SerialQueue a(QStringLiteral("test.shared.order.a"));
    SerialQueue b(QStringLiteral("test.shared.order.b"));
    SerialQueue own(QStringLiteral("test.shared.order.own"));

    std::promise<void> release;
    std::vector<std::string> steps; // only touched on the shared thread
    std::vector<std::thread::id> threads;
    std::vector<std::string> names;
    const auto step = [&](std::string name) {
        return [&, name] {
            steps.push_back(name);
            threads.push_back(std::this_thread::get_id());
            char thread[16] = {};
            pthread_getname_np(pthread_self(), thread, sizeof thread);
            names.emplace_back(thread);
            EXPECT_EQ(a.isCurrent(), name[0] == 'a') << name;
            EXPECT_EQ(b.isCurrent(), name[0] == 'b') << name;
        };
    };
    // Held, so everything after is certainly queued before any of it runs.
    a.async([gate = release.get_future().share()] { gate.wait(); });
    a.async(step("a1"));
    b.async(step("b1"));
    b.async(step("b2"));
    a.async(step("a2"));
    release.set_value();
    b.sync(step("b3"));
    a.sync([] {});

    EXPECT_EQ(steps, (std::vector<std::string>{"a1", "b1", "b2", "a2", "b3"}));
    for (const std::thread::id& thread : threads)
        EXPECT_EQ(thread, threads.front());
    EXPECT_EQ(names.front(), "shared-order");
    std::thread::id ownThread;
    own.async([&] { ownThread = std::this_thread::get_id(); });
    own.sync([] {});
    EXPECT_NE(ownThread, threads.front()) << "a queue not named keeps a thread of its own";
}

// The shared thread's own tasks never wait for it: a sync into a sibling queue with work queued runs that work and
// then the task inline, and destroying a sibling with work queued runs the work, where waiting would deadlock.
TEST(SerialQueueTest, ATaskOnASharedThreadThatWaitsForASiblingRunsTheSiblingsWorkInline)
{
    SerialQueue::shareWorkerThread({QStringLiteral("test.shared.wait.a"), QStringLiteral("test.shared.wait.b"),
                                    QStringLiteral("test.shared.wait.c")},
                                   QByteArrayLiteral("shared-wait"));
    SerialQueue a(QStringLiteral("test.shared.wait.a"));
    SerialQueue b(QStringLiteral("test.shared.wait.b"));
    auto c = std::make_unique<SerialQueue>(QStringLiteral("test.shared.wait.c"));
    std::vector<std::string> steps;
    a.async([&] {
        b.async([&] { steps.push_back("b queued"); });
        b.sync([&] {
            EXPECT_TRUE(b.isCurrent());
            steps.push_back("b sync");
        });
        EXPECT_EQ(b.syncResult([] { return 7; }), 7);
        c->async([&] { steps.push_back("c queued"); });
        c.reset();
        steps.push_back("a goes on");
    });
    a.sync([] {});
    EXPECT_EQ(steps, (std::vector<std::string>{"b queued", "b sync", "c queued", "a goes on"}));
}

// A caller that holds one of the queues (a sync on it while idle) holds up only that queue: its sibling's tasks run
// meanwhile, and what was queued on the held queue runs once it is given back. Destroying a shared queue from outside
// waits for its queued work and leaves the thread to the others.
TEST(SerialQueueTest, AHeldOrDestroyedSharedQueueLeavesTheThreadToItsSiblings)
{
    SerialQueue::shareWorkerThread({QStringLiteral("test.shared.held.a"), QStringLiteral("test.shared.held.b")},
                                   QByteArrayLiteral("shared-held"));
    SerialQueue a(QStringLiteral("test.shared.held.a"));
    auto b = std::make_unique<SerialQueue>(QStringLiteral("test.shared.held.b"));
    std::vector<std::string> steps; // touched on the shared thread and, in order with it, by the holder
    a.sync([&] {
        a.async([&] { steps.push_back("a queued while held"); });
        std::promise<void> siblingRan;
        b->async([&] {
            steps.push_back("b ran while a was held");
            siblingRan.set_value();
        });
        siblingRan.get_future().wait();
        steps.push_back("a given back");
    });
    a.sync([] {});

    std::promise<void> release;
    std::atomic<int> ran{0};
    b->async([gate = release.get_future().share()] { gate.wait(); });
    for (int i = 0; i < 20; ++i)
        b->async([&] { ++ran; });
    std::thread releaser([&] { release.set_value(); });
    b.reset();
    releaser.join();
    EXPECT_EQ(ran.load(), 20);
    a.sync([&] { steps.push_back("a after b is gone"); });

    EXPECT_EQ(steps, (std::vector<std::string>{"b ran while a was held", "a given back", "a queued while held",
                                               "a after b is gone"}));
}

} // namespace
