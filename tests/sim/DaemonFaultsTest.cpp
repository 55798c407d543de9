// The launch daemon's faults on the simulated Mac: refused registrations, an unregistration that lingers, a
// not-found episode, an unknown raw status; launchd holding the connections of a wedged helper; and the
// `ambrel-sim helper …` commands that switch them.

#include "sim/daemon/DaemonRegistry.h"

#include "platform/ManualScheduler.h"
#include "platform/sim/LineSocket.h"
#include "platform/sim/SimProtocol.h"
#include "platform/sim/SocketSimChannel.h"
#include "sim/SimServerThread.h"
#include "sim/daemon/LaunchdStandIn.h"
#include "sim/daemon/SimCommand.h"
#include "support/TempHome.h"

#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QTimer>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using platform::DaemonStatus;
using testing_support::TempHome;
namespace proto = platform::simproto;

const QString kPlist = QStringLiteral("io.tarnwick.ambrel.helper.plist");

// The tests all register as this same peer, so registering a second time is a renewal by an
// identical client and not a change of client.
sim::RegisteringPeer ambrelPeer()
{
    return {1000, QStringLiteral("/Applications/Ambrel.app/Contents/MacOS/ambrel"), QByteArray(32, '\xab'), {}};
}

// Each test builds its registry from options() as a local variable. The callbacks and the
// scheduler pointer refer to members of the fixture, which outlive that local.
class DaemonFaultsTest : public ::testing::Test {
protected:
    sim::DaemonRegistry::Options options()
    {
        // Time comes from the manual scheduler, so a linger of seconds ends when a test calls
        // advance() and costs no real waiting.
        return {kPlist,     recordPath,
                {},         [this](DaemonStatus s) { changes.push_back(s); },
                &scheduler, [this](sim::HelperBehaviour b) { behaviours.push_back(b); }};
    }
    // Registered and approved: the daemon runs on demand.
    void enable(sim::DaemonRegistry& registry)
    {
        // Approval comes first, so that the registration goes straight to enabled. An ASSERT in
        // this helper leaves the helper and not the test that called it, though the failure is
        // still recorded.
        ASSERT_TRUE(registry.approve(kPlist));
        ASSERT_TRUE(registry.registerDaemon(kPlist, ambrelPeer()));
        ASSERT_EQ(registry.status(kPlist), DaemonStatus::enabled);
        // Drops the changes reported while getting here, so a test sees just those its own steps
        // cause.
        changes.clear();
    }
    QJsonObject faults(const sim::DaemonRegistry& registry) const
    {
        // Without a faults entry this is an empty object, so contains() is false and a lookup
        // gives an undefined value instead of failing.
        return registry.describe().value(QLatin1String(proto::reply::kFaults)).toObject();
    }

    TempHome home;
    // Built from home, so it has to be declared after it.
    QString recordPath = home.file(QStringLiteral("registration.json"));
    platform::ManualScheduler scheduler;
    std::vector<DaemonStatus> changes;
    std::vector<sim::HelperBehaviour> behaviours;
};

TEST_F(DaemonFaultsTest, RefusedRegistrationsCarryTheCodeAndTextAndThenRegistrationWorksAgain)
{
    sim::DaemonRegistry registry(options());
    ASSERT_TRUE(registry.approve(kPlist));
    // The last argument is how many registrations to refuse; each refused attempt uses up one.
    ASSERT_TRUE(registry.refuseRegistrations(1, QStringLiteral("Operation not permitted"), 2));

    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        const auto refused = registry.registerDaemon(kPlist, ambrelPeer());
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().code, 1);
        EXPECT_EQ(refused.error().description, QStringLiteral("Operation not permitted"));
        // A refusal leaves no trace: the status stays as it was and no record file is written,
        // even though the daemon is already approved.
        EXPECT_EQ(registry.status(kPlist), DaemonStatus::notRegistered);
        EXPECT_FALSE(QFile::exists(recordPath));
    }
    // The third attempt works without any reset, because the two refusals are spent.
    const auto registered = registry.registerDaemon(kPlist, ambrelPeer());
    ASSERT_TRUE(registered);
    EXPECT_EQ(registered.value(), DaemonStatus::enabled);
    // A used-up refusal disappears from the description and is not listed with a count of zero.
    EXPECT_FALSE(faults(registry).contains(QLatin1String(proto::reply::kRefuseRegister)));
}

