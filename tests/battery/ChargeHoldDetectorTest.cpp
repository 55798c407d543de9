/*
 * Feeds ChargeHoldDetector::update a plugged-in state, a charging state, a percentage, a flag and
 * a time offset written by hand, so no test waits on a real clock. The detector carries its wait
 * from one call to the next, so the order and the times of the calls within a test matter.
 */
#include "battery/ChargeHoldDetector.h"

#include <gtest/gtest.h>

using namespace battery;

namespace {

using std::chrono::seconds;

TEST(ChargeHoldDetector, OptimizedChargingConfirmsAtOnce)
{
    ChargeHoldDetector detector;
    const ChargeHoldDetector::Outcome outcome = detector.update(true, false, 80, true, seconds(5));
    EXPECT_TRUE(outcome.isHolding);
    EXPECT_EQ(outcome.heldForSeconds, 0);
}

TEST(ChargeHoldDetector, WithoutTheFlagTheCandidacyMustLast90Seconds)
{
    ChargeHoldDetector detector;
    EXPECT_FALSE(detector.update(true, false, 80, false, seconds(0)).isHolding);
    // heldForSeconds already counts while the hold is unconfirmed: 89 - 0 = 89, one second short.
    const ChargeHoldDetector::Outcome early = detector.update(true, false, 80, false, seconds(89));
    EXPECT_FALSE(early.isHolding);
    EXPECT_EQ(early.heldForSeconds, 89);
    // The step from 80 to 81 percent does not restart the wait, which still runs from 0.
    EXPECT_TRUE(detector.update(true, false, 81, false, seconds(90)).isHolding);

    // Charging clears the hold at once, and the next candidacy waits its 90 s again.
    EXPECT_FALSE(detector.update(true, true, 81, false, seconds(100)).isHolding);
    // The wait starts at this reading, not at the charging one at 100: 219 - 130 = 89 is too
    // early, 220 - 130 = 90 confirms.
    EXPECT_FALSE(detector.update(true, false, 81, false, seconds(130)).isHolding);
    EXPECT_FALSE(detector.update(true, false, 81, false, seconds(219)).isHolding);
    EXPECT_TRUE(detector.update(true, false, 81, false, seconds(220)).isHolding);
}

TEST(ChargeHoldDetector, OnlyPluggedInNotChargingBetween50And96)
{
    struct Case {
        const char* name;
        bool pluggedIn;
        bool charging;
        std::int64_t percent;
        bool holding;
    } const cases[] = {
        {"97 % is full enough", true, false, 97, false},
        {"96 % is the top of the range", true, false, 96, true},
        {"50 % is the bottom of the range", true, false, 50, true},
        {"49 % is below it", true, false, 49, false},
        {"charging is no hold", true, true, 80, false},
        {"on battery is no hold", false, false, 80, false},
    };
    for (const Case& c : cases) {
        // A new detector for each row keeps a wait from leaking into the next one; the flag is
        // true, so the 90 s play no part.
        ChargeHoldDetector detector;
        EXPECT_EQ(detector.update(c.pluggedIn, c.charging, c.percent, true, seconds(0)).isHolding, c.holding) << c.name;
    }
}

} // namespace
