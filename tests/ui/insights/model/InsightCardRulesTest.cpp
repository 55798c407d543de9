/*
 * Pins the rules that turn battery readings and daily rollups into what the insight cards show:
 * the highlighted table row, the value texts, and the series, range, tint and statistics of the
 * temperature chart. The functions under test take plain values, so each test fills a struct or a
 * short list and compares the result. Most tables list values on both sides of a limit, so moving
 * a limit or changing which side it belongs to makes a case fail. Unknown readings are covered
 * too, and they give no band, a dash or no text, depending on the function.
 */
#include "ui/insights/model/InsightCardRules.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace energy;

namespace {

using Rollup = EnergyStore::DailyBatterySnapshot;
using Sample = EnergyStore::TempSample;

const QDateTime kNow(QDate(2026, 3, 5), QTime(12, 0), QTimeZone::utc());
const QTimeZone kZone = QTimeZone::utc();

std::vector<Sample> samples(std::initializer_list<double> temperatures)
{
    // Samples lie five minutes apart and start at kNow, so the last temperature in the list is
    // also the latest.
    std::vector<Sample> list;
    int minute = 0;
    for (const double t : temperatures)
        list.push_back({kNow.addSecs(minute++ * 300LL), t});
    return list;
}

Rollup day(const char* key, std::optional<double> avg, std::optional<double> min, std::optional<double> max)
{
    // Starts from an empty rollup, so fields not set here, such as the cycle count, stay as
    // empty() leaves them.
    Rollup rollup = Rollup::empty(QString::fromLatin1(key));
    rollup.avgTempC = avg;
    rollup.minTempC = min;
    rollup.maxTempC = max;
    return rollup;
}

TEST(InsightCardRules, BandIndexesStartAtTheirInclusiveLowerBounds)
{
    // Each limit appears with the integer just below it: 90 is in the first row and 89 in the
    // second.
    const struct {
        int health;
        int expected;
    } health[] = {{100, 0}, {90, 0}, {89, 1}, {80, 1}, {79, 2}, {70, 2}, {69, 3}, {60, 3}, {59, 4}, {0, 4}};
    for (const auto& c : health) {
        InsightBatteryFields fields;
        fields.hasHealthData = true;
        fields.batteryHealth = c.health;
        EXPECT_EQ(insights::healthBandIndex(fields), c.expected) << "health " << c.health;
    }

    // Zero and negative counts are treated as unknown and highlight nothing, so the first row
    // begins at 1.
    const struct {
        int cycles;
        int expected;
    } cycles[] = {{-3, insights::kNoBand},
                  {0, insights::kNoBand},
                  {1, 0},
                  {299, 0},
                  {300, 1},
                  {799, 1},
                  {800, 2},
                  {999, 2},
                  {1000, 3},
                  {5000, 3}};
    for (const auto& c : cycles) {
        InsightBatteryFields fields;
        fields.cycleCount = c.cycles;
        EXPECT_EQ(insights::cycleBandIndex(fields), c.expected) << "cycles " << c.cycles;
    }

    // Zero, negative and NaN readings have no band. NaN needs its own case because its comparisons
    // are false, so a chain of "below the limit" tests would let it fall through to the hottest
    // row. Infinity does belong there.
    const struct {
        double celsius;
        int expected;
    } temperatures[] = {{0, insights::kNoBand},
                        {-4, insights::kNoBand},
                        {std::nan(""), insights::kNoBand},
                        {0.1, 0},
                        {29.9, 0},
                        {30, 1},
                        {37.99, 1},
                        {38, 2},
                        {42.99, 2},
                        {43, 3},
                        {INFINITY, 3}};
    for (const auto& c : temperatures) {
        InsightBatteryFields fields;
        fields.temperature = c.celsius;
        EXPECT_EQ(insights::temperatureBandIndex(fields), c.expected) << "temperature " << c.celsius;
    }
}

TEST(InsightCardRules, NoHealthDataHighlightsNoRowWhateverTheStoredHealth)
{
    InsightBatteryFields fields;
    fields.hasHealthData = false;
    // A health of 95 would select row 0 if the flag were ignored.
    fields.batteryHealth = 95;
    EXPECT_EQ(insights::healthBandIndex(fields), insights::kNoBand);
}

// The table's five tiers and the verdict's three are separate rules: 65 % is a "Poor" row under a "Fair" verdict.
TEST(InsightCardRules, TableTierAndVerdictAreSeparateRules)
{
    InsightBatteryFields fields;
    fields.hasHealthData = true;
    fields.batteryHealth = 65;
    EXPECT_EQ(insights::healthBandIndex(fields), 3);
    EXPECT_EQ(insights::healthLabel(fields), QStringLiteral("Fair"));
}

TEST(InsightCardRules, ValueTextsTruncateAndHideWhatIsUnknown)
{
    EXPECT_EQ(insights::integerText(4321.9, QStringLiteral(" mAh")), QStringLiteral("4321 mAh"));
    // Digits are cut towards zero; rounding down would give -13.
    EXPECT_EQ(insights::integerText(-12.7), QStringLiteral("-12"));
    EXPECT_EQ(insights::integerText(1e6), QStringLiteral("1000000"));
    EXPECT_EQ(insights::integerText(std::nan("")), QStringLiteral("\u2014"));
    // A finite value can still be too large for an integer. It gets the same dash as NaN, since
    // converting it would be undefined.
    EXPECT_EQ(insights::integerText(1e300), QStringLiteral("\u2014"));
    EXPECT_EQ(insights::degreesText("%.1f\u00b0C", 36.5), QStringLiteral("36.5\u00b0C"));
    // Unlike integerText(), this rounds: 30.85 becomes 31.
    EXPECT_EQ(insights::degreesText("%.0f\u00b0", 30.85), QStringLiteral("31\u00b0"));

    InsightBatteryFields fields;
    fields.hasHealthData = true;
    fields.batteryHealth = 87;
    fields.currentMaxCapacity = 4800;
    fields.designCapacity = 5000;
    fields.cycleCount = 212;
    EXPECT_EQ(insights::healthValueText(fields), QStringLiteral("87%"));
    EXPECT_EQ(insights::capacityText(fields), QStringLiteral("4800 / 5000 mAh"));
    EXPECT_TRUE(insights::cycleCountText(fields).has_value());

    // The stored health stays at 87, so the dash comes from the flag alone. A design capacity of 0
    // and a cycle count of 0 give no text at all.
    fields.hasHealthData = false;
    fields.designCapacity = 0;
    fields.cycleCount = 0;
    EXPECT_EQ(insights::healthValueText(fields), QStringLiteral("\u2014"));
    EXPECT_EQ(insights::capacityText(fields), std::nullopt);
    EXPECT_EQ(insights::cycleCountText(fields), std::nullopt);
}

TEST(InsightCardRules, TodaySeriesKeepsEverySampleAndTheLastSetsTheColour)
{
    const auto list = samples({31.0, 32.0});
    const auto series = insights::temperatureTodaySeries(list);
    ASSERT_EQ(series.size(), 2u);
    EXPECT_EQ(series[1], (TrendPoint{list[1].ts, 32.0, std::nullopt, std::nullopt}));
    // The range adds 15 % of the spread on each side: 31 to 32 spreads over 1, so it grows by 0.15
    // both ways.
    EXPECT_EQ(insights::temperatureTodayRange(list), (insights::ValueRange{30.85, 32.15}));
    EXPECT_EQ(insights::temperatureTodayTint(list), InsightTint::green);
    EXPECT_EQ(insights::temperatureTodayStats(list), (insights::TemperatureStats{31.5, 31.0, 32.0}));
    // Equal readings have no spread to take a share of, so the range extends one degree each way
    // and keeps a height.
    EXPECT_EQ(insights::temperatureTodayRange(samples({35, 35, 35})), (insights::ValueRange{34, 36}));

    const struct {
        double last;
        InsightTint tint;
    } cases[] = {{29.9, InsightTint::blue},   {30.0, InsightTint::green},  {37.9, InsightTint::green},
                 {38.0, InsightTint::orange}, {42.9, InsightTint::orange}, {43.0, InsightTint::red}};
    // The leading 50 and 10 would give red and blue, so a tint taken from the maximum, the minimum
    // or the first sample fails.
    for (const auto& c : cases)
        EXPECT_EQ(insights::temperatureTodayTint(samples({50, 10, c.last})), c.tint) << c.last;
}

TEST(InsightCardRules, TrendSkipsDaysWithoutAnAverageAndKeepsPartialBands)
{
    const std::vector<Rollup> rollups{
        day("2026-03-01", 30, 28, 32),
        day("2026-03-02", std::nullopt, 10, 60), // a band without an average counts for nothing
        day("2026-03-03", 34, 31, 37),
        day("2026-03-04", 33, std::nullopt, std::nullopt),
    };
    const auto series = insights::temperatureTrendSeries(rollups, kZone, kNow);
    ASSERT_EQ(series.size(), 3u);
    EXPECT_EQ(series[0], (TrendPoint{QDateTime(QDate(2026, 3, 1), QTime(0, 0), kZone), 30, 28, 32}));
    EXPECT_EQ(series[2],
              (TrendPoint{QDateTime(QDate(2026, 3, 4), QTime(0, 0), kZone), 33, std::nullopt, std::nullopt}));

    // Three rollups but two usable days, as the second has no average. Its 10 and 60 must not
    // widen the range: 28 to 37 spreads over 9, and 15 % of that is 1.35, which gives 26.65 and
    // 38.35.
    const std::vector<Rollup> two(rollups.begin(), rollups.begin() + 3);
    const insights::ValueRange range = insights::temperatureTrendRange(two);
    EXPECT_DOUBLE_EQ(range.lo, 26.65);
    EXPECT_DOUBLE_EQ(range.hi, 38.35);
    EXPECT_EQ(insights::temperatureTrendTint(two), InsightTint::green); // mean 32
    EXPECT_EQ(insights::temperatureTrendStats(two), (insights::TemperatureStats{32.0, 28.0, 37.0}));

    // A day whose key does not read stands at `now`.
    EXPECT_EQ(insights::temperaturePoint(day("someday", 30, std::nullopt, std::nullopt), kZone, kNow)->date, kNow);
}

TEST(InsightCardRules, TrendStatsWithoutMinimaOrMaximaReadZero)
{
    // The average is the mean of 30 and 40. No day has a minimum, so that reads 0, while the
    // single known maximum of 41 is used as it is.
    const std::vector<Rollup> rollups{day("2026-03-01", 30, std::nullopt, std::nullopt),
                                      day("2026-03-02", 40, std::nullopt, 41)};
    EXPECT_EQ(insights::temperatureTrendStats(rollups), (insights::TemperatureStats{35, 0, 41}));
    EXPECT_EQ(insights::temperatureTrendStats({}), (insights::TemperatureStats{0, 0, 0}));
    EXPECT_EQ(insights::temperatureTrendTint({}), InsightTint::secondary);
}

TEST(InsightCardRules, GradientStopsSitAtTheirTemperaturesWithinTheRange)
{
    // A position is the stop's share of the range, held between 0 and 1. The first case gives the
    // temperatures: 0.2 of 20 to 50 is 26, and the others are 34, 40 and 45. These differ from the
    // 30, 38 and 43 at which the tint changes. In 30.85 to 32.15 the 26 lies below and the rest
    // above, hence 0, 1, 1, 1.
    const struct {
        insights::ValueRange range;
        std::array<double, 4> positions;
    } cases[] = {
        {{20, 50}, {0.2, 14.0 / 30, 20.0 / 30, 25.0 / 30}},
        {{30.85, 32.15}, {0, 1, 1, 1}},
        {{50, 60}, {0, 0, 0, 0}},
        {{34, 34}, {0, 0, 1, 1}}, // no height: 0.001 high, so only the stops above it reach the top
        {{std::nan(""), 40}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        const auto stops = insights::temperatureLineGradient(c.range);
        const InsightTint tints[] = {InsightTint::blue, InsightTint::green, InsightTint::orange, InsightTint::red};
        for (std::size_t i = 0; i < stops.size(); ++i) {
            // Positions come from divisions such as 14 / 30, so they are compared with a
            // tolerance. The tints keep their order even where several stops share a position.
            EXPECT_NEAR(stops[i].position, c.positions[i], 1e-9) << c.range.lo << "…" << c.range.hi << " stop " << i;
            EXPECT_EQ(stops[i].tint, tints[i]);
        }
    }
}

} // namespace
