/*
 * Arms single refusals for named SMC keys and checks when they are used up. A list is set through
 * the settings path or extended one key at a time by the fail-once request, both through the
 * service; writes then go straight to the machine, and the remaining list is read back from its
 * status. A refusal is spent by the first write the key would otherwise have accepted.
 */
#include "platform/sim/SimProtocol.h"
#include "sim/Machine.h"
#include "sim/MachineService.h"
#include "sim/SmcEncoding.h"

#include <QtCore/QJsonArray>

#include <gtest/gtest.h>

using sim::Machine;
using sim::MachineService;
namespace proto = platform::simproto;

namespace {

QString op(const char* name)
{
    return QString::fromLatin1(name);
}

// Dereferences the parsed code without a check, so only names that form a valid four-character key
// may be passed.
std::uint32_t key(const char* name)
{
    return *sim::fourCharCode(QString::fromLatin1(name));
}

struct FailOnceWriteTest : ::testing::Test {
    // Fails the test on an error reply but returns a null value, so the caller carries on with
    // empty data.
    QJsonValue ok(const char* name, const QJsonObject& args = {})
    {
        const auto reply = service.handle(op(name), args);
        EXPECT_TRUE(reply) << name << ": " << qPrintable(reply ? QString() : reply.error());
        return reply ? reply.value() : QJsonValue();
    }
    QJsonValue failing() { return ok(proto::kStatus)[QLatin1String("smc")][QLatin1String("failNextWrites")]; }
    // The default is the four-byte value that CHTE accepts. Passing "01" gives one byte, which the
    // key rejects for its size.
    std::uint8_t inhibit(const char* hex = "01000000")
    {
        return machine.smcWrite(key("CHTE"), QByteArray::fromHex(hex));
    }

    // Declared before the service, which is built on it.
    Machine machine;
    MachineService service{machine};
};

TEST_F(FailOnceWriteTest, TheNextWriteIsRefusedThenTheKeyLeavesTheList)
{
    ok(proto::kSet, {{QLatin1String(proto::arg::kPath), "smc.failNextWrites"},
                     {QLatin1String(proto::arg::kValue), QJsonArray{"CHTE", "ACLC"}}});
    ASSERT_TRUE(machine.plug(96));

    EXPECT_EQ(inhibit(), sim::kSmcResultError);
    // The refused write must leave no trace: the caller gets an error and charging is not
    // inhibited.
    EXPECT_FALSE(machine.battery().controls().inhibit);
    EXPECT_EQ(failing(), QJsonArray{"ACLC"});
    EXPECT_EQ(machine.smcWrite(key("CHIE"), QByteArray::fromHex("08")), sim::kSmcResultSuccess)
        << "keys not listed are untouched";

    EXPECT_EQ(inhibit(), sim::kSmcResultSuccess);
    EXPECT_TRUE(machine.battery().controls().inhibit);
    // The settings view shows the shortened list as well, so a used-up key does not reappear when
    // the settings are read.
    EXPECT_EQ(
        ok(proto::kStatus)[QLatin1String("settings")][QLatin1String("smc.failNextWrites")][QLatin1String("value")],
        QJsonArray{"ACLC"});
}

TEST_F(FailOnceWriteTest, OnlyAWriteTheKeyWouldTakeUsesTheRefusalUp)
{
    ok(proto::kSmcFailOnce, {{QLatin1String(proto::arg::kKey), "CHTE"}});
    // The size is checked before the armed refusal, so a malformed write gets its own error and
    // CHTE stays on the list.
    EXPECT_EQ(inhibit("01"), sim::kSmcResultSizeMismatch);
    EXPECT_EQ(failing(), QJsonArray{"CHTE"});

    // Any other setting rebuilds the key table; the armed refusal survives it.
    ok(proto::kSet,
       {{QLatin1String(proto::arg::kPath), "battery.cycleCount"}, {QLatin1String(proto::arg::kValue), 90}});
    EXPECT_EQ(inhibit(), sim::kSmcResultError);
    ok(proto::kSet,
       {{QLatin1String(proto::arg::kPath), "battery.cycleCount"}, {QLatin1String(proto::arg::kValue), 91}});
    EXPECT_EQ(inhibit(), sim::kSmcResultSuccess) << "a used-up refusal is not re-armed by a rebuild";
}

TEST_F(FailOnceWriteTest, FailOnceAddsAKeyOnceAndRefusesANameThatIsNoKey)
{
    ok(proto::kSmcFailOnce, {{QLatin1String(proto::arg::kKey), "CHTE"}});
    const QJsonValue reply = ok(proto::kSmcFailOnce, {{QLatin1String(proto::arg::kKey), "CHTE"}});
    EXPECT_EQ(reply[QLatin1String(proto::reply::kFailNextWrites)], QJsonArray{"CHTE"});
    EXPECT_EQ(failing(), QJsonArray{"CHTE"});

    // No key, a name of five characters and a number instead of a string. Each is refused with a
    // message that mentions the key, and the list stays as it was.
    for (const QJsonObject& args : {QJsonObject{}, QJsonObject{{QLatin1String(proto::arg::kKey), "CHTEX"}},
                                    QJsonObject{{QLatin1String(proto::arg::kKey), 7}}}) {
        const auto bad = service.handle(op(proto::kSmcFailOnce), args);
        ASSERT_FALSE(bad);
        EXPECT_TRUE(bad.error().contains(QLatin1String("key"))) << qPrintable(bad.error());
    }
    EXPECT_EQ(failing(), QJsonArray{"CHTE"});
}

} // namespace
