/*
 * Sends events through the service to HTTP servers on the loopback address, or to a closed port,
 * and checks the request that arrives and the lines left in the log. The fixture owns the
 * collaborators each service is built from, so a test first changes the defaults, the e-mail
 * address or the logger and then calls makeService(). Sending is asynchronous: tests that expect a
 * reply call runUntilRepliesFinished() before they read the log or the server. The later tests
 * need no fixture; they call the functions that build events, durations and age buckets and
 * compare what those return.
 */
#include "foundation/LogSnagService.h"

#include "LoopbackHttpServer.h"
#include "fakes/FakeRegistry.h"
#include "fakes/FakeSystemInfo.h"
#include "foundation/DeviceIdentity.h"
#include "foundation/LogManager.h"
#include "foundation/http/QtHttpPoster.h"
#include "platform/BundleInfo.h"
#include "platform/UserDefaults.h"
#include "support/TempHome.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace foundation;

namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::StartsWith;
using testing_support::TempHome;

// The 32 characters matter to the truncation case below, where the token starts just before the
// cut and runs well past it.
const QString kToken = QStringLiteral("0123456789abcdef0123456789abcdef");
const QString kSerial = QStringLiteral("C02ZK1TESTMD");
// Starts with a newline so that it can be appended straight to the last line of a description. The
// version and build must agree with both the fixture's bundle and kContext.
const QString kFooter = QStringLiteral("\nTarget: \U0001F4E5 Direct\nVersion: 1.6.2 (162)");

