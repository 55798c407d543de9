/*
 * Sends haptics requests to a simulated machine's service and checks the replies, then tries the
 * model's capacity and the command parser on their own. Requests go in as an operation name with a
 * JSON object, and results are read from the reply or from the machine the service was built on.
 * Recorded times come from a clock the tests set by hand, so they can be compared exactly.
 */
#include "sim/HapticModel.h"

#include "platform/sim/SimProtocol.h"
#include "sim/Machine.h"
#include "sim/MachineService.h"
#include "sim/daemon/SimCommand.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

namespace {

namespace proto = platform::simproto;

QString op(const char* name)
{
    return QString::fromLatin1(name);
}

struct HapticsServiceTest : ::testing::Test {
    HapticsServiceTest()
    {
        // The lambda reads now on each call, so a test moves the service's time just by assigning
        // to that member.
        service.setClock([this] { return now; });
    }

    sim::Machine machine;
    sim::MachineService service{machine};
    QDateTime now = QDateTime(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC);
};

TEST_F(HapticsServiceTest, PlayedPatternsAreListedWithTheirTimesUntilCleared)
{
    const QJsonObject generic{{QLatin1String(proto::haptics::kPattern), QStringLiteral("generic")}};
    ASSERT_TRUE(service.handle(op(proto::haptics::kPerform), generic));
    // A quarter of a second shows that milliseconds survive into the list: 09:00:00.000 is
    // followed by 09:00:00.250.
    now = now.addMSecs(250);
    ASSERT_TRUE(service.handle(op(proto::haptics::kPerform),
                               {{QLatin1String(proto::haptics::kPattern), QStringLiteral("alignment")}}));

    const QJsonArray list = service.handle(op(proto::haptics::kList), {}).value().toArray();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list.at(0)[QLatin1String("pattern")], QStringLiteral("generic"));
    EXPECT_EQ(list.at(0)[QLatin1String("time")], QStringLiteral("2026-01-05T09:00:00.000Z"));
    EXPECT_EQ(list.at(1)[QLatin1String("pattern")], QStringLiteral("alignment"));
    EXPECT_EQ(list.at(1)[QLatin1String("time")], QStringLiteral("2026-01-05T09:00:00.250Z"));
    EXPECT_EQ(service.handle(op(proto::kStatus), {}).value()[QLatin1String("haptics")][QLatin1String("count")], 2);

    ASSERT_TRUE(service.handle(op(proto::haptics::kClear), {}));
    EXPECT_TRUE(service.handle(op(proto::haptics::kList), {}).value().toArray().isEmpty());
}

TEST_F(HapticsServiceTest, AnUnknownOrMissingPatternIsRefused)
{
    // The capital G shows that names are matched by case; the other two cover a value of the wrong
    // type and an absent key.
    for (const QJsonObject& arguments : {QJsonObject{{QStringLiteral("pattern"), QStringLiteral("Generic")}},
                                         QJsonObject{{QStringLiteral("pattern"), 2}}, QJsonObject{}}) {
        EXPECT_FALSE(service.handle(op(proto::haptics::kPerform), arguments));
    }
    EXPECT_TRUE(machine.haptics().performed().empty());
}

TEST(HapticModelTest, KeepsOnlyTheNewest)
{
    sim::HapticModel model;
    // Three more than fit are played, and just the first three are alignment. Dropping the oldest
    // leaves generic at the front; dropping the newest would leave alignment there.
    for (std::size_t i = 0; i < sim::HapticModel::kCapacity + 3; ++i)
        model.perform({i < 3 ? QStringLiteral("alignment") : QStringLiteral("generic"), QDateTime()});
    EXPECT_EQ(model.performed().size(), sim::HapticModel::kCapacity);
    EXPECT_EQ(model.performed().front().pattern, QStringLiteral("generic"));
}

TEST_F(HapticsServiceTest, TheScrollerStyleIsASettingShownInStatus)
{
    // Asks the service again on each call, so a change made on the machine in between shows up.
    const auto style = [&] {
        return service.handle(op(proto::interface::kPreferences), {}).value()[QLatin1String("scrollerStyle")];
    };
    EXPECT_EQ(style(), QStringLiteral("overlay"));
    ASSERT_TRUE(machine.set(QStringLiteral("system.scrollerStyle"), QStringLiteral("legacy")));
    EXPECT_EQ(style(), QStringLiteral("legacy"));
    EXPECT_EQ(service.handle(op(proto::kStatus), {}).value()[QLatin1String("system")][QLatin1String("scrollerStyle")],
              QStringLiteral("legacy"));
    // Values are matched by case too, and a refused one leaves the earlier setting in force.
    EXPECT_FALSE(machine.set(QStringLiteral("system.scrollerStyle"), QStringLiteral("Legacy")));
    EXPECT_EQ(style(), QStringLiteral("legacy"));
}

TEST(HapticsCommandTest, ListsAndClears)
{
    const auto list = sim::parseSimCommand({QStringLiteral("haptics")});
    ASSERT_TRUE(list);
    EXPECT_EQ(list.value().op, op(proto::haptics::kList));
    const auto clear = sim::parseSimCommand({QStringLiteral("haptics"), QStringLiteral("clear")});
    ASSERT_TRUE(clear);
    EXPECT_EQ(clear.value().op, op(proto::haptics::kClear));
    // An unknown second word is an error and does not fall back to listing.
    EXPECT_FALSE(sim::parseSimCommand({QStringLiteral("haptics"), QStringLiteral("play")}));
}

} // namespace
