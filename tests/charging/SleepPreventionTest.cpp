/*
 * Checks two duties around charging: keeping the Mac awake while it charges toward the limit, and
 * noticing when macOS charges on although Ambrel holds charging off. The first groups run a whole
 * charging service on a fake Mac, where each battery change or reevaluation makes a pass and the
 * tests look at the power assertions, the helper's writes and the log. The last test uses
 * SleepPrevention directly with a worker, where answers arrive later than the calls.
 */
#include "charging/SleepPrevention.h"
#include "ChargingHarness.h"
#include "platform/BackgroundWork.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace charging;

namespace {

using helperproto::Method;
using testing::ElementsAre;
using testing::IsEmpty;
using namespace std::chrono_literals;

const QString kHold = QStringLiteral("setChargingAllowed(false)");
const QString kDischargeOn = QStringLiteral("setBatteryDischarge(true)");
const QString kDischargeOff = QStringLiteral("setBatteryDischarge(false)");

// A charging service on the fake Mac, with the helpers the cases share.
struct SleepBench {
    void set(const char* key, bool value) { h.mac.defaults->set(QString::fromLatin1(key), value); }
    void manageWithSleepPrevention()
    {
        set("chargingManageEnabled", true);
        set("chargingSleepPreventionEnabled", true);
    }
    std::size_t held() const { return h.powerAssertions.held().size(); }

