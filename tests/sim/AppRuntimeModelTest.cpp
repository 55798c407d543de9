/*
 * Sends runtime requests to a MachineService as if from several processes, and checks the replies,
 * the events sent back and the status. The fixture passes a pid with each request and keeps the
 * events whose name starts with "updater", so a test acts first and then looks at the reply, the
 * recorded events or a fresh status. Refused requests must give a reason and leave no updater
 * event. The last test needs no service: it checks that command-line words parse into these same
 * operations and arguments.
 */
#include "platform/sim/SimProtocol.h"
#include "sim/Machine.h"
#include "sim/MachineService.h"
#include "sim/daemon/SimCommand.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

#include <gtest/gtest.h>

namespace {

namespace ar = platform::simproto::appruntime;

// The applications' runtime as the daemon serves it to several processes.
struct AppRuntimeServiceTest : ::testing::Test {
    AppRuntimeServiceTest()
    {
        // Members are constructed before this body runs, so the sink can push into events although
        // that is declared last. The prefix filter keeps events of other kinds out of the counts
        // the tests make.
        service.setEventSink([this](const QString& event, const QJsonObject& fields) {
            if (event.startsWith(QLatin1String("updater"))) events.push_back({event, fields});
        });
    }

    platform::Result<QJsonValue, QString> send(const char* op, const QJsonObject& arguments = {}, qint64 pid = 100)
    {
        return service.handle(QString::fromLatin1(op), arguments, {pid});
    }
    // For requests that must succeed. A refusal records a failure with the reason, then yields an
    // empty object, so later lookups read defaults and the test runs on to its end.
    QJsonObject call(const char* op, const QJsonObject& arguments = {}, qint64 pid = 100)
    {
        const auto reply = send(op, arguments, pid);
        EXPECT_TRUE(reply) << op << ": " << (reply ? std::string() : reply.error().toStdString());
        return reply ? reply.value().toObject() : QJsonObject();
    }
    // Takes a new status for each lookup, so the answer is current. An empty object means that no
    // listed application has this pid.
    QJsonObject application(qint64 pid)
    {
        for (const QJsonValue& app : call(ar::kStatus).value(QLatin1String(ar::kApplications)).toArray())
            if (app.toObject().value(QLatin1String(ar::kPid)).toInteger() == pid) return app.toObject();
        return {};
    }

