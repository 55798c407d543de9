/*
 * Runs the whole charging service against a scripted helper, a fake daemon registration and a
 * hand-driven clock, to check what it does when the helper stops answering, is out of date or
 * cannot be registered. For a silent helper the path is: failed writes, one silent reinstall, then
 * a banner and ever rarer probes until a reply heals it. The streak of failed runs is kept in the
 * defaults, which survive launch(), so one test can play several runs of the application. Reading
 * the service's log lines consumes them, so the tests empty the log before the part they want to
 * observe.
 */
#include "ChargingHarness.h"

#include "fakes/FakeHttpPoster.h"
#include "foundation/DeviceIdentity.h"
#include "foundation/LogSnagService.h"
#include "platform/BundleInfo.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace foundation;
using namespace charging;

namespace {

using helperproto::Method;
using platform::DaemonStatus;
using Answer = ScriptedHelper::Answer;
using testing::Contains;
using testing::ElementsAre;
using namespace std::chrono_literals;

// Shown for the first two wedged runs in a row; the third switches to the restart text.
const QString kRelaunch = QStringLiteral("Charging helper unreachable — quit and reopen Ambrel");
const QString kOutside =
    QStringLiteral("Charge control needs Ambrel in the Applications folder — move the app there and reopen it");
const QString kRestart =
    QStringLiteral("macOS has lost track of Ambrel's charging helper, and reopening the app won't fix it. Restarting "
                   "your Mac once repairs this. Everything reconnects automatically afterward.");
// Used when registration itself is refused in a first failed run. With an earlier failed run on
// record, the restart text replaces it.
const QString kBlocked = QStringLiteral(
    "macOS is blocking the charging helper's reinstall. In System Settings, toggle Ambrel off and on "
    "under Login Items & Extensions, then click Recheck. If that doesn't fix it, restart your Mac once.");
const QString kInApplications = QStringLiteral("/Applications/Ambrel.app");
const QString kInDownloads = QStringLiteral("/Users/ann/Downloads/Ambrel.app");

class HelperHealthTest : public testing::Test {
protected:
    // The defaults must be filled before the first launch(), which builds a service over them. The
    // event service is built once here and kept across launches; its requests go to the fake
    // poster, where events() and tag() read them back.
    HelperHealthTest()
    {
        LogSnagService::registerDefaults(*h.mac.defaults);
        h.mac.defaults->set(QString::fromLatin1(LogSnagService::kToken.name),
                            QStringLiteral("0123456789abcdef0123456789abcdef"));
        h.mac.defaults->set(QString::fromLatin1(LogSnagService::kBaseURL.name), QStringLiteral("https://127.0.0.1:1"));
        logSnag = std::make_unique<LogSnagService>(*h.mac.defaults, *h.mac.logger, identity, http,
                                                   platform::BundleInfo({}, kInApplications), h.mac.systemInfo);
        h.mac.defaults->set(QStringLiteral("chargingManageEnabled"), true);
        // Registering leads straight to enabled, with no approval step, so a reinstall completes
        // unless a test scripts a refusal.
        h.services.setRegisterLeadsTo(DaemonStatus::enabled);
    }

    // One run of the application: a new service over the same defaults, Mac and helper.
    ChargingService& launch(const QString& bundlePath = kInApplications)
    {
        h.service.reset();
        h.battery.reset();
        // The path is captured by value because the hook is stored in the harness and outlives
        // this call, while the argument may be a temporary.
        h.customize = [this, bundlePath](ChargingService::Dependencies& dependencies) {
            dependencies.bundlePath = bundlePath;
            dependencies.logSnag = logSnag.get();
            dependencies.openURL = [this](const QUrl& url) { opened.push_back(url); };
            dependencies.homePath = QStringLiteral("/Users/ann");
        };
        return h.start({70});
    }

    // The helper stops answering every write.
    void wedgeWrites()
    {
        // Only writes are affected. The helperInfo query is scripted separately, so a test can
        // have a helper that refuses writes but still answers the version check.
        h.helper.set(Method::setChargingAllowed, Answer::fail);
        h.helper.set(Method::setBatteryDischarge, Answer::fail);
    }
    void healWrites()
    {
        h.helper.set(Method::setChargingAllowed, Answer::succeed);
        h.helper.set(Method::setBatteryDischarge, Answer::succeed);
    }

