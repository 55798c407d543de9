/*
 * Drives the simulated machine's list of played sounds through MachineService requests, and the
 * matching command words through the parser. The first test plays, lists and clears on one
 * machine, so its steps depend on their order; the second only parses and needs no machine.
 */
#include "sim/SystemSoundModel.h"

#include "platform/sim/SimProtocol.h"
#include "sim/Machine.h"
#include "sim/MachineService.h"
#include "sim/daemon/SimCommand.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

namespace {

namespace ss = platform::simproto::sounds;

QString op(const char* name)
{
    return QString::fromLatin1(name);
}

QJsonObject sound(const QJsonValue& name)
{
    return {{QLatin1String(ss::kSound), name}};
}

TEST(SystemSoundsServiceTest, PlayedSoundsAreListedWithTheirTimesAndUnknownOnesRefused)
{
    sim::Machine machine;
    sim::MachineService service{machine};
    QDateTime now(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC);
    // The clock reads now by reference, so adding 120 ms between the two plays stamps the second
    // one 09:00:00.120.
    service.setClock([&now] { return now; });

    ASSERT_TRUE(service.handle(op(ss::kPlay), sound(QStringLiteral("Glass"))));
    now = now.addMSecs(120);
    ASSERT_TRUE(service.handle(op(ss::kPlay), sound(QStringLiteral("beep"))));
    // Refused in turn are a wrong-case spelling of an accepted name, an unknown name, a number
    // instead of text, and a request without a name. The list size of 2 below also shows that none
    // was recorded.
    for (const QJsonObject& bad :
         {sound(QStringLiteral("glass")), sound(QStringLiteral("Sosumi")), sound(3), QJsonObject{}})
        EXPECT_FALSE(service.handle(op(ss::kPlay), bad));

    const QJsonArray list = service.handle(op(ss::kList), {}).value().toArray();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list.at(0)[QLatin1String("sound")], QStringLiteral("Glass"));
    EXPECT_EQ(list.at(1)[QLatin1String("sound")], QStringLiteral("beep"));
    EXPECT_EQ(list.at(1)[QLatin1String("time")], QStringLiteral("2026-01-05T09:00:00.120Z"));
    EXPECT_EQ(
        service.handle(op(platform::simproto::kStatus), {}).value()[QLatin1String("sounds")][QLatin1String("count")],
        2);
    ASSERT_TRUE(service.handle(op(ss::kClear), {}));
    EXPECT_TRUE(machine.systemSounds().played().empty());
}

TEST(SystemSoundsCommandTest, ListsAndClears)
{
    const auto list = sim::parseSimCommand({QStringLiteral("sounds")});
    ASSERT_TRUE(list);
    EXPECT_EQ(list.value().op, op(ss::kList));
    const auto clear = sim::parseSimCommand({QStringLiteral("sounds"), QStringLiteral("clear")});
    ASSERT_TRUE(clear);
    EXPECT_EQ(clear.value().op, op(ss::kClear));
    EXPECT_FALSE(sim::parseSimCommand({QStringLiteral("sounds"), QStringLiteral("play")}));
}

} // namespace