    // Must stay above service, which is built from it: members are constructed in the order they
    // are declared.
    sim::Machine machine;
    sim::MachineService service{machine};
    std::vector<std::pair<QString, QJsonObject>> events;
};

TEST_F(AppRuntimeServiceTest, AnOfferReachesOnlyStartedUpdatersAndTheStatusShowsIt)
{
    const QJsonObject offer{{QLatin1String(ar::kVersion), QStringLiteral("3.2")}};
    EXPECT_EQ(call(ar::kUpdaterOffer, offer).value(QLatin1String(ar::kDelivered)).toInt(), 0) << "nobody started one";

    call(ar::kUpdaterStart, {{QLatin1String(ar::kGentleReminders), true}, {QLatin1String(ar::kFeedURL), QJsonValue()}});
    EXPECT_EQ(call(ar::kUpdaterOffer, offer).value(QLatin1String(ar::kDelivered)).toInt(), 1);
    // Stops here on a wrong count, because back() on an empty vector is undefined. The total
    // covers the time since the fixture was built, not just the last offer.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events.back().first, QLatin1String(ar::kEventWillShowUpdate));
    EXPECT_EQ(events.back().second.value(QLatin1String(ar::kVersion)).toString(), QStringLiteral("3.2"));
    EXPECT_FALSE(events.back().second.value(QLatin1String(ar::kUserInitiated)).toBool());

    const QJsonObject status = call(platform::simproto::kStatus);
    EXPECT_TRUE(status.value(QLatin1String(ar::kUpdater)).toObject().value(QLatin1String(ar::kInSession)).toBool());
    const QJsonObject updater = application(100).value(QLatin1String(ar::kUpdater)).toObject();
    EXPECT_TRUE(updater.value(QLatin1String(ar::kGentleReminders)).toBool());
    // A missing key would read as undefined, for which isNull() is false, so the status has to
    // carry an explicit null here.
    EXPECT_TRUE(updater.value(QLatin1String(ar::kFeedURL)).isNull());

    call(ar::kUpdaterFinish);
    EXPECT_EQ(events.back().first, QLatin1String(ar::kEventSessionFinished));
    EXPECT_FALSE(
        call(ar::kStatus).value(QLatin1String(ar::kUpdater)).toObject().value(QLatin1String(ar::kInSession)).toBool());
}

TEST_F(AppRuntimeServiceTest, PolicyAndPermissionBelongToTheAskingProcessAndGoWithIt)
{
    call(ar::kSetActivationPolicy, {{QLatin1String(ar::kPolicy), QLatin1String(ar::kRegular)}}, 100);
    call(ar::kActivate, {}, 100);
    EXPECT_EQ(application(100).value(QLatin1String(ar::kPolicy)).toString(), QLatin1String(ar::kRegular));
    EXPECT_EQ(application(100).value(QLatin1String(ar::kActivations)).toInt(), 1);

    EXPECT_TRUE(call(ar::kRequestAuthorization, {}, 200).value(QLatin1String(ar::kGranted)).toBool())
        << "allowed until told otherwise";
    // Sent by pid 100, yet it decides the next request of pid 200: the answer is not kept per
    // process.
    call(ar::kSetAuthorizationAnswer, {{QLatin1String(ar::kAnswer), QLatin1String(ar::kDeny)}});
    EXPECT_FALSE(call(ar::kRequestAuthorization, {}, 200).value(QLatin1String(ar::kGranted)).toBool());

    service.processGone(100);
    // The lookup itself asks as pid 100, so a status request must not put the removed process back
    // on the list.
    EXPECT_TRUE(application(100).isEmpty());
    EXPECT_FALSE(application(200).isEmpty());
}

TEST_F(AppRuntimeServiceTest, MalformedRequestsAreRefusedWithTheReason)
{
    struct Case {
        const char* name;
        const char* op;
        QJsonObject arguments;
    };
    // A version of a single space counts as empty, and one of 65 characters is already too long.
    const Case cases[] = {
        {"an unknown policy", ar::kSetActivationPolicy, {{QLatin1String(ar::kPolicy), QStringLiteral("prohibited")}}},
        {"no policy", ar::kSetActivationPolicy, {}},
        {"an unknown answer", ar::kSetAuthorizationAnswer, {{QLatin1String(ar::kAnswer), QStringLiteral("maybe")}}},
        {"an empty version", ar::kUpdaterOffer, {{QLatin1String(ar::kVersion), QStringLiteral(" ")}}},
        {"a version too long", ar::kUpdaterOffer, {{QLatin1String(ar::kVersion), QString(65, QLatin1Char('9'))}}},
        {"a start without its switch", ar::kUpdaterStart, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto reply = send(c.op, c.arguments);
        ASSERT_FALSE(reply);
        EXPECT_FALSE(reply.error().isEmpty());
    }
    EXPECT_TRUE(events.empty());
}

TEST(AppRuntimeCommandTest, TheUpdateAndPermissionCommandsBecomeTheirRequests)
{
    struct Case {
        QStringList args;
        const char* op;
        const char* arguments;
    };
    const Case cases[] = {
        {{"update"}, ar::kStatus, "{}"},
        {{"update", "offer", "3.2"}, ar::kUpdaterOffer, R"({"userInitiated":false,"version":"3.2"})"},
        {{"update", "offer", "3.2", "--user"}, ar::kUpdaterOffer, R"({"userInitiated":true,"version":"3.2"})"},
        {{"update", "finish"}, ar::kUpdaterFinish, "{}"},
        {{"notifications", "deny"}, ar::kSetAuthorizationAnswer, R"({"answer":"deny"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const auto command = sim::parseSimCommand(c.args);
        ASSERT_TRUE(command) << command.error().toStdString();
        EXPECT_EQ(command.value().op, QString::fromLatin1(c.op));
        // QJsonObject keeps its keys sorted, so the compact text is stable and the expected
        // strings list userInitiated before version.
        EXPECT_EQ(QJsonDocument(command.value().arguments).toJson(QJsonDocument::Compact), QByteArray(c.arguments));
    }
    for (const QStringList& wrong : {QStringList{"update", "offer"}, QStringList{"update", "offer", "3.2", "--now"},
                                     QStringList{"notifications", "maybe"}})
        EXPECT_FALSE(sim::parseSimCommand(wrong)) << wrong.join(QLatin1Char(' ')).toStdString();
}

} // namespace
