/*
 * Tests the telemetry layer against a fake client, then the HTTP client against servers run by the
 * test. In the first half, launch() replaces the client and the AnalyticsSignals layer while the
 * defaults stay, so the stored choice and the last known version carry over as they would between
 * runs of the application. The second half drives HttpAnalyticsClient directly, takes the endpoint
 * from the defaults and checks the requests made and the lines logged.
 */
#include "foundation/AnalyticsSignals.h"
#include "foundation/HttpAnalyticsClient.h"
#include "support/LogLines.h"

#include "LoopbackHttpServer.h"
#include "fakes/FakeAnalyticsClient.h"
#include "fakes/FakeRegistry.h"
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

using namespace foundation;

namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Not;
using testing_support::TempHome;
using Signal = FakeAnalyticsClient::Signal;

// Served by the fake registry as the machine's serial number; the expected user identifiers are
// computed from it with fnv1aHex().
const QString kSerial = QStringLiteral("C02ZK1TESTMD");
const QString kEnabledKey = QString::fromLatin1(AnalyticsSignals::kTelemetryEnabled.name);
const QString kOnboardingKey = QString::fromLatin1(onboardingsettings::kHasCompletedOnboarding.name);

platform::BundleInfo bundleWithBuild(const QString& build)
{
    return platform::BundleInfo({{QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.6.2")},
                                 {QStringLiteral("CFBundleVersion"), build}},
                                QStringLiteral("/Applications/Ambrel.app"));
}

// A logger writing under home.
std::unique_ptr<LogManager> loggerUnder(const TempHome& home)
{
    // The folder is worked out here and captured by value, so the closure given to the logger
    // holds no reference to home.
    LogManager::Environment environment;
    const QString folder = home.paths().applicationSupport();
    environment.applicationSupportFolder = [folder] { return std::optional<QString>(folder); };
    return std::make_unique<LogManager>(std::move(environment));
}

class AnalyticsSignalsTest : public testing::Test {
protected:
    // The registry entry is added after identity was constructed, so the expected user identifiers
    // depend on the serial number being read later than that.
    AnalyticsSignalsTest()
    {
        logger = loggerUnder(home);
        registry.add(QStringLiteral("IOPlatformExpertDevice"),
                     {{QString::fromLatin1(DeviceIdentity::kSerialNumberProperty), kSerial}});
    }

    // One launch: a fresh layer and client over the same defaults.
    AnalyticsSignals& launch(const platform::BundleInfo& launchBundle)
    {
        // Copied into the fixture because callers often pass a temporary. Each launch destroys the
        // previous client and layer: a reference returned by an earlier launch() must not be used
        // afterwards, and client->sent and the call counters start afresh.
        bundle = launchBundle;
        client = std::make_unique<FakeAnalyticsClient>();
        // The environment closures read region and timeZone when they are called, so a test sets
        // both members before the step that resolves the consent region.
        analytics = std::make_unique<AnalyticsSignals>(
            defaults, *logger, identity, *client, bundle,
            AnalyticsSignals::Environment{[this] { return region; }, [this] { return timeZone; }});
        return *analytics;
    }
    AnalyticsSignals& launch() { return launch(bundleWithBuild(QStringLiteral("162"))); }

    std::vector<std::string> logLines() { return testing_support::loggedMessageStrings(*logger); }

    // For tests that check only which signals went out and in what order, leaving users and
    // parameters aside.
    std::vector<QString> sentNames() const
    {
        std::vector<QString> names;
        for (const Signal& signal : client->sent)
            names.push_back(signal.name);
        return names;
    }

    // The order of these members matters. defaults takes its path from home, and identity is built
    // on registry and defaults. Destruction runs backwards, so analytics goes before the client,
    // bundle, identity and logger it was given.
    TempHome home;
    std::unique_ptr<LogManager> logger;
    FakeRegistry registry;
    platform::UserDefaults defaults{QStringLiteral("io.tarnwick.ambrel"), home.file(QStringLiteral("defaults.json"))};
    // Read through identity's closure; nullopt stands for a user without an address.
    std::optional<QString> email;
    DeviceIdentity identity{registry, defaults, [this] { return email; }};
    std::optional<QString> region = QStringLiteral("US");
    QString timeZone = QStringLiteral("America/New_York");
    platform::BundleInfo bundle = bundleWithBuild(QStringLiteral("162"));
    std::unique_ptr<FakeAnalyticsClient> client;
    std::unique_ptr<AnalyticsSignals> analytics;
};

TEST_F(AnalyticsSignalsTest, FirstLaunchResolvesTheOptInFromUserAndConsentRegion)
{
    // existingUser is stored as the completed-onboarding flag, and expected is the opt-in that
    // must end up in the defaults.
    struct Case {
        const char* name;
        bool existingUser;
        std::optional<QString> region;
        QString timeZone;
        bool expected;
    };
    // A new user is opted in only when neither the country nor the time zone is in the consent
    // region: US with Europe/Berlin already gives false. An existing user gets true even with DE
    // and Berlin. The country also matches in lower case ("de"), while "europe/paris" matches no
    // time zone and gives true.
    const Case cases[] = {
        {"new user, German region", false, QStringLiteral("DE"), QStringLiteral("America/New_York"), false},
        {"new user, US region, Berlin time", false, QStringLiteral("US"), QStringLiteral("Europe/Berlin"), false},
        {"new user, US region, New York time", false, QStringLiteral("US"), QStringLiteral("America/New_York"), true},
        {"existing user, German region", true, QStringLiteral("DE"), QStringLiteral("Europe/Berlin"), true},
        {"region in lower case", false, QStringLiteral("de"), QStringLiteral("America/New_York"), false},
        {"no region, Paris time", false, std::nullopt, QStringLiteral("Europe/Paris"), false},
        {"time zone matches only exactly", false, std::nullopt, QStringLiteral("europe/paris"), true},
        {"overseas department", false, QStringLiteral("US"), QStringLiteral("Indian/Reunion"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the choice stored by the previous case would be kept and nothing would be
        // resolved.
        defaults.removeObject(kEnabledKey);
        defaults.set(kOnboardingKey, c.existingUser);
        region = c.region;
        timeZone = c.timeZone;
        launch().configureTelemetryAtLaunch();
        EXPECT_EQ(defaults.object(kEnabledKey), platform::Value(c.expected));
        // The client is new for each case, so the count is 0 or 1 for this launch alone; an
        // opted-out launch must leave it untouched.
        EXPECT_EQ(client->initializeCalls, c.expected ? 1 : 0);
    }
}

TEST_F(AnalyticsSignalsTest, ResolutionIsLoggedOnceAndAStoredChoiceIsKept)
{
    // FR alone puts the user in the consent region, although the fixture's time zone is New York.
    region = QStringLiteral("FR");
    launch().configureTelemetryAtLaunch();
    EXPECT_THAT(logLines(), ElementsAre("Telemetry default resolved: false (existingUser: false, consentRegion: true)",
                                        "Telemetry: the user opted out; the analytics client stays uninitialized"));

    // This region and time zone would give a new user true, so a false after the second launch can
    // only be the stored choice.
    region = QStringLiteral("US");
    timeZone = QStringLiteral("America/Chicago");
    launch().configureTelemetryAtLaunch();
    EXPECT_EQ(defaults.object(kEnabledKey), platform::Value(false)) << "a moved user keeps the stored choice";
    EXPECT_EQ(client->initializeCalls, 0);
    // The logger outlives a launch, so the lines add up: two from the first launch and one from
    // the second, which resolves nothing again.
    EXPECT_EQ(logLines().size(), 3u);
}

TEST_F(AnalyticsSignalsTest, OptingInSetsTheClientUpOnceAndOptingOutOnlyStopsSending)
{
    AnalyticsSignals& layer = launch();
    layer.setTelemetryEnabled(false);
    EXPECT_EQ(client->configurationsMade, 0) << "opting out before any set-up changes only the stored value";
    EXPECT_EQ(defaults.object(kEnabledKey), platform::Value(false));

    layer.setTelemetryEnabled(true);
    // Repeated on purpose: a second opt-in must neither make another configuration nor initialize
    // the client again.
    layer.setTelemetryEnabled(true);
    EXPECT_EQ(client->configurationsMade, 1);
    EXPECT_EQ(client->initializeCalls, 1);
    layer.sendTelemetrySignal(QStringLiteral("Settings.opened"));

    layer.setTelemetryEnabled(false);
    // An ASSERT, because the next line goes through the configuration and would have nothing to
    // read without one.
    ASSERT_TRUE(client->configuration());
    // Opting out sets a flag on the existing configuration; the client itself is not torn down,
    // which is why opting in again needs no second initialize().
    EXPECT_TRUE(client->configuration()->analyticsDisabled());
    layer.sendTelemetrySignal(QStringLiteral("Dropped.byGate"));

    layer.setTelemetryEnabled(true);
    layer.sendOnboardingCompletedSignal();
    EXPECT_EQ(client->initializeCalls, 1) << "the client stays set up for the process";
    EXPECT_THAT(sentNames(), ElementsAre(QStringLiteral("Settings.opened"), QStringLiteral("Onboarding.completed")));
    // Three signals were asked for and two reached send(): the layer itself stops "Dropped.byGate"
    // instead of leaving that to the client.
    EXPECT_EQ(client->sendCalls, 2) << "a closed gate never reaches the client";
    EXPECT_THAT(logLines(), Contains("Telemetry opt-in set to false"));
}

TEST_F(AnalyticsSignalsTest, SignalsCarryTheDeviceUserAndDefaultParameters)
{
    // Written in mixed case, while the expected hash is made from the lower-case address: the case
    // of the letters must not change phId.
    email = QStringLiteral("Someone@Example.com");
    AnalyticsSignals& layer = launch();
    layer.setTelemetryEnabled(true);
    email = QStringLiteral("other@example.com"); // a later address waits for the next launch
    // Without a detail the customDetail key is absent altogether, not present with an empty value;
    // the second call shows it filled in.
    layer.sendAttributionSignal(QStringLiteral("Reddit"), std::nullopt);
    layer.sendAttributionSignal(QStringLiteral("Other"), QStringLiteral("a podcast"));

    const QString hash = DeviceIdentity::customerEmailHash(QStringLiteral("someone@example.com"));
    const QString user = DeviceIdentity::fnv1aHex(kSerial.toUtf8());
    EXPECT_THAT(client->sent, ElementsAre(Signal{QStringLiteral("Attribution.sourceSelected"),
                                                 user,
                                                 {{QStringLiteral("distributionTarget"), QStringLiteral("direct")},
                                                  {QStringLiteral("phId"), hash},
                                                  {QStringLiteral("source"), QStringLiteral("Reddit")}}},
                                          Signal{QStringLiteral("Attribution.sourceSelected"),
                                                 user,
                                                 {{QStringLiteral("customDetail"), QStringLiteral("a podcast")},
                                                  {QStringLiteral("distributionTarget"), QStringLiteral("direct")},
                                                  {QStringLiteral("phId"), hash},
                                                  {QStringLiteral("source"), QStringLiteral("Other")}}}));

    // With no address, phId must be missing from the parameters, leaving distributionTarget alone.
    // It takes a new launch to see this, since the running layer keeps the address it started
    // with.
    email.reset();
    AnalyticsSignals& next = launch();
    next.setTelemetryEnabled(true);
    next.sendOnboardingCompletedSignal();
    ASSERT_EQ(client->sent.size(), 1u);
    EXPECT_EQ(client->sent.front().parameters,
              (AnalyticsParameters{{QStringLiteral("distributionTarget"), QStringLiteral("direct")}}));
}

TEST_F(AnalyticsSignalsTest, TheDeveloperTestSignalHonoursTheOptOut)
{
    AnalyticsSignals& layer = launch();
    layer.setTelemetryEnabled(false);
    // The result tells the caller whether the signal was sent, so the opt-out shows up as false
    // and not just as silence.
    EXPECT_FALSE(layer.sendDeveloperTestSignal());
    EXPECT_TRUE(client->sent.empty()) << "nothing leaves while usage data is off";

    layer.setTelemetryEnabled(true);
    EXPECT_TRUE(layer.sendDeveloperTestSignal());
    ASSERT_EQ(client->sent.size(), 1u);
    EXPECT_EQ(client->sent.front().name, QStringLiteral("Developer.testSignal"));
    EXPECT_EQ(client->sent.front().parameters.at(QStringLiteral("trigger")), QStringLiteral("developer-menu"));
}

TEST_F(AnalyticsSignalsTest, AppUpdatedIsReportedOnceOnTheFirstLaunchOfANewVersionWhileOptedIn)
{
    const QString key = QString::fromLatin1(AnalyticsSignals::kLastKnownVersion.name);
    // Storing the opt-in beforehand means that configureTelemetryAtLaunch() finds a choice and has
    // none to resolve.
    defaults.set(kEnabledKey, true);

    AnalyticsSignals& first = launch();
    first.configureTelemetryAtLaunch();
    first.sendAppUpdatedSignalIfNeeded();
    // With no earlier version to compare with, the first launch only records the current one.
    EXPECT_THAT(client->sent, IsEmpty()) << "nothing stored on the very first launch";
    EXPECT_EQ(defaults.stringForKey(key), QStringLiteral("1.6.2 (162)"));

    // Same short version, new build: the build is part of the compared string, so 162 to 163
    // counts as an update.
    AnalyticsSignals& rebuilt = launch(bundleWithBuild(QStringLiteral("163")));
    rebuilt.configureTelemetryAtLaunch();
    rebuilt.sendAppUpdatedSignalIfNeeded();
    EXPECT_THAT(client->sent, ElementsAre(Signal{QStringLiteral("App.updated"),
                                                 DeviceIdentity::fnv1aHex(kSerial.toUtf8()),
                                                 {{QStringLiteral("distributionTarget"), QStringLiteral("direct")},
                                                  {QStringLiteral("fromVersion"), QStringLiteral("1.6.2 (162)")},
                                                  {QStringLiteral("toVersion"), QStringLiteral("1.6.2 (163)")}}}));

    // Opted out, the layer sends nothing for build 164 but still stores it as the last known
    // version.
    defaults.set(kEnabledKey, false);
    AnalyticsSignals& optedOut = launch(bundleWithBuild(QStringLiteral("164")));
    optedOut.configureTelemetryAtLaunch();
    optedOut.sendAppUpdatedSignalIfNeeded();
    EXPECT_EQ(client->sendCalls, 0);
    EXPECT_EQ(defaults.stringForKey(key), QStringLiteral("1.6.2 (164)")) << "that update is never reported later";

    // Opted in again on the same build: stored and current version are both "1.6.2 (164)", so
    // there is no update left to report.
    defaults.set(kEnabledKey, true);
    AnalyticsSignals& later = launch(bundleWithBuild(QStringLiteral("164")));
    later.configureTelemetryAtLaunch();
    later.sendAppUpdatedSignalIfNeeded();
    EXPECT_THAT(client->sent, IsEmpty());
}

TEST(AnalyticsConsentRegion, HoldsTheListedRegionsAndTimeZones)
{
    // The two counts catch an entry lost or added by accident; a deliberate change to either list
    // has to change them too.
    EXPECT_EQ(AnalyticsSignals::consentRegionCountryCodes().size(), 30);
    EXPECT_EQ(AnalyticsSignals::consentRegionTimeZones().size(), 43);
    // One match is enough: the country counts, in lower case as well, whatever the time zone says.
    EXPECT_TRUE(AnalyticsSignals::isConsentRegion(QStringLiteral("no"), QStringLiteral("Asia/Tokyo")));
    // A European country and time zone do not suffice by themselves; one of them must be listed.
    EXPECT_FALSE(AnalyticsSignals::isConsentRegion(QStringLiteral("CH"), QStringLiteral("Europe/Zurich")));
    EXPECT_TRUE(AnalyticsSignals::isConsentRegion(QStringLiteral("GB"), QStringLiteral("Arctic/Longyearbyen")));
}

// --- The client that posts signals ------------------------------------------------------------

class HttpAnalyticsClientTest : public testing::Test {
protected:
    // Registering the client's defaults lets a test that stores no endpoint run with the built-in
    // value.
    HttpAnalyticsClientTest()
    {
        logger = loggerUnder(home);
        HttpAnalyticsClient::registerDefaults(defaults);
    }

    // Sets the default user and parameters before initialize(), then returns the same
    // configuration object the client was given, so a test can switch analytics off later without
    // calling the client.
    std::shared_ptr<AnalyticsConfiguration> initialize(HttpAnalyticsClient& client, const QString& appID)
    {
        auto configuration = client.makeConfiguration(appID);
        configuration->setDefaultUser(QStringLiteral("00e05aa6ab2aa4b3"));
        configuration->setDefaultParameters([] {
            return AnalyticsParameters{{QStringLiteral("distributionTarget"), QStringLiteral("direct")}};
        });
        client.initialize(configuration);
        return configuration;
    }

    std::vector<std::string> logLines() { return testing_support::loggedMessageStrings(*logger); }

    TempHome home;
    std::unique_ptr<LogManager> logger;
    platform::UserDefaults defaults{QStringLiteral("io.tarnwick.ambrel"), home.file(QStringLiteral("defaults.json"))};
    // Declared before http, which is built on it and must be destroyed first.
    RecordingNetworkAccessManager network;
    QtHttpPoster http{network};
};

TEST_F(HttpAnalyticsClientTest, PostsEachSignalAsJsonUntilSwitchedOff)
{
    LoopbackHttpServer server(200);
    defaults.set(QString::fromLatin1(HttpAnalyticsClient::kEndpoint.name),
                 server.origin() + QStringLiteral("/signals"));
    HttpAnalyticsClient client(defaults, *logger, http);
    auto configuration = initialize(client, QStringLiteral("6F1A2B3C-0000-4000-8000-00000000ABCD"));

    client.send(QStringLiteral("App.updated"), {{QStringLiteral("toVersion"), QStringLiteral("1.6.2 (163)")}});
    // Waits for the first reply before analytics is switched off, so the switch can affect only
    // the second signal.
    runUntilRepliesFinished(network);
    configuration->setAnalyticsDisabled(true);
    client.send(QStringLiteral("Dropped"), {});

    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests().front().path, "/signals");
    // Compared as parsed objects, so key order and spacing in the body do not matter. The default
    // distributionTarget and the signal's own toVersion must arrive merged under "parameters".
    EXPECT_EQ(QJsonDocument::fromJson(server.requests().front().body).object(),
              (QJsonObject{{QStringLiteral("appID"), QStringLiteral("6F1A2B3C-0000-4000-8000-00000000ABCD")},
                           {QStringLiteral("user"), QStringLiteral("00e05aa6ab2aa4b3")},
                           {QStringLiteral("signal"), QStringLiteral("App.updated")},
                           {QStringLiteral("parameters"),
                            QJsonObject{{QStringLiteral("distributionTarget"), QStringLiteral("direct")},
                                        {QStringLiteral("toVersion"), QStringLiteral("1.6.2 (163)")}}}}));
    // Counts requests where they start, which also rules out a second one that was begun but had
    // not yet reached the server.
    EXPECT_EQ(network.started.size(), 1u);
    EXPECT_THAT(logLines(), IsEmpty());
}

TEST_F(HttpAnalyticsClientTest, AReplyThatNeverEndsIsAbortedAtTheBoundWithOneLine)
{
    // This server keeps sending body data up to its own limit, so only the client's bound can end
    // the exchange early.
    FloodingHttpServer server(200, "{\"ok\":true}");
    defaults.set(QString::fromLatin1(HttpAnalyticsClient::kEndpoint.name),
                 server.origin() + QStringLiteral("/signals"));
    HttpAnalyticsClient client(defaults, *logger, http);
    initialize(client, QStringLiteral("6F1A2B3C-0000-4000-8000-00000000ABCD"));

    client.send(QStringLiteral("App.updated"), {});
    runUntilRepliesFinished(network);

    // Qt reports OperationCanceledError for a reply ended by abort(), which tells the client's own
    // stop from a reply closed by the server.
    EXPECT_THAT(network.finishedErrors, ElementsAre(QNetworkReply::OperationCanceledError));
    // What reached Qt's network thread before the abort: the kernel's socket buffers and the server's
    // queue, far under the flood an unbounded client takes in.
    EXPECT_LE(network.mostBytesReceived, 16 * 1024 * 1024) << "taken in from the network thread";
    // Falling short of the limit shows that the server was cut off and did not simply run out of
    // data.
    EXPECT_LT(server.bodyBytesWritten(), server.limit()) << "the client stopped reading long before the end";
    EXPECT_THAT(logLines(), ElementsAre("⚠️ Analytics reply is longer than 8192 bytes; the rest was not read"));
}

TEST_F(HttpAnalyticsClientTest, WithoutAUsableEndpointSignalsStayOnThisMachine)
{
    struct Case {
        const char* name;
        QString endpoint;
        QString appID;
        const char* expected;
    };
    // Each case lacks one thing needed for sending and must log its own reason. The http case
    // names another host; the loopback server of the tests above is on this machine.
    const Case cases[] = {
        {"built-in default", QString(), QStringLiteral("6F1A2B3C-0000-4000-8000-00000000ABCD"),
         "Analytics: no endpoint set; signals are not sent"},
        {"plain http off this machine", QStringLiteral("http://stats.example.com/signals"),
         QStringLiteral("6F1A2B3C-0000-4000-8000-00000000ABCD"),
         "⚠️ Analytics: the endpoint is not an https URL; signals are not sent"},
        {"no application identifier", QStringLiteral("https://stats.example.com/signals"), QString(),
         "Analytics: no application identifier set; signals are not sent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new logger per case keeps the lines apart. The client lives inside the loop body, so
        // the one using the previous logger is already gone.
        logger = loggerUnder(home);
        // A null endpoint means none is stored: the key is removed, and the registered default
        // applies.
        if (c.endpoint.isNull())
            defaults.removeObject(QString::fromLatin1(HttpAnalyticsClient::kEndpoint.name));
        else
            defaults.set(QString::fromLatin1(HttpAnalyticsClient::kEndpoint.name), c.endpoint);
        HttpAnalyticsClient client(defaults, *logger, http);
        initialize(client, c.appID);
        client.send(QStringLiteral("Onboarding.completed"), {});
        // Exactly one line is expected for initialize() and send() together, so the reason must
        // not be logged twice.
        EXPECT_THAT(logLines(), ElementsAre(c.expected));
    }
    // The network object is shared by all cases, so this one check after the loop covers each of
    // them.
    EXPECT_THAT(network.started, IsEmpty());
}

} // namespace
