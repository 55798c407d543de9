/*
 * Follows battery samples on their way to the chart: each sample gets a charging state, equal
 * neighbours form runs, short runs are absorbed, and the rest become intervals with a start, an
 * end and a draining flag. Further tests cover which samples a range shows, when a placeholder
 * replaces the chart and how the caption words the history. Samples are written as minutes after
 * one fixed start and in time order, so an expected edge can be read as a minute plus or minus a
 * margin.
 */
#include "ui/insights/model/ChargeIntervals.h"

#include <gtest/gtest.h>

namespace {

using insights::LevelSample;

const QDateTime kStart(QDate(2026, 3, 5), QTime(8, 0), QTimeZone::utc());

QDateTime at(double minutes)
{
    // Minutes may be fractional, as the ones from spanning() are; the product is cut to whole
    // milliseconds.
    return kStart.addMSecs(static_cast<qint64>(minutes * 60'000));
}

// A plugged-in sample (plugged true) at a minute, charging when `charging`.
LevelSample plugged(double minute, int pct, bool charging = true)
{
    return {at(minute), pct, charging, true};
}
LevelSample unplugged(double minute, int pct)
{
    return {at(minute), pct, false, false};
}

TEST(ChargeStates, FollowTheLevelWhilePluggedAndStartFromTheFlags)
{
    const std::vector<LevelSample> samples{
        unplugged(0, 50),
        plugged(1, 50, false),             // first plugged-in sample, not charging: draining
        plugged(2, 50, false),             // equal level keeps the state
        plugged(3, 51, false),             // a rise is charging whatever the flag says
        plugged(4, 50),                    // a fall is draining
        plugged(30, 50, false),            // after a gap over 900 s, judged by the flags again
        {at(31), 60, true, std::nullopt},  // an old row: charging counts as plugged in
        {at(32), 60, false, std::nullopt}, // an old row not charging counts as unplugged
    };
    // No value means unplugged, true draining and false charging. The sample at minute 31 has no
    // plugged flag but counts as plugged in, and its rise from 50 to 60 makes it charging.
    const std::vector<insights::SampleState> expected{std::nullopt, true, true, false, true, true, false, std::nullopt};
    EXPECT_EQ(insights::sampleStates(samples), expected);
}

TEST(ChargeStates, RunsBreakAtStateChangesGapsAndUnpluggedSamples)
{
    // From minute 1 to 20 there are 1140 s, more than the 900 s limit, so two charging samples
    // still fall into separate runs. The unplugged sample at index 4 belongs to no run.
    const std::vector<LevelSample> samples{plugged(0, 50),  plugged(1, 51),    plugged(20, 52),
                                           plugged(21, 51), unplugged(22, 51), plugged(23, 52)};
    const auto states = insights::sampleStates(samples);
    // A run is its first index, its last index and the draining flag. The leading colons are
    // needed because testing::Test has a member named Run that would be found first.
    EXPECT_EQ(insights::stateRuns(int(samples.size()), states, samples, 900),
              (std::vector<::Run>{{0, 1, false}, {2, 2, false}, {3, 3, true}, {5, 5, false}}));
    EXPECT_EQ(insights::stateRuns(100, states, samples, 900).size(), 4u) << "a count past the end is bounded";
    EXPECT_TRUE(insights::stateRuns(0, states, samples, 900).empty());
}

TEST(ChargeIntervals, AShortDrainingDipIsAbsorbedIntoTheChargingAroundIt)
{
    std::vector<LevelSample> samples;
    int pct = 40;
    for (int m = 0; m <= 30; ++m)
        samples.push_back(plugged(m, pct++));
    // The loop left pct at 71 after storing 70, so this sample is 69: a fall, and therefore one
    // draining sample between two long charging runs.
    samples.push_back(plugged(31, pct - 2)); // one sample 1 % lower
    for (int m = 32; m <= 62; ++m)
        samples.push_back(plugged(m, pct++));
    const auto intervals = insights::chargeIntervals(samples, 24);
    // One interval means that the dip was relabelled and joined to both sides. The outer ends lie
    // 150 s beyond the first and last samples.
    EXPECT_EQ(intervals, (std::vector<ChargeInterval>{{at(0).addSecs(-150), at(62).addSecs(150), false}}));
}

TEST(ChargeIntervals, EdgesSitAtMidpointsOrAMarginBeyondTheOuterSample)
{
    // An edge lies halfway to the neighbouring sample if that is near enough: for samples at 10
    // and 20 minutes, at 15. Across a hole of 20 minutes, over the 900 s limit, it lies 150 s
    // beyond the outer sample instead. In the last case the level peaks at minute 20 and falls by
    // 30, so both runs meet at 25 with no space or overlap between them.
    const struct {
        const char* name;
        std::vector<LevelSample> samples;
        std::vector<ChargeInterval> expected;
    } cases[] = {
        {"a 20-minute hole splits the plugged-in period",
         {plugged(0, 50), plugged(1, 51), plugged(2, 52), plugged(22, 53), plugged(23, 54), plugged(24, 55)},
         {{at(0).addSecs(-150), at(2).addSecs(150), false}, {at(22).addSecs(-150), at(24).addSecs(150), false}}},
        {"a lone plugged-in sample between unplugged ones 10 minutes away",
         {unplugged(0, 50), plugged(10, 50), unplugged(20, 50)},
         {{at(5), at(15), false}}},
        {"on the adapter at 100 % and not charging: draining",
         {plugged(0, 100, false), plugged(5, 100, false), plugged(10, 100, false), plugged(15, 100, false),
          plugged(20, 100, false)},
         {{at(0).addSecs(-150), at(20).addSecs(150), true}}},
        {"two long runs share their boundary",
         {plugged(0, 50), plugged(10, 60), plugged(20, 70), plugged(30, 69), plugged(40, 68), plugged(50, 67)},
         {{at(0).addSecs(-150), at(25), false}, {at(25), at(50).addSecs(150), true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto intervals = insights::chargeIntervals(c.samples, 24);
        EXPECT_EQ(intervals, c.expected);
    }
    EXPECT_TRUE(insights::chargeIntervals({}, 24).empty());
}

TEST(ChargeIntervals, AShortRunTouchingNoNeighbourStays)
{
    // A single plugged-in sample with unplugged samples around it 20 minutes away: nothing to join.
    const std::vector<LevelSample> samples{unplugged(0, 50), plugged(20, 50, false), unplugged(40, 50)};
    // The neighbours are 1200 s away, so both edges use the 150 s margin. The resulting
    // five-minute run is short but has no adjoining run to take its label from, so it is kept.
    const auto intervals = insights::chargeIntervals(samples, 24);
    EXPECT_EQ(intervals, (std::vector<ChargeInterval>{{at(20).addSecs(-150), at(20).addSecs(150), true}}));
    EXPECT_TRUE(insights::anyDraining(intervals));
}

TEST(ChargeIntervals, RelabellingStopsAfterSixPasses)
{
    // Alternating one-sample runs, each touching its neighbours: six re-labellings leave the later ones apart.
    std::vector<LevelSample> samples;
    int pct = 50;
    for (int m = 0; m < 20; ++m) {
        // Levels go 51, 50, 51 and so on: the first sample is charging by its flag, then falls and
        // rises alternate, which gives 20 runs.
        pct += m % 2 == 0 ? 1 : -1;
        samples.push_back(plugged(m, pct));
    }
    const auto intervals = insights::chargeIntervals(samples, 24);
    // Six passes remove one interval each, so 14 remain. A different pass limit changes this
    // number.
    EXPECT_EQ(intervals.size(), 20u - 6u);
}

TEST(ChargeInterval, IdIsTheStartInSecondsAndTheDrainingFlag)
{
    // The end is left empty because the id does not contain it. Whole seconds still carry a
    // decimal, and the half second below must show, or two starts within one second would share an
    // id.
    EXPECT_EQ((ChargeInterval{QDateTime::fromSecsSinceEpoch(1700000000), {}, true}.id()),
              QStringLiteral("1700000000.0-true"));
    EXPECT_EQ((ChargeInterval{QDateTime::fromMSecsSinceEpoch(1700000000500), {}, false}.id()),
              QStringLiteral("1700000000.5-false"));
}

std::vector<LevelSample> spanning(double hours, int count = 20)
{
    std::vector<LevelSample> samples;
    // Spreads the samples evenly from 0 to exactly `hours`, so the span is the argument itself.
    // The count must be at least 2, since the step divides by count - 1. Multiplying by the double
    // first avoids integer division.
    for (int i = 0; i < count; ++i)
        samples.push_back(unplugged(hours * 60 * i / (count - 1), 50));
    return samples;
}

TEST(LevelHistory, ChartOrPlaceholderByRangeAndSpan)
{
    // The pairs close in on the limits: 3 hours is enough for the day range, and for six hours the
    // limit lies between 2.05 and 2.1.
    const struct {
        BatteryLevelRange range;
        double hours;
        bool chart;
    } cases[] = {
        {BatteryLevelRange::day, 2.9, false},         {BatteryLevelRange::day, 3.0, true},
        {BatteryLevelRange::sixHours, 2.1, true},     {BatteryLevelRange::sixHours, 2.05, false},
        {BatteryLevelRange::twelveHours, 2.5, false}, {BatteryLevelRange::fortnight, 0.4, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(insights::showsLevelChart(c.range, spanning(c.hours)), c.chart) << c.hours;
    // A single sample spans no time, so it gets the placeholder.
    EXPECT_FALSE(insights::showsLevelChart(BatteryLevelRange::day, {unplugged(0, 50)}));
}

TEST(LevelHistory, CaptionTexts)
{
    // Numbers are rounded to the nearest: 5.4 hours reads 5, 23.6 reads 24, and 36 hours, or 1.5
    // days, reads 2 days. A result of one changes the wording, to "1 hour" in the short-history
    // text and to "the last hour" or "the last day" without a number in the other.
    const struct {
        BatteryLevelRange range;
        double hours;
        const char* caption;
    } cases[] = {
        {BatteryLevelRange::week, 5.4, "Only 5 hours of history so far: the 7-day view fills in over the next week."},
        {BatteryLevelRange::fortnight, 3.2,
         "Only 3 hours of history so far: the 14-day view fills in over the next two weeks."},
        {BatteryLevelRange::week, 1.4, "Only 1 hour of history so far: the 7-day view fills in over the next week."},
        {BatteryLevelRange::day, 23.6, "Battery charge over the last 24 hours."},
        {BatteryLevelRange::fortnight, 36, "Battery charge over the last 2 days."},
        {BatteryLevelRange::week, 30, "Battery charge over the last day."},
        {BatteryLevelRange::sixHours, 5.6, "Battery charge over the last 6 hours."},
        {BatteryLevelRange::sixHours, 1.2, "Battery charge over the last hour."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(insights::historyExplanation(c.range, spanning(c.hours)), QString::fromUtf8(c.caption)) << c.hours;
}

TEST(LevelHistory, ShortRangesCountBackFromTheLastSample)
{
    // A day of hourly samples that ended 5 hours before the reload: 6 h still shows the 6 hours before the last.
    std::vector<LevelSample> day;
    for (int h = 0; h <= 19; ++h)
        day.push_back(unplugged(h * 60.0, 50));
    const auto six = insights::levelSamplesForRange(BatteryLevelRange::sixHours, day, {});
    // The last sample is at hour 19, so the range starts at hour 13 and both ends count: 13 to 19
    // makes seven.
    ASSERT_EQ(six.size(), 7u);
    EXPECT_EQ(six.front().ts, at(13 * 60));
    EXPECT_EQ(insights::levelSamplesForRange(BatteryLevelRange::day, day, {}), day);
    // The week reads only the third argument, the longer history. That is empty here, and the
    // day's samples do not stand in for it.
    EXPECT_TRUE(insights::levelSamplesForRange(BatteryLevelRange::week, day, {}).empty());
    EXPECT_EQ(insights::historySpanHours({}), 0);
}

} // namespace
