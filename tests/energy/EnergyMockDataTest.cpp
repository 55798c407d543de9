/*
 * Checks the synthetic energy data against figures worked out in advance: daily battery rows,
 * temperature and level samples, and app aggregates. Each generator call gets an explicit moment.
 * The daily rows also take a time zone and a day-key formatter, which together decide the calendar
 * day of a row. The app aggregates take a window, a limit and, where a test needs it, a resolver
 * for paths the seed table leaves open.
 */
#include "energy/EnergyMockData.h"

#include <gtest/gtest.h>

#include <QtCore/QTimeZone>

using namespace energy;

namespace {

using EnergyMockData::dailyBatteryRollups;
using EnergyMockData::levelSamples;
using EnergyMockData::tempSamples;
using EnergyMockData::topApps;

// Fixes the zone to Berlin, so day boundaries and clock changes do not depend on the machine's own
// zone. The formatter is built from zone, and members are initialised in declaration order, so
// zone must stay declared before keys.
class EnergyMockDataTest : public ::testing::Test {
protected:
    const QTimeZone zone{QByteArrayLiteral("Europe/Berlin")};
    const DayKeyFormatter keys{zone};

    QDateTime at(int year, int month, int day, int hour, int minute = 0) const
    {
        return QDateTime(QDate(year, month, day), QTime(hour, minute), zone);
    }
    // Wednesday 13 March 2024, 18:30 in Berlin.
    QDateTime weekday() const { return at(2024, 3, 13, 18, 30); }
};

TEST_F(EnergyMockDataTest, OneWeekdayRowMatchesItsFormulas)
{
    const auto rows = dailyBatteryRollups(1, weekday(), zone, keys);
    ASSERT_EQ(rows.size(), 1u);
    EnergyStore::DailyBatterySnapshot expected;
    expected.date = QStringLiteral("2024-03-13");
    expected.startPct = 88;
    expected.endPct = 22;
    expected.minPct = 15;
    expected.maxPct = 100;
    expected.onBatteryMinutes = 396;
    expected.onACMinutes = 282;
    expected.screenOnMinutes = 524;
    expected.cycleCountEnd = 1239;
    // The figures depend on one another: 132 is twice the drop from 88 to 22, and the 396 battery
    // minutes are three times 132. The weekend row keeps that last ratio, with 216 minutes to 72.
    expected.batteryConsumedPct = 132;
    expected.tempSampleCount = 200;
    expected.healthPct = 75;
    expected.maxCapacityMah = 6520;
    expected.designCapacityMah = 8694;
    // A copy, because the temperatures are compared with a floating-point tolerance first and then
    // cleared. What is left can be compared as a whole, without a rounding error in the last digit
    // failing it.
    EnergyStore::DailyBatterySnapshot row = rows[0];
    EXPECT_DOUBLE_EQ(*row.avgTempC, 32.68);
    EXPECT_DOUBLE_EQ(*row.minTempC, 28.68);
    EXPECT_DOUBLE_EQ(*row.maxTempC, 38.68);
    row.avgTempC = row.minTempC = row.maxTempC = std::nullopt;
    EXPECT_EQ(row, expected);
}

TEST_F(EnergyMockDataTest, WeekendRowUsesLighterBases)
{
    // 00:05 in Berlin is 23:05 UTC on Saturday, so a day key taken in UTC would read 2024-03-16.
    const auto rows = dailyBatteryRollups(1, at(2024, 3, 17, 0, 5), zone, keys); // a Sunday just after midnight
    ASSERT_EQ(rows.size(), 1u);
    const auto& row = rows[0];
    EXPECT_EQ(row.date, QStringLiteral("2024-03-17"));
    EXPECT_EQ(row.endPct, 52);
    EXPECT_EQ(row.minPct, 48);
    EXPECT_EQ(row.onBatteryMinutes, 216);
    EXPECT_EQ(row.onACMinutes, 372);
    EXPECT_EQ(row.screenOnMinutes, 264);
    EXPECT_EQ(row.batteryConsumedPct, 72);
    EXPECT_DOUBLE_EQ(*row.avgTempC, 29.68);
    EXPECT_DOUBLE_EQ(*row.minTempC, 25.68);
    EXPECT_DOUBLE_EQ(*row.maxTempC, 35.68);
}

TEST_F(EnergyMockDataTest, WeekOfRowsEndsTodayWithCycleCountAndHealthRamps)
{
    const auto rows = dailyBatteryRollups(7, weekday(), zone, keys);
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows.front().date, QStringLiteral("2024-03-07"));
    EXPECT_EQ(rows.back().date, QStringLiteral("2024-03-13"));
    // The count rises by one a day and ends at 1239 today, 1233 + 6. Health follows the place in
    // the list and not the date: 13 March has 75 as the only row of a one-day request but 74 as
    // the last of seven.
    EXPECT_EQ(rows.front().cycleCountEnd, 1233);
    EXPECT_EQ(rows.front().healthPct, 75);
    EXPECT_EQ(rows.back().cycleCountEnd, 1239);
    EXPECT_EQ(rows.back().healthPct, 74);
    // Today is i = 6, j = −22.
    EXPECT_EQ(rows.back().screenOnMinutes, 540 - 44);
    EXPECT_TRUE(dailyBatteryRollups(0, weekday(), zone, keys).empty());
    // Deterministic: the same moment gives the same rows.
    EXPECT_EQ(dailyBatteryRollups(90, weekday(), zone, keys), dailyBatteryRollups(90, weekday(), zone, keys));
}