    ChargingHarness h;
};

// Inherits the bench so that simple tests can use its helpers directly, while the tests with a
// table build a separate SleepBench for each case.
class SleepPreventionTest : public testing::Test, public SleepBench {};

TEST_F(SleepPreventionTest, OneAssertionIsHeldWhileChargingTowardTheLimit)
{
    // The settings go in before the start, so that the first pass already sees them.
    manageWithSleepPrevention();
    h.start({60});
    ASSERT_EQ(held(), 1U);
    // Each entry held maps to a pair of type and name. Taking the first is valid only because of
    // the ASSERT above.
    const auto& [type, name] = h.powerAssertions.held().begin()->second;
    EXPECT_EQ(type, QStringLiteral("PreventUserIdleSystemSleep"));
    EXPECT_EQ(name, QStringLiteral("Ambrel — charging to limit"));
    EXPECT_TRUE(h.service->isPreventingSleep());

    // Another pass while still charging: it must find the assertion already held and not create a
    // second one.
    h.setBattery({70});
    EXPECT_EQ(h.powerAssertions.createCalls(), 1) << "one assertion at most";

    h.setBattery({80});
    EXPECT_EQ(held(), 0U) << "held at the limit";
    EXPECT_FALSE(h.service->isPreventingSleep());

    // The hold at 80 released the first assertion, so this is a new one, taken now that charging
    // toward the limit goes on again.
    h.setBattery({70});
    EXPECT_EQ(held(), 1U) << "sailing down is no charging";
    h.setBattery({74});
    EXPECT_EQ(held(), 1U);
    // The level stays at 74 and only the plug changes, so the release can have no other cause.
    h.setBattery({74, false});
    EXPECT_EQ(held(), 0U) << "unplugged";
}

TEST_F(SleepPreventionTest, TheAssertionGoesWhenChargingIsNoLongerWanted)
{
    struct Case {
        const char* name;
        std::function<void(SleepBench&)> act;
    };
    // Each action takes away one reason to charge or to stay awake, after the assertion has been
    // confirmed as held. The third battery value is the temperature, here 45.0 with heat
    // protection on.
    const Case cases[] = {
        {"heat pause",
         [](SleepBench& t) {
             t.set("chargingHeatProtectionEnabled", true);
             t.h.setBattery({60, true, 45.0});
         }},
        {"management off", [](SleepBench& t) { t.set("chargingManageEnabled", false); }},
        {"sleep prevention off",
         [](SleepBench& t) {
             t.set("chargingSleepPreventionEnabled", false);
             // This case asks for a new pass itself; the management case above leaves that to the
             // change of the setting.
             t.h.service->reevaluate();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A bench of its own for each case, as the changed settings and the released assertion
        // would spoil the next one.
        SleepBench t;
        t.manageWithSleepPrevention();
        t.h.start({60});
        ASSERT_EQ(t.held(), 1U);
        c.act(t);
        t.h.settle();
        EXPECT_EQ(t.held(), 0U);
        EXPECT_FALSE(t.h.service->isPreventingSleep());
    }
}

TEST_F(SleepPreventionTest, ModesWhereTheMacHoldsTheLimitReleaseTheAssertion)
{
    // The first pass runs before the helper's probe settles the mode; the mode's own decision then releases.
    struct Case {
        const char* name;
        QString report;
        ChargingCapabilityMode mode;
    };
    const Case cases[] = {
        {"firmware limit", QStringLiteral("BCLM  ok size=1 type=ui8   bytes=64"),
         ChargingCapabilityMode::firmwareLimit},
        {"no usable key", QStringLiteral("CHTE  missing"), ChargingCapabilityMode::unsupported},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SleepBench t;
        t.manageWithSleepPrevention();
        // Has to be in place before the start, because the probe made there decides the mode.
        t.h.helper.probeReport = c.report;
        t.h.start({60});
        EXPECT_EQ(t.h.service->capabilityMode(), c.mode);
        // Shows that an assertion was asked for at first, so that finding none held means it was
        // released and not that it was never wanted.
        EXPECT_GE(t.h.powerAssertions.createCalls(), 1);
        EXPECT_EQ(t.held(), 0U);
        EXPECT_FALSE(t.h.service->isPreventingSleep());
    }
}

TEST_F(SleepPreventionTest, AnAssertionRefusedIsTriedAgainOnTheNextPass)
{
    manageWithSleepPrevention();
    h.powerAssertions.failCreation(true);
    h.start({60});
    EXPECT_FALSE(h.service->isPreventingSleep());
    // How many passes the start makes is not fixed here, so the count is taken as a base; what
    // matters is that the next pass adds exactly one.
    const int tries = h.powerAssertions.createCalls();
    EXPECT_GE(tries, 1);

    h.powerAssertions.failCreation(false);
    h.setBattery({61});
    EXPECT_EQ(h.powerAssertions.createCalls(), tries + 1);
    EXPECT_TRUE(h.service->isPreventingSleep());
}

// Held at 80 with automatic discharge on, while macOS keeps charging anyway.
class InterferenceTest : public testing::Test {
protected:
    void SetUp() override
    {
        h.mac.defaults->set(QStringLiteral("chargingManageEnabled"), true);
        h.mac.defaults->set(QStringLiteral("chargingAutoDischargeEnabled"), true);
        // Starts at the limit, so the hold begins at once and 80 becomes the level that later
        // climbs are measured from.
        h.start({80});
        h.helper.takeWrites();
        h.newServiceLines();
    }
    // Returns only the writes this reading caused, since taking them also empties the helper's
    // list.
    QStringList climbTo(std::int64_t percent)
    {
        h.setBattery({percent});
        return h.helper.takeWrites();
    }

    ChargingHarness h;
};

TEST_F(InterferenceTest, ThreeLostRoundsYieldToMacOS)
{
    // What one battery reading must lead to. Trips and flags are running totals, not changes.
    struct Step {
        std::int64_t percent;
        QStringList writes;
        int trips;
        bool interference;
        bool yielded;
    };
    // 81 engages the automatic discharge (above the limit); the baseline is 80, the level of the hold's first pass.
    const Step steps[] = {
        {81, {kDischargeOn}, 0, false, false},
        {82, {kHold, kDischargeOn}, 1, true, false},
        {83, {}, 1, true, false},
        {84, {kHold, kDischargeOn}, 2, true, false},
        {86, {kDischargeOff}, 3, true, true},
        {90, {}, 3, true, true},
    };
    // The steps share one service and build on each other, so their order matters.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.percent);
        EXPECT_EQ(climbTo(s.percent), s.writes);
        EXPECT_EQ(h.service->macOSChargingInterference(), s.interference);
        EXPECT_EQ(h.service->yieldedToMacOSControls(), s.yielded);
    }
    const QStringList lines = h.newServiceLines();
    EXPECT_EQ(
        lines.filter(QStringLiteral("⚠️ battery climbed")),
        QStringList({QStringLiteral("ChargingService: ⚠️ battery climbed 80%→82% while holding charging off — "
                                    "macOS charging controls are overriding Ambrel (trip 1/3)"),
                     QStringLiteral("ChargingService: ⚠️ battery climbed 82%→84% while holding charging off — "
                                    "macOS charging controls are overriding Ambrel (trip 2/3)"),
                     QStringLiteral("ChargingService: ⚠️ battery climbed 84%→86% while holding charging off — "
                                    "macOS charging controls are overriding Ambrel (trip 3/3)")}));
    EXPECT_THAT(lines.filter(QStringLiteral("yielding")),
                ElementsAre(QStringLiteral("ChargingService: yielding to macOS charging controls after 3 lost rounds "
                                           "— releasing discharge, guidance card stays up")));

    // The 300 s re-assertion has stopped, and discharge stays refused.
    h.advance(600s);
    EXPECT_THAT(h.helper.takeWrites(), IsEmpty());

    // Unplugging ends the hold and everything with it.
    h.setBattery({90, false});
    EXPECT_FALSE(h.service->macOSChargingInterference());
    EXPECT_FALSE(h.service->yieldedToMacOSControls());
    EXPECT_THAT(h.newServiceLines().filter(QStringLiteral("interference")),
                ElementsAre(QStringLiteral("ChargingService: macOS interference cleared (hold ended)")));
}

TEST_F(InterferenceTest, AFallOfTwoPointsWhileFlaggedMeansTheHoldTookAgain)
{
    climbTo(81);
    climbTo(82);
    ASSERT_TRUE(h.service->macOSChargingInterference());
    h.newServiceLines();

    climbTo(81);
    // The trip at 82 moved the baseline there. 81 is 1 below and keeps the flag; 80 is 2 below and
    // clears it.
    EXPECT_TRUE(h.service->macOSChargingInterference()) << "one point is no fall";
    climbTo(80);
    EXPECT_FALSE(h.service->macOSChargingInterference());
    EXPECT_THAT(h.newServiceLines().filter(QStringLiteral("interference")),
                ElementsAre(QStringLiteral(
                    "ChargingService: macOS interference cleared (battery falling — hold re-established)")));
    // Trips start again from 0 at the new baseline of 80: two more lost rounds do not yield.
    climbTo(82);
    // With the trip before the fall, this is the third lost round in all. A count that had been
    // kept would have yielded here.
    climbTo(84);
    EXPECT_TRUE(h.service->macOSChargingInterference());
    EXPECT_FALSE(h.service->yieldedToMacOSControls());
}

TEST_F(InterferenceTest, NothingIsCountedOrResetWhileTheHelperIsNotRunning)
{
    climbTo(81);
    climbTo(82);
    ASSERT_TRUE(h.service->macOSChargingInterference());
    // Changing the daemon's status is not enough: the service learns of it through
    // refreshHelperStatus(), and the test goes on only once it has.
    h.services.setStatus(platform::DaemonStatus::requiresApproval);
    h.service->refreshHelperStatus();
    h.settle();
    ASSERT_FALSE(h.service->helperStatus().isRunning());

    // 90 is 8 points above the last trip's level, so it would count as a trip if the helper were
    // running.
    climbTo(90);
    h.setBattery({90, false});
    EXPECT_TRUE(h.service->macOSChargingInterference()) << "frozen, not reset by the unplug";
    EXPECT_FALSE(h.service->yieldedToMacOSControls());
}

} // namespace

// With the power manager asked on a worker, a call never waits for it, one assertion at most is on its way, and an
// answer that comes once charging toward the limit has ended is handed back at once.
TEST(SleepPreventionOnAWorker, AskedOffTheMainThreadWithOneAssertionAtMost)
{
    // Keeps each reported change in order. The other callbacks stay empty, as this test concerns
    // the assertion alone.
    struct Host final : SleepPrevention::Host {
        void preventingSleepDidChange(bool preventing) override { changes.push_back(preventing); }
        void interferenceDidChange(bool) override {}
        void reassertHold() override {}
        void decideAgain() override {}
        std::vector<bool> changes;
    } host;
    FakeMac mac;
    platform::ManualScheduler& scheduler = mac.scheduler;
    // Declared after the scheduler and before the SleepPrevention that points to it, so it is
    // destroyed between the two.
    platform::BackgroundWork work(scheduler);
    FakePowerAssertions assertions;
    SleepPrevention prevention(host, assertions, *mac.logger, &work);
    // Until neither the worker nor the hand-backs have anything left (a hand-back may queue a release).
    const auto settle = [&] {
        // Both halves are needed: waiting lets the worker finish, and running the pending
        // hand-backs may give it new work. The loop ends once a round has handed nothing back.
        do
            work.waitUntilIdle();
        while (scheduler.runPending() > 0);
    };

    prevention.updateSleepAssertion(true);
    // Comes while the first request is still unanswered, so it must see that one is on its way and
    // not ask for another.
    prevention.updateSleepAssertion(true);
    EXPECT_FALSE(prevention.isPreventingSleep()) << "held once the power manager has answered";
    settle();
    EXPECT_EQ(assertions.createCalls(), 1);
    EXPECT_TRUE(prevention.isPreventingSleep());
    EXPECT_EQ(host.changes, std::vector<bool>({true}));

    prevention.updateSleepAssertion(false);
    // No longer preventing right after the call, before settle(); the wait that follows lets the
    // release itself get through.
    EXPECT_FALSE(prevention.isPreventingSleep());
    settle();
    EXPECT_TRUE(assertions.held().empty());

    // Wanted, then not, before the answer: the assertion it brings is released and never reported.
    prevention.updateSleepAssertion(true);
    prevention.updateSleepAssertion(false);
    settle();
    EXPECT_EQ(assertions.createCalls(), 2);
    EXPECT_TRUE(assertions.held().empty());
    EXPECT_FALSE(prevention.isPreventingSleep());
    // The true and false come from the first round. The second one adds neither, since its
    // assertion never counted as held.
    EXPECT_EQ(host.changes, std::vector<bool>({true, false}));
}
