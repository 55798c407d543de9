/*
 * Drives the charging service through the fake Mac and the scripted helper and checks its
 * bookkeeping around the writes: confirmations, refusals, timeouts, retries, helper registration,
 * notifications and the stored safety latch. A test puts its settings in place, starts the
 * service, then changes the battery, the clock or the helper's answers and looks at writes, log
 * lines and reported state. Taking writes or new log lines uses them up, so many of these calls
 * only clear the slate for the next check. Time moves only through advance(), which makes the
 * deadlines exact.
 */
#include "ChargingHarness.h"

#include "battery/ChargeControlSettings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace battery;
using namespace charging;

namespace {

using helperproto::Method;
using platform::DaemonStatus;
using platform::Value;
using Answer = ScriptedHelper::Answer;
using testing::ElementsAre;
using namespace std::chrono_literals;

const QString kAllow = QStringLiteral("setChargingAllowed(true)");
const QString kHold = QStringLiteral("setChargingAllowed(false)");
const QString kDischargeOn = QStringLiteral("setBatteryDischarge(true)");
const QString kDischargeOff = QStringLiteral("setBatteryDischarge(false)");

class ChargingServiceTest : public testing::Test {
protected:
    void manage() { h.mac.defaults->set(QStringLiteral("chargingManageEnabled"), true); }
    int posts(const char* name)
    {
        return static_cast<int>(std::count(posted.begin(), posted.end(), QString::fromLatin1(name)));
    }
    void watchNotifications()
    {
        for (const char* name : {kChargeConfigDidChangeNotification, kDischargeStateDidChangeNotification})
            tokens.push_back(
                h.notifications.addObserver(QString::fromLatin1(name), nullptr,
                                            [this](const platform::Notification& n) { posted.push_back(n.name); }));
    }
    // Needs a service to connect to, so make() has to come first; start() then keeps that service
    // instead of building another. Connecting before start() also catches toasts sent during
    // launch.
    void watchToasts()
    {
        QObject::connect(h.service.get(), &ChargingService::chargingNotificationRequested,
                         [this](NotificationKind kind) { toasts.push_back(kind); });
    }

