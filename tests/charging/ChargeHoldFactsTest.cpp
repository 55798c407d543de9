/*
 * Checks two small pieces of logic without a running service: isConfirmedHold, which judges a
 * plain set of facts, and LimitHitAnnouncer, which remembers whether a plug session has had its
 * announcement. The hold cases start from facts that count as a hold and alter one detail or a
 * few, so a wrong result points to that detail. The announcer cases depend on the order of
 * notePlugged and claim, because each call can change what the next claim returns.
 */
#include "charging/ChargeHoldFacts.h"
#include "charging/LimitHitAnnouncer.h"

#include <gtest/gtest.h>

#include <functional>

using namespace charging;

namespace {

using Mode = ChargingCapabilityMode;

// Managed, plugged in at the limit, every control confirmed: each case takes one fact away or changes the mode.
ChargeHoldFacts held(std::function<void(ChargeHoldFacts&)> change = {})
{
    ChargeHoldFacts f;
    f.manageEnabled = true;
    f.batteryKnown = true;
    f.isCharging = true;
    f.percent = 80;
    // Equal to percent, which is the boundary: 80 at a limit of 80 counts as reached, 79 does not.
    f.effectiveLimit = 80;
    f.mode = Mode::inhibitKeys;
    f.helperRunning = true;
    // All the confirmations are set, though inhibit keys needs just the pause. A case can then
    // switch the mode alone and still hold, or withdraw the one confirmation its mode depends on.
    f.chargingPauseConfirmed = true;
    f.firmwareLimitConfirmed = true;
    f.firmwareManagedConfirmed = true;
    f.nativeLimitApplied = true;
    // Runs last so that the case overrides the values above. An empty std::function tests false,
    // which leaves held() without an argument unchanged.
    if (change) change(f);
    return f;
}

TEST(ChargeHoldFactsTest, OnlyAHoldItsControlConfirmedCounts)
{
    struct Case {
        const char* name;
        ChargeHoldFacts facts;
        bool holding;
    };
    // A discharge replaces the pause confirmation when it is both ours and confirmed. Heat pause
    // lifts the need to reach the limit, so 50 percent against 80 still holds, but the pause
    // itself must be confirmed as before.
    const Case cases[] = {
        {"inhibit keys, pause confirmed", held(), true},
        {"management off", held([](auto& f) { f.manageEnabled = false; }), false},
        {"battery service gone", held([](auto& f) { f.batteryKnown = false; }), false},
        {"on battery", held([](auto& f) { f.isCharging = false; }), false},
        {"below the limit", held([](auto& f) { f.percent = 79; }), false},
        {"below the limit, heat pause", held([](auto& f) { f.percent = 50, f.heatPaused = true; }), true},
        {"pause not yet confirmed", held([](auto& f) { f.chargingPauseConfirmed = false; }), false},
        {"our discharge confirmed instead",
         held([](auto& f) { f.chargingPauseConfirmed = false, f.dischargingByUs = true, f.dischargeConfirmed = true; }),
         true},
        {"a discharge confirmed that is not ours",
         held([](auto& f) { f.chargingPauseConfirmed = false, f.dischargeConfirmed = true; }), false},
        {"helper not running", held([](auto& f) { f.helperRunning = false; }), false},
        {"unknown mode counts as inhibit keys", held([](auto& f) { f.mode = Mode::unknown; }), true},
        {"firmware limit confirmed", held([](auto& f) { f.mode = Mode::firmwareLimit; }), true},
        {"firmware limit unconfirmed",
         held([](auto& f) { f.mode = Mode::firmwareLimit, f.firmwareLimitConfirmed = false; }), false},
        {"firmware band unconfirmed",
         held([](auto& f) { f.mode = Mode::firmwareManaged, f.firmwareManagedConfirmed = false; }), false},
        {"macOS limit needs no helper", held([](auto& f) { f.mode = Mode::nativeLimit, f.helperRunning = false; }),
         true},
        {"macOS limit failed", held([](auto& f) { f.mode = Mode::nativeLimit, f.nativeLimitFailed = true; }), false},
        {"macOS limit never applied", held([](auto& f) { f.mode = Mode::nativeLimit, f.nativeLimitApplied = false; }),
         false},
        {"unsupported", held([](auto& f) { f.mode = Mode::unsupported; }), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isConfirmedHold(c.facts), c.holding) << c.name;
}

TEST(LimitHitAnnouncerTest, AnnouncesOncePerPlugSession)
{
    LimitHitAnnouncer announcer;
    announcer.notePlugged(true);
    EXPECT_TRUE(announcer.claim());
    EXPECT_FALSE(announcer.claim()) << "the hold regained in the same session";
    announcer.notePlugged(true);
    EXPECT_FALSE(announcer.claim()) << "still plugged in";
    // The repeated unplugged pass must do no harm: the next plugged pass still opens exactly one
    // new session.
    announcer.notePlugged(false);
    announcer.notePlugged(false);
    announcer.notePlugged(true);
    EXPECT_TRUE(announcer.claim()) << "plugged in again after an unplug";
}

TEST(LimitHitAnnouncerTest, AnUnplugBeforeAnyPluggedPassStartsNoSession)
{
    LimitHitAnnouncer announcer;
    // A new announcer can be claimed before it has heard about the plug at all. The unplugged pass
    // that follows must not hand out a second claim; that takes a plugged pass after it.
    EXPECT_TRUE(announcer.claim());
    announcer.notePlugged(false);
    EXPECT_FALSE(announcer.claim());
}

} // namespace
