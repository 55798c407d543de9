/*
 * Records battery levels at hand-written times and checks the time-to-empty estimate drawn from
 * them, along with which samples are kept. An estimate needs a falling level and at least two
 * minutes between the oldest and the newest sample.
 */
#include "battery/DischargeSamples.h"

#include <gtest/gtest.h>

using namespace battery;

namespace {

using std::chrono::minutes;
using std::chrono::seconds;

TEST(DischargeSamples, EstimatesFromTheRateBetweenOldestAndNewest)
{
    DischargeSamples samples;
    samples.record(80, minutes(0));
    samples.record(79, minutes(3));
    // One percent in 3 minutes, so 79 percent lasts 79 * 3 = 237 minutes.
    EXPECT_EQ(samples.estimateTimeToEmptyMinutes(79), 237);
}

TEST(DischargeSamples, GivesNoEstimateWithoutADropOrOverLessThanTwoMinutes)
{
    DischargeSamples samples;
    EXPECT_EQ(samples.estimateTimeToEmptyMinutes(80), std::nullopt);
    samples.record(80, minutes(0));
    // The level did drop; the span is one second short of two minutes.
    samples.record(79, seconds(119));
    EXPECT_EQ(samples.estimateTimeToEmptyMinutes(79), std::nullopt);

    DischargeSamples rising;
    rising.record(50, minutes(0));
    rising.record(51, minutes(5));
    EXPECT_EQ(rising.estimateTimeToEmptyMinutes(51), std::nullopt);
}

TEST(DischargeSamples, ARepeatedLevelAddsNothingAndOldSamplesLeaveByAge)
{
    DischargeSamples samples;
    samples.record(80, seconds(0));
    samples.record(80, seconds(30));
    ASSERT_EQ(samples.samples().size(), 1u);

    samples.record(79, seconds(900));
    EXPECT_EQ(samples.samples().front().percent, 80) << "exactly 900 s old stays";
    // The first sample is now 901 s old and leaves; 79 and 78 remain.
    samples.record(78, seconds(901));
    EXPECT_EQ(samples.samples().front().percent, 79);
    EXPECT_EQ(samples.samples().size(), 2u);
}

TEST(DischargeSamples, ZeroPercentLeftIsAValidEstimate)
{
    DischargeSamples samples;
    samples.record(2, minutes(0));
    samples.record(0, minutes(4));
    // An estimate of 0 minutes must stay distinct from nullopt, which means no estimate.
    EXPECT_EQ(samples.estimateTimeToEmptyMinutes(0), 0);
}

} // namespace