// Only the build varies, which lets the update test tell two launches apart while the version
// string stays the same.
platform::BundleInfo bundleWithBuild(const QString& build)
{
    return platform::BundleInfo({{QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.6.2")},
                                 {QStringLiteral("CFBundleVersion"), build}},
                                QStringLiteral("/Applications/Ambrel.app"));
}

// Gives the string matchers a std::string to work on, and failure messages show readable UTF-8.
std::string text(const QString& value)
{
    return value.toStdString();
}

class LogSnagServiceTest : public testing::Test {
protected:
    LogSnagServiceTest()
    {
        // The logger pointer is null until this call, and makeService() dereferences it.
        restartLog();
        registry.add(QStringLiteral("IOPlatformExpertDevice"),
                     {{QString::fromLatin1(DeviceIdentity::kSerialNumberProperty), kSerial}});
        system.setVersion({15, 2, 0}, QStringLiteral("Version 15.2 (Build 24C101)"));
        // Registered defaults come first, then a stored token on top of them; the base URL is left
        // at its built-in value until a test calls useBaseURL().
        LogSnagService::registerDefaults(defaults);
        defaults.set(QString::fromLatin1(LogSnagService::kToken.name), kToken);
    }

    // A new, empty logger; services made afterwards write to it.
    void restartLog()
    {
        LogManager::Environment environment;
        const QString folder = home.paths().applicationSupport();
        // The folder is captured by value because this function outlives the local variable. Each
        // new logger gets the same folder.
        environment.applicationSupportFolder = [folder] { return std::optional<QString>(folder); };
        // Assigning destroys the previous logger, and services made earlier were built from it.
        // The loops below therefore keep each service local to one iteration, so it is gone before
        // the next restart.
        logger = std::make_unique<LogManager>(std::move(environment));
    }

    // Called before makeService() throughout, so a test's result does not depend on when the
    // service reads the setting.
    void useBaseURL(const QString& url) { defaults.set(QString::fromLatin1(LogSnagService::kBaseURL.name), url); }

    // Successive services share the same defaults, so making a second one acts like a second
    // launch of the app with its stored settings kept.
    std::unique_ptr<LogSnagService> makeService(const platform::BundleInfo& launchBundle)
    {
        return std::make_unique<LogSnagService>(defaults, *logger, identity, http, launchBundle, system);
    }

    // Log lines without the "[version - build] " prefix.
    std::vector<std::string> logLines()
    {
        std::vector<std::string> lines;
        // Cuts after the first "] " only, so a later one inside the message survives. This relies
        // on the prefix being there: without it indexOf() gives -1 and mid(1) would drop the first
        // character.
        for (const LogEntry& entry : logger->entries())
            lines.push_back(text(entry.message.mid(entry.message.indexOf(QStringLiteral("] ")) + 2)));
        return lines;
    }

    // Declaration order matters here: defaults takes its file from home, identity uses registry
    // and defaults, and http uses network. Each must be declared after what it uses, which also
    // means it is destroyed first.
    TempHome home;
    std::unique_ptr<LogManager> logger;
    FakeRegistry registry;
    platform::UserDefaults defaults{QStringLiteral("io.tarnwick.ambrel"), home.file(QStringLiteral("defaults.json"))};
    // Empty unless a test sets it. The lambda below captures the fixture and reads this on each
    // call, so a value assigned after construction still counts.
    std::optional<QString> email;
    DeviceIdentity identity{registry, defaults, [this] { return email; }};
    FakeSystemInfo system;
    platform::BundleInfo bundle = bundleWithBuild(QStringLiteral("162"));
    RecordingNetworkAccessManager network;
    QtHttpPoster http{network};
};

TEST_F(LogSnagServiceTest, PostsTheEventWithTokenFromTheSettingAndTheDocumentedBody)
{
    LoopbackHttpServer server(200);
    useBaseURL(server.origin() + QStringLiteral("/v1"));
    // Mixed case on purpose: the phId expected below is the hash of the lower-case address, so the
    // test passes only if case is normalised along the way.
    email = QStringLiteral("Someone@Example.com");
    auto service = makeService(bundle);

    service->sendUserDiscovery(QStringLiteral("Reddit"), QStringLiteral("r/macapps"));
    runUntilRepliesFinished(network);

    // Must be an ASSERT, since front() on an empty list would be undefined behaviour.
    ASSERT_EQ(server.requests().size(), 1u);
    const LoopbackHttpServer::Request& request = server.requests().front();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/v1/log");
    EXPECT_EQ(request.headers.at("authorization"), "Bearer " + kToken.toLatin1());
    EXPECT_EQ(request.headers.at("content-type"), "application/json");

    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    // QJsonObject returns its keys sorted, so the list is alphabetical. The exact match also fails
    // on an additional key, not just on a lost one.
    EXPECT_THAT(body.keys(),
                ElementsAre("channel", "description", "event", "icon", "notify", "project", "tags", "user_id"));
    EXPECT_EQ(body["project"].toString(), QStringLiteral("ambrel"));
    EXPECT_EQ(body["channel"].toString(), QStringLiteral("onboarding"));
    EXPECT_EQ(body["event"].toString(), QStringLiteral("User Discovery Channel"));
    EXPECT_EQ(body["icon"].toString(), QStringLiteral("\U0001F3AF"));
    // Compared as a QJsonValue because toBool() also returns false for a key that is absent or of
    // another type.
    EXPECT_EQ(body["notify"], QJsonValue(false));
    EXPECT_EQ(body["user_id"].toString(), QStringLiteral("device-") + DeviceIdentity::fnv1aHex(kSerial.toUtf8()));
    EXPECT_EQ(body["description"].toString(),
              QStringLiteral("User discovered Ambrel via: Reddit: r/macapps") + kFooter);

    const QJsonObject tags = body["tags"].toObject();
    EXPECT_EQ(tags["attribution"].toString(), QStringLiteral("Reddit: r/macapps"));
    EXPECT_EQ(tags["source"].toString(), QStringLiteral("Reddit"));
    EXPECT_EQ(tags["target"].toString(), QStringLiteral("Direct"));
    EXPECT_EQ(tags["version"].toString(), QStringLiteral("1.6.2"));
    EXPECT_EQ(tags["build"].toString(), QStringLiteral("162"));
    EXPECT_EQ(tags["phId"].toString(), DeviceIdentity::customerEmailHash(QStringLiteral("someone@example.com")));

    EXPECT_THAT(logLines(), IsEmpty()) << "a 200 is silent";
}

TEST_F(LogSnagServiceTest, UnexpectedStatusesAreLoggedWithTheReplyButNeverTheToken)
{
    struct Case {
        const char* name;
        int status;
        QByteArray reply;
        std::vector<std::string> expected;
    };
    // A newline in the reply is logged as a backslash and an n, which keeps the quote on one line.
    // The bytes C3 28 are not valid UTF-8, as 28 cannot continue C3, so that reply is not quoted.
    // In the last case the token is replaced first and the text cut afterwards: 495 x's plus the
    // first 5 characters of "<token>" make 500, followed by the ellipsis.
    const Case cases[] = {
        {"201 is silent", 201, "created", {}},
        {"202 counts as unexpected", 202, {}, {"⚠️ LogSnag returned status code: 202"}},
        {"500 quotes a UTF-8 reply, token blanked",
         500,
         "invalid token " + kToken.toLatin1() + "\nretry later",
         {"⚠️ LogSnag returned status code: 500", "Response: invalid token <token>\\nretry later"}},
        {"500 with a reply that is not UTF-8 logs the status only",
         500,
         "\xC3\x28\xFF",
         {"⚠️ LogSnag returned status code: 500"}},
        {"500 whose token straddles the cut is blanked whole",
         500,
         QByteArray(495, 'x') + kToken.toLatin1(),
         {"⚠️ LogSnag returned status code: 500", "Response: " + std::string(495, 'x') + "<toke…"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restartLog();
        LoopbackHttpServer server(c.status, c.reply);
        useBaseURL(server.origin() + QStringLiteral("/v1"));
        auto service = makeService(bundle);
        service->sendHelperRecovered(1, QStringLiteral("reinstall"), 12.0);
        runUntilRepliesFinished(network);

        const std::vector<std::string> lines = logLines();
        EXPECT_EQ(lines, c.expected);
        // Backs up the exact comparison above but cannot replace it: cutting the straddling reply
        // before blanking would leave just "01234" of the token, which a search for the whole
        // token does not find.
        for (const std::string& line : lines)
            EXPECT_THAT(line, Not(HasSubstr(text(kToken))));
    }
}

TEST_F(LogSnagServiceTest, AnEndlessReplyIsAbortedAtTheBoundAndItsQuoteCutBeforeTheTokenIsBlanked)
{
    const std::string tooLong = "⚠️ LogSnag reply is longer than 8192 bytes; the rest was not read";
    // What the repeated token and newline look like once blanked and escaped: 9 characters a
    // round, 540 in all. It has to be at least kLoggedResponseLength long for left() to return a
    // full quote.
    const QString blanked = QStringLiteral("<token>\\n").repeated(60);
    struct Case {
        const char* name;
        int status;
        QByteArray pattern;
        std::vector<std::string> expected;
    };
    // The length warning comes first and is logged for a 200 as well, which otherwise stays
    // silent. In the last case 8192 bytes hold 2730 three-byte characters and 2 bytes of the next
    // one; that broken tail must not make the whole reply count as invalid UTF-8, or the quote
    // would be lost.
    const Case cases[] = {
        {"200 with a body that never ends", 200, "ok ", {tooLong}},
        {"500 repeating the token without end",
         500,
         kToken.toLatin1() + "\n",
         {tooLong, "⚠️ LogSnag returned status code: 500",
          "Response: " + text(blanked.left(LogSnagService::kLoggedResponseLength)) + "…"}},
        {"500 in three-byte characters, cut inside one, is still quoted",
         500,
         "\u20AC",
         {tooLong, "⚠️ LogSnag returned status code: 500",
          "Response: " + text(QString(LogSnagService::kLoggedResponseLength, QChar(0x20AC))) + "…"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restartLog();
        // The network manager belongs to the fixture and outlives an iteration, so its records are
        // reset here to keep one case from satisfying the checks of the next.
        network.finishedErrors.clear();
        network.mostBytesReceived = 0;
        FloodingHttpServer server(c.status, c.pattern);
        useBaseURL(server.origin() + QStringLiteral("/v1"));
        auto service = makeService(bundle);
        service->sendHelperRecovered(1, QStringLiteral("reinstall"), 12.0);
        runUntilRepliesFinished(network);

        // This is the error Qt reports for a reply ended by abort(). The service must still log
        // the status and the quote after it, and must not report a transport failure as well.
        EXPECT_THAT(network.finishedErrors, ElementsAre(QNetworkReply::OperationCanceledError));
        // What reached Qt's network thread before the abort: the kernel's socket buffers and the server's
        // queue, far under the flood an unbounded client takes in.
        EXPECT_LE(network.mostBytesReceived, 16 * 1024 * 1024) << "taken in from the network thread";
        EXPECT_LT(server.bodyBytesWritten(), server.limit()) << "the client stopped reading long before the end";
        EXPECT_EQ(logLines(), c.expected);
    }
}

TEST_F(LogSnagServiceTest, TransportErrorLogsOneLineAndNoStatus)
{
    // With nothing listening on the port the connection is refused, so the request ends without
    // any HTTP status.
    useBaseURL(QStringLiteral("http://127.0.0.1:%1/v1").arg(closedLoopbackPort()));
    auto service = makeService(bundle);
    service->sendUserDiscovery(QStringLiteral("Friend"), std::nullopt);
    runUntilRepliesFinished(network);

    // Only the start is compared because the rest is the error's own text. ElementsAre also
    // demands exactly one line, which rules out a status line after it.
    EXPECT_THAT(logLines(), ElementsAre(StartsWith("⚠️ LogSnag request failed: ")));
}

TEST_F(LogSnagServiceTest, UnusableURLOrTokenSendsNothing)
{
    struct Case {
        const char* name;
        QString baseURL;
        QString token;
        const char* expected;
    };
    const Case cases[] = {
        {"not a URL", QStringLiteral("::not a url"), kToken, "⚠️ Invalid LogSnag URL"},
        {"plain http off this machine", QStringLiteral("http://logs.example.com/v1"), kToken,
         "⚠️ Invalid LogSnag URL"},
        {"credentials in the URL", QStringLiteral("https://user:pw@logs.example.com/v1"), kToken,
         "⚠️ Invalid LogSnag URL"},
        {"no token configured", QStringLiteral("https://logs.example.com/v1"), QString(),
         "⚠️ LogSnag token not set; event not sent"},
        {"a token that would break the header", QStringLiteral("https://logs.example.com/v1"),
         QStringLiteral("abc\r\nX-Injected: 1"), "⚠️ LogSnag token is malformed; event not sent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restartLog();
        useBaseURL(c.baseURL);
        defaults.set(QString::fromLatin1(LogSnagService::kToken.name), c.token);
        auto service = makeService(bundle);
        service->sendUserDiscovery(QStringLiteral("Friend"), std::nullopt);
        // Read without waiting for the network, as these checks fail inside the send call itself.
        EXPECT_THAT(logLines(), ElementsAre(c.expected));
    }
    // Stands after the loop because the list of started requests is not cleared between cases, so
    // one check covers them all.
    EXPECT_THAT(network.started, IsEmpty());
}

TEST_F(LogSnagServiceTest, BuiltInSettingsAreTheDefaults)
{
    // Uses a file of its own, since the fixture's defaults already hold a stored token that would
    // hide the built-in value.
    platform::UserDefaults fresh(QStringLiteral("io.tarnwick.ambrel"), home.file(QStringLiteral("fresh.json")));
    LogSnagService::registerDefaults(fresh);
    EXPECT_EQ(fresh.stringForKey(QString::fromLatin1(LogSnagService::kBaseURL.name)),
              QStringLiteral("https://api.logsnag.com/v1"));
    EXPECT_EQ(fresh.stringForKey(QString::fromLatin1(LogSnagService::kToken.name)), QString());
    // Registering must supply a fallback without writing it, so the token does not appear as a
    // stored setting.
    EXPECT_FALSE(fresh.hasStoredValue(QString::fromLatin1(LogSnagService::kToken.name)));
}

TEST_F(LogSnagServiceTest, AppUpdateIsSentOnlyWhenTheStoredVersionDiffers)
{
    // A closed port lets the request start and then fail, which the last checks of this test
    // depend on.
    useBaseURL(QStringLiteral("http://127.0.0.1:%1/v1").arg(closedLoopbackPort()));
    const QString key = QString::fromLatin1(LogSnagService::kLastKnownVersion.name);

    // With no stored version there is nothing to compare against, so the current one is recorded
    // and no event is sent.
    makeService(bundle)->sendAppUpdateIfNeeded();
    EXPECT_THAT(network.started, IsEmpty()) << "first launch";
    EXPECT_EQ(defaults.stringForKey(key), QStringLiteral("1.6.2 (162)"));

    makeService(bundle)->sendAppUpdateIfNeeded();
    EXPECT_THAT(network.started, IsEmpty()) << "same version and build";

    // The temporary service is destroyed at the end of this statement while its request is still
    // under way, so the reply finishes with no service left to receive it.
    makeService(bundleWithBuild(QStringLiteral("163")))->sendAppUpdateIfNeeded();
    // Counts the requests of all three launches, so 1 also confirms that the first two sent
    // nothing.
    ASSERT_EQ(network.started.size(), 1u) << "a new build with the same version string";
    const QJsonObject body = QJsonDocument::fromJson(network.started.front().body).object();
    EXPECT_EQ(body["event"].toString(), QStringLiteral("App Updated"));
    EXPECT_EQ(body["channel"].toString(), QStringLiteral("app-updates"));
    EXPECT_EQ(body["description"].toString(),
              QStringLiteral("User updated Ambrel\nFrom: 1.6.2 (162)\nTo: 1.6.2 (163)\nTarget: \U0001F4E5 Direct"));
    EXPECT_EQ(body["tags"].toObject()["from"].toString(), QStringLiteral("1.6.2 (162)"));
    EXPECT_FALSE(body["tags"].toObject().contains(QStringLiteral("phId"))) << "no e-mail address held";
    // Checked before the reply has been waited for: the new version is stored without regard to
    // the outcome, so a failed send is not repeated at the next launch.
    EXPECT_EQ(defaults.stringForKey(key), QStringLiteral("1.6.2 (163)")) << "stored even though the send fails";
    // Lets the pending reply end while the network manager still exists, before the fixture is
    // torn down.
    runUntilRepliesFinished(network);
}

// --- The events as pure functions -------------------------------------------------------------

const LogSnagService::Context kContext{QStringLiteral("1.6.2"), QStringLiteral("162"),
                                       QStringLiteral("Version 15.2 (Build 24C101)")};

TEST(LogSnagEvents, TranslationFeedbackClampsTheRatingAndShapesTheComment)
{
    struct Case {
        const char* name;
        int rating;
        std::optional<QString> comment;
        QStringList issues;
        // Each value runs on into "Target", so stray text or an additional blank line between the
        // comment and the footer makes the comparison fail.
        QString expectedDescriptionStart;
        QString expectedRatingTag;
        std::optional<QString> expectedIssuesTag;
    };
    const QString long900 = QString(900, u'x');
    // Ratings are clamped to 0 to 5, so 7 gives five stars and -1 gives none. The comment is
    // trimmed before it is judged: one made of whitespace adds no quoted block, and "  Nice.\n" is
    // quoted as "Nice.". Issues are joined with a comma and a space in the description but a bare
    // comma in the tag.
    const Case cases[] = {
        {"rating above 5", 7, std::nullopt, {}, QStringLiteral("★★★★★ 5/5\n\nTarget"), QStringLiteral("5"), {}},
        {"rating below 0", -1, std::nullopt, {}, QStringLiteral("☆☆☆☆☆ 0/5\n\nTarget"), QStringLiteral("0"), {}},
        {"blank comment adds nothing",
         3,
         QStringLiteral("  \n\t "),
         {},
         QStringLiteral("★★★☆☆ 3/5\n\nTarget"),
         QStringLiteral("3"),
         {}},
        {"issues",
         4,
         QStringLiteral("  Nice.\n"),
         {QStringLiteral("grammar"), QStringLiteral("missing")},
         QStringLiteral("★★★★☆ 4/5\nIssues: grammar, missing\n\n\u201CNice.\u201D\n\nTarget"),
         QStringLiteral("4"),
         QStringLiteral("grammar,missing")},
        {"long comment cut to 800 characters",
         2,
         long900,
         {},
         QStringLiteral("★★☆☆☆ 2/5\n\n\u201C") + QString(800, u'x') + QStringLiteral("\u201D\n\nTarget"),
         QStringLiteral("2"),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LogSnagService::Event event =
            LogSnagService::translationFeedbackEvent(kContext, QStringLiteral("de"), QStringLiteral("Deutsch"),
                                                     QStringLiteral("🇩🇪"), c.rating, c.comment, c.issues);
        EXPECT_THAT(text(event.description), StartsWith(text(c.expectedDescriptionStart)));
        EXPECT_TRUE(event.description.endsWith(QStringLiteral("\n\nTarget: \U0001F4E5 Direct\nVersion: 1.6.2 (162)")));
        EXPECT_EQ(event.tags.at(QStringLiteral("rating")), c.expectedRatingTag);
        // Without issues the tag must be absent, not present with an empty value.
        if (c.expectedIssuesTag)
            EXPECT_EQ(event.tags.at(QStringLiteral("issues")), *c.expectedIssuesTag);
        else
            EXPECT_EQ(event.tags.count(QStringLiteral("issues")), 0u);
        EXPECT_EQ(event.event, QStringLiteral("Deutsch (de)"));
        EXPECT_EQ(event.icon, QStringLiteral("🇩🇪"));
        EXPECT_TRUE(event.notify);
    }
}

TEST(LogSnagEvents, HelperUnreachableDescribesTheOutage)
{
    // The last error and the time since reinstall are left unset, which is what yields "none" and
    // "none this session" in the text below.
    LogSnagService::HelperUnreachable report;
    report.trigger = QStringLiteral("register-refused");
    report.wedgedSessions = 2;
    report.inApplications = false;
    report.appPath = QStringLiteral("/Users/me/Downloads/Ambrel.app");
    // Rounds to 60 seconds, so the description says "1m 0s", while the tag carries the coarser
    // bucket "<2m".
    report.sinceLaunch = 59.5;
    report.serviceStatus = 2;
    report.helperStatus = QStringLiteral("requiresApproval");
    report.sinceWake = 3600;

    const LogSnagService::Event event = LogSnagService::helperUnreachableEvent(kContext, report);
    EXPECT_EQ(event.description, QStringLiteral("register() refused after the unregister \u2192 register swap\n"
                                                "Trigger: register-refused\n"
                                                "Wedged sessions in a row: 2\n"
                                                "Last error: none\n"
                                                "Since launch: 1m 0s\n"
                                                "Since wake: 1h 0m\n"
                                                "Since reinstall: none this session\n"
                                                "SMAppService status: 2 (requiresApproval)\n"
                                                "Helper status: requiresApproval\n"
                                                "In /Applications: NO (/Users/me/Downloads/Ambrel.app)\n"
                                                "macOS: Version 15.2 (Build 24C101)") +
                                     kFooter);
    EXPECT_TRUE(event.notify) << "two wedged sessions";
    EXPECT_EQ(event.channel, QStringLiteral("bugs"));
    EXPECT_EQ(event.icon, QStringLiteral("\U0001FAAB"));
    // Comparing the whole map also catches a tag added by mistake. A std::map sorts its keys, so
    // the order written here does not matter.
    const std::map<QString, QString> expectedTags{
        {QStringLiteral("target"), QStringLiteral("Direct")},
        {QStringLiteral("version"), QStringLiteral("1.6.2")},
        {QStringLiteral("build"), QStringLiteral("162")},
        {QStringLiteral("os"), QStringLiteral("Version 15.2 (Build 24C101)")},
        {QStringLiteral("trigger"), QStringLiteral("register-refused")},
        {QStringLiteral("wedged_sessions"), QStringLiteral("2")},
        {QStringLiteral("in_applications"), QStringLiteral("no")},
        {QStringLiteral("sm_status"), QStringLiteral("2")},
        {QStringLiteral("since_launch"), QStringLiteral("<2m")},
        {QStringLiteral("since_wake"), QStringLiteral("1h+")},
    };
    EXPECT_EQ(event.tags, expectedTags);

    // The same report is reused, so fields not changed here keep their earlier values. An unknown
    // trigger gets the general headline but is still quoted as it is, and an unknown status number
    // is printed with "(unknown)".
    report.trigger = QStringLiteral("something-new");
    report.wedgedSessions = 1;
    report.serviceStatus = 9;
    report.sinceWake.reset();
    const LogSnagService::Event other = LogSnagService::helperUnreachableEvent(kContext, report);
    EXPECT_THAT(text(other.description), StartsWith("Helper daemon not replying after silent reinstall\n"
                                                    "Trigger: something-new\n"));
    EXPECT_THAT(text(other.description), HasSubstr("\nSince wake: no wake this session\n"));
    EXPECT_THAT(text(other.description), HasSubstr("\nSMAppService status: 9 (unknown)\n"));
    EXPECT_EQ(other.tags.at(QStringLiteral("since_wake")), QStringLiteral("none"));
    // One wedged session does not notify, whereas the two in the report above did.
    EXPECT_FALSE(other.notify) << "one wedged session";
}

TEST(LogSnagEvents, HelperRecoveredWithoutADurationSaysLaterSession)
{
    // No duration means the recovery came in a later session than the outage, so both the text and
    // the tag say so in place of a time.
    const LogSnagService::Event event =
        LogSnagService::helperRecoveredEvent(kContext, 3, QStringLiteral("re-register"), std::nullopt);
    EXPECT_EQ(event.description, QStringLiteral("Helper replying again after 3 wedged session(s)\n"
                                                "Healed by: re-register\n"
                                                "Unreachable for: healed in a later session\n"
                                                "macOS: Version 15.2 (Build 24C101)") +
                                     kFooter);
    EXPECT_EQ(event.tags.at(QStringLiteral("unreachable_for")), QStringLiteral("later-session"));
    // The exact count makes the test fail if a tag is added or lost, even though only one value is
    // compared.
    EXPECT_EQ(event.tags.size(), 7u);
    EXPECT_FALSE(event.notify);
}

TEST(LogSnagEvents, DurationsAndBuckets)
{
    // Seconds are rounded to the nearest whole number and negatives become 0, hence 59.5 gives "1m
    // 0s" and -0.5 gives "0s". From an hour up the seconds are dropped: 3725 is 1h 2m 5s and
    // prints as "1h 2m". NaN, infinity and 1e300 have no whole-second value that fits an integer,
    // so they must be caught before any conversion.
    const std::pair<double, const char*> durations[] = {
        {45, "45s"},
        {59.5, "1m 0s"},
        {-3, "0s"},
        {65, "1m 5s"},
        {3600, "1h 0m"},
        {3725, "1h 2m"},
        {0.49, "0s"},
        {-0.5, "0s"},
        {std::numeric_limits<double>::quiet_NaN(), "unknown"},
        {std::numeric_limits<double>::infinity(), "unknown"},
        {1e300, "unknown"},
    };
    for (const auto& [seconds, expected] : durations)
        EXPECT_EQ(text(LogSnagService::formatDuration(seconds)), expected) << seconds;

    // Each upper limit belongs to the next bucket: 30 is already "<2m" and 120 is "<10m". The
    // value is not rounded first, or 29.99 and 119.9 would each land one bucket too high.
    const std::pair<double, const char*> buckets[] = {
        {29.99, "<30s"}, {30, "<2m"},  {119.9, "<2m"}, {120, "<10m"},
        {599, "<10m"},   {600, "<1h"}, {3600, "1h+"},  {-5, "<30s"},
    };
    for (const auto& [seconds, expected] : buckets)
        EXPECT_EQ(text(LogSnagService::ageBucket(seconds)), expected) << seconds;
}

} // namespace
