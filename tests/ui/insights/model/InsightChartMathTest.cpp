/*
 * Pins the numbers behind two charts: the trend chart's value range, axis dates and nearest point,
 * and the level chart's time domain, buckets, bars, gaps and marks. Inputs are built as second
 * offsets from one aligned time, and results are turned back into offsets, so an expected value
 * can be checked by hand. The level chart cases build on one another: the domain sets the span,
 * the span and window set the bucket width, and the width decides where bars stand and which holes
 * are filled. The current time is passed in as an argument, so no case depends on the clock.
 */
#include "ui/insights/model/InsightChartMath.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using insights::LevelSample;

// A time on a whole multiple of 900 s, and so of 360 s too, so bucket edges fall on round offsets from it.
constexpr double kAligned = 1'800'000'000.0;

QDateTime at(double offsetSeconds)
{
    return insights::fromSeconds(kAligned + offsetSeconds);
}
// The last field stays unset, so a case that needs a plugged state builds its sample by hand.
LevelSample level(double offsetSeconds, int pct, bool charging = false)
{
    return {at(offsetSeconds), pct, charging, std::nullopt};
}
// The inverse of at(), which lets bar times be compared as plain numbers.
std::vector<double> offsetsOf(const std::vector<LevelSample>& bars)
{
    std::vector<double> offsets;
    for (const LevelSample& bar : bars)
        offsets.push_back(insights::toSeconds(bar.ts) - kAligned);
    return offsets;
}

TEST(TrendChart, ValueRangePadsTheSpreadOrOneEitherSide)
{
    // An empty list still gets a range of non-zero height. Equal values have no spread, so 1 is
    // added on either side. For 4000 to 5000 the padding is 15 % of the spread, 150 on each side.
    EXPECT_EQ(insights::trendYDomain({}), (insights::ValueRange{0, 1}));
    EXPECT_EQ(insights::trendYDomain({5000, 5000}), (insights::ValueRange{4999, 5001}));
    EXPECT_EQ(insights::trendYDomain({5000, 4000}), (insights::ValueRange{3850, 5150}));
}

TEST(TrendChart, AxisDatesSpreadOverTheSeriesKeepingBothEnds)
{
    const auto points = [](int count) {
        std::vector<TrendPoint> series;
        for (int i = 0; i < count; ++i)
            series.push_back({at(i * 86400.0), double(i), std::nullopt, std::nullopt});
        return series;
    };
    // Each point lies a whole number of days from kAligned, so dividing by 86400 gives back its
    // index in the series.
    const auto indices = [](const std::vector<QDateTime>& dates) {
        std::vector<int> out;
        for (const QDateTime& date : dates)
            out.push_back(int((insights::toSeconds(date) - kAligned) / 86400));
        return out;
    };
    EXPECT_EQ(indices(insights::axisDates(points(5), 5)), (std::vector<int>{0, 1, 2, 3, 4}));
    // Seven points and five labels make a step of 6 / 4 = 1.5, so the positions 0, 1.5, 3, 4.5 and
    // 6 round to 0, 2, 3, 5 and 6. Halves go up: rounding to even would pick 4 instead of 5.
    EXPECT_EQ(indices(insights::axisDates(points(7), 5)), (std::vector<int>{0, 2, 3, 5, 6}));
    EXPECT_EQ(indices(insights::axisDates(points(9), 5)), (std::vector<int>{0, 2, 4, 6, 8}));
    EXPECT_TRUE(insights::axisDates(points(7), 0).empty());
    // With one label there is no step to compute, as the divisor count - 1 would be zero; the
    // first date is taken.
    EXPECT_EQ(indices(insights::axisDates(points(7), 1)), (std::vector<int>{0}));
}