TEST_F(DaemonFaultsTest, ALingeringUnregistrationKeepsTheDaemonEnabledUntilItsTimeIsUp)
{
    sim::DaemonRegistry registry(options());
    enable(registry);
    ASSERT_TRUE(registry.setUnregisterLinger(3s));

    const auto unregistered = registry.unregisterDaemon(kPlist);
    ASSERT_TRUE(unregistered);
    // The call succeeds and yet answers enabled, so a caller cannot take success to mean that the
    // daemon is gone.
    EXPECT_EQ(unregistered.value(), DaemonStatus::enabled);
    // A second call while it lingers does not push the end further out.
    scheduler.advance(2s);
    // This is 2 s into a linger of 3 s. Were the time to start again here, the end would move to 5
    // s and the checks one second later would fail.
    ASSERT_TRUE(registry.unregisterDaemon(kPlist));
    EXPECT_EQ(registry.status(kPlist), DaemonStatus::enabled);
    EXPECT_TRUE(QFile::exists(recordPath)) << "the helper still serves its registered client meanwhile";
    EXPECT_TRUE(faults(registry).value(QLatin1String(proto::reply::kUnregisterPending)).toBool());
    // Nothing is announced while the old registration lingers; the change is reported when it
    // ends.
    EXPECT_TRUE(changes.empty());

    scheduler.advance(1s);
    EXPECT_EQ(registry.status(kPlist), DaemonStatus::notRegistered);
    // Two unregister calls were made, but one ending is reported.
    EXPECT_EQ(changes, std::vector<DaemonStatus>{DaemonStatus::notRegistered});
    EXPECT_FALSE(QFile::exists(recordPath));
}

TEST_F(DaemonFaultsTest, ARegistrationWhileTheOldOneLingersKeepsItForGood)
{
    sim::DaemonRegistry registry(options());
    enable(registry);
    ASSERT_TRUE(registry.setUnregisterLinger(10s));
    ASSERT_TRUE(registry.unregisterDaemon(kPlist));
    // 8 s of the 10 s have passed, so the end is still pending when the new registration arrives.
    scheduler.advance(8s);
    ASSERT_TRUE(registry.registerDaemon(kPlist, ambrelPeer()));

    // Goes far past the original end at 10 s, to show that the pending end was dropped and not
    // just put off a little.
    scheduler.advance(60s);
    EXPECT_EQ(registry.status(kPlist), DaemonStatus::enabled);
    // The status was enabled throughout, so there is no change to tell.
    EXPECT_TRUE(changes.empty());
    EXPECT_TRUE(QFile::exists(recordPath));
}

TEST_F(DaemonFaultsTest, ANotFoundEpisodeLastsUntilTheNextRegistrationThatSucceeds)
{
    sim::DaemonRegistry registry(options());
    enable(registry);
    registry.beginNotFoundEpisode();
    // The episode hides a registration that was enabled a moment ago, without any unregister call.
    EXPECT_EQ(registry.status(kPlist), DaemonStatus::notFound);
    EXPECT_EQ(changes, std::vector<DaemonStatus>{DaemonStatus::notFound}) << "launchd stops serving the daemon";

    // Neither unregistering nor a refused registration ends it.
    ASSERT_TRUE(registry.unregisterDaemon(kPlist));
    // The refusal is for one attempt, so the next registration is the one that succeeds and ends
    // the episode.
    ASSERT_TRUE(registry.refuseRegistrations(5, QStringLiteral("Refused"), 1));
    ASSERT_FALSE(registry.registerDaemon(kPlist, ambrelPeer()));
    EXPECT_EQ(registry.status(kPlist), DaemonStatus::notFound);

    ASSERT_TRUE(registry.registerDaemon(kPlist, ambrelPeer()));
    EXPECT_EQ(registry.status(kPlist), DaemonStatus::enabled);
    // Two changes in all: the unregistration and the refused attempt in between reported none, as
    // the status did not move.
    EXPECT_EQ(changes, (std::vector<DaemonStatus>{DaemonStatus::notFound, DaemonStatus::enabled}));
}

TEST_F(DaemonFaultsTest, AnUnknownRawStatusIsReportedUntilClearedOrRegisteredAgain)
{
    sim::DaemonRegistry registry(options());
    enable(registry);
    // These values are refused, so the report can carry a status such as 7 or 42 but cannot pass
    // for one of these.
    for (const std::int64_t known : {0, 1, 2, 3, -1})
        EXPECT_FALSE(registry.reportRawStatus(known)) << known;

    ASSERT_TRUE(registry.reportRawStatus(7));
    // The raw number travels inside the DaemonStatus type, so code that switches on a status must
    // cope with a value that has no enumerator.
    EXPECT_EQ(static_cast<std::int64_t>(registry.status(kPlist)), 7);
    EXPECT_EQ(registry.describe().value(QLatin1String(proto::reply::kStatusName)).toString(),
              QStringLiteral("unknown (7)"));
    // Clearing the report brings back enabled: the registration underneath was untouched while the
    // raw status covered it.
    ASSERT_TRUE(registry.reportRawStatus(std::nullopt));
    EXPECT_EQ(registry.status(kPlist), DaemonStatus::enabled);

    ASSERT_TRUE(registry.reportRawStatus(42));
    // A successful registration also clears the report, so no separate call is needed here.
    ASSERT_TRUE(registry.registerDaemon(kPlist, ambrelPeer()));
    EXPECT_EQ(registry.status(kPlist), DaemonStatus::enabled);
}