    // Read from the defaults rather than from the service, so it shows what the next run will
    // find.
    int wedgeStreak() const { return static_cast<int>(h.mac.defaults->integerForKey("chargingHelperWedgeStreak")); }
    // Event names in the order they were posted, across every launch in the test.
    QStringList events() const
    {
        QStringList out;
        for (const foundation::HttpPostRequest& request : http.requests)
            out << QJsonDocument::fromJson(request.body).object().value(QStringLiteral("event")).toString();
        return out;
    }
    // An event index out of range throws; a tag that is missing or not a string reads as an empty
    // string.
    QString tag(std::size_t event, const char* name) const
    {
        return QJsonDocument::fromJson(http.requests.at(event).body)
            .object()
            .value(QStringLiteral("tags"))
            .toObject()
            .value(QLatin1String(name))
            .toString();
    }
    // The lines since the last call that contain text.
    QStringList linesWith(const QString& text) { return h.newServiceLines().filter(text); }

    ChargingHarness h;
    FakeHttpPoster http;
    DeviceIdentity identity{h.mac.registry, *h.mac.defaults};
    std::unique_ptr<LogSnagService> logSnag;
    std::vector<QUrl> opened;
};

TEST_F(HelperHealthTest, StrikesWithinThirtySecondsOfSilenceOnlyRetryAndALongerSilenceReinstallsOnce)
{
    launch();
    h.newServiceLines();
    wedgeWrites();
    // The service started at 70%. The step to 81% makes it write to the helper, and those writes
    // are what fail.
    h.setBattery({81});

    h.advance(29s);
    const QStringList early = h.newServiceLines();
    EXPECT_GE(early.filter(QStringLiteral("failed (strike ")).size(), 3) << early.join(u'\n').toStdString();
    EXPECT_TRUE(early.filter(QStringLiteral("attempting silent reinstall")).isEmpty());
    EXPECT_EQ(h.services.unregisterCalls(), 0) << "three strikes, but under 30 s of silence";

    // Now at 31 s, just past the 30 s of silence. Strikes alone do not trigger the reinstall; the
    // silence must last long enough too.
    h.advance(2s);
    const QStringList reinstall = h.newServiceLines().filter(QStringLiteral("attempting silent reinstall"));
    ASSERT_EQ(reinstall.size(), 1);
    EXPECT_TRUE(reinstall[0].startsWith(QStringLiteral("ChargingService: helper unreachable after ")));
    EXPECT_EQ(h.services.unregisterCalls(), 1);

    // Inside the 20 s grace after the reinstall, failures are retried but not counted.
    h.advance(10s);
    const QStringList grace = h.newServiceLines();
    EXPECT_FALSE(
        grace.filter(QStringLiteral("failed inside the post-reinstall grace — retrying, not counted")).isEmpty());
    EXPECT_TRUE(grace.filter(QStringLiteral("(strike ")).isEmpty());
    EXPECT_EQ(h.services.unregisterCalls(), 1);
}

TEST_F(HelperHealthTest, AfterTheSilentReinstallTheBannerRisesAndProbesBackOffUntilAReplyHeals)
{
    launch();
    wedgeWrites();
    // Without this the version check would still be answered, and that reply could end the outage
    // before the banner rises.
    h.helper.set(Method::helperInfo, Answer::silent);
    h.setBattery({81});
    // Steps by single seconds and stops as soon as the flag is raised, so the probe times below
    // are counted from the banner to within a second. The 120 s bound keeps a failure from looping
    // forever.
    for (int i = 0; i < 120 && !h.service->helperNeedsRestart(); ++i)
        h.advance(1s);
    ASSERT_TRUE(h.service->helperNeedsRestart());
    EXPECT_EQ(h.service->helperStatus(), ChargingHelperStatus::error(kRelaunch));
    EXPECT_EQ(h.services.unregisterCalls(), 1) << "one silent reinstall per run";
    EXPECT_EQ(wedgeStreak(), 1);
    ASSERT_THAT(events(), ElementsAre(QStringLiteral("Charging Helper Unreachable")));
    EXPECT_EQ(tag(0, "trigger"), QStringLiteral("xpc-silent"));
    EXPECT_EQ(tag(0, "sm_status"), QStringLiteral("1"));
    h.newServiceLines();

    // Each probe finds the daemon enabled, asks over its own connection and gets no answer.
    std::vector<qint64> ticks;
    // The seven expected gaps add up to 15+30+60+120+240+300+300 = 1065 s, so 1100 s covers them
    // all but not an eighth.
    for (int second = 0; second < 1100; ++second) {
        h.advance(1s);
        for (const QString& line : h.newServiceLines())
            if (line.startsWith(QStringLiteral("ChargingService: background probe — registration status 1")))
                ticks.push_back(second + 1);
    }
    std::vector<qint64> gaps;
    // The first gap is measured from the banner at 0, the others from the probe before. The wait
    // doubles from 15 s and is capped at 300 s.
    for (std::size_t i = 0; i < ticks.size(); ++i)
        gaps.push_back(ticks[i] - (i == 0 ? 0 : ticks[i - 1]));
    ASSERT_GE(gaps.size(), 7U);
    gaps.resize(7);
    EXPECT_THAT(gaps, ElementsAre(15, 30, 60, 120, 240, 300, 300));

    // The helper answers the next probe: healed in place, credited to the probe.
    h.helper.set(Method::helperInfo, Answer::succeed);
    healWrites();
    // The seventh probe came at 1065 s, so the next is due at 1365 s. This step runs from 1100 s
    // to 1400 s and takes it in.
    h.advance(300s);

    EXPECT_FALSE(h.service->helperNeedsRestart());
    EXPECT_EQ(h.service->helperStatus(), ChargingHelperStatus::running());
    EXPECT_EQ(wedgeStreak(), 0);
    ASSERT_EQ(events().size(), 2U);
    EXPECT_EQ(events()[1], QStringLiteral("Charging Helper Recovered"));
    EXPECT_EQ(tag(1, "healed_by"), QStringLiteral("auto-probe"));
    EXPECT_FALSE(h.service->helperHealth().isProbeArmed()) << "the watch ended with the reply";
}

TEST_F(HelperHealthTest, AProbeWithoutAnswerTimesOutAtFiveSecondsAndALateReplyIsIgnored)
{
    launch();
    wedgeWrites();
    h.helper.set(Method::helperInfo, Answer::silent);
    h.setBattery({81});
    // Long enough for the 30 s of silence, the silent reinstall and the failures after its grace
    // to raise the banner.
    h.advance(90s);
    ASSERT_TRUE(h.service->helperNeedsRestart());
    // Run up to the first probe (15 s after the banner at the latest).
    for (int i = 0; i < 20 && linesWith(QStringLiteral("background probe — registration status")).isEmpty(); ++i)
        h.advance(1s);
    // The loop's last linesWith() call consumed the line announcing the probe, so only the
    // time-out line is left to read. A second line here would mean that one probe had been
    // concluded twice.
    h.advance(5s);
    // The time-out drops the probe's connection; the error that fails its call then finds no watchdog.
    EXPECT_THAT(h.newServiceLines().filter(QStringLiteral("background probe — ")),
                ElementsAre(QStringLiteral("ChargingService: background probe — no reply within 5s")));
    EXPECT_TRUE(h.service->helperNeedsRestart());
}

TEST_F(HelperHealthTest, TheBannerTextFollowsTheWedgeStreakAcrossLaunches)
{
    struct Run {
        QString bundlePath;
        QString banner;
        int streakAfter;
    };
    // Each run wedges the same way; the streak lives in the one defaults file.
    const Run runs[] = {
        {kInApplications, kRelaunch, 1},
        {kInApplications, kRelaunch, 2},
        {kInApplications, kRestart, 3},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.streakAfter);
        // Wedged from the start: not even the version check is answered.
        h.helper.set(Method::helperInfo, Answer::silent);
        launch(run.bundlePath);
        wedgeWrites();
        h.setBattery({81});
        h.advance(90s);
        EXPECT_EQ(h.service->helperStatus(), ChargingHelperStatus::error(run.banner));
        EXPECT_EQ(wedgeStreak(), run.streakAfter);
        h.setBattery({70});
    }
    EXPECT_EQ(events().count(QStringLiteral("Charging Helper Unreachable")), 3) << "one per run";