TEST(TrendChart, NearestPointTiesGoToTheEarlierInTheList)
{
    // The list is deliberately out of time order. Both of the first two points are 100 s from
    // at(0), and the winner is the one listed first although it is later in time.
    const std::vector<TrendPoint> points{{at(100), 2, {}, {}}, {at(-100), 1, {}, {}}, {at(300), 3, {}, {}}};
    EXPECT_EQ(insights::nearestTrendPoint(points, at(0))->value, 2);
    EXPECT_EQ(insights::nearestTrendPoint(points, at(1e6))->value, 3); // right of the plot: the nearest in time
    EXPECT_EQ(insights::nearestTrendPoint({}, at(0)), std::nullopt);

    const std::vector<LevelSample> bars{level(0, 50), level(900, 60)};
    // The middle between the bars belongs to the earlier one. One second further on, the distances
    // are 451 s and 449 s and the second bar wins.
    EXPECT_EQ(insights::nearestBar(bars, at(450)), 0u);
    EXPECT_EQ(insights::nearestBar(bars, at(451)), 1u);
    EXPECT_EQ(insights::nearestBar({}, at(0)), std::nullopt);
}

TEST(LevelChart, DomainEndsAtThePresentOrALaterSample)
{
    EXPECT_EQ(insights::levelChartDomain({}, 24, at(0)), (insights::LevelDomain{kAligned - 86400, kAligned}));
    // The later sample moves the end 600 s past the present. The start is the later of the first
    // sample and the end minus the window: 24 h would reach back before the first sample, so -3600
    // stands, while half an hour gives 600 - 1800 = -1200.
    const std::vector<LevelSample> samples{level(-3600, 50), level(600, 50)};
    EXPECT_EQ(insights::levelChartDomain(samples, 24, at(0)), (insights::LevelDomain{kAligned - 3600, kAligned + 600}));
    EXPECT_EQ(insights::levelChartDomain(samples, 0.5, at(0)),
              (insights::LevelDomain{kAligned - 1200, kAligned + 600}));
}

TEST(LevelChart, BucketWidthsPerRange)
{
    // A 168-hour span is 604800 s, and 5520 s is the smallest whole minute that splits it into no
    // more than 110 widths, since 110 × 5460 is only 600600. Short spans stop at a minimum that
    // depends on the window: 900 s for 24 hours, 360 s for 6 and 12.
    const struct {
        double windowHours;
        double spanHours;
        double width;
    } cases[] = {
        {6, 6, 360},       {12, 12, 420}, {24, 24, 900}, {168, 168, 5520},
        {336, 336, 11040}, {24, 2, 900},  {6, 2, 360},   {12, 0, 360}, // shorter histories narrow down to the minimum
    };
    // The function takes the span in seconds first and the window in hours second, the reverse of
    // the table's order.
    for (const auto& c : cases)
        EXPECT_EQ(insights::bucketWidthSeconds(c.spanHours * 3600, c.windowHours), c.width) << c.windowHours;
}

TEST(LevelChart, BarsAverageTheirBucketAndChargeWhenAnySampleDoes)
{
    const struct {
        const char* name;
        std::vector<int> levels;
        int pct;
    } cases[] = {{"40.5 rounds up", {40, 41}, 41}, {"40.33 rounds down", {40, 40, 41}, 40}};
    for (const auto& c : cases) {
        std::vector<LevelSample> samples;
        // Only the first sample charges, which is enough to mark the whole bar as charging.
        for (std::size_t i = 0; i < c.levels.size(); ++i)
            samples.push_back(level(10.0 + double(i), c.levels[i], i == 0));
        // The samples lie 10 to 12 s after a bucket edge, so they share one bucket.
        const auto bars = insights::levelBars(samples, 24, at(12));
        ASSERT_EQ(bars.size(), 1u) << c.name;
        EXPECT_EQ(bars[0].pct, c.pct) << c.name;
        EXPECT_TRUE(bars[0].charging) << c.name;
        EXPECT_EQ(bars[0].plugged, std::nullopt);
    }
    // A lone sample skips the averaging: it keeps its own time, 5 s and not the bucket's middle at
    // 450 s, and its plugged state.
    const std::vector<LevelSample> one{{at(5), 70, false, true}};
    EXPECT_EQ(insights::levelBars(one, 24, at(100)), one) << "a single sample is its own bar";
}