    ChargingHarness h;
    std::vector<NotificationKind> toasts;
    std::vector<QString> posted;
    std::vector<platform::ObserverToken> tokens;
};

// Unplugging and plugging in again begins a new session, which is what rearms the toast; sailing
// down to 74 and holding again at 80 does not.
TEST_F(ChargingServiceTest, TheFirstPauseIsSilentAndLaterPausesAnnounceTheLimitOncePerPlugSession)
{
    manage();
    h.make();
    watchToasts();
    h.start({80});
    EXPECT_TRUE(h.service->isChargingPausedByUs());
    EXPECT_TRUE(toasts.empty()) << "the first successful pause after launch";

    h.setBattery({80, false});
    h.setBattery({80, true});
    EXPECT_THAT(toasts, ElementsAre(NotificationKind::limitHit));

    // Drops the earlier lines, so the suppression message found below must come from the pause
    // that follows.
    h.newServiceLines();
    h.setBattery({74, true}); // sailed down: charging resumes
    h.setBattery({80, true}); // and pauses again in the same plug session
    EXPECT_THAT(toasts, ElementsAre(NotificationKind::limitHit));
    EXPECT_TRUE(h.newServiceLines().contains(
        QStringLiteral("ChargingService: limit-hit notification suppressed (already announced this plug session)")));

    h.setBattery({80, false});
    h.setBattery({80, true});
    EXPECT_THAT(toasts, ElementsAre(NotificationKind::limitHit, NotificationKind::limitHit));
}

// The hold sent at 80 is still unanswered when 74 sends allow, which leaves two calls pending. The
// service compares a reply's value with the one it applied last and drops the reply when they
// differ; otherwise the late success would mark charging as paused although it has been allowed
// again.
TEST_F(ChargingServiceTest, AReplyToAnOutdatedInhibitWriteChangesNothing)
{
    manage();
    h.helper.set(Method::setChargingAllowed, Answer::silent);
    h.start({80});
    h.setBattery({74, true}); // sailing is not engaged yet: allowed again before the hold's reply
    h.newServiceLines();

    // Answers the oldest pending call, which is the hold from launch and not the later allow.
    ASSERT_TRUE(h.answer(Method::setChargingAllowed, helperproto::statusReply(true, std::nullopt)));
    EXPECT_THAT(h.newServiceLines(),
                ElementsAre(QStringLiteral(
                    "ChargingService: ignoring stale XPC reply (allowed=false, lastApplied=Optional(true))")));
    EXPECT_FALSE(h.service->isChargingPausedByUs());
}

TEST_F(ChargingServiceTest, ARefusedHoldIsNeitherClaimedNorForgottenAndIsSentAgain)
{
    manage();
    h.helper.set(Method::setChargingAllowed, Answer::refuse, QStringLiteral("CHTE write failed"));
    h.start({80});
    EXPECT_EQ(h.service->lastErrorMessage(), QStringLiteral("CHTE write failed"));
    EXPECT_FALSE(h.service->isChargingPausedByUs());
    EXPECT_FALSE(h.service->isHoldingCharge()) << "the helper refused the hold";
    EXPECT_TRUE(h.newServiceLines().contains(
        QStringLiteral("ChargingService: setChargingAllowed(false) FAILED: CHTE write failed")));

    h.helper.set(Method::setChargingAllowed, Answer::succeed);
    h.helper.takeWrites();
    // One percent more triggers another pass. Discharge off was accepted at launch and is not
    // repeated; only the refused hold is.
    h.setBattery({81, true});
    EXPECT_THAT(h.helper.takeWrites(), ElementsAre(kHold)) << "the refused value was not kept as applied";
    EXPECT_TRUE(h.service->isHoldingCharge());
    EXPECT_EQ(h.service->lastErrorMessage(), std::nullopt);
}

TEST_F(ChargingServiceTest, ARefusedDischargeReleaseIsRetriedWithBackoffUntilItSucceeds)
{
    manage();
    h.mac.defaults->set(QStringLiteral("chargingForceDischargeActive"), true);
    h.start({70});
    ASSERT_TRUE(h.service->isDischargingByUs());
    // The refusal starts only after the discharge has been engaged, since it would otherwise stop
    // the engagement too.
    h.helper.set(Method::setBatteryDischarge, Answer::refuse);
    h.helper.takeWrites();

    h.service->setForceDischargeActive(false);
    h.settle();
    EXPECT_THAT(h.helper.takeWrites(), ElementsAre(kDischargeOff));
    EXPECT_TRUE(h.service->isDischargingByUs()) << "only a successful release ends the discharge";
    EXPECT_EQ(h.service->lastErrorMessage(), QStringLiteral("Discharge write failed (hardware may not support)"));

    // 5 s, then doubling: 10, 20, 40, and at most 60.
    for (const int seconds : {5, 10, 20, 40, 60, 60}) {
        SCOPED_TRACE(seconds);
        // Stops one millisecond short to prove the retry is not early, then steps onto the
        // deadline and expects exactly one write.
        h.advance(std::chrono::seconds(seconds) - 1ms);
        EXPECT_TRUE(h.helper.takeWrites().isEmpty());
        h.advance(1ms);
        EXPECT_THAT(h.helper.takeWrites(), ElementsAre(kDischargeOff));
    }

    h.helper.set(Method::setBatteryDischarge, Answer::succeed);
    // The delay has stayed at its cap, so the next retry falls due after another 60 seconds and is
    // the one that succeeds.
    h.advance(60s);
    EXPECT_THAT(h.helper.takeWrites(), ElementsAre(kDischargeOff));
    EXPECT_FALSE(h.service->isDischargingByUs());
    h.advance(300s);
    EXPECT_TRUE(h.helper.takeWrites().isEmpty()) << "no retry after the release succeeded";
}

// The hold is sent, times out after 5 s, and is sent again one second later over a second
// connection. Discharge off had already been confirmed, yet it is sent again too, because the new
// connection starts with nothing assumed to be applied.
TEST_F(ChargingServiceTest, ATimedOutWriteIsRecordedAtFiveSecondsAndEverythingIsSentAgainOnANewConnection)
{
    manage();
    h.helper.set(Method::setChargingAllowed, Answer::silent);
    h.start({80});
    h.helper.takeWrites();
    h.newServiceLines();
    EXPECT_FALSE(h.service->isHoldingCharge()) << "sent, but not confirmed";

    h.advance(5s - 1ms);
    EXPECT_TRUE(h.newServiceLines().isEmpty());
    h.advance(1ms);
    EXPECT_THAT(h.newServiceLines(),
                ElementsAre(QStringLiteral("ChargingService: XPC setChargingAllowed (reply timeout) failed (strike 1, "
                                           "silent 0s): No reply from helper within 5s")));
    EXPECT_EQ(h.service->lastErrorMessage(), QStringLiteral("XPC error: No reply from helper within 5s"));
    EXPECT_FALSE(h.service->isHoldingCharge());

    h.helper.set(Method::setChargingAllowed, Answer::succeed);
    h.advance(1s);
    EXPECT_EQ(h.connections.count(), 2U);
    EXPECT_THAT(h.helper.takeWrites(), ElementsAre(kHold, kDischargeOff)) << "the reset forgot every applied state";
    EXPECT_TRUE(h.service->isChargingPausedByUs());
}

TEST_F(ChargingServiceTest, AnInterruptedConnectionForgetsTheAppliedState)
{
    manage();
    h.start({80});
    h.helper.takeWrites();
    h.connections.last()->interrupt();
    h.settle();

    // A level of 81 keeps the decision the same as at 80, so without the interruption this pass
    // would send nothing.
    h.setBattery({81, true});
    EXPECT_THAT(h.helper.takeWrites(), ElementsAre(kHold, kDischargeOff));
}

TEST_F(ChargingServiceTest, SwitchingManagementOnByAnyWriterRegistersTheHelperAndPollsForApproval)
{
    h.services.setStatus(DaemonStatus::notRegistered);
    h.start({70});
    EXPECT_EQ(h.service->helperStatus(), ChargingHelperStatus::notRegistered());
    // With management off the missing registration is only reported; nothing tries to repair it.
    EXPECT_EQ(h.services.registerCalls(), 0);

    // As the alert store does: straight into the defaults.
    h.mac.defaults->set(QString::fromLatin1(chargesettings::kManageEnabled.name), true);
    h.settle();
    EXPECT_EQ(h.services.registerCalls(), 1);
    EXPECT_EQ(h.services.lastPlistName(), QStringLiteral("io.tarnwick.ambrel.helper.plist"));
    EXPECT_EQ(h.service->helperStatus(), ChargingHelperStatus::requiresApproval());
    EXPECT_TRUE(h.newServiceLines().contains(
        QStringLiteral("ChargingService: helper status notRegistered → requiresApproval")));

    // Taken while the approval poll is running, so it includes that timer; the count drops by one
    // when the poll ends.
    const std::size_t timers = h.mac.scheduler.pendingTimers();
    h.service->refreshHelperStatus();
    h.service->refreshHelperStatus();
    EXPECT_EQ(h.mac.scheduler.pendingTimers(), timers) << "one approval poll, however often it is refreshed";
    EXPECT_TRUE(h.newServiceLines().isEmpty()) << "an unchanged status is not logged";

    h.advance(2s);
    EXPECT_TRUE(h.helper.writes().isEmpty()) << "nothing is sent while approval is pending";

    h.services.setStatus(DaemonStatus::enabled);
    // The poll notices the approval within two seconds. That leads to a single version check and a
    // single decision.
    h.advance(2s);
    EXPECT_EQ(h.service->helperStatus(), ChargingHelperStatus::running());
    EXPECT_EQ(h.mac.scheduler.pendingTimers(), timers - 1) << "the poll stopped";
    EXPECT_EQ(h.helper.argumentsOf(Method::helperInfo).size(), 1U);
    EXPECT_THAT(h.helper.takeWrites(), ElementsAre(kAllow, kDischargeOff)) << "the decision ran once";
}

TEST_F(ChargingServiceTest, TheRegistrationStateMapsToTheHelperStatus)
{
    struct Case {
        std::int64_t raw;
        ChargingHelperStatus status;
    };
    // The raw numbers 0 to 3 are the SMAppService status values; 7 lies outside them and must end
    // as an error rather than as a usable helper.
    const Case cases[] = {
        {0, ChargingHelperStatus::notRegistered()},
        {1, ChargingHelperStatus::running()},
        {2, ChargingHelperStatus::requiresApproval()},
        {3, ChargingHelperStatus::error(QStringLiteral("Charging helper needs reinstalling"))},
        {7, ChargingHelperStatus::error(QStringLiteral("Unknown SMAppService status"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        ChargingHarness harness;
        harness.services.setRawStatus(c.raw);
        harness.start({70});
        EXPECT_EQ(harness.service->helperStatus(), c.status);
        EXPECT_EQ(harness.services.registerCalls(), 0) << "management is off: nothing asks for the helper";
    }
}

TEST_F(ChargingServiceTest, ALostRegistrationIsRegisteredAgainOncePerEpisode)
{
    manage();
    h.services.setStatus(DaemonStatus::notFound);
    // Registering leaves the status at not found, so every refresh would give the service a reason
    // to register again. One attempt per episode prevents that loop, and a refresh that sees the
    // helper enabled permits another.
    h.services.setRegisterLeadsTo(DaemonStatus::notFound);
    h.start({70});
    EXPECT_EQ(h.services.registerCalls(), 1);
    EXPECT_TRUE(h.newServiceLines().contains(
        QStringLiteral("ChargingService: helper registration stale (.notFound) — auto re-registering")));

    h.service->refreshHelperStatus();
    h.settle();
    EXPECT_EQ(h.services.registerCalls(), 1);

    h.services.setStatus(DaemonStatus::enabled);
    h.service->refreshHelperStatus();
    h.settle();
    h.services.setStatus(DaemonStatus::notFound);
    h.service->refreshHelperStatus();
    h.settle();
    EXPECT_EQ(h.services.registerCalls(), 2) << "an enabled refresh ended the episode";
}

TEST_F(ChargingServiceTest, ARefusedRegistrationKeepsTheErrorText)
{
    h.services.setStatus(DaemonStatus::notRegistered);
    h.services.failRegister({1, QStringLiteral("Operation not permitted")});
    h.start({70});
    // Management is off, so nothing registers by itself and this call is the one that fails. The
    // message joins the error's text and its code.
    h.service->registerHelper();
    h.settle();
    EXPECT_EQ(h.service->lastErrorMessage(), QStringLiteral("Operation not permitted (code 1)"));
    EXPECT_TRUE(h.newServiceLines().contains(QStringLiteral("ChargingService: helper register() FAILED: Operation not "
                                                            "permitted (code 1) — app at /Applications/Ambrel.app")));

    h.services.succeedRegister();
    h.service->registerHelper();
    h.settle();
    EXPECT_EQ(h.service->lastErrorMessage(), std::nullopt);
}

TEST_F(ChargingServiceTest, AStaleHelperIsNotProbedAndACurrentOneIsProbedAndItsModeAdopted)
{
    // The app expects protocol 7, so 6 counts as out of date. Such a helper is not probed, and
    // without a probe the mode stays unknown.
    h.helper.info = {6, QStringLiteral("1.3.0")};
    h.start({70});
    EXPECT_EQ(h.service->helperProtocolVersion(), 6);
    EXPECT_FALSE(h.service->isHelperReady());
    EXPECT_TRUE(h.helper.argumentsOf(Method::probeSMCKeys).empty());
    EXPECT_EQ(h.service->capabilityMode(), ChargingCapabilityMode::unknown);
    EXPECT_TRUE(h.service->lastErrorMessage()->contains(QStringLiteral("out of date")));
    EXPECT_TRUE(h.newServiceLines().contains(
        QStringLiteral("ChargingService: stale helper detected (protocol v6, bundle 1.3.0; app expects v7)")));

    ChargingHarness current;
    current.start({70});
    EXPECT_TRUE(current.service->isHelperReady());
    ASSERT_EQ(current.helper.argumentsOf(Method::probeSMCKeys).size(), 1U);
    EXPECT_EQ(current.helper.argumentsOf(Method::probeSMCKeys)[0][0],
              Value("CHTE,CH0B,CH0C,CHIE,CH0J,CH0I,BCLM,bfF0,bfD0,bfE0,ACLC"));
    EXPECT_EQ(current.service->capabilityMode(), ChargingCapabilityMode::inhibitKeys);
    EXPECT_EQ(current.mac.defaults->stringForKey(QStringLiteral("chargingCapabilityModeDetected")),
              QStringLiteral("inhibitKeys"));
    EXPECT_TRUE(current.service->cableLEDSupported());

    // Once a mode is adopted, a later verified contact sends no probe.
    current.service->refreshHelperStatus();
    current.settle();
    EXPECT_EQ(current.helper.argumentsOf(Method::probeSMCKeys).size(), 1U);
}

TEST_F(ChargingServiceTest, LimitChangesAreDebouncedIntoOnePassAndEachRealChangeIsAnnounced)
{
    manage();
    h.make();
    watchNotifications();
    h.start({70});
    h.helper.takeWrites();

    // Changes come at 0, 100 and 200 ms, and the loop ends at 300 ms with nothing sent. Another
    // 150 ms brings the single pass, at most 250 ms after the last change. The announcements are
    // not merged, so three changes give three posts.
    for (const std::int64_t limit : {81, 82, 83}) {
        h.service->setLimitPercent(limit);
        h.advance(100ms);
    }
    EXPECT_TRUE(h.helper.writes().isEmpty());
    h.advance(150ms);
    // The pass after a limit change sends allow again even though it is already in force.
    EXPECT_THAT(h.helper.takeWrites(), ElementsAre(kAllow)) << "one pass for the three changes";
    EXPECT_EQ(posts(kChargeConfigDidChangeNotification), 3);

    // Both writers store the value already there. 83.0 is compared as a number, so a different
    // storage type does not count as a change.
    h.service->setLimitPercent(83);
    h.mac.defaults->set(QStringLiteral("chargingLimitPercent"), 83.0); // the same limit, stored as a real
    h.advance(1s);
    EXPECT_EQ(posts(kChargeConfigDidChangeNotification), 3) << "no change, no handling";
    EXPECT_TRUE(h.helper.writes().isEmpty());
}

TEST_F(ChargingServiceTest, TheDischargeStateIsAnnouncedOncePerRealChange)
{
    manage();
    h.make();
    watchNotifications();
    watchToasts();
    // Launch sends discharge off, but that is no change of state, so the first post counted below
    // belongs to the forced discharge.
    h.start({70});

    h.service->setForceDischargeActive(true);
    h.settle();
    EXPECT_EQ(posts(kDischargeStateDidChangeNotification), 1);
    EXPECT_THAT(toasts, ElementsAre(NotificationKind::dischargeActive));

    h.advance(300s); // the hold re-assertion sends discharge on again
    EXPECT_THAT(h.helper.argumentsOf(Method::setBatteryDischarge).back(), ElementsAre(Value(true)));
    // Repeating an accepted write is not a change, so neither the post nor the toast comes again.
    EXPECT_EQ(posts(kDischargeStateDidChangeNotification), 1);
    EXPECT_EQ(toasts.size(), 1U);

    h.service->setForceDischargeActive(false);
    h.settle();
    EXPECT_EQ(posts(kDischargeStateDidChangeNotification), 2);
    // The release is remembered for a short time; ten seconds later it no longer counts.
    EXPECT_TRUE(h.service->isDischargeActiveOrRecent()) << "just released";
    h.advance(10s);
    EXPECT_FALSE(h.service->isDischargeActiveOrRecent());
}

TEST_F(ChargingServiceTest, LowPowerModeNeedsACurrentHelperAndCompletesOnceAtTheDeadline)
{
    std::vector<std::pair<bool, std::optional<QString>>> completions;
    const auto record = [&](bool ok, std::optional<QString> message) { completions.emplace_back(ok, message); };

    h.helper.info = {6, QStringLiteral("1.3.0")};
    h.start({70});
    h.service->setLowPowerMode(true, record);
    // Checked without settling: with an outdated helper the completion runs before the call
    // returns, and no request is sent.
    EXPECT_THAT(completions,
                ElementsAre(std::make_pair(false, std::optional<QString>(QStringLiteral("Helper not available")))));
    EXPECT_TRUE(h.helper.argumentsOf(Method::setLowPowerMode).empty());

    completions.clear();
    ChargingHarness current;
    current.helper.set(Method::setLowPowerMode, Answer::silent);
    current.start({70});
    current.newServiceLines();
    current.service->setLowPowerMode(true, record);
    // Two deadlines apply. At 5 s the reply timeout is logged while the caller still waits; by 5.5
    // s the completion reports the failure. Ten further seconds show that the completion does not
    // run twice.
    current.advance(5s);
    EXPECT_THAT(current.newServiceLines(),
                ElementsAre(QStringLiteral("ChargingService: XPC setLowPowerMode (reply timeout) failed (strike 1, "
                                           "silent 0s): No reply from helper within 5s")));
    EXPECT_TRUE(completions.empty());
    current.advance(500ms);
    EXPECT_THAT(completions,
                ElementsAre(std::make_pair(false, std::optional<QString>(QStringLiteral("No reply from helper")))));
    current.advance(10s);
    EXPECT_EQ(completions.size(), 1U);
}

TEST_F(ChargingServiceTest, ALaunchRestoresTheStoredLatch)
{
    struct Case {
        const char* storedReason;
        std::optional<DischargeSafetyReason> reason;
    };
    // An unknown stored reason loses only the reason. The latch itself stays set, since dropping
    // it would let discharge run again on a Mac where it had been blocked.
    const Case cases[] = {{"oscillation", DischargeSafetyReason::oscillation}, {"sideways", std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.storedReason);
        ChargingHarness harness;
        harness.mac.defaults->set(QStringLiteral("chargingDischargeSafetyLatched"), true);
        harness.mac.defaults->set(QStringLiteral("chargingDischargeSafetyReason"), QString::fromLatin1(c.storedReason));
        // Uses make() without start(): the latch is already restored when the service is
        // constructed, before a decision can run.
        ChargingService& service = harness.make();
        EXPECT_TRUE(service.dischargeSafetyLatched());
        EXPECT_EQ(service.dischargeSafetyReason(), c.reason);
    }
}

} // namespace