TEST_F(DaemonFaultsTest, FaultRequestsCheckTheirArgumentsAndAnswerWithTheRegistration)
{
    sim::DaemonRegistry registry(options());
    struct Case {
        const char* name;
        const char* op;
        const char* arguments;
        const char* error; // a part of the error text; null: accepted
    };
    // The rows share one registry and run in order, and the accepted ones leave state that is
    // checked after the loop. Each refused row spoils one argument, and its error must name or
    // describe that argument.
    const Case cases[] = {
        {"a behaviour by name", proto::kDaemonBehaviour, R"({"behaviour":"stale"})", nullptr},
        {"an unknown behaviour", proto::kDaemonBehaviour, R"({"behaviour":"asleep"})", "\"behaviour\""},
        {"a refusal", proto::kDaemonRefuseRegister, R"({"errorCode":1,"errorDescription":"No"})", nullptr},
        {"a refusal without a code", proto::kDaemonRefuseRegister, R"({"errorDescription":"No"})", "\"errorCode\""},
        {"a code that is not whole", proto::kDaemonRefuseRegister, R"({"errorCode":1.5,"errorDescription":"No"})",
         "\"errorCode\""},
        {"a code of the client's own", proto::kDaemonRefuseRegister, R"({"errorCode":-2,"errorDescription":"No"})",
         "1 or more"},
        {"an empty text", proto::kDaemonRefuseRegister, R"({"errorCode":1,"errorDescription":" "})", "description"},
        {"no refusal at all", proto::kDaemonRefuseRegister, R"({"errorCode":1,"errorDescription":"No","count":0})",
         "count"},
        {"a linger", proto::kDaemonLinger, R"({"seconds":2.5})", nullptr},
        {"a negative linger", proto::kDaemonLinger, R"({"seconds":-1})", "\"seconds\""},
        {"a linger as text", proto::kDaemonLinger, R"({"seconds":"5"})", "\"seconds\""},
        {"a raw status", proto::kDaemonReportStatus, R"({"status":9})", nullptr},
        {"a raw status as text", proto::kDaemonReportStatus, R"({"status":"9"})", "\"status\""},
        {"a raw status cleared", proto::kDaemonReportStatus, R"({"status":null})", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto done = sim::handleDaemonFaultRequest(registry, QString::fromLatin1(c.op),
                                                        QJsonDocument::fromJson(c.arguments).object());
        if (!c.error) {
            ASSERT_TRUE(done) << done.error().toStdString();
            // An accepted request answers with the description of the registration, recognised
            // here by its plist.
            EXPECT_EQ(done.value().value(QLatin1String(proto::reply::kPlist)).toString(), kPlist);
        } else {
            ASSERT_FALSE(done);
            EXPECT_TRUE(done.error().contains(QLatin1String(c.error))) << done.error().toStdString();
        }
    }
    // The refused rows came after the accepted ones and changed nothing: "asleep" left the
    // behaviour at stale, and the linger of -1 left 2.5 seconds in place.
    EXPECT_EQ(registry.behaviour(), sim::HelperBehaviour::stale);
    // One entry shows that the callback ran for the accepted behaviour and not for the refused
    // one.
    EXPECT_EQ(behaviours, std::vector<sim::HelperBehaviour>{sim::HelperBehaviour::stale});
    EXPECT_EQ(faults(registry).value(QLatin1String(proto::reply::kUnregisterLingerSeconds)).toDouble(), 2.5);
}

TEST(DaemonFaultCommandsTest, HelperSubcommandsBecomeTheirRequests)
{
    struct Case {
        QStringList args;
        const char* op;        // null: refused
        const char* arguments; // compact JSON
    };
    // A count that is not typed is left out of the request, not sent as 1. "off" becomes null,
    // which clears the reported status. The rows with a null op lack an argument, have one too
    // many or have text where a number belongs.
    const Case cases[] = {
        {{"helper", "wedged"}, proto::kDaemonBehaviour, R"({"behaviour":"wedged"})"},
        {{"helper", "stale"}, proto::kDaemonBehaviour, R"({"behaviour":"stale"})"},
        {{"helper", "healthy"}, proto::kDaemonBehaviour, R"({"behaviour":"healthy"})"},
        {{"helper", "refuse-register", "1", "Operation not permitted"},
         proto::kDaemonRefuseRegister,
         R"({"errorCode":1,"errorDescription":"Operation not permitted"})"},
        {{"helper", "refuse-register", "1", "No", "3"},
         proto::kDaemonRefuseRegister,
         R"({"count":3,"errorCode":1,"errorDescription":"No"})"},
        {{"helper", "linger", "12"}, proto::kDaemonLinger, R"({"seconds":12})"},
        {{"helper", "not-found"}, proto::kDaemonNotFound, "{}"},
        {{"helper", "report-status", "7"}, proto::kDaemonReportStatus, R"({"status":7})"},
        {{"helper", "report-status", "off"}, proto::kDaemonReportStatus, R"({"status":null})"},
        {{"helper", "refuse-register", "one", "No"}, nullptr, ""},
        {{"helper", "refuse-register", "1"}, nullptr, ""},
        {{"helper", "refuse-register", "1", "No", "many"}, nullptr, ""},
        {{"helper", "linger"}, nullptr, ""},
        {{"helper", "linger", "soon"}, nullptr, ""},
        {{"helper", "not-found", "now"}, nullptr, ""},
        {{"helper", "report-status", "high"}, nullptr, ""},
        {{"helper", "wedged", "now"}, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const auto command = sim::parseSimCommand(c.args);
        // A refused row has no request to compare, so it has to skip the checks below, which read
        // the parsed value.
        if (!c.op) {
            EXPECT_FALSE(command);
            continue;
        }
        ASSERT_TRUE(command) << command.error().toStdString();
        EXPECT_EQ(command.value().op, QLatin1String(c.op));
        // Keys come out sorted, which is why "count" stands first although it is typed last.
        EXPECT_EQ(QJsonDocument(command.value().arguments).toJson(QJsonDocument::Compact), QByteArray(c.arguments));
    }
}

// Over the simulator's socket, the faults reach the registry and change what the app's requests get.
class DaemonFaultRequestsTest : public testing_support::SimSocketTest {};

TEST_F(DaemonFaultRequestsTest, ARefusalSwitchedOnOverTheSocketRefusesTheNextRegistration)
{
    // Declared before the server, which keeps a pointer to it, so the registry is destroyed after
    // the server.
    sim::DaemonRegistry registry({kPlist, home.file(QStringLiteral("registration.json")), {}, {}});
    testing_support::SimServerThread server(runtime(), std::nullopt, {}, [&](sim::SimServer::Options& o) {
        o.daemons = &registry;
        // Answers at once with the fixed peer in place of looking up who is connected, so the
        // registration does not depend on the process that runs the tests.
        o.peerOf = [](int, const sim::SimServer::Options::PeerDone& done) {
            done(platform::Result<sim::RegisteringPeer, QString>::success(ambrelPeer()));
        };
    });
    ASSERT_TRUE(server.error().isEmpty()) << server.error().toStdString();
    platform::SocketSimChannel channel(socketPath(), std::chrono::seconds(5));

    const auto switched =
        channel.call(testing_support::op(proto::kDaemonRefuseRegister),
                     {{QStringLiteral("errorCode"), 1},
                      {QStringLiteral("errorDescription"), QStringLiteral("Operation not permitted")}});
    ASSERT_TRUE(switched) << switched.error().toStdString();
    // No count was sent, and one refusal remains: a missing count means one.
    EXPECT_EQ(switched.value()
                  .toObject()
                  .value(QStringLiteral("faults"))
                  .toObject()
                  .value(QStringLiteral("refuseRegister"))
                  .toObject()
                  .value(QStringLiteral("remaining"))
                  .toInt(),
              1);
    const auto refused = channel.call(testing_support::op(proto::kDaemonRegister));
    // A refused registration is still a successful call. The refusal is in the body, as errorCode
    // and errorDescription, so a client must look there and not just at whether the call worked.
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused.value().toObject().value(QStringLiteral("errorCode")).toInteger(), 1);
    EXPECT_EQ(refused.value().toObject().value(QStringLiteral("errorDescription")).toString(),
              QStringLiteral("Operation not permitted"));

    const auto malformed = channel.call(testing_support::op(proto::kDaemonLinger), {});
    // A malformed request, by contrast, fails the call itself, and its error names the missing
    // argument.
    ASSERT_FALSE(malformed);
    EXPECT_TRUE(malformed.error().contains(QStringLiteral("\"seconds\""))) << malformed.error().toStdString();
}

// Runs the test thread's event loop until condition holds or limit has passed.
bool spinUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = 5s)
{
    QEventLoop loop;
    QTimer check;
    // Polls every 10 ms, since the conditions are plain functions with no signal to wait for.
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (condition()) loop.quit();
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    check.start(10);
    deadline.start(limit);
    // Checked before the loop starts, so a condition that already holds costs no wait.
    if (!condition()) loop.exec();
    // Success and timeout both quit the loop in the same way, so the condition is asked once more
    // to tell them apart.
    return condition();
}