TEST(LevelChart, FillPassBridgesShortHolesAndCarriesThePresentsBucket)
{
    // A bar stands at its bucket's middle, held inside the domain. In the first case, bucket 3 has
    // its middle at 3150 but the domain ends at 2710, so the bar stands there. That sample also
    // lies at the end, yet it counts because its bucket began at 2700; the one at 1800 sits on the
    // edge of a bucket that the domain does not reach.
    const struct {
        const char* name;
        double windowHours;
        std::vector<LevelSample> samples;
        double now;
        std::vector<double> bars; // offsets of the bars from the first bucket's start
    } cases[] = {
        // 900-s buckets with samples in buckets 0 and 3: 1 is filled, 2 is not (1800 s from 0).
        {"one hole bridged at 900 s", 24, {level(0, 50), level(2710, 52)}, 2710, {450, 1350, 2710}},
        // 360-s buckets with samples in 0 and 4: 1 and 2 are filled, 3 is not.
        {"two holes bridged at 360 s", 6, {level(0, 50), level(1450, 52)}, 1450, {180, 540, 900, 1450}},
        {"the present's bucket carries the last level", 24, {level(0, 50), level(900, 51)}, 1900, {450, 1350, 1900}},
        {"not once the present has moved on", 24, {level(0, 50), level(900, 51)}, 2800, {450, 1350}},
        {"a sample exactly at the domain's end is left out", 24, {level(0, 50), level(1800, 51)}, 1800, {450}},
        {"a first bar's middle before the domain stands at its start",
         24,
         {level(600, 50), level(1500, 51)},
         1500,
         {600, 1350}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bars = insights::levelBars(c.samples, c.windowHours, at(c.now));
        EXPECT_EQ(offsetsOf(bars), c.bars);
    }
    // The filled bar repeats 50 and does not interpolate towards 52.
    const auto filled = insights::levelBars({level(0, 50), level(2710, 52)}, 24, at(2710));
    EXPECT_EQ(filled[1].pct, 50) << "a filled bucket takes the previous bucket's average";
}

TEST(LevelChart, ADamagedHistoryStaysWithinTheBarLimit)
{
    // The fixed seed makes a failing round repeatable.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> offset(-3e9, 3e9);
    std::uniform_int_distribution<int> pct(-500, 500);
    for (int round = 0; round < 200; ++round) {
        std::vector<LevelSample> samples;
        const int count = 2 + round % 40;
        // Times are unsorted and spread over about 95 years either way, every seventh sample falls
        // on the same instant, and levels go far outside 0 to 100. The bar limit has to hold for
        // all of this, because each bar costs drawing work.
        for (int i = 0; i < count; ++i)
            samples.push_back(level(i % 7 == 3 ? 0.0 : offset(random), pct(random), i % 2 == 0));
        // The rounds cycle through a long window, a short one and a negative one.
        const double windowHours = round % 3 == 0 ? 336 : round % 3 == 1 ? 6 : -1;
        const auto bars = insights::levelBars(samples, windowHours, at(offset(random)));
        EXPECT_LE(bars.size(), std::size_t(insights::kMaxLevelBars));
    }
    // A full fortnight of minute samples is bucketed into at most 111 bars as well.
    std::vector<LevelSample> fortnight;
    for (int m = 0; m <= 336 * 60; ++m)
        fortnight.push_back(level(m * 60.0, 50 + m % 50));
    // The span is 1209600 s, or 109.6 widths of 11040 s. It touches 110 or 111 buckets, depending
    // on where the first edge falls.
    const auto bars = insights::levelBars(fortnight, 336, fortnight.back().ts);
    EXPECT_LE(bars.size(), 111u);
    EXPECT_GE(bars.size(), 110u);
}

TEST(LevelChart, BarWidthSpacingAndCorners)
{
    const std::vector<LevelSample> quarterHours{level(0, 50), level(900, 50), level(1800, 50)};
    // A plot without width gets 3. At 646 the result is 85 % of one bar's share of 600, so 46 is
    // taken off the plot width first: 0.85 × 600 × 900 / 86400 = 5.3125. The last two calls hit
    // the upper bound of 16 and the lower bound of 1.5.
    EXPECT_EQ(insights::barWidthPoints(0, quarterHours, 86400), 3);
    EXPECT_DOUBLE_EQ(insights::barWidthPoints(646, quarterHours, 86400), 0.85 * 600 * 900 / 86400);
    EXPECT_EQ(insights::barWidthPoints(100000, quarterHours, 3600), 16);
    EXPECT_EQ(insights::barWidthPoints(50, {level(0, 1), level(10, 1)}, 1.2e6), 1.5);

    // The spacing is the median step between neighbours. Steps of 60, 120 and 900 give 120; a
    // fourth step of 1000 makes the count even, and the upper middle, 900, is taken. Steps of 10
    // and 20 are raised to the minimum of 60, and no bars at all give 300.
    EXPECT_EQ(insights::barSpacingSeconds({}), 300);
    EXPECT_EQ(insights::barSpacingSeconds({level(0, 1), level(60, 1), level(180, 1), level(1080, 1)}), 120);
    EXPECT_EQ(insights::barSpacingSeconds({level(0, 1), level(60, 1), level(180, 1), level(1080, 1), level(2080, 1)}),
              900);
    EXPECT_EQ(insights::barSpacingSeconds({level(0, 1), level(10, 1), level(30, 1)}), 60);

    EXPECT_EQ(insights::barCornerRadius(2.99), 1);
    EXPECT_EQ(insights::barCornerRadius(3), 2);
    EXPECT_FALSE(insights::levelIsHealthy(20));
    EXPECT_TRUE(insights::levelIsHealthy(21));
}

TEST(LevelChart, GapsMarksAndTheDateLabelBoundary)
{
    // A step of exactly 1500 s is no gap, but 1501 s is. The gap runs from the sample before it to
    // the sample after it.
    const auto gaps = insights::sampleGaps({level(0, 1), level(1500, 1), level(3001, 1)});
    ASSERT_EQ(gaps.size(), 1u);
    EXPECT_EQ(gaps[0], std::make_pair(at(1500), at(3001)));
    EXPECT_TRUE(insights::sampleGaps({level(0, 1)}).empty());

    // Both limits are exclusive: the first flag needs more than 6, the second more than 34.
    EXPECT_EQ(insights::gapMarker(6), (insights::GapMarker{false, false}));
    EXPECT_EQ(insights::gapMarker(6.5), (insights::GapMarker{true, false}));
    EXPECT_EQ(insights::gapMarker(34), (insights::GapMarker{true, false}));
    EXPECT_EQ(insights::gapMarker(34.5), (insights::GapMarker{true, true}));

    // The second number is the width less 2. A width of 1 is raised to 3 with 2 inside, a negative
    // width counts by its size, and the flag turns on at 22.
    EXPECT_EQ(insights::intervalMarks(21), (insights::IntervalMarks{21, 19, false}));
    EXPECT_EQ(insights::intervalMarks(22), (insights::IntervalMarks{22, 20, true}));
    EXPECT_EQ(insights::intervalMarks(1), (insights::IntervalMarks{3, 2, false}));
    EXPECT_EQ(insights::intervalMarks(-30), (insights::IntervalMarks{30, 28, true})) << "an end before the start";

    // The limit is 36 hours, and exactly 36 hours still counts as one day.
    EXPECT_FALSE(insights::isMultiDay(129600));
    EXPECT_TRUE(insights::isMultiDay(129601));
}

} // namespace
