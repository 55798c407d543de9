/*
 * Turns lists of daily rollups into the health and cycle series and checks their values, points
 * and dates. Both series are built from the same rollups, but each drops the days that lack its
 * own figure, so their lengths can differ. The health series also carries a running minimum from
 * day to day, which makes the order of the rollups matter.
 */
#include "ui/insights/model/InsightTrendSeries.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace energy;

namespace {

using Rollup = EnergyStore::DailyBatterySnapshot;

// A fixed zone keeps the expected day starts independent of the machine. In early March it is one
// hour ahead of UTC, so a day wrongly dated in UTC would show up.
const QTimeZone kZone{QByteArrayLiteral("Europe/Berlin")};
const QDateTime kNow(QDate(2026, 3, 19), QTime(12, 0), kZone);

// Only these two figures are set on an empty rollup; std::nullopt stands for a day without that
// figure.
Rollup day(const char* key, std::optional<int> capacity, std::optional<int> cycles)
{
    Rollup rollup = Rollup::empty(QString::fromLatin1(key));
    rollup.maxCapacityMah = capacity;
    rollup.cycleCountEnd = cycles;
    return rollup;
}

// Each card keeps the days that have its figure; the capacity line never rises.
TEST(InsightTrendSeries, HealthFollowsTheRunningMinimumAndEachCardSkipsDaysWithoutItsFigure)
{
    // In the first case 5010 comes after 4990 and is held at 4990, until 4980 sets a new minimum.
    // In the second, the middle day adds no health point, and 5100 is still held at the 5000 from
    // before it.
    const struct {
        const char* name;
        std::vector<Rollup> rollups;
        std::vector<double> health;
        std::vector<double> cycles;
    } cases[] = {
        {"a later higher reading repeats the earlier minimum",
         {day("2026-03-01", 5000, 10), day("2026-03-02", 4990, 11), day("2026-03-03", 5010, 12),
          day("2026-03-04", 4980, 13)},
         {5000, 4990, 4990, 4980},
         {10, 11, 12, 13}},
        {"a day without capacity counts for cycles only, and keeps the minimum",
         {day("2026-03-01", 5000, std::nullopt), day("2026-03-02", std::nullopt, 20), day("2026-03-03", 5100, 21)},
         {5000, 5000},
         {20, 21}},
        {"no rollups", {}, {}, {}},
    };
    for (const auto& c : cases) {
        const TrendSeries health = insights::healthTrendSeries(c.rollups, kZone, kNow);
        const TrendSeries cycles = insights::cycleTrendSeries(c.rollups, kZone, kNow);
        EXPECT_EQ(health.values, c.health) << c.name;
        EXPECT_EQ(cycles.values, c.cycles) << c.name;
        // The sizes must match before the loop uses one index for both lists.
        ASSERT_EQ(health.points.size(), health.values.size()) << c.name;
        for (std::size_t i = 0; i < health.points.size(); ++i) {
            EXPECT_EQ(health.points[i].value, health.values[i]) << c.name;
            EXPECT_FALSE(health.points[i].low || health.points[i].high) << c.name << ": no band";
        }
    }
}

// Points are dated at the start of their day in the calendar's zone; a damaged key at "now".
TEST(InsightTrendSeries, PointsAreDatedByTheirDayKey)
{
    // The unreadable key does not drop the day: its point stays in the series and takes the
    // current time as its date.
    const TrendSeries health =
        insights::healthTrendSeries({day("2026-03-02", 4900, 1), day("not a day", 4800, 2)}, kZone, kNow);
    ASSERT_EQ(health.points.size(), 2u);
    EXPECT_EQ(health.points[0].date, QDateTime(QDate(2026, 3, 2), QTime(0, 0), kZone));
    EXPECT_EQ(health.points[1].date, kNow);
}

} // namespace