// Tests a job whose connections are accepted and held with no helper behind them. There is no
// simulated time here: the sockets are real and the waits are short.
class WedgedLaunchdTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim::LaunchdStandIn::Options options;
        options.socketPath = home.file(QStringLiteral("h.sock"));
        // Never started while connections are held; a start would show as a running pid.
        options.program = QStringLiteral("/nonexistent/ambrel-helper");
        options.logPath = home.file(QStringLiteral("helper.log"));
        launchd = std::make_unique<sim::LaunchdStandIn>(options);
        // Set before the job is enabled, so that no connection can arrive in between and try to
        // start the program.
        launchd->setHoldsConnections(true);
        launchd->setEnabled(true);
        ASSERT_TRUE(launchd->isListening());
    }
    platform::LineSocket connectClient()
    {
        auto socket = platform::LineSocket::connectTo(home.file(QStringLiteral("h.sock")));
        EXPECT_TRUE(socket);
        // On failure the test goes on with an unconnected socket, and the failed EXPECT above says
        // why later steps fail.
        return socket ? std::move(socket).value() : platform::LineSocket{};
    }
    static platform::LineSocket::Deadline soon(std::chrono::milliseconds after)
    {
        // The socket calls take a point in time and not a duration, so each call needs a deadline
        // worked out just before it.
        return platform::LineSocket::Clock::now() + after;
    }

    TempHome home;
    std::unique_ptr<sim::LaunchdStandIn> launchd;
};

