/*
 * Drives one GATTAttemptPolicy through made-up connection histories and checks which gate it then
 * shows, how long its back-offs last and what each event forgives. No Bluetooth stack or real
 * clock is involved: the tests hand the policy its events, and a time wherever it needs one. A
 * typical path asks for an attempt, keeps the number it returns, reports a connect, failure or
 * time-out, then asks the gate again at a chosen second. The event order matters, because a
 * connect wipes strikes and an attempt made inside a back-off is turned away. The last test pins
 * the wording of the log lines.
 */
#include "devices/GATTAttemptPolicy.h"

#include <gtest/gtest.h>

#include <vector>

using namespace devices;

namespace {

using Gate = GATTAttemptPolicy::Gate;

const QUuid kPeripheral = QUuid::fromString(QStringLiteral("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0"));
// A second identity, for checking that what happens to one peripheral leaves another alone.
const QUuid kOther = QUuid::fromString(QStringLiteral("11111111-2222-3333-4444-555555555555"));
// Second zero for the tests. A fixed UTC instant keeps the expected end times exact and
// independent of the machine's clock and time zone.
const QDateTime kStart = QDateTime::fromSecsSinceEpoch(1'750'000'000, Qt::UTC);

GATTAttemptPolicy::Candidate candidate(bool isKnown, const QUuid& id = kPeripheral)
{
    // The two flags in the middle are the live session and the connecting-or-connected state, in
    // that order. Both are false here, so only the policy's own memory can hold this candidate
    // back.
    return {id, false, false, isKnown};
}

QDateTime at(double seconds)
{
    // Works in milliseconds so that tests can ask for fractions such as 70.5 s, and accepts
    // negative values for events before kStart.
    return kStart.addMSecs(static_cast<qint64>(seconds * 1000));
}

// An attempt at `t` that times out 10 s later; the attempt must pass the gate.
GATTAttemptPolicy::Timeout timeOut(GATTAttemptPolicy& policy, bool isKnown, const QDateTime& t)
{
    // The attempt is recorded as pending under a number, and the time-out has to quote that number
    // to count. The back-off runs from the time-out, not from the attempt: strike 1 at t ends at t
    // + 10 + 60 s.
    const auto attempt = policy.attempt(candidate(isKnown), t);
    EXPECT_EQ(attempt.gate, Gate::pass);
    return policy.onConnectTimeout(kPeripheral, attempt.number, isKnown, t.addSecs(10));
}

TEST(GATTAttemptPolicy, TheGateHoldsBackByTheFirstRuleInItsOrder)
{
    const bool unconfirmed = false;
    // A connect forgives strikes and a time-out needs an attempt past any flap back-off, so the two back-offs never
    // hold at once: one policy with three strikes (240 s, and rejected), one with three flaps (120 s). Both then
    // show no Battery Service as a locked phone (60 s).
    GATTAttemptPolicy timedOut;
    // Each round attempts at -10 s and times out at 0 s, so the third strike's 240 s end exactly
    // at second 240. Without the nudge, the second attempt would fall inside the first back-off
    // and fail the gate check in timeOut.
    for (int i = 0; i < 3; ++i) {
        if (i > 0) timedOut.onClassicConnectNudge(); // lifts the back-off, keeps the strikes
        timeOut(timedOut, unconfirmed, at(-10));
    }
    timedOut.onNoBatteryService(kPeripheral, false, true, at(0));
    GATTAttemptPolicy flapping;
    // Three links of one second each, without a reading, back off 30, 60 and then 120 s, counted
    // from second 0. No attempt is needed, since a connect is reported to the policy and not gated
    // by it.
    for (int i = 0; i < 3; ++i) {
        flapping.onConnected(kPeripheral, at(-1));
        flapping.onDisconnected(kPeripheral, unconfirmed, true, at(0));
    }
    flapping.onNoBatteryService(kPeripheral, false, true, at(0));

    // The seconds sit on the edges where one rule gives way to the next. At 1 s the timed-out
    // policy is under all three holds and shows the 60 s one; at 60 s the 240 s back-off shows; at
    // 240 s only the rejection is left. The flapping policy was never rejected, so it passes at
    // 120 s.
    const struct {
        const GATTAttemptPolicy& policy;
        double seconds;
        Gate expected;
    } steps[] = {{timedOut, 1, Gate::noBatteryCooldown}, {timedOut, 60, Gate::timeoutCooldown},
                 {timedOut, 239, Gate::timeoutCooldown}, {timedOut, 240, Gate::rejected},
                 {flapping, 1, Gate::noBatteryCooldown}, {flapping, 60, Gate::flapCooldown},
                 {flapping, 119, Gate::flapCooldown},    {flapping, 120, Gate::pass}};
    for (const auto& step : steps) {
        const auto& policy = step.policy;
        EXPECT_EQ(policy.gate(candidate(unconfirmed), at(step.seconds)), step.expected) << step.seconds;
        // A live session and a connecting peripheral come before every cooldown.
        EXPECT_EQ(policy.gate({kPeripheral, true, true, false}, at(step.seconds)), Gate::liveSession);
        EXPECT_EQ(policy.gate({kPeripheral, false, true, false}, at(step.seconds)), Gate::connectingOrConnected);
    }
    const GATTAttemptPolicy& policy = timedOut;
    // A rejected but known peripheral passes.
    EXPECT_EQ(policy.gate(candidate(true), at(240)), Gate::pass);

    // A pending attempt comes after a live session and before the peripheral's own state.
    GATTAttemptPolicy fresh;
    // Unlike gate(), which only looks, attempt() also makes the peripheral pending when it passes.
    // The checks below depend on that.
    EXPECT_EQ(fresh.attempt(candidate(false), kStart).number, 1);
    EXPECT_EQ(fresh.gate({kPeripheral, false, true, false}, kStart), Gate::pending);
    EXPECT_EQ(fresh.gate({kPeripheral, true, false, false}, kStart), Gate::liveSession);
    EXPECT_EQ(fresh.attempt(candidate(false), kStart).gate, Gate::pending);
    // Pending is kept per peripheral, so an attempt on one does not hold up another.
    EXPECT_EQ(fresh.gate(candidate(false, kOther), kStart), Gate::pass);
}

TEST(GATTAttemptPolicy, TimeoutBackoffsDoubleToAnHourAndAConnectStartsAgain)
{
    GATTAttemptPolicy policy;
    QDateTime t = kStart;
    // The wait is 60 s doubled per earlier strike: strike 6 gives 1920 s, and strike 7 would give
    // 3840 s but is held at 3600 s.
    for (const int expected : {60, 120, 240, 480, 960, 1920, 3600, 3600}) {
        const auto timeout = timeOut(policy, true, t);
        EXPECT_TRUE(timeout.acted);
        EXPECT_FALSE(timeout.rejected);
        EXPECT_EQ(timeout.backoffSeconds, expected);
        const QDateTime end = t.addSecs(10 + expected);
        EXPECT_EQ(policy.timeoutCooldownUntil(kPeripheral), end);
        // One millisecond before the end still blocks, while the next round attempts at the end
        // itself and has to pass. Together they pin the boundary exactly.
        EXPECT_EQ(policy.gate(candidate(true), end.addMSecs(-1)), Gate::timeoutCooldown);
        t = end; // in force only while the end lies after now
    }
    // The count goes on past the ceiling: strikes 7 and 8 both wait 3600 s but are counted
    // separately.
    EXPECT_EQ(policy.consecutiveTimeouts(kPeripheral), 8);
    policy.onConnected(kPeripheral, t);
    EXPECT_EQ(policy.consecutiveTimeouts(kPeripheral), 0);
    EXPECT_EQ(policy.timeoutCooldownUntil(kPeripheral), std::nullopt);
    EXPECT_EQ(timeOut(policy, true, t.addSecs(20)).backoffSeconds, 60);
    // A huge strike count must still give the ceiling, so the doubling may not overflow on the way
    // there.
    EXPECT_EQ(GATTAttemptPolicy::timeoutBackoffSeconds(1'000'000), 3600);
}

TEST(GATTAttemptPolicy, AnUnconfirmedPeripheralThatTimesOutStaysRejectedAfterItsBackoff)
{
    GATTAttemptPolicy policy;
    const auto timeout = timeOut(policy, false, kStart);
    EXPECT_TRUE(timeout.rejected);
    EXPECT_EQ(timeout.strike, 1);
    EXPECT_EQ(timeout.backoffSeconds, 60);
    // The back-off ended at second 70, so an hour later only the rejection can be holding the
    // peripheral. It has no end time of its own.
    EXPECT_EQ(policy.gate(candidate(false), at(3'600)), Gate::rejected);
    // The stack reporting the cancel of that never-connected attempt as a disconnect forgives nothing.
    const auto disconnect = policy.onDisconnected(kPeripheral, false, true, at(11));
    EXPECT_FALSE(disconnect.clearedRejection);
    EXPECT_FALSE(disconnect.flap);
    EXPECT_EQ(policy.gate(candidate(false), at(3'600)), Gate::rejected);
}

TEST(GATTAttemptPolicy, ALateTimeoutOfAnOlderAttemptChangesNothing)
{
    GATTAttemptPolicy policy;
    const int first = policy.attempt(candidate(false), kStart).number;
    EXPECT_TRUE(policy.onConnectFailed(kPeripheral, false)); // 2 s in: rejected, "blacklisted"
    // The count returned covers time-out back-offs only. This peripheral was rejected without one,
    // so the result is 0, yet the rejection is lifted and the next attempt passes.
    EXPECT_EQ(policy.onClassicConnectNudge(), 0);
    const auto second = policy.attempt(candidate(false), at(2));
    ASSERT_EQ(second.gate, Gate::pass);
    // Numbers go on rising after a failed attempt. That is how a late time-out of the first is
    // told apart from one of the second.
    EXPECT_EQ(second.number, first + 1);

    // Comparing with a full copy shows that the stale time-out adds no strike, back-off or
    // rejection and leaves the second attempt pending.
    const GATTAttemptPolicy before = policy;
    EXPECT_FALSE(policy.onConnectTimeout(kPeripheral, first, false, at(10)).acted);
    EXPECT_EQ(policy, before);
    EXPECT_TRUE(policy.isPending(kPeripheral));
    // This one quotes the pending number, so it counts: strike 1, with a back-off until second 72.
    // The attempt at second 100 is past that, and it goes in as known because the peripheral is
    // now rejected.
    EXPECT_TRUE(policy.onConnectTimeout(kPeripheral, second.number, false, at(12)).acted);
    // Once no longer pending (connected, failed, stopped), its own time-out does nothing either.
    const auto third = policy.attempt(candidate(true), at(100));
    policy.onConnected(kPeripheral, at(101));
    EXPECT_FALSE(policy.onConnectTimeout(kPeripheral, third.number, true, at(110)).acted);
    EXPECT_FALSE(policy.onConnectFailed(kPeripheral, true)); // known: "will retry next tick"
}

TEST(GATTAttemptPolicy, ASystemConnectedPeripheralHasItsLongBackoffCutTo60Seconds)
{
    GATTAttemptPolicy policy;
    EXPECT_EQ(policy.capTimeoutBackoff(kPeripheral, 60, kStart), std::nullopt); // no back-off
    // All five attempts start at kStart and time out at second 10. The nudge between them clears
    // the way without resetting the strikes, which is how strike 5 is reached without waiting out
    // the earlier back-offs.
    for (int i = 0; i < 5; ++i) {
        if (i > 0) policy.onClassicConnectNudge();
        timeOut(policy, true, kStart);
    }
    // Strike 5: 960 s from kStart + 10; 60 s later 900 s are left.
    const auto cut = policy.capTimeoutBackoff(kPeripheral, 60, at(70));
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->fromSeconds, 900);
    EXPECT_EQ(cut->toSeconds, 60);
    // The new end is counted from the moment of the cut: 70 + 60 = 130, in place of 970.
    EXPECT_EQ(policy.timeoutCooldownUntil(kPeripheral), at(130));
    // Only the wait is shortened. The strikes stay, so a further time-out would carry on from
    // strike 5.
    EXPECT_EQ(policy.consecutiveTimeouts(kPeripheral), 5);
    EXPECT_EQ(gatt::backoffCutLine(QStringLiteral("BT Keyboard"), cut->fromSeconds, cut->toSeconds),
              QStringLiteral("GATTBatterySource: 'BT Keyboard' is system-connected — timeout backoff cut from 900s to "
                             "60s"));
    // Not longer than the ceiling any more: left alone. A fraction of a second is truncated.
    EXPECT_EQ(policy.capTimeoutBackoff(kPeripheral, 60, at(70.5)), std::nullopt);
    // At 70.5 s, 59.5 s remain, which is within a ceiling of 60 but above one of 30. The cut then
    // reports 59 as its starting value.
    EXPECT_EQ(policy.capTimeoutBackoff(kPeripheral, 30, at(70.5))->fromSeconds, 59);
}

TEST(GATTAttemptPolicy, FlapBackoffsDoubleToTheirCeilingForKnownAndUnconfirmedPeripherals)
{
    // Both kinds start at 30 s and double, but a known peripheral stops at 120 s, while an
    // unconfirmed one goes on to 600 s, where the sixth flap would otherwise give 960 s.
    const struct {
        bool isKnown;
        std::vector<int> backoffs;
    } cases[] = {{true, {30, 60, 120, 120}}, {false, {30, 60, 120, 240, 480, 600, 600}}};
    for (const auto& c : cases) {
        GATTAttemptPolicy policy;
        QDateTime t = kStart;
        for (std::size_t i = 0; i < c.backoffs.size(); ++i) {
            // A connect clears time-out strikes but must leave the flap count alone. Otherwise
            // each round here would be flap 1 and the back-off would never grow.
            policy.onConnected(kPeripheral, t);
            const auto disconnect = policy.onDisconnected(kPeripheral, c.isKnown, true, t.addMSecs(3'240));
            // Has to be an ASSERT, since the lines below dereference the optional.
            ASSERT_TRUE(disconnect.flap) << i;
            EXPECT_EQ(disconnect.flap->count, static_cast<int>(i) + 1);
            EXPECT_EQ(disconnect.flap->backoffSeconds, c.backoffs[i]) << c.isKnown << " flap " << i + 1;
            EXPECT_EQ(policy.flapCooldownUntil(kPeripheral), t.addMSecs(3'240).addSecs(c.backoffs[i]));
            t = t.addSecs(1'000);
        }
        // A reading forgives the flapping.
        policy.onBatteryReading(kPeripheral);
        EXPECT_EQ(policy.flapCount(kPeripheral), 0);
        EXPECT_EQ(policy.flapCooldownUntil(kPeripheral), std::nullopt);
    }
}

TEST(GATTAttemptPolicy, OnlyARealSessionLiftsARejection)
{
    // To lift a rejection, a link must have been connected, still be wanted by the source, not
    // have ended for lack of a Battery Service, and have lasted 5 s or given a reading. The rows
    // each break or just meet one of these conditions. A flap is the wanted link that fails only
    // the last one, such as 4.9 s with no reading.
    const struct {
        const char* what;
        bool connect;
        double seconds;
        bool reading;
        bool noBatteryService;
        bool requested;
        bool flap;
        bool cleared;
    } cases[] = {
        {"cancelled pending connect", false, 0, false, false, true, false, false},
        {"link of exactly 5.0 s", true, 5.0, false, false, true, false, true},
        {"link of 4.9 s without reading", true, 4.9, false, false, true, true, false},
        {"short link with a reading", true, 1.0, true, false, true, false, true},
        {"reading without a connect", false, 0, true, false, true, false, false},
        {"source no longer requested", true, 60, false, false, false, false, false},
        {"no Battery Service, cancelled by the source", true, 1.0, false, true, true, false, false},
    };
    for (const auto& c : cases) {
        GATTAttemptPolicy policy;
        policy.onServiceDiscoveryFailed(kPeripheral); // rejected
        // The events follow the order of a real link, with the connect first, because it starts
        // the clock that the disconnect measures against.
        if (c.connect) policy.onConnected(kPeripheral, kStart);
        if (c.reading) policy.onBatteryReading(kPeripheral);
        // Passed as known, so it sets a cooldown and adds no rejection; the one under test comes
        // from the failed discovery above.
        if (c.noBatteryService) policy.onNoBatteryService(kPeripheral, true, false, kStart);
        const auto disconnect = policy.onDisconnected(kPeripheral, false, c.requested, at(c.seconds));
        EXPECT_EQ(disconnect.flap.has_value(), c.flap) << c.what;
        EXPECT_EQ(disconnect.clearedRejection, c.cleared) << c.what;
        EXPECT_EQ(policy.isRejected(kPeripheral), !c.cleared) << c.what;
        EXPECT_EQ(disconnect.gaveReading, c.reading) << c.what;
        EXPECT_EQ(disconnect.wasNoBatteryServiceLink, c.noBatteryService) << c.what;
        // Without a connect there is no start time, and the length is 0 whatever second the
        // disconnect comes at.
        EXPECT_DOUBLE_EQ(disconnect.sessionSeconds, c.connect ? c.seconds : 0) << c.what;
    }
}

TEST(GATTAttemptPolicy, NoBatteryServiceCoolsDownKnownPeripheralsAndPhonesAndRejectsTheRest)
{
    using gatt::NoBatteryServiceOutcome;
    // Being known outranks being a phone: a known phone gets the plain cooldown. An unconfirmed
    // phone gets the same 60 s but is also listed as waiting for its first read, and an
    // unconfirmed device of another kind is rejected with no cooldown.
    const struct {
        bool wasKnown;
        bool isPhone;
        NoBatteryServiceOutcome outcome;
    } cases[] = {{true, false, NoBatteryServiceOutcome::cooldown},
                 {true, true, NoBatteryServiceOutcome::cooldown},
                 {false, true, NoBatteryServiceOutcome::cooldownFirstRead},
                 {false, false, NoBatteryServiceOutcome::skipping}};
    for (const auto& c : cases) {
        GATTAttemptPolicy policy;
        EXPECT_EQ(policy.onNoBatteryService(kPeripheral, c.wasKnown, c.isPhone, kStart), c.outcome);
        const bool skipped = c.outcome == NoBatteryServiceOutcome::skipping;
        EXPECT_EQ(policy.noBatteryCooldownUntil(kPeripheral),
                  skipped ? std::nullopt : std::optional<QDateTime>(at(60)));
        EXPECT_EQ(policy.isRejected(kPeripheral), skipped);
        EXPECT_EQ(policy.lockedMobileCandidates().count(kPeripheral),
                  c.outcome == NoBatteryServiceOutcome::cooldownFirstRead ? 1u : 0u);
    }
    GATTAttemptPolicy policy;
    policy.onNoBatteryService(kPeripheral, false, true, kStart);
    // Finding the service ends the wait, so the phone leaves the list of locked candidates.
    policy.onBatteryServiceFound(kPeripheral);
    EXPECT_TRUE(policy.lockedMobileCandidates().empty());
}

TEST(GATTAttemptPolicy, TheNudgeLiftsRejectionsAndTimeoutBackoffsButStrikesGoOn)
{
    GATTAttemptPolicy policy;
    timeOut(policy, false, kStart);
    policy.onServiceDiscoveryFailed(kOther);
    // Two peripherals are freed but 1 is returned, because kOther was rejected without a time-out
    // back-off.
    EXPECT_EQ(policy.onClassicConnectNudge(), 1);
    EXPECT_EQ(policy.gate(candidate(false), at(11)), Gate::pass);
    EXPECT_EQ(policy.gate(candidate(false, kOther), at(11)), Gate::pass);
    // One second after the first time-out, where the back-off would have run to second 70. The
    // strike is 2 and not 1, so a nudge buys a new try without a clean slate.
    EXPECT_EQ(timeOut(policy, false, at(11)).strike, 2);
    EXPECT_EQ(gatt::nudgeLiftedLine(1),
              QStringLiteral("GATTBatterySource: connect nudge lifted timeout backoff for 1 peripheral(s)"));
}

TEST(GATTAttemptPolicy, ManualRefreshLiftsTheCooldownsOfKnownAndWaitingPeripheralsOnly)
{
    const QUuid phone = QUuid::fromString(QStringLiteral("22222222-2222-3333-4444-555555555555"));
    GATTAttemptPolicy policy;
    // Known: a flap back-off and a time-out back-off with its strike; the stranger the same; the phone waits.
    for (const QUuid& id : {kPeripheral, kOther}) {
        // The flap comes first because a connect would wipe the strike. Its 30 s back-off ends at
        // second 31, so the attempt at second 100 passes and its time-out can add the second
        // cooldown.
        policy.onConnected(id, kStart);
        policy.onDisconnected(id, true, true, at(1));
        const auto attempt = policy.attempt({id, false, false, true}, at(100));
        policy.onConnectTimeout(id, attempt.number, true, at(110));
    }
    policy.onNoBatteryService(phone, false, true, kStart);

    // The set passed in decides who counts as known here; the flags given with earlier events do
    // not matter. kOther was reported as known above but is missing from the set, so it keeps its
    // cooldowns.
    const auto refresh = policy.onManualRefresh({kPeripheral});
    // Two for kPeripheral (flap and time-out) and one for the waiting phone. The call takes no
    // time, so the flap back-off that ended at second 31 is counted as well.
    EXPECT_EQ(refresh.liftedCooldowns, 3);
    EXPECT_EQ(refresh.peripherals, 2);
    EXPECT_EQ(gatt::manualRefreshLine(refresh),
              QStringLiteral("GATTBatterySource: manual refresh — lifted 3 cooldown(s) across 2 peripheral(s)"));
    // Without the refresh, the time-out back-off would hold until second 170.
    EXPECT_EQ(policy.gate(candidate(true), at(111)), Gate::pass);
    EXPECT_EQ(policy.consecutiveTimeouts(kPeripheral), 0);
    EXPECT_EQ(policy.flapCount(kPeripheral), 1); // flap counts are not touched
    EXPECT_EQ(policy.gate(candidate(true, phone), at(1)), Gate::pass);
    EXPECT_EQ(policy.gate(candidate(true, kOther), at(111)), Gate::timeoutCooldown);
    EXPECT_EQ(policy.consecutiveTimeouts(kOther), 1);

    const auto empty = GATTAttemptPolicy().onManualRefresh({});
    EXPECT_EQ(empty.liftedCooldowns, 0);
    EXPECT_EQ(empty.peripherals, 0);
}

TEST(GATTAttemptPolicy, BluetoothStateChangesAndStopForgetWhatTheyName)
{
    // Builds the same history afresh for each block, so that what one event forgets cannot leak
    // into the next check.
    const auto prepared = [] {
        GATTAttemptPolicy policy;
        policy.onConnected(kPeripheral, kStart);
        policy.onDisconnected(kPeripheral, false, true, at(1)); // one flap
        policy.onConnected(kPeripheral, at(100));               // a session running
        policy.onServiceDiscoveryFailed(kPeripheral);           // rejected
        policy.onNoBatteryService(kOther, false, true, kStart); // a phone waiting
        // Passes the gate because the phone's 60 s cooldown is over by second 100. Made any
        // earlier than second 60, the attempt would be turned away and nothing would be pending.
        policy.attempt(candidate(false, kOther), at(100));      // pending
        return policy;
    };
    {
        GATTAttemptPolicy policy = prepared();
        // Losing the permission drops pending attempts and rejections but keeps the flap history.
        policy.onBluetoothUnauthorized();
        EXPECT_FALSE(policy.isPending(kOther));
        EXPECT_FALSE(policy.isRejected(kPeripheral));
        EXPECT_EQ(policy.flapCount(kPeripheral), 1);
        EXPECT_TRUE(policy.flapCooldownUntil(kPeripheral));
        // The session clock survived: a drop 2 s later is a flap.
        EXPECT_TRUE(policy.onDisconnected(kPeripheral, false, true, at(102)).flap);
    }
    {
        GATTAttemptPolicy policy = prepared();
        policy.onBluetoothPoweredOff();
        EXPECT_FALSE(policy.isPending(kOther));
        EXPECT_EQ(policy.flapCount(kPeripheral), 0);
        EXPECT_EQ(policy.flapCooldownUntil(kPeripheral), std::nullopt);
        // Power-off discards the session clock along with the flaps, so the disconnect that
        // follows finds no session to measure: 0 s instead of 2.
        EXPECT_DOUBLE_EQ(policy.onDisconnected(kPeripheral, false, true, at(102)).sessionSeconds, 0);
        EXPECT_EQ(policy.lockedMobileCandidates().size(), 1u);
    }
    {
        GATTAttemptPolicy policy = prepared();
        policy.onStopped();
        EXPECT_FALSE(policy.isPending(kOther));
        EXPECT_FALSE(policy.isRejected(kPeripheral));
        EXPECT_TRUE(policy.lockedMobileCandidates().empty());
        EXPECT_EQ(policy.flapCount(kPeripheral), 1);
        // Stopping empties the list of waiting phones, yet the cooldown of the same phone stays,
        // as does the flap count. A stop is therefore no way around a back-off.
        EXPECT_TRUE(policy.noBatteryCooldownUntil(kOther));
    }
}

TEST(GATTAttemptPolicy, LogLinesOfTheConnectionControl)
{
    const QString keyboard = QStringLiteral("BT Keyboard");
    // The identifier is shown as its first eight hex digits in upper case, enough to tell
    // peripherals apart in a log.
    EXPECT_EQ(gatt::attemptLine(QStringLiteral("system-connected"), keyboard, kPeripheral),
              QStringLiteral("GATTBatterySource: system-connected 'BT Keyboard' [0F1E2D3C...]"));
    // A peripheral without a name is logged as '?'.
    EXPECT_EQ(gatt::timeoutLine(QStringLiteral("known-reconnect"), std::nullopt, 2, 120),
              QStringLiteral("GATTBatterySource: known-reconnect connection timeout for '?' (strike 2, backing off "
                             "120s)"));
    EXPECT_EQ(gatt::connectedLine(true, keyboard), QStringLiteral("GATTBatterySource: ✅ reconnected to 'BT Keyboard'"));
    EXPECT_EQ(gatt::connectedLine(false, keyboard), QStringLiteral("GATTBatterySource: ✅ connected to 'BT Keyboard'"));
    EXPECT_EQ(gatt::connectFailedLine(keyboard, std::nullopt, true),
              QStringLiteral("GATTBatterySource: Connection attempt failed for 'BT Keyboard' (unknown) — will retry "
                             "next tick"));
    // The line break inside the error text comes out as a visible \n, so one event stays one log
    // line. The last argument says whether the peripheral is known, which picks between a retry
    // and "blacklisted".
    EXPECT_EQ(gatt::connectFailedLine(keyboard, QStringLiteral("Peer removed\npairing"), false),
              QStringLiteral("GATTBatterySource: Connection attempt failed for 'BT Keyboard' (Peer removed\\npairing) "
                             "— blacklisted"));
    // No error text means the link ended in an orderly way, which is logged as "clean".
    EXPECT_EQ(gatt::disconnectedLine(keyboard, std::nullopt),
              QStringLiteral("GATTBatterySource: 'BT Keyboard' disconnected (clean)"));
    // The values are the flap count, the link's length in seconds and the back-off. The length is
    // shown with one decimal, so 3.24 becomes 3.2.
    EXPECT_EQ(gatt::flapLine(keyboard, {1, 3.24, 30}),
              QStringLiteral("GATTBatterySource: 'BT Keyboard' flapping (1×, dropped after 3.2s before any reading) — "
                             "backing off 30s"));
    EXPECT_EQ(gatt::nudgeLine(QStringLiteral("AirPods")),
              QStringLiteral("GATTBatterySource: classic-BT connect nudge (AirPods) — immediate tick"));
}

} // namespace
