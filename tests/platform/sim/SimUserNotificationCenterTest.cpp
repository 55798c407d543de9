/*
 * Follows notification requests from add() to the simulator and their outcomes back to the log.
 * Calls are sent on a serial queue and their outcomes are posted to a ManualScheduler, so nothing
 * comes back until a test runs the scheduler. The first test checks what a simulated machine ends
 * up showing; the others script a FakeSimChannel to refuse requests and watch the log.
 */
#include "FakeSimChannel.h"

#include "platform/ManualScheduler.h"
#include "platform/sim/SimProtocol.h"
#include "platform/sim/SimUserNotificationCenter.h"
#include "sim/InProcessChannel.h"
#include "sim/Machine.h"

#include <gtest/gtest.h>

using namespace platform;
namespace proto = platform::simproto;

namespace {

const UserNotificationRequest kLatch{QStringLiteral("discharge-safety-latch"),
                                     QStringLiteral("Automatic Discharge turned off"),
                                     QStringLiteral("Discharging kept rapidly cycling on this Mac."), true};

struct SimUserNotificationCenterTest : ::testing::Test {
    // Waits for what add() queued, then runs what it posted back.
    void settle()
    {
        // The order matters: the empty task returns only after the tasks queued before it, and by
        // then their outcomes are waiting in the scheduler. Running the scheduler first could find
        // nothing to run.
        queue->sync([] {});
        scheduler.runPending();
    }

    ManualScheduler scheduler;
    // The center is given this same queue, which is what lets settle() wait for the center's work.
    std::shared_ptr<SerialQueue> queue = std::make_shared<SerialQueue>(QStringLiteral("test-notifications"));
    QStringList log;
    SimUserNotificationCenter::LogSink sink = [this](const QString& line) { log << line; };
};

TEST_F(SimUserNotificationCenterTest, RequestsReachTheSimulatedMacsList)
{
    auto machine = std::make_unique<sim::Machine>();
    // Taken before the pointer is moved away. The machine itself does not move, so the reference
    // holds for as long as the channel keeps it.
    sim::Machine& mac = *machine;
    sim::InProcessChannel channel(std::move(machine));
    SimUserNotificationCenter center(channel, scheduler, sink, queue);

    center.add(kLatch);
    center.add({QStringLiteral("discharge-safety-latch"), QStringLiteral("again"), QString(), false});
    settle();

    ASSERT_EQ(mac.notifications().delivered().size(), 1u) << "the repeat replaces the first";
    // Both requests carry the same identifier, so the single entry shows the second one's title
    // and its lack of sound.
    const auto& shown = mac.notifications().delivered().front();
    EXPECT_EQ(shown.identifier, kLatch.identifier);
    EXPECT_EQ(shown.title, QStringLiteral("again"));
    EXPECT_FALSE(shown.sound);
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(SimUserNotificationCenterTest, RefusedRequestsAreLoggedOnceUntilOneIsTaken)
{
    FakeSimChannel channel;
    SimUserNotificationCenter center(channel, scheduler, sink, queue);
    channel.fail(QString::fromLatin1(proto::kNotificationsAdd), QStringLiteral("no simulator is serving"));

    center.add(kLatch);
    center.add(kLatch);
    settle();
    // Two refusals in a row leave one line, which names the request and the reason.
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].contains(QLatin1String("discharge-safety-latch")));
    EXPECT_TRUE(log[0].contains(QLatin1String("no simulator is serving")));

    // The scripted answer may change only after settle(), because the calls are made on the queue
    // and could otherwise meet the new answer.
    channel.reply(QString::fromLatin1(proto::kNotificationsAdd), true);
    center.add(kLatch);
    settle();
    channel.fail(QString::fromLatin1(proto::kNotificationsAdd), QStringLiteral("gone again"));
    center.add(kLatch);
    settle();
    EXPECT_EQ(log.size(), 2) << "a failure after a success is news again";
    // Two refused, one taken and one refused again: each request was sent, even the one whose
    // failure was not logged.
    EXPECT_EQ(channel.callCount(QString::fromLatin1(proto::kNotificationsAdd)), 4);
    EXPECT_EQ(channel.lastCall().arguments, toNotificationsAddArguments(kLatch));
}

// The center is destroyed while its refusal is still undelivered. Nothing in the test drains the
// queue, so the count of 1 shows that the request went out before the destructor finished.
TEST_F(SimUserNotificationCenterTest, AnswersAfterTheCenterIsGoneAreDropped)
{
    FakeSimChannel channel;
    channel.fail(QString::fromLatin1(proto::kNotificationsAdd), QStringLiteral("refused"));
    {
        SimUserNotificationCenter center(channel, scheduler, sink, queue);
        center.add(kLatch);
    }
    EXPECT_EQ(channel.callCount(QString::fromLatin1(proto::kNotificationsAdd)), 1) << "sent before it went";
    // Runs whatever was posted back once the center no longer exists; the refusal must not reach
    // the sink.
    scheduler.runPending();
    EXPECT_TRUE(log.isEmpty());
}

} // namespace
