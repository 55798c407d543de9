/*
 * Checks the header's texts and tints, the search for the last charge in a level history, and the
 * single-day step behind the capacity line. The tiles depend only on the battery fields given to
 * them. The last charge is found by taking the last run of charging samples, adding a short tail
 * after it and picking the highest level. Zone, locale and current time are passed in, so the
 * expected texts do not depend on the machine.
 */
#include "ui/insights/model/InsightsHeader.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

using namespace energy;

namespace {

using insights::LevelSample;

const QDateTime kNoon(QDate(2026, 3, 5), QTime(12, 0), QTimeZone::utc());

// Minutes count from kNoon, which lets the cases below state times as small numbers.
LevelSample sample(int minute, int pct, bool charging)
{
    return {kNoon.addSecs(minute * 60LL), pct, charging, std::nullopt};
}

TEST(InsightsHeader, HealthLabelAndTintFollowTheBands)
{
    // The lower bounds are inclusive: 80 is still Good and 60 still Fair. Without data the level
    // is ignored, so even 95 shows the dash.
    const struct {
        bool hasData;
        int health;
        const char* label;
        InsightTint tint;
    } cases[] = {
        {false, 95, "\u2014", InsightTint::secondary},
        {true, 80, "Good", InsightTint::green},
        {true, 79, "Fair", InsightTint::yellow},
        {true, 60, "Fair", InsightTint::yellow},
        {true, 59, "Service Recommended", InsightTint::orange},
    };
    for (const auto& c : cases) {
        InsightBatteryFields fields;
        fields.hasHealthData = c.hasData;
        fields.batteryHealth = c.health;
        EXPECT_EQ(insights::healthLabel(fields), QString::fromUtf8(c.label)) << c.health;
        EXPECT_EQ(insights::healthTint(fields), c.tint) << c.health;
    }
}

TEST(InsightsHeader, TemperatureTileValueLabelAndTint)
{
    // The text is rounded to one decimal, but label and tint follow the unrounded value: 29.96
    // reads 30.0 and is still Cool, and 37.99 reads 38.0 and is still Normal. Zero means no
    // reading and shows the dash, and 0.5 shows its number with a blank label. NaN shows the dash
    // but takes the Hot label and the red tint.
    const struct {
        double celsius;
        const char* value;
        const char* label;
        InsightTint tint;
    } cases[] = {
        {0, "\u2014", " ", InsightTint::blue},
        {0.5, "0.5\u00b0C", " ", InsightTint::blue},
        {29.96, "30.0\u00b0C", "Cool", InsightTint::blue},
        {30.0, "30.0\u00b0C", "Normal", InsightTint::green},
        {37.99, "38.0\u00b0C", "Normal", InsightTint::green},
        {38.0, "38.0\u00b0C", "Warm", InsightTint::orange},
        {43.0, "43.0\u00b0C", "Hot", InsightTint::red},
        {std::nan(""), "\u2014", "Hot", InsightTint::red},
        {INFINITY, "inf\u00b0C", "Hot", InsightTint::red},
    };
    for (const auto& c : cases) {
        InsightBatteryFields fields;
        fields.temperature = c.celsius;
        // The tiles come in a fixed order: health, temperature, cycles.
        const insights::StatTile tile = insights::statTiles(fields)[1];
        EXPECT_EQ(tile.value, QString::fromUtf8(c.value)) << c.celsius;
        EXPECT_EQ(tile.label, QString::fromUtf8(c.label)) << c.celsius;
        EXPECT_EQ(tile.tint, c.tint) << c.celsius;
    }
}

TEST(InsightsHeader, MissingHealthAndCyclesShowTheDash)
{
    InsightBatteryFields fields;
    // A health number alone is not shown; the tile keeps its dash until hasHealthData is set.
    fields.batteryHealth = 91;
    auto tiles = insights::statTiles(fields);
    EXPECT_EQ(tiles[0].value, QStringLiteral("\u2014"));
    EXPECT_EQ(tiles[0].label, QStringLiteral("\u2014"));
    EXPECT_EQ(tiles[2].value, QStringLiteral("\u2014"));
    EXPECT_EQ(tiles[2].label, QStringLiteral("of 1000 rated"));

    fields.hasHealthData = true;
    fields.cycleCount = 312;
    tiles = insights::statTiles(fields);
    EXPECT_EQ(tiles[0].value, QStringLiteral("91%"));
    EXPECT_EQ(tiles[2].value, QStringLiteral("312"));
    EXPECT_EQ(tiles[2].tint, InsightTint::blue);
}

TEST(LastCharge, FindsTheHighestLevelOfTheLastRunAndItsShortTail)
{
    // Charging 60 → 84 %, unplugged, then one reading of 85 % some minutes after the last charging sample.
    const auto history = [](int tailMinute) {
        // Twenty-five charging samples rise from 60 to 84 % in minutes 0 to 24, and one
        // non-charging 85 % follows at the given minute.
        std::vector<LevelSample> samples;
        for (int m = 0; m <= 24; ++m)
            samples.push_back(sample(m, 60 + m, true));
        samples.push_back(sample(tailMinute, 85, false));
        return samples;
    };
    // Minute 28 is 4 minutes after the last charging sample, so its 85 % still counts as part of
    // the charge. Minute 35 is 11 minutes after it and too late, which leaves 84 % at minute 24.
    EXPECT_EQ(insights::lastCharge(history(28)), (insights::LastCharge{85, kNoon.addSecs(28 * 60)}));
    EXPECT_EQ(insights::lastCharge(history(24 + 11)), (insights::LastCharge{84, kNoon.addSecs(24 * 60)}));
}

TEST(LastCharge, SearchesOnlyTheLastRunAndKeepsTheEarliestOfEqualHighs)
{
    // The 95 % belongs to the earlier run and must not win. In the last run 84 % occurs at minutes
    // 21 and 22, and the earlier one is reported; the tail's 83 % is lower.
    const std::vector<LevelSample> samples{
        sample(0, 90, true),   sample(1, 95, true), // an earlier, higher charge
        sample(10, 94, false),                      // one non-charging sample splits the runs
        sample(20, 80, true),  sample(21, 84, true), sample(22, 84, true), sample(23, 83, false),
    };
    EXPECT_EQ(insights::lastCharge(samples), (insights::LastCharge{84, kNoon.addSecs(21 * 60)}));

    const std::vector<ChargeInterval> runs = insights::chargingRuns(samples);
    ASSERT_EQ(runs.size(), 2u);
    // A run reaches 150 s beyond its first and last charging samples, so this one starts at 1200 -
    // 150 = 1050 s after noon.
    EXPECT_EQ(runs[1].start, kNoon.addSecs(20 * 60 - 150));
    EXPECT_EQ(runs[1].end, kNoon.addSecs(22 * 60 + 150));
}

TEST(LastCharge, NothingWithoutAChargingSample)
{
    EXPECT_EQ(insights::lastCharge({}), std::nullopt);
    EXPECT_EQ(insights::lastCharge({sample(0, 50, false), sample(1, 49, false)}), std::nullopt);
}

TEST(LastCharge, TheDateLineNamesTodayYesterdayOrTheWeekday)
{
    const QTimeZone zone = QTimeZone::utc();
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QDateTime now(QDate(2026, 3, 5), QTime(8, 0), zone); // a Thursday
    const QString today = insights::lastChargedDateText(QDateTime(now.date(), QTime(0, 10), zone), now, zone, us);
    // This time is only 8 hours 10 minutes before now, yet it reads Yesterday: the calendar day in
    // the given zone decides, not the time elapsed.
    const QString yesterday =
        insights::lastChargedDateText(QDateTime(now.date().addDays(-1), QTime(23, 50), zone), now, zone, us);
    const QString older =
        insights::lastChargedDateText(QDateTime(now.date().addDays(-3), QTime(9, 41), zone), now, zone, us);
    // Start and end are checked apart, because the kind of space before AM or PM differs between
    // versions of the locale data.
    EXPECT_TRUE(today.startsWith(QStringLiteral("Today, 12:10"))) << today.toStdString();
    EXPECT_TRUE(yesterday.startsWith(QStringLiteral("Yesterday, 11:50"))) << yesterday.toStdString();
    EXPECT_TRUE(yesterday.endsWith(QStringLiteral("PM"))) << yesterday.toStdString();
    EXPECT_TRUE(older.startsWith(QStringLiteral("Mon 9:41"))) << older.toStdString();
    EXPECT_EQ(insights::lastChargedText(85), QStringLiteral("Last charged to 85%"));
}

// The time of day shows the hour and the minute in every locale, the C locale's seconds included.
TEST(LastCharge, TheTimeOfDayNeverShowsSeconds)
{
    const QTimeZone zone = QTimeZone::utc();
    const QDateTime now(QDate(2026, 3, 5), QTime(18, 0), zone);
    // The 27 seconds are there to be found: with zero seconds, a text that showed them could slip
    // past the check below.
    const QDateTime at(now.date(), QTime(9, 41, 27), zone);
    const struct {
        QLocale locale;
        const char* expected;
    } cases[] = {
        {QLocale::c(), "Today, 09:41"},
        {QLocale(QLocale::German, QLocale::Germany), "Today, 09:41"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "Today, 9:41"},
    };
    for (const auto& c : cases) {
        const QString text = insights::lastChargedDateText(at, now, zone, c.locale);
        EXPECT_FALSE(text.contains(QStringLiteral(":27"))) << text.toStdString();
        EXPECT_TRUE(text.startsWith(QString::fromLatin1(c.expected))) << text.toStdString();
    }
}

TEST(CapacityTrend, TheLineNeverRisesAndDaysWithoutCapacityAddNoPoint)
{
    const QDateTime now(QDate(2026, 3, 5), QTime(8, 0), QTimeZone::utc());
    std::vector<std::optional<int>> capacities{5000, 4900, std::nullopt, 4950};
    std::vector<double> values;
    // The running minimum lives with the caller and is updated by each call. Starting at INT_MAX
    // lets the first capacity become the minimum.
    int minimum = INT_MAX;
    for (std::size_t i = 0; i < capacities.size(); ++i) {
        // The pattern has room for a single-digit day, so the list may hold at most nine entries.
        EnergyStore::DailyBatterySnapshot rollup =
            EnergyStore::DailyBatterySnapshot::empty(QStringLiteral("2026-03-0%1").arg(i + 1));
        rollup.maxCapacityMah = capacities[i];
        // The third day has no capacity and yields no point, but the fourth still carries its own
        // date. Its 4950 is held at the 4900 of the second day.
        if (auto point = insights::capacityTrendPoint(rollup, minimum, QTimeZone::utc(), now)) {
            values.push_back(point->value);
            EXPECT_EQ(point->date, QDateTime(QDate(2026, 3, int(i) + 1), QTime(0, 0), QTimeZone::utc()));
        }
    }
    EXPECT_EQ(values, (std::vector<double>{5000, 4900, 4900}));

    // The key has the right shape but names no real day, so the date falls back to now.
    EnergyStore::DailyBatterySnapshot broken = EnergyStore::DailyBatterySnapshot::empty(QStringLiteral("2026-13-40"));
    EXPECT_EQ(insights::dayDate(broken, QTimeZone::utc(), now), now);
}

} // namespace