    // The next run finds a helper that answers: the recovery belongs to an earlier run.
    healWrites();
    h.helper.set(Method::helperInfo, Answer::succeed);
    launch();
    EXPECT_EQ(wedgeStreak(), 0);
    EXPECT_EQ(events().back(), QStringLiteral("Charging Helper Recovered"));
    EXPECT_EQ(tag(events().size() - 1, "healed_by"), QStringLiteral("relaunch"));
    EXPECT_EQ(tag(events().size() - 1, "unreachable_for"), QStringLiteral("later-session"));
}

TEST_F(HelperHealthTest, OutsideTheApplicationsFolderTheBannerAndTheRefusalAskToMoveTheApp)
{
    launch(kInDownloads);
    wedgeWrites();
    h.setBattery({81});
    h.advance(90s);
    EXPECT_EQ(h.service->helperStatus(), ChargingHelperStatus::error(kOutside));
    // The event service was built with the Applications path, so this "no" comes from the bundle
    // path given to the charging service.
    EXPECT_EQ(tag(0, "in_applications"), QStringLiteral("no"));

    // A refused registration from there is explained, and its log line names the app with "~".
    h.services.failRegister({1, QStringLiteral("Operation not permitted")});
    h.service->registerHelper();
    h.settle();
    const auto lines = h.mac.logLines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString& line) {
        return line.contains(QStringLiteral("— app at ~/Downloads/Ambrel.app"));
    })) << "logs write the home folder as ~";
}

