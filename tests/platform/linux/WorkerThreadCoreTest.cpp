#include "platform/linux/WorkerThreadCore.h"

#include "platform/SerialQueue.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <future>
#include <optional>
#include <thread>
#include <vector>

using platform::SerialQueue;

namespace {

std::vector<int> coresOf(const cpu_set_t& set)
{
    std::vector<int> cores;
    for (int core = 0; core < CPU_SETSIZE; ++core)
        if (CPU_ISSET(core, &set)) cores.push_back(core);
    return cores;
}

std::vector<int> allowedCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) != 0) return {};
    return coresOf(set);
}

// The cores the thread of a queue runs its tasks on.
std::vector<int> coresOfQueueThread(SerialQueue& queue)
{
    std::promise<std::vector<int>> cores;
    queue.async([&] {
        cpu_set_t set;
        CPU_ZERO(&set);
        ::pthread_getaffinity_np(::pthread_self(), sizeof set, &set);
        cores.set_value(coresOf(set));
    });
    return cores.get_future().get();
}

// The scheduling policy of the thread of a queue (not sync(): on an idle queue that runs on the caller).
int policyOfQueueThread(SerialQueue& queue)
{
    std::promise<int> policy;
    queue.async([&] { policy.set_value(::sched_getscheduler(0)); });
    return policy.get_future().get();
}

class WorkerThreadCoreTest : public ::testing::Test {
protected:
    void TearDown() override { SerialQueue::setWorkerCore(std::nullopt); }
};

TEST_F(WorkerThreadCoreTest, QueuesStartedAfterTheChoiceRunOnTheCoreAndEarlierOnesStayFree)
{
    const std::vector<int> allowed = allowedCores();
    if (allowed.size() < 2) GTEST_SKIP() << "one core: nothing to choose";

    SerialQueue before(QStringLiteral("io.tarnwick.ambrel.test.before"));
    EXPECT_EQ(coresOfQueueThread(before), allowed);

    SerialQueue::setWorkerCore(allowed.back());
    EXPECT_EQ(SerialQueue::workerCore(), allowed.back());
    SerialQueue after(QStringLiteral("io.tarnwick.ambrel.test.after"));
    EXPECT_EQ(coresOfQueueThread(after), std::vector<int>{allowed.back()});
    EXPECT_EQ(coresOfQueueThread(before), allowed);
    EXPECT_EQ(policyOfQueueThread(after), SCHED_BATCH) << "a worker woken by a thread of its core lets its turn end";
    EXPECT_EQ(policyOfQueueThread(before), SCHED_OTHER);

    SerialQueue::setWorkerCore(std::nullopt);
    SerialQueue free(QStringLiteral("io.tarnwick.ambrel.test.free"));
    EXPECT_EQ(coresOfQueueThread(free), allowed);
}

TEST(WorkerThreadCoreChoiceTest, TheNextCoreAfterTheCallersWrappingRound)
{
    struct Case {
        std::vector<int> allowed;
        int current;
        std::optional<int> chosen;
    };
    const Case cases[] = {
        {{}, 0, std::nullopt},  {{3}, 3, std::nullopt}, // one core: nothing to share it with
        {{3}, 1, std::nullopt}, {{0, 1}, 0, 1},
        {{0, 1}, 1, 0}, // the last wraps round to the first
        {{0, 2, 5, 7}, 2, 5},   {{0, 2, 5, 7}, 7, 0},
        {{2, 5, 7}, 4, 5},                       // the caller on a core the set no longer holds
        {{2, 5, 7}, 9, 2},      {{2, 5}, -1, 2}, // where the caller runs is unknown
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::workerCoreAmong(c.allowed, c.current), c.chosen)
            << "allowed " << ::testing::PrintToString(c.allowed) << ", current " << c.current;
}

TEST_F(WorkerThreadCoreTest, KeepingWorkersOnOneCoreSetsTheQueuesCore)
{
    if (allowedCores().size() < 2) GTEST_SKIP() << "one core: nothing to choose";
    platform::keepWorkerThreadsOnOneCore();
    const std::optional<int> core = SerialQueue::workerCore();
    ASSERT_TRUE(core);
    const std::vector<int> allowed = allowedCores();
    EXPECT_NE(std::find(allowed.begin(), allowed.end(), *core), allowed.end());
    SerialQueue queue(QStringLiteral("io.tarnwick.ambrel.test.kept"));
    EXPECT_EQ(coresOfQueueThread(queue), std::vector<int>{*core});
}

// The cores the calling thread may run on.
std::vector<int> coresOfThisThread()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    ::pthread_getaffinity_np(::pthread_self(), sizeof set, &set);
    return coresOf(set);
}

TEST_F(WorkerThreadCoreTest, AThreadKeptWithTheWorkersRunsOnTheirCoreAndIsReleasedToEveryCoreAgain)
{
    const std::vector<int> allowed = allowedCores();
    if (allowed.size() < 2) GTEST_SKIP() << "one core: nothing to share";
    // On a thread of its own, so the test's main thread keeps its cores whatever fails.
    std::thread([&] {
        platform::keepWorkerThreadsOnOneCore();
        const std::optional<int> core = SerialQueue::workerCore();
        ASSERT_TRUE(core);
        platform::keepThreadWithWorkers(true);
        EXPECT_EQ(coresOfThisThread(), std::vector<int>{*core});
        EXPECT_EQ(::sched_getcpu(), *core) << "moved at once, not at its next wake";
        EXPECT_EQ(::sched_getscheduler(0), SCHED_BATCH) << "as the workers run";
        platform::keepThreadWithWorkers(true);
        EXPECT_EQ(coresOfThisThread(), std::vector<int>{*core});
        platform::keepThreadWithWorkers(false);
        EXPECT_EQ(coresOfThisThread(), allowed) << "back on the cores the process had when the core was chosen";
        EXPECT_EQ(::sched_getscheduler(0), SCHED_OTHER) << "and cutting in again where it is woken";

        // Without a chosen core there is nothing to share: the thread stays where it may run.
        SerialQueue::setWorkerCore(std::nullopt);
        platform::keepThreadWithWorkers(true);
        EXPECT_EQ(coresOfThisThread(), allowed);
    }).join();
}

} // namespace
