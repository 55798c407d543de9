#include "platform/MainThreadWaits.h"
#include "platform/ManualScheduler.h"
#include "platform/SerialQueue.h"

#include <gtest/gtest.h>

#include <thread>

using namespace platform;

namespace {

// Collects the faults the check reports instead of failing the test, and puts the suite's handler back.
class MainThreadWaitsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous_ = mainthreadwaits::setHandler([this](const QString& what) { faults_.push_back(what); });
    }
    void TearDown() override { mainthreadwaits::setHandler(std::move(previous_)); }

    QStringList faults_;
    mainthreadwaits::Handler previous_;
};

TEST_F(MainThreadWaitsTest, SyncInsideWhatTheSchedulerDeliversIsAFault)
{
    ManualScheduler scheduler;
    SerialQueue queue(QStringLiteral("test"));
    // Before the loop (a test body, start-up): one bounded wait is allowed.
    queue.sync([] {});
    EXPECT_TRUE(faults_.isEmpty());

    const TimerHandle timer = scheduler.schedule(Duration(10), [&] { queue.sync([] {}); });
    scheduler.post([&] { queue.sync([] {}); });
    scheduler.advance(Duration(10));
    EXPECT_EQ(faults_, QStringList({QStringLiteral("SerialQueue::sync"), QStringLiteral("SerialQueue::sync")}));

    faults_.clear();
    scheduler.post([&] { queue.async([] {}); });
    scheduler.runPending();
    EXPECT_TRUE(faults_.isEmpty()) << "queueing work does not wait";
}

TEST_F(MainThreadWaitsTest, OnlyTheMainThreadIsChecked)
{
    const mainthreadwaits::EventLoopScope running;
    EXPECT_TRUE(mainthreadwaits::waitingIsAFault());
    SerialQueue queue(QStringLiteral("test"));
    std::thread other([&] { queue.sync([] {}); });
    other.join();
    // Inside the queue's own task, sync runs inline and waits for nothing.
    queue.async([&] { queue.sync([] {}); });
    EXPECT_TRUE(faults_.isEmpty());
    queue.sync([] {});
    EXPECT_EQ(faults_.size(), 1);
}

TEST_F(MainThreadWaitsTest, ScopesNest)
{
    {
        const mainthreadwaits::EventLoopScope outer;
        {
            const mainthreadwaits::EventLoopScope inner;
        }
        EXPECT_TRUE(mainthreadwaits::waitingIsAFault());
    }
    EXPECT_FALSE(mainthreadwaits::waitingIsAFault());
}

} // namespace