TEST_F(HelperHealthTest, ARefusedRegistrationIsEscalatedOnceAndThenExplained)
{
    struct Case {
        QString name;
        QString bundlePath;
        // The streak decides between the texts only inside the Applications folder; outside it,
        // the request to move the app is shown.
        int streakBefore;
        QString guidance;
        int reinstalls;
    };
    const Case cases[] = {
        {QStringLiteral("first wedged run"), kInApplications, 0, kBlocked, 1},
        {QStringLiteral("a later wedged run"), kInApplications, 1, kRestart, 1},
        {QStringLiteral("outside /Applications: no reinstall can help"), kInDownloads, 0, kOutside, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // Written straight to the defaults to stand in for earlier failed runs, and to undo what
        // the case before left there.
        h.mac.defaults->set(QStringLiteral("chargingHelperWedgeStreak"), static_cast<long long>(c.streakBefore));
        // The call counter runs on through the whole test, so each case compares against its own
        // starting value.
        const int unregistersBefore = h.services.unregisterCalls();
        h.services.setStatus(DaemonStatus::notRegistered);
        h.services.failRegister({1, QStringLiteral("Operation not permitted")});
        launch(c.bundlePath);
        h.service->registerHelper();
        h.advance(30s);
        EXPECT_EQ(h.services.unregisterCalls() - unregistersBefore, c.reinstalls);
        EXPECT_EQ(h.service->registerFailureGuidance(), c.guidance);
        EXPECT_EQ(h.service->helperStatus(), ChargingHelperStatus::error(c.guidance));
        // The run counts as failed even where no reinstall was attempted.
        EXPECT_EQ(wedgeStreak(), c.streakBefore + 1);
        h.services.succeedRegister();
    }
}

TEST_F(HelperHealthTest, AStaleHelperIsReplacedOnceAndASecondStaleAnswerRaisesTheRestartFlag)
{
    // Protocol 6 counts as stale; the scripted helper reports 7 unless told otherwise. The
    // reinstall does not change this answer, so the service meets the old version again
    // afterwards.
    h.helper.info = {6, QStringLiteral("1.3.0")};
    launch();
    EXPECT_THAT(h.newServiceLines(),
                Contains(QStringLiteral("ChargingService: stale helper — replacing via silent unregister+register")));
    h.advance(5s);
    EXPECT_EQ(h.services.unregisterCalls(), 1);
    EXPECT_THAT(h.newServiceLines(),
                Contains(QStringLiteral("ChargingService: ignoring stale-version reply inside the reinstall window")));
    EXPECT_FALSE(h.service->helperNeedsRestart());

    // Asks once more after the first stale reply was forgiven. This time it counts, and the
    // service raises the flag instead of starting another reinstall.
    h.service->refreshHelperStatus();
    h.settle();
    EXPECT_THAT(h.newServiceLines(),
                Contains(QStringLiteral("ChargingService: helper still stale after reinstall — needs app relaunch")));
    EXPECT_TRUE(h.service->helperNeedsRestart());
    EXPECT_EQ(h.service->helperStatus(), ChargingHelperStatus::running()) << "the status is left as it was";
    EXPECT_EQ(h.services.unregisterCalls(), 1) << "replaced once";
    EXPECT_TRUE(h.service->helperHealth().isProbeArmed());
    // The status still says running, so code that needs a usable helper must ask isHelperReady()
    // and not rely on the status.
    EXPECT_FALSE(h.service->isHelperReady());
}

TEST_F(HelperHealthTest, AnApprovalThatSettlesWhileUnreachableProbesAgainAndIsCreditedWithTheRecovery)
{
    launch();
    wedgeWrites();
    h.helper.set(Method::helperInfo, Answer::silent);
    h.setBattery({81});
    h.advance(90s);
    ASSERT_TRUE(h.service->helperNeedsRestart());
    // The outage flag is already up when the approval is withdrawn, so the service has to handle
    // both states at once.
    h.services.setStatus(DaemonStatus::requiresApproval);
    h.service->refreshHelperStatus();
    h.settle();
    ASSERT_EQ(h.service->helperStatus(), ChargingHelperStatus::requiresApproval());
    h.newServiceLines();

    // The user approves; the helper answers again.
    healWrites();
    h.helper.set(Method::helperInfo, Answer::succeed);
    h.services.setStatus(DaemonStatus::enabled);
    // No refresh is called after the approval: the service must notice the new registration status
    // by itself within these two seconds.
    h.advance(2s);
    EXPECT_THAT(h.newServiceLines(), Contains(QStringLiteral("ChargingService: btm-approved — probing helper again")));
    EXPECT_FALSE(h.service->helperNeedsRestart());
    EXPECT_EQ(h.service->helperStatus(), ChargingHelperStatus::running());
    ASSERT_EQ(events().back(), QStringLiteral("Charging Helper Recovered"));
    // Credit goes to the approval and not to "auto-probe", although the reply came through a probe
    // here too.
    EXPECT_EQ(tag(events().size() - 1, "healed_by"), QStringLiteral("btm-approved"));
}

TEST_F(HelperHealthTest, UninstallReleasesTheControlsUnregistersAndForgetsTheHelper)
{
    launch();
    h.setBattery({81});
    // Discards the writes caused by the step to 81%, so the next takeWrites() shows only what the
    // uninstall sends.
    h.helper.takeWrites();
    ASSERT_EQ(h.service->helperProtocolVersion(), 7);

    h.service->uninstallHelper();
    h.settle();
    // Charging is allowed and discharging stopped while the helper can still be reached; once it
    // is unregistered, the service could no longer undo either setting through it.
    EXPECT_THAT(h.helper.takeWrites(),
                ElementsAre(QStringLiteral("setChargingAllowed(true)"), QStringLiteral("setBatteryDischarge(false)")));
    EXPECT_EQ(h.services.unregisterCalls(), 1);
    EXPECT_EQ(h.service->helperStatus(), ChargingHelperStatus::notRegistered());
    EXPECT_EQ(h.service->helperProtocolVersion(), std::nullopt);

    // Not running: nothing is sent, but the daemon is still unregistered.
    h.services.failUnregister({4, QStringLiteral("Not registered")});
    h.service->uninstallHelper();
    h.settle();
    EXPECT_TRUE(h.helper.takeWrites().isEmpty());
    EXPECT_EQ(h.services.unregisterCalls(), 2);
    EXPECT_EQ(h.service->lastErrorMessage(), QStringLiteral("Not registered (code 4)"));

    h.service->openLoginItemsSettings();
    // The address reaches the openURL hook set in launch(), so the test records it and no settings
    // window opens.
    EXPECT_THAT(opened,
                ElementsAre(QUrl(QStringLiteral("x-apple.systempreferences:com.apple.LoginItems-Settings.extension"))));
}

} // namespace