// Days are calendar days: the week across the spring-forward change (31 March 2024 in Berlin) has no gap or repeat.
TEST_F(EnergyMockDataTest, DaysFollowTheCalendarAcrossDaylightSaving)
{
    // At 00:30 on 1 April summer time is in force, and 31 March had only 23 hours. Going back 24
    // hours would land on 23:30 on 30 March, so stepping by seconds would leave 31 March out.
    const auto rows = dailyBatteryRollups(3, at(2024, 4, 1, 0, 30), zone, keys);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].date, QStringLiteral("2024-03-30"));
    EXPECT_EQ(rows[1].date, QStringLiteral("2024-03-31"));
    EXPECT_EQ(rows[2].date, QStringLiteral("2024-04-01"));
}

TEST_F(EnergyMockDataTest, TemperaturesEveryFiveMinutesEndingBeforeNow)
{
    const QDateTime now = weekday();
    const auto samples = tempSamples(1, now);
    // One hour in five-minute steps gives 12 samples. They start exactly an hour back and leave
    // out now itself, so the newest is 300 seconds old.
    ASSERT_EQ(samples.size(), 12u);
    EXPECT_EQ(samples.front().ts, now.addSecs(-3600));
    EXPECT_EQ(samples.back().ts, now.addSecs(-300));
    EXPECT_NEAR(samples.front().tempC, 31.1, 1e-12);
    EXPECT_EQ(tempSamples(24, now).size(), 288u);
    EXPECT_TRUE(tempSamples(0, now).empty());
    EXPECT_TRUE(tempSamples(-2, now).empty());
}

TEST_F(EnergyMockDataTest, LevelsFollowTheLocalDayCurve)
{
    // The first sample (k = 0) falls at 03:36 local time: f = 0.15, 45 + 27.5 + 1.0 = 73.5 → 74, charging.
    const auto early = levelSamples(1, at(2024, 3, 13, 4, 36), zone);
    ASSERT_EQ(early.size(), 12u);
    EXPECT_EQ(early.front().ts, at(2024, 3, 13, 3, 36));
    EXPECT_EQ(early.front().pct, 74);
    EXPECT_TRUE(early.front().charging);
    EXPECT_EQ(early.front().plugged, std::nullopt);

    // Between 07:12 and 13:12 nothing charges.
    for (const auto& sample : levelSamples(5, at(2024, 3, 13, 13, 0), zone)) {
        EXPECT_GE(sample.ts, at(2024, 3, 13, 8, 0));
        EXPECT_FALSE(sample.charging);
    }
    // 336 hours, clamped within 5...100.
    const auto fortnight = levelSamples(336, weekday(), zone);
    ASSERT_EQ(fortnight.size(), 4032u);
    for (const auto& sample : fortnight) {
        EXPECT_GE(sample.pct, 5);
        EXPECT_LE(sample.pct, 100);
    }
    EXPECT_TRUE(levelSamples(-1, weekday(), zone).empty());
}

