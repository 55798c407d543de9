/*
 * Checks how power assertions are created and released on a simulated Mac and which identifiers in
 * a create reply are accepted. No queue or scheduler is involved, so the simulator's state can be
 * compared straight after each call.
 */
#include "platform/sim/SimPowerAssertions.h"
#include "sim/InProcessChannel.h"
#include "sim/Machine.h"

#include <QtCore/QJsonDocument>

#include <gtest/gtest.h>

using namespace platform;

namespace {

TEST(SimPowerAssertionsTest, TheIdentifierOfACreateReplyMustBeAUsableOne)
{
    struct Case {
        const char* reply;
        std::optional<PowerAssertionId> id;
    };
    // The identifier has 32 bits: 4294967295 is the largest that fits, and 4294967296 would wrap
    // to 0 if it were merely cut down. Zero itself, a fraction and a number given as a string are
    // refused as well.
    const Case cases[] = {
        {R"({"assertion": 7})", 7},
        {R"({"assertion": 4294967295})", 4294967295U},
        {R"({"assertion": 0})", std::nullopt},
        {R"({"assertion": 4294967296})", std::nullopt},
        {R"({"assertion": 1.5})", std::nullopt},
        {R"({"assertion": "7"})", std::nullopt},
        {R"({})", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        EXPECT_EQ(toPowerAssertionId(QJsonDocument::fromJson(c.reply).object()), c.id);
    }
}

TEST(SimPowerAssertionsTest, CreatedAssertionsAreHeldByTheSimulatedMacUntilReleased)
{
    auto owned = std::make_unique<sim::Machine>();
    sim::Machine& machine = *owned;
    sim::InProcessChannel channel(std::move(owned));
    SimPowerAssertions assertions(channel);

    const auto id = assertions.create(QString::fromLatin1(kPreventUserIdleSystemSleep), QStringLiteral("charging"));
    ASSERT_TRUE(id);
    ASSERT_EQ(machine.powerAssertions().held().size(), 1U);
    EXPECT_EQ(machine.powerAssertions().held().front().id, id.value());
    EXPECT_EQ(machine.powerAssertions().held().front().name, QStringLiteral("charging"));

    // An assertion type the simulator does not know is refused, and the one created before stays
    // held.
    const auto refused = assertions.create(QStringLiteral("PreventEverything"), QStringLiteral("x"));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), PowerAssertionError::refused);

    EXPECT_TRUE(assertions.release(id.value()));
    EXPECT_TRUE(machine.powerAssertions().held().empty());
    // The identifier was used up by the first release, so a second one fails.
    EXPECT_FALSE(assertions.release(id.value()));
}

} // namespace
