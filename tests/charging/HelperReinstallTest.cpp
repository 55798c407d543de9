/*
 * Runs the helper reinstall sequence on the harness's simulated clock and checks its timing, log
 * lines, held-back helper traffic and end state. The fixture starts the service with charging
 * management on and a registration that turns enabled at once. A test then changes what the
 * registration fake answers, calls reinstallHelper(), and advances time until the register call or
 * the end of the sequence. Time moves in steps of 250 ms, so durations are measured to that grain.
 */
#include "ChargingHarness.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace charging;

namespace {

using helperproto::Method;
using platform::DaemonStatus;
using testing::Contains;
using testing::ElementsAre;
using namespace std::chrono_literals;

class HelperReinstallTest : public testing::Test {
protected:
    HelperReinstallTest()
    {
        // Set before start(), so that the service meets both settings while it starts instead of
        // seeing them change.
        h.mac.defaults->set(QStringLiteral("chargingManageEnabled"), true);
        h.services.setRegisterLeadsTo(DaemonStatus::enabled);
        h.start({70});
        h.newServiceLines();
    }

    // Advances in 250 ms steps until the register call, answering how long that took.
    platform::Duration untilRegistered(platform::Duration limit = 30s)
    {
        // The count is taken on entry, so a register call made earlier is not noticed. The answer
        // is a multiple of 250 ms, and a call that never comes gives the limit itself, 30 s by
        // default.
        const int before = h.services.registerCalls();
        const platform::Duration start = h.mac.scheduler.elapsed();
        while (h.services.registerCalls() == before && h.mac.scheduler.elapsed() - start < limit)
            h.advance(250ms);
        return h.mac.scheduler.elapsed() - start;
    }
    QStringList reinstallLines() { return h.newServiceLines().filter(QStringLiteral("reinstall")); }