TEST_F(EnergyMockDataTest, TopAppsTakeSeedsInOrderWithWindowShapes)
{
    const QDateTime now = weekday();
    const auto day = topApps(EnergyTimeWindow::last24h, 3, now);
    ASSERT_EQ(day.size(), 3u);
    EXPECT_EQ(day[0].displayName, QStringLiteral("Cursor"));
    EXPECT_EQ(day[1].displayName, QStringLiteral("Xcode"));
    EXPECT_EQ(day[2].displayName, QStringLiteral("Arc"));
    for (const auto& app : day) {
        EXPECT_EQ(app.series.size(), 24u);
        EXPECT_EQ(app.sampleCount, 60);
        EXPECT_EQ(app.series.front().ts, now.addSecs(-86400));
        EXPECT_EQ(app.series.back().ts, now);
    }
    // Xcode has a fixed path in the seed table. Cursor has none, and without a resolver its path
    // stays absent.
    EXPECT_EQ(day[1].appPath, QStringLiteral("/Applications/Xcode.app"));
    EXPECT_EQ(day[0].appPath, std::nullopt);
    // b = 0 of seed 0: 58000 × (0.7 + 0.6 × sin 0).
    EXPECT_DOUBLE_EQ(day[0].series.front().value, 58000 * 0.7);

    const auto week = topApps(EnergyTimeWindow::last7d, 10, now);
    ASSERT_EQ(week.size(), 10u);
    EXPECT_EQ(week[0].batteryMinutesCost, 247);
    EXPECT_EQ(week[0].sampleCount, 390);
    EXPECT_EQ(week[0].series.size(), 42u);
    EXPECT_EQ(topApps(EnergyTimeWindow::last30d, 1, now)[0].sampleCount, 1680);
    EXPECT_TRUE(topApps(EnergyTimeWindow::last24h, 0, now).empty());
    EXPECT_EQ(topApps(EnergyTimeWindow::last24h, 20, now).size(), 10u);
    for (const auto& app : week) {
        for (const auto& bucket : app.series)
            EXPECT_GE(bucket.value, 0);
    }
}

TEST_F(EnergyMockDataTest, TopAppsAskTheWorkspaceOnlyForSeedsWithoutFixedPath)
{
    std::vector<QString> asked;
    // Logs each identifier through a reference, so the entries reach this vector even if the
    // callable is copied. It finds a path for Spotify alone.
    auto resolver = [&asked](const QString& bundleId) -> std::optional<QString> {
        asked.push_back(bundleId);
        if (bundleId == QLatin1String("com.spotify.client")) return QStringLiteral("/Applications/Spotify.app");
        return std::nullopt;
    };
    const auto apps = topApps(EnergyTimeWindow::last24h, 2, weekday(), resolver);
    EXPECT_EQ(asked.size(), 7u); // all seven path-less seeds, before the limit applies
    EXPECT_EQ(std::count(asked.begin(), asked.end(), QStringLiteral("com.apple.Safari")), 0);
    // Spotify is at index 7, so the limit has to be at least 8 here. This call also adds to asked,
    // which is why the count of seven is checked before it.
    EXPECT_EQ(topApps(EnergyTimeWindow::last24h, 10, weekday(), resolver)[7].appPath,
              QStringLiteral("/Applications/Spotify.app"));
    double total = 0;
    for (const auto& seed : EnergyMockData::seeds)
        total += seed.share;
    EXPECT_NEAR(total, 1.0, 1e-12);
}

} // namespace
