/*
 * Checks that notifications are kept by identifier, newest last and bounded in number, and that
 * requests to add or list them reach the same store. The first two tests drive NotificationModel
 * directly. The others send named requests through a MachineService to a Machine, then read the
 * result back from the list reply, the status reply or the machine's own model. One fixed noon is
 * both the delivery time and the service's clock, so times compare exactly.
 */
#include "sim/NotificationModel.h"

#include "platform/sim/SimProtocol.h"
#include "sim/Machine.h"
#include "sim/MachineService.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

using sim::DeliveredNotification;
using sim::NotificationModel;
namespace proto = platform::simproto;

namespace {

const QDateTime kNoon(QDate(2026, 1, 5), QTime(12, 0), Qt::UTC);

QStringList identifiers(const NotificationModel& model)
{
    QStringList out;
    for (const auto& n : model.delivered())
        out << n.identifier;
    return out;
}

TEST(NotificationModelTest, SameIdentifierReplacesTheShownOneAndMovesItLast)
{
    NotificationModel model;
    model.deliver({QStringLiteral("a"), QStringLiteral("first"), {}, true, kNoon});
    model.deliver({QStringLiteral("b"), QStringLiteral("other"), {}, true, kNoon});
    // The second delivery of a differs in title and sound, so the checks below tell a replaced
    // entry from one that was merely moved: a, b, a must leave b, a.
    model.deliver({QStringLiteral("a"), QStringLiteral("second"), {}, false, kNoon.addSecs(5)});

    EXPECT_EQ(identifiers(model), (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
    EXPECT_EQ(model.delivered().back().title, QStringLiteral("second"));
    EXPECT_FALSE(model.delivered().back().sound);
}

TEST(NotificationModelTest, KeepsOnlyTheNewestFifty)
{
    NotificationModel model;
    // Identifiers run from 0 to 59, ten more than fit, so 0 to 9 drop off the front and 10 becomes
    // the oldest one kept.
    for (int i = 0; i < 60; ++i)
        model.deliver({QString::number(i), {}, {}, true, kNoon.addSecs(i)});

    ASSERT_EQ(model.delivered().size(), NotificationModel::kCapacity);
    EXPECT_EQ(model.delivered().front().identifier, QStringLiteral("10"));
    EXPECT_EQ(model.delivered().back().identifier, QStringLiteral("59"));
}

struct NotificationRequestsTest : ::testing::Test {
    NotificationRequestsTest()
    {
        // An add request carries no time of its own; the listed time comes from this clock, which
        // is why the test can expect a literal timestamp.
        service.setClock([] { return kNoon; });
    }
    platform::Result<QJsonValue, QString> add(QJsonObject arguments)
    {
        return service.handle(QString::fromLatin1(proto::kNotificationsAdd), arguments);
    }

    // Must stay above the service, which is constructed from it.
    sim::Machine machine;
    sim::MachineService service{machine};
};

TEST_F(NotificationRequestsTest, DeliveredRequestsAreListedWithTheirTimeAndCounted)
{
    ASSERT_TRUE(add({{"identifier", "discharge-safety-latch"},
                     {"title", "Automatic Discharge turned off"},
                     {"body", "Your Mac restarted twice while discharging."},
                     {"sound", true}}));

    const auto list = service.handle(QString::fromLatin1(proto::kNotificationsList), {});
    ASSERT_TRUE(list);
    const QJsonArray expected{QJsonObject{{"identifier", "discharge-safety-latch"},
                                          {"title", "Automatic Discharge turned off"},
                                          {"body", "Your Mac restarted twice while discharging."},
                                          {"sound", true},
                                          {"time", "2026-01-05T12:00:00.000Z"}}};
    EXPECT_EQ(list.value().toArray(), expected);

    const auto status = service.handle(QString::fromLatin1(proto::kStatus), {});
    ASSERT_TRUE(status);
    EXPECT_EQ(status.value()[QLatin1String("notifications")][QLatin1String("count")].toInt(), 1);
}

TEST_F(NotificationRequestsTest, MalformedRequestsAreRefusedAndDeliverNothing)
{
    struct Case {
        const char* name;
        QJsonObject arguments;
        // Text the refusal has to contain, so a row cannot pass because of an unrelated error.
        const char* mention;
    };
    const Case cases[] = {
        {"no identifier", {{"title", "t"}, {"body", "b"}, {"sound", true}}, "identifier"},
        {"empty identifier", {{"identifier", ""}, {"title", "t"}, {"body", "b"}, {"sound", true}}, "identifier"},
        {"title not text", {{"identifier", "x"}, {"title", 3}, {"body", "b"}, {"sound", true}}, "title"},
        {"sound not a Boolean", {{"identifier", "x"}, {"title", "t"}, {"body", "b"}, {"sound", "yes"}}, "sound"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto reply = add(c.arguments);
        ASSERT_FALSE(reply);
        EXPECT_TRUE(reply.error().contains(QLatin1String(c.mention))) << qPrintable(reply.error());
    }
    // All four rows run against one machine, so a single check after the loop covers every
    // refusal.
    EXPECT_TRUE(machine.notifications().delivered().empty());
}

} // namespace