TEST_F(WedgedLaunchdTest, AcceptsTheConnectionAndNeverAnswersUntilTheJobRestarts)
{
    platform::LineSocket client = connectClient();
    ASSERT_TRUE(spinUntil([&] { return launchd->heldConnections() == 1; }));
    EXPECT_FALSE(launchd->runningPid());
    // The write succeeds though nobody reads it, as the system buffers the line. A client notices
    // a wedged helper by the missing answer and not by a failed write.
    ASSERT_TRUE(client.writeLine(QByteArrayLiteral("a request"), soon(2s)));
    const auto silence = client.readLine(soon(200ms));
    ASSERT_FALSE(silence);
    // timedOut, not closed: the connection is still open, which tells a wedged helper from one
    // that has gone.
    EXPECT_EQ(silence.error().error, platform::LineSocket::Error::timedOut);

    // A restarted job lets go: the client sees its connection end, and the socket still listens.
    launchd->restartJob();
    // Checked without running the event loop, so the connections are let go within restartJob()
    // itself.
    EXPECT_EQ(launchd->heldConnections(), 0);
    const auto ended = client.readLine(soon(2s));
    ASSERT_FALSE(ended);
    EXPECT_EQ(ended.error().error, platform::LineSocket::Error::closed);
    EXPECT_TRUE(launchd->isListening());
}

TEST_F(WedgedLaunchdTest, LetsGoOfAConnectionTheClientClosesAndOfAllWhenDisabled)
{
    {
        // The inner block ends the client's life, which closes its connection.
        platform::LineSocket gone = connectClient();
        ASSERT_TRUE(spinUntil([&] { return launchd->heldConnections() == 1; }));
    }
    // Unlike a restart, the client's closing has to be noticed through the event loop, so this
    // check waits.
    EXPECT_TRUE(spinUntil([&] { return launchd->heldConnections() == 0; }));

    platform::LineSocket first = connectClient();
    platform::LineSocket second = connectClient();
    ASSERT_TRUE(spinUntil([&] { return launchd->heldConnections() == 2; }));
    // Disabling drops both connections before it returns and also stops listening, where a restart
    // keeps the socket open for new clients.
    launchd->setEnabled(false);
    EXPECT_EQ(launchd->heldConnections(), 0);
    EXPECT_FALSE(launchd->isListening());
    const auto ended = first.readLine(soon(2s));
    ASSERT_FALSE(ended);
    EXPECT_EQ(ended.error().error, platform::LineSocket::Error::closed);
}

} // namespace
