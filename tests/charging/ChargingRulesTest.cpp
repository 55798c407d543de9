/*
 * Checks the charging rules with tables of inputs and expected results: whether to allow charging,
 * when to discharge, when to prevent sleep, and which limit to hand to the firmware or to macOS.
 * The allow rule gets its memory as an argument and hands it back in its result. Inputs usually
 * start from one managed set with a setting or two changed, so a row shows the effect of that
 * change.
 */
#include "charging/ChargingRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace charging;
using namespace charging::rules;

namespace {

// The defaults matter to the expected numbers: a limit of 80, sailing on with a band of 5, and the
// override and both kinds of discharge off.
Inputs managed()
{
    Inputs inputs;
    inputs.manageEnabled = true;
    return inputs;
}

struct AllowCase {
    const char* name;
    Inputs inputs;
    std::int64_t percent;
    double temperature;
    bool plugged;
    // The limit flag from the previous decision. It separates sailing down from charging up: at 79
    // with the flag set charging stays held, without it charging goes on.
    bool reachedBefore;
    Allow expected;
};

TEST(ChargingRules, AllowRuleHoldsSailsAndPausesForHeat)
{
    // Ordered comparisons with NaN are false, so a rule that paused unless the temperature was
    // below the threshold would pause here; the row using this value rules that out.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Inputs noSailing = managed();
    noSailing.sailingModeEnabled = false;
    Inputs limit100 = managed();
    limit100.limitPercent = 100;
    Inputs override = managed();
    // The override moves the target to 100 and keeps the band of 5: 95 is still held, 94 charges.
    override.chargeLimitOverrideActive = true;
    Inputs heat = managed();
    heat.heatProtectionEnabled = true;
    Inputs unmanaged;

    // The reached flag survives unplugging: at 85 without the adapter charging is allowed yet
    // still counts as reached, and that is why plugging in again at 78 holds instead of topping up
    // to 80. Turning management off, by contrast, clears it.
    const std::vector<AllowCase> cases = {
        {"management off allows and forgets the limit", unmanaged, 95, 30, true, true, {true, false, false}},
        {"reaching 80 holds", managed(), 80, 30, true, false, {false, false, true}},
        {"sailing keeps the hold at 79", managed(), 79, 30, true, true, {false, false, true}},
        {"sailing keeps the hold at 75", managed(), 75, 30, true, true, {false, false, true}},
        {"sailing ends at 74", managed(), 74, 30, true, true, {true, false, false}},
        {"below the limit before reaching it charges", managed(), 79, 30, true, false, {true, false, false}},
        {"sailing off resumes at 79", noSailing, 79, 30, true, true, {true, false, true}},
        {"limit 100 holds at 100", limit100, 100, 30, true, false, {false, false, true}},
        {"override charges past the limit", override, 99, 30, true, false, {true, false, false}},
        {"override holds at 100", override, 100, 30, true, false, {false, false, true}},
        {"override sails down to 95", override, 95, 30, true, true, {false, false, true}},
        {"override resumes below 95", override, 94, 30, true, true, {true, false, false}},
        {"unplugged above the limit allows and stays reached", managed(), 85, 30, false, true, {true, false, true}},
        {"replugged at 78 after that stays held", managed(), 78, 30, true, true, {false, false, true}},
        {"heat at the threshold pauses", heat, 50, 38.0, true, false, {false, true, false}},
        {"heat pause keeps the reached flag", heat, 90, 38.0, true, true, {false, true, true}},
        {"just below the heat threshold charges", heat, 50, 37.9, true, false, {true, false, false}},
        {"an unreadable temperature never pauses", heat, 50, nan, true, false, {true, false, false}},
        {"heat never pauses unplugged", heat, 50, 45.0, false, false, {true, false, false}},
    };
    for (const AllowCase& c : cases) {
        const Allow got = shouldAllowCharging(c.inputs, c.percent, c.temperature, c.plugged, c.reachedBefore);
        EXPECT_EQ(got.allow, c.expected.allow) << c.name;
        EXPECT_EQ(got.heatPause, c.expected.heatPause) << c.name;
        EXPECT_EQ(got.hasReachedLimit, c.expected.hasReachedLimit) << c.name;
    }
}

TEST(ChargingRules, DischargeRuleRunsAboveTheLimitOrWhenForced)
{
    Inputs automatic = managed();
    automatic.autoDischargeEnabled = true;
    Inputs forced = managed();
    forced.forceDischargeActive = true;
    Inputs forcedUnmanaged = forced;
    forcedUnmanaged.manageEnabled = false;
    Inputs automaticOverride = automatic;
    automaticOverride.chargeLimitOverrideActive = true;

    // The limit itself is the release point: 81 discharges, 80 does not. Forcing drops that
    // comparison, so 40 still discharges, but neither kind runs without the adapter or with
    // management off.
    const struct {
        const char* name;
        Inputs inputs;
        std::int64_t percent;
        bool plugged;
        bool expected;
    } cases[] = {
        {"automatic engages above the limit", automatic, 81, true, true},
        {"automatic releases at the limit", automatic, 80, true, false},
        {"automatic needs the adapter", automatic, 90, false, false},
        {"the override keeps automatic off", automaticOverride, 100, true, false},
        {"forced runs below the limit", forced, 40, true, true},
        {"forced needs the adapter", forced, 40, false, false},
        {"management off never discharges", forcedUnmanaged, 90, true, false},
        {"nothing switched on never discharges", managed(), 95, true, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shouldDischarge(c.inputs, c.percent, c.plugged), c.expected) << c.name;
}

TEST(ChargingRules, SleepIsPreventedOnlyWhileChargingTowardTheLimitOnAC)
{
    Inputs on = managed();
    on.sleepPreventionEnabled = true;
    // The one combination that prevents sleep. Each line below takes away a single condition,
    // which shows that each is necessary.
    EXPECT_TRUE(shouldPreventSleep(on, true, true));
    EXPECT_FALSE(shouldPreventSleep(on, false, true));
    EXPECT_FALSE(shouldPreventSleep(on, true, false));
    EXPECT_FALSE(shouldPreventSleep(managed(), true, true));
}

TEST(ChargingRules, FirmwareTargetsFollowTheLimitWithinTheirRanges)
{
    const auto with = [](std::int64_t limit, bool sailing = true, std::int64_t threshold = 5) {
        Inputs inputs = managed();
        inputs.limitPercent = limit;
        inputs.sailingModeEnabled = sailing;
        inputs.sailingThresholdPercent = threshold;
        return inputs;
    };
    Inputs unmanaged = with(80);
    unmanaged.manageEnabled = false;
    Inputs override = with(80);
    override.chargeLimitOverrideActive = true;

    // The BCLM target is three below the limit but not under 50: 80 gives 77, while 52 would give
    // 49 and is raised to 50. The band reaches down from the limit by the threshold, kept between
    // 2 and 20, and its top is at least 50, so a limit of 45 gives 50 and 45. A lower end of 0
    // means the band is off.
    const struct {
        const char* name;
        Inputs inputs;
        std::int64_t bclm;
        Band band;
    } cases[] = {
        {"limit 80", with(80), 77, {80, 75}},
        {"limit 52 clamps BCLM at 50", with(52), 50, {52, 47}},
        {"limit 100 holds at 97 and switches the band off", with(100), 97, {100, 0}},
        {"management off", unmanaged, 100, {100, 0}},
        {"override", override, 100, {100, 0}},
        {"threshold 1 widens to 2", with(80, true, 1), 77, {80, 78}},
        {"threshold 30 narrows to 20", with(80, true, 30), 77, {80, 60}},
        {"sailing off gives width 2", with(80, false), 77, {80, 78}},
        {"limit 45 raises the band to 50", with(45), 50, {50, 45}},
        {"limit 99 is the highest band", with(99), 96, {99, 94}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(firmwareLimitTarget(c.inputs), c.bclm) << c.name;
        EXPECT_EQ(firmwareManagedBand(c.inputs), c.band) << c.name;
    }
}

TEST(ChargingRules, SnappingPicksTheNearestOfferedLimitAndTheLargerOnATie)
{
    const std::vector<std::int64_t> none;
    // 82 is two away from 80 and three from 85, so it goes down; 85 is five from both 80 and 90,
    // so it goes up. In the last row neither 60 nor 70 may be set, and the result is 80 as with an
    // empty list.
    const struct {
        std::int64_t limit;
        std::vector<std::int64_t> offered;
        std::int64_t expected;
    } cases[] = {
        {82, none, 80},
        {83, none, 85},
        {100, none, 100},
        {50, none, 80},
        {85, {80, 90}, 90},
        {85, {90, 80}, 90}, // unsorted as macOS may list them
        {84, {90, 80}, 80},
        // Values macOS refuses to set are never chosen.
        {60, {60, 70, 90}, 90},
        {60, {60, 70}, 80},
    };
    for (const auto& c : cases)
        EXPECT_EQ(snapToOfferedLimit(c.limit, c.offered), c.expected) << "limit " << c.limit;
}

TEST(ChargingRules, NativeDecisionLiftsDisablesOrSetsTheSnappedLimit)
{
    const auto with = [](bool manage, std::int64_t limit, bool override = false) {
        Inputs inputs;
        inputs.manageEnabled = manage;
        inputs.limitPercent = limit;
        inputs.chargeLimitOverrideActive = override;
        return inputs;
    };
    // Management off comes first, even with the override on, then the override, then the limit.
    // The limit is judged after snapping, so 98 becomes 100 and ends up as no limit at all.
    const struct {
        const char* name;
        Inputs inputs;
        std::vector<std::int64_t> offered;
        NativeDecision expected;
    } cases[] = {
        {"override lifts the limit once", with(true, 80, true), {}, NativeDecision::temporarilyDisabled()},
        {"management off disables", with(false, 80, true), {}, NativeDecision::disabled()},
        {"a limit of 100 disables", with(true, 100), {}, NativeDecision::disabled()},
        {"82 snaps to 80", with(true, 82), {}, NativeDecision::limit(80)},
        {"98 snaps to 100, which disables", with(true, 98), {}, NativeDecision::disabled()},
        {"85 between 80 and 90 takes 90", with(true, 85), {80, 90}, NativeDecision::limit(90)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nativeDecision(c.inputs, c.offered), c.expected) << c.name;
}

} // namespace
