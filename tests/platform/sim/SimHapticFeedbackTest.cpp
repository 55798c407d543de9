#include "platform/sim/SimHapticFeedback.h"

#include "platform/ManualScheduler.h"
#include "platform/sim/SimInterfacePreferences.h"
#include "sim/InProcessChannel.h"
#include "sim/Machine.h"

#include <QtCore/QJsonDocument>

#include <gtest/gtest.h>

using namespace platform;

namespace {

TEST(SimHapticFeedbackTest, EachPatternPerformedIsRecordedByTheSimulatedMac)
{
    auto owned = std::make_unique<sim::Machine>();
    sim::Machine& machine = *owned;
    sim::InProcessChannel channel(std::move(owned));
    auto queue = std::make_shared<SerialQueue>(QStringLiteral("test-haptics"));
    {
        SimHapticFeedback haptics(channel, queue);
        haptics.perform(HapticPattern::generic);
        haptics.perform(HapticPattern::alignment);
        haptics.perform(HapticPattern::levelChange);
    } // waits for the queued requests
    ASSERT_EQ(machine.haptics().performed().size(), 3U);
    EXPECT_EQ(machine.haptics().performed().at(0).pattern, QStringLiteral("generic"));
    EXPECT_EQ(machine.haptics().performed().at(1).pattern, QStringLiteral("alignment"));
    EXPECT_EQ(machine.haptics().performed().at(2).pattern, QStringLiteral("levelChange"));
}

// The preferences over a simulated Mac in this process, with the queue their requests go from at hand.
class SimInterfacePreferencesTest : public ::testing::Test {
protected:
    // Lets the request under way answer and its answer land on the main thread.
    void settle()
    {
        queue->sync([] {});
        scheduler.runPending();
    }

    sim::InProcessChannel channel{std::make_unique<sim::Machine>()};
    ManualScheduler scheduler;
    std::shared_ptr<SerialQueue> queue = std::make_shared<SerialQueue>(QStringLiteral("test-interface"));
    SimInterfacePreferences preferences{channel, scheduler, queue};
};

TEST_F(SimInterfacePreferencesTest, ReadsTheScrollerStyleWithoutWaitingOnTheSimulator)
{
    settle();
    EXPECT_EQ(preferences.preferredScrollerStyle(), ScrollerStyle::overlay);
    // That read asked again; let its answer land before the setting changes.
    settle();
    ASSERT_TRUE(channel.call(QStringLiteral("set"), {{QStringLiteral("path"), QStringLiteral("system.scrollerStyle")},
                                                     {QStringLiteral("value"), QStringLiteral("legacy")}}));
    // The read after the change still answers what was known, and asks again.
    EXPECT_EQ(preferences.preferredScrollerStyle(), ScrollerStyle::overlay);
    settle();
    EXPECT_EQ(preferences.preferredScrollerStyle(), ScrollerStyle::legacy);
}

TEST_F(SimInterfacePreferencesTest, FollowsReduceMotion)
{
    settle();
    EXPECT_FALSE(preferences.reduceMotion());
    settle();
    ASSERT_TRUE(
        channel.call(QStringLiteral("set"), {{QStringLiteral("path"), QStringLiteral("accessibility.reduceMotion")},
                                             {QStringLiteral("value"), true}}));
    preferences.reduceMotion();
    settle();
    EXPECT_TRUE(preferences.reduceMotion());
    // Only a plain true reduces motion.
    for (const char* reply : {R"({"reduceMotion": "true"})", R"({"reduceMotion": 1})", R"({})"})
        EXPECT_FALSE(toReduceMotion(QJsonDocument::fromJson(reply).object())) << reply;
}

TEST(SimInterfacePreferencesReply, AnythingButLegacyReadsAsOverlay)
{
    struct Case {
        const char* reply;
        ScrollerStyle style;
    };
    const Case cases[] = {
        {R"({"scrollerStyle": "legacy"})", ScrollerStyle::legacy},
        {R"({"scrollerStyle": "overlay"})", ScrollerStyle::overlay},
        {R"({"scrollerStyle": "Legacy"})", ScrollerStyle::overlay},
        {R"({"scrollerStyle": 1})", ScrollerStyle::overlay},
        {R"({})", ScrollerStyle::overlay},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        EXPECT_EQ(toScrollerStyle(QJsonDocument::fromJson(c.reply).object()), c.style);
    }
}

} // namespace