    ChargingHarness h;
};

TEST_F(HelperReinstallTest, AClearedRegistrationIsRegisteredAfterTheHalfSecondPause)
{
    h.service->helperHealth().reinstallHelper();
    h.settle();
    EXPECT_EQ(h.services.unregisterCalls(), 1);
    EXPECT_TRUE(h.service->isReinstallingHelper());
    EXPECT_EQ(untilRegistered(), 500ms);
    EXPECT_THAT(reinstallLines(),
                ElementsAre(QStringLiteral("ChargingService: reinstall — registration enabled after 0s settle"),
                            QStringLiteral("ChargingService: helper reinstalled (unregister → wait → register → "
                                           "settle)")));
    EXPECT_FALSE(h.service->isReinstallingHelper());
}

TEST_F(HelperReinstallTest, ARegistrationThatStaysEnabledIsRegisteredAnywayAfterEightSeconds)
{
    // The failed unregister leaves the status at enabled, so the wait for a cleared registration
    // runs its full length. The failure is logged but does not stop the sequence.
    h.services.failUnregister({5, QStringLiteral("Busy")});
    h.service->helperHealth().reinstallHelper();
    EXPECT_EQ(untilRegistered(), 8500ms) << "32 waits of 0.25 s, then the pause";
    EXPECT_THAT(reinstallLines(),
                ElementsAre(QStringLiteral("ChargingService: reinstall — unregister failed: Busy"),
                            QStringLiteral("ChargingService: reinstall — registration still enabled after 8s wait; "
                                           "registering anyway"),
                            QStringLiteral("ChargingService: reinstall — registration enabled after 0s settle"),
                            QStringLiteral("ChargingService: helper reinstalled (unregister → wait → register → "
                                           "settle)")));
}

TEST_F(HelperReinstallTest, TheSettleWaitPollsEveryHalfSecondForUpToTwentySeconds)
{
    struct Case {
        const char* name;
        std::optional<platform::Duration> approvedAfter; // none: never
        QString line;
    };
    const Case cases[] = {
        {"approved after 3 s", 3s,
         QStringLiteral("ChargingService: reinstall — registration enabled after 3s settle (passed through "
                        "requiresApproval)")},
        {"never approved", std::nullopt,
         QStringLiteral("ChargingService: reinstall — registration NOT enabled (status 2) after 20s settle (passed "
                        "through requiresApproval)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        h.services.setRegisterLeadsTo(DaemonStatus::requiresApproval);
        h.service->helperHealth().reinstallHelper();
        untilRegistered();
        const platform::Duration registeredAt = h.mac.scheduler.elapsed();
        if (c.approvedAfter) {
            // Approves one step early, at 2.75 s, which lies between the polls at 2.5 s and 3 s.
            // Approving at 3 s sharp would leave it open whether the poll or the change comes
            // first.
            h.advance(*c.approvedAfter - 250ms);
            h.services.setStatus(DaemonStatus::enabled);
        }
        while (h.service->isReinstallingHelper() && h.mac.scheduler.elapsed() - registeredAt < 30s)
            h.advance(250ms);
        EXPECT_THAT(reinstallLines(), Contains(c.line));
        // One step of 250 ms is allowed because the loop notices the end only after a whole step,
        // which gives bounds of 3.25 s and 20.25 s.
        EXPECT_LE(h.mac.scheduler.elapsed() - registeredAt, c.approvedAfter.value_or(20s) + 250ms);
        // The cases share one fixture, so the next one has to start from an enabled registration
        // that the service already knows about.
        h.services.setStatus(DaemonStatus::enabled);
        h.service->refreshHelperStatus();
        h.settle();
    }
}

TEST_F(HelperReinstallTest, ASecondCallWhileOneRunsReturnsAtOnceAndKeepsTheUserCause)
{
    h.service->helperHealth().reinstallHelper();
    h.settle();
    ASSERT_TRUE(h.service->isReinstallingHelper());
    h.service->helperHealth().reinstallHelper();
    // Ten seconds outlast the running sequence, so a queued second one would show up in the
    // counts.
    h.advance(10s);
    EXPECT_EQ(h.services.unregisterCalls(), 1);
    EXPECT_EQ(h.services.registerCalls(), 1);
    EXPECT_EQ(h.service->helperHealth().pendingRecoveryCause(), QStringLiteral("user-reinstall"));
}

TEST_F(HelperReinstallTest, NothingReachesTheHelperWhileTheSequenceRuns)
{
    h.helper.takeWrites();
    const std::size_t connections = h.connections.count();
    h.service->helperHealth().reinstallHelper();
    h.settle();
    // The change to 82 further down does lead to a write, which shows that the empty list here
    // comes from the running sequence.
    h.setBattery({81});
    EXPECT_TRUE(h.helper.writes().isEmpty());
    EXPECT_EQ(h.connections.count(), connections) << "no connection is made";

    untilRegistered();
    h.settle();
    EXPECT_FALSE(h.service->isReinstallingHelper());
    EXPECT_FALSE(h.service->helperHealth().helperVersionVerified()) << "asked again at the next running refresh";
    // After the sequence the helper's version is unverified; this refresh has it verified before
    // the next battery change is sent.
    h.service->refreshHelperStatus();
    h.settle();
    EXPECT_TRUE(h.service->helperHealth().helperVersionVerified());
    h.setBattery({82});
    EXPECT_THAT(h.helper.takeWrites(), Contains(QStringLiteral("setChargingAllowed(false)")));
}

TEST_F(HelperReinstallTest, ARefusedRegisterStepIsExplainedAndNeverEscalated)
{
    h.services.failRegister({1, QStringLiteral("Operation not permitted")});
    h.service->helperHealth().reinstallHelper();
    // Long enough for an automatic second attempt to show up as another unregister call.
    h.advance(30s);
    EXPECT_EQ(h.services.unregisterCalls(), 1) << "no second sequence";
    EXPECT_EQ(h.service->lastErrorMessage(), QStringLiteral("Operation not permitted (code 1)"));
    EXPECT_THAT(h.newServiceLines(),
                Contains(QStringLiteral("ChargingService: reinstall — register failed: Operation not permitted (code "
                                        "1) — app at /Applications/Ambrel.app")));
    EXPECT_EQ(h.service->helperStatus().kind, ChargingHelperStatus::Kind::error);
}

} // namespace
