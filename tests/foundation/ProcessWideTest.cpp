/*
 * Checks ProcessWide, a slot that answers the one installed object to callers on several threads.
 * install() returns a movable handle, and ending that handle empties the slot just when no later
 * installation has taken it over.
 */
#include "foundation/ProcessWide.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace foundation;

namespace {

struct Instance {
    int id = 0;
};
using Slot = ProcessWide<Instance>;

TEST(ProcessWide, AnswersTheInstalledObjectOnEveryThreadWhileItsInstallationLives)
{
    EXPECT_EQ(Slot::get(), nullptr);
    Instance first{1};
    {
        const auto installed = Slot::install(first);
        std::vector<Instance*> seen(4, nullptr);
        std::vector<std::thread> threads;
        // Threads write to separate elements of a vector that keeps its size, and are joined
        // before it is read, so no lock is needed.
        for (Instance*& slot : seen)
            threads.emplace_back([&slot] { slot = Slot::get(); });
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_THAT(seen, ::testing::Each(&first));
    }
    EXPECT_EQ(Slot::get(), nullptr) << "the end of the installation uninstalls";
}

TEST(ProcessWide, AStaleInstallationEndsWithoutRemovingItsSuccessor)
{
    Instance first{1};
    Instance second{2};
    auto stale = Slot::install(first);
    auto current = Slot::install(second);
    stale.reset();
    EXPECT_EQ(Slot::get(), &second);

    // A moved installation uninstalls once, from its new owner.
    auto moved = std::move(current);
    current.reset();
    EXPECT_EQ(Slot::get(), &second);
    moved.reset();
    EXPECT_EQ(Slot::get(), nullptr);
}

} // namespace
