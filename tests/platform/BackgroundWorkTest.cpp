/*
 * Checks which results computed on a serial queue are posted to the main thread, and which of
 * those still reach their receiver. A ManualScheduler stands for the main thread: posted tasks
 * wait until runPending runs them and returns their number. That keeps a result held back on the
 * worker (0 posts) apart from one posted and then dropped because its owner is gone (1 post,
 * nothing delivered).
 */
#include "platform/BackgroundWork.h"

#include "platform/ManualScheduler.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

namespace {

using testing::ElementsAreArray;

// A poll on a worker whose results reach the main thread through deliverIfChanged; the in-flight flag stands for
// a caller's bookkeeping, ended by done on the main thread or by settle on the worker.
struct Poll {
    platform::ManualScheduler scheduler;
    platform::SerialQueue queue{QStringLiteral("io.tarnwick.ambrel.test.poll")};
    std::shared_ptr<platform::LastDelivered<int>> last = std::make_shared<platform::LastDelivered<int>>();
    std::shared_ptr<int> owner = std::make_shared<int>(0);
    std::vector<int> delivered;
    // Atomic because the test's thread sets it while settle may clear it on the worker.
    std::atomic<bool> inFlight{false};

    // Runs one read answering value and returns how many tasks it posted to the main thread.
    std::size_t read(int value, bool force = false)
    {
        inFlight = true;
        platform::deliverIfChanged(
            queue, scheduler, owner, last, force, [value] { return value; },
            [this](int result) {
                delivered.push_back(result);
                inFlight = false;
            },
            [this] { inFlight = false; });
        // The queue runs its work in order, so this empty task returns only after the read has
        // finished and made its post, if there is one. Without it runPending could count too
        // early.
        queue.sync([] {});
        return scheduler.runPending();
    }
};

TEST(BackgroundWorkTest, OnlyAChangedOrForcedResultIsPostedAndEveryReadEnds)
{
    struct Step {
        const char* name;
        int value;
        bool force;
        std::size_t posts;
    };
    // The comparison is with the last delivered value, not with every earlier one: after 5, 6, 6
    // the final 5 counts as a change and is posted again.
    const Step steps[] = {
        {"the first result always goes", 5, false, 1}, {"an equal one stays on the worker", 5, false, 0},
        {"a changed one is posted once", 6, false, 1}, {"forced, an equal one goes too", 6, true, 1},
        {"and is then the last one", 6, false, 0},     {"back to an earlier value is a change", 5, false, 1},
    };
    Poll poll;
    std::vector<int> expected;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        EXPECT_EQ(poll.read(step.value, step.force), step.posts);
        // In the steps with 0 posts done never runs, so only settle can have cleared the flag.
        EXPECT_FALSE(poll.inFlight) << "settled whether or not it was posted";
        if (step.posts) expected.push_back(step.value);
        EXPECT_THAT(poll.delivered, ElementsAreArray(expected));
    }
}

TEST(BackgroundWorkTest, ARememberedResultCountsAsDeliveredAndAGoneOwnerGetsNothing)
{
    Poll poll;
    // The value is remembered on the queue, where the reads compare against it, so the two cannot
    // overlap.
    poll.queue.sync([&] { poll.last->remember(3); });
    EXPECT_EQ(poll.read(3), 0u) << "the main thread read it itself";

    // This drops the owner while the callbacks stay alive. 4 differs from the remembered 3, so it
    // is still posted, and the owner's absence shows only when the task runs.
    poll.owner.reset();
    EXPECT_EQ(poll.read(4), 1u) << "posted, then dropped on the main thread";
    EXPECT_TRUE(poll.delivered.empty());
}

TEST(BackgroundWorkTest, OnlyAWantedResultIsPostedAndAGoneOwnerGetsNothing)
{
    platform::ManualScheduler scheduler;
    platform::SerialQueue queue{QStringLiteral("io.tarnwick.ambrel.test.filtered")};
    auto owner = std::make_shared<int>(0);
    std::vector<int> delivered;
    const auto send = [&](int value) {
        platform::runThenDeliverIf(
            queue, scheduler, owner, [value] { return value; }, [](int result) { return result < 0; },
            [&delivered](int result) { delivered.push_back(result); });
        queue.sync([] {});
        return scheduler.runPending();
    };
    EXPECT_EQ(send(1), 0u) << "turned down on the worker";
    EXPECT_EQ(send(-2), 1u);
    EXPECT_THAT(delivered, ElementsAreArray({-2}));
    // -3 passes the filter just as -2 did, so a missing delivery can only come from the owner
    // being gone.
    owner.reset();
    EXPECT_EQ(send(-3), 1u) << "posted, then dropped on the main thread";
    EXPECT_THAT(delivered, ElementsAreArray({-2}));
}

} // namespace
