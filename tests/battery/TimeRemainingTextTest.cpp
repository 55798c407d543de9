/*
 * Checks the text shown for the remaining time, from inputs built by two small helpers. Plugged in
 * at 100 % gives the infinity sign at once; otherwise the system's time is used, and an estimate
 * from the level takes its place when there is none. On battery a sample estimate goes before
 * both. The last two cases test the charging estimate and the time left when the battery drains on
 * the adapter.
 */
#include "battery/TimeRemainingText.h"

#include <gtest/gtest.h>

#include <limits>

using namespace battery;

namespace {

struct TextCase {
    const char* name;
    TimeRemainingText::Input input;
    const char* expected;
};

// -1 means the system is still estimating, and nullopt means the key is absent. Both lead to the
// estimate from the level.
TimeRemainingText::Input pluggedIn(std::int64_t percent, std::optional<std::int64_t> timeToFull = -1)
{
    TimeRemainingText::Input input;
    input.isPluggedIn = true;
    input.percent = percent;
    input.timeToFullChargeMinutes = timeToFull;
    return input;
}

TimeRemainingText::Input onBattery(std::int64_t percent, std::optional<std::int64_t> timeToEmpty = -1,
                                   std::optional<std::int64_t> sampleEstimate = std::nullopt)
{
    TimeRemainingText::Input input;
    input.percent = percent;
    input.timeToEmptyMinutes = timeToEmpty;
    input.sampleEstimateMinutes = sampleEstimate;
    return input;
}

TEST(TimeRemainingText, FollowsTheSystemEstimateThenTheFallbacks)
{
    // Charging takes 1.2 minutes a percent: at 80 % the missing 20 make 24 minutes. The estimate
    // on battery is not proportional to the level, with 150 minutes at 50 % but 6 at 10 %. Results
    // below a minute are shown as 1m.
    const TextCase cases[] = {
        {"plugged in at 100 % is infinite", pluggedIn(100), "∞"},
        {"plugged in at 80 % while estimating", pluggedIn(80), "24m"},
        {"plugged in at 50 % while estimating", pluggedIn(50), "1h 0m"},
        {"plugged in at 99 % while estimating", pluggedIn(99), "1m"},
        {"plugged in at 70 % is exactly 36 minutes", pluggedIn(70), "36m"},
        {"plugged in at 0 % is two hours", pluggedIn(0), "2h 0m"},
        {"plugged in without the key", pluggedIn(80, std::nullopt), "24m"},
        {"plugged in with the system's time to full", pluggedIn(80, 95), "1h 35m"},
        {"plugged in at 100 % ignores the time to full", pluggedIn(100, 30), "∞"},
        {"on battery at 50 % while estimating", onBattery(50), "2h 30m"},
        {"on battery at 100 % while estimating", onBattery(100), "5h 1m"},
        {"on battery at 10 % while estimating", onBattery(10), "6m"},
        {"on battery at 0 % while estimating", onBattery(0), "1m"},
        {"time to empty of 59", onBattery(50, 59), "59m"},
        {"time to empty of 60", onBattery(50, 60), "1h 0m"},
        {"time to empty of 125", onBattery(50, 125), "2h 5m"},
        {"time to empty of 0 falls back to the level", onBattery(50, 0), "2h 30m"},
        {"the sample estimate wins over the system", onBattery(79, 125, 237), "3h 57m"},
        {"a sample estimate of 0 is shown as 1m", onBattery(0, 125, 0), "1m"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(TimeRemainingText::forInput(c.input), QString::fromUtf8(c.expected)) << c.name;
}

// The expected value uses integers only: at 70 % it is 30 * 6 / 5 = 36. A floating-point product
// just under 36 would be cut to 35 and fail.
TEST(TimeRemainingText, ChargingEstimateUsesRealArithmetic)
{
    // (100 − p) × 1.2 truncated, never a product rounded down below the exact integer.
    for (std::int64_t percent = 0; percent <= 99; ++percent)
        EXPECT_EQ(TimeRemainingText::chargingEstimateMinutes(percent),
                  std::max<std::int64_t>((100 - percent) * 6 / 5, 1))
            << percent;
}

TEST(TimeRemainingText, DrainOnACNeedsARealDrainAndRemainingCapacity)
{
    // 3000 mAh at 500 mA last 6 hours. A drain of exactly 50 mA is still too small to count.
    EXPECT_EQ(TimeRemainingText::drainOnAC(3000, -500.0), QStringLiteral("6h 0m"));
    EXPECT_EQ(TimeRemainingText::drainOnAC(3000, -45.0), std::nullopt);
    EXPECT_EQ(TimeRemainingText::drainOnAC(3000, -50.0), std::nullopt);
    EXPECT_EQ(TimeRemainingText::drainOnAC(0, -500.0), std::nullopt);
    // The maximum divided by 51 and multiplied by 60 minutes is about 1.08e19, more than a 64-bit
    // signed integer holds, so there is no text.
    EXPECT_EQ(TimeRemainingText::drainOnAC(std::numeric_limits<std::int64_t>::max(), -51.0), std::nullopt)
        << "too long to count";
}

} // namespace
