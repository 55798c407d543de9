/*
 * Pins down the rules behind the daily usage charts with tables of small inputs and exact results:
 * when there is enough data, how the age of the last sample is told, how totals and axis labels
 * read, and which bars and marks a chart gets. The helpers build rows from just screen-on minutes
 * and battery percent, the two figures these rules weigh. The rules are called as free functions
 * with the current time or locale passed in where needed, so results do not hang on the machine's
 * clock. The last test checks that the finished chart puts the separate rules together.
 */
#include "ui/energy/DailyUsageRules.h"

#include "tests/ui/energy/EnergyDashboardTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

using namespace energy;
using namespace kit;
using namespace energyui;

namespace {

using dailyusage::ChartKind;
using dailyusage::Range;
using dailyusage::Rows;

// Starts from the store's empty row for the key, so the fields a test does not set hold the
// store's own defaults.
EnergyStore::DailyBatterySnapshot day(const char* key, int screenMinutes, double pct)
{
    EnergyStore::DailyBatterySnapshot row = EnergyStore::DailyBatterySnapshot::empty(QString::fromLatin1(key));
    row.screenOnMinutes = screenMinutes;
    row.batteryConsumedPct = pct;
    return row;
}

// (screen-on minutes, percent used) per row; the keys are consecutive days.
Rows rows(std::initializer_list<std::pair<int, double>> values)
{
    Rows out;
    QDate date(2025, 3, 1);
    for (const auto& [minutes, pct] : values) {
        // The temporary byte array lives until the end of this statement, and day makes its own
        // string from the pointer, so nothing is left pointing at it.
        out.push_back(day(date.toString(Qt::ISODate).toLatin1().constData(), minutes, pct));
        date = date.addDays(1);
    }
    return out;
}

// Every row has the same key and figures, so this suits rules that look at the number of rows and
// not at their dates.
Rows rowCount(int count)
{
    Rows out;
    for (int i = 0; i < count; ++i)
        out.push_back(day("2025-03-01", 30, 10));
    return out;
}

class DailyUsageRulesTest : public testing::Test {
protected:
    // A fixture member, so it lasts for the whole of each test; the expected texts are in English.
    EnglishTables english;
};

TEST_F(DailyUsageRulesTest, RangesRoundTripTheirRawValuesAndAskForTheirDays)
{
    const std::pair<Range, int> expected[] = {{Range::last7d, 7}, {Range::last30d, 30}, {Range::last90d, 90}};
    for (const auto& [range, days] : expected) {
        EXPECT_EQ(dailyusage::rangeFromRaw(dailyusage::rawValue(range)), range);
        EXPECT_EQ(dailyusage::days(range), days);
    }
    EXPECT_EQ(dailyusage::displayName(Range::last90d), QStringLiteral("90d"));
    // An unknown name gives no range instead of a default, and matching is case-sensitive, as the
    // next line shows.
    EXPECT_EQ(dailyusage::rangeFromRaw(QStringLiteral("last24h")), std::nullopt);
    EXPECT_EQ(dailyusage::rangeFromRaw(QStringLiteral("Last7d")), std::nullopt);
}

TEST_F(DailyUsageRulesTest, EnoughDataAndDaysCollectedAtTheirStrictBounds)
{
    struct Case {
        const char* name;
        Rows rows;
        bool enough;
        int collected;
    };
    // Two different bars apply. A day counts toward enough data with more than 15 minutes or more
    // than 1 %, and two such days are needed. A day counts as collected with more than 1 minute or
    // any battery use above 0. So {15, 0} and {0, 1.0} are two collected days but not enough,
    // while {16, 0} and {0, 1.01} are enough although each passes by a different figure.
    const Case cases[] = {
        {"fresh install", {}, false, 0},
        {"one day with 5 %", rows({{0, 5.0}}), false, 1},
        {"two days with 5 %", rows({{0, 5.0}, {0, 5.0}}), true, 2},
        {"exactly 15 min and exactly 1 % qualify for neither chart", rows({{15, 0}, {0, 1.0}}), false, 2},
        {"just above each bound", rows({{16, 0}, {0, 1.01}}), true, 2},
        {"1 min and 0 % count toward neither", rows({{1, 0}, {1, 0}, {0, 3.0}}), false, 1},
        {"2 min alone is collected", rows({{2, 0}}), false, 1},
        {"a trace of battery is collected", rows({{0, 0.01}}), false, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dailyusage::hasEnoughData(c.rows), c.enough) << c.name;
        EXPECT_EQ(dailyusage::daysCollected(c.rows), c.collected) << c.name;
    }
}

TEST_F(DailyUsageRulesTest, StatusDotAndTextFollowTheAgeOfTheLastSample)
{
    // A fixed time in UTC, so the ages come out exact in any time zone.
    const QDateTime now(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC);
    EXPECT_EQ(dailyusage::statusDot(std::nullopt, now), dailyusage::StatusDot::grey);
    EXPECT_EQ(dailyusage::statusText(std::nullopt, now), QStringLiteral("Waiting for first sample"));

    struct Case {
        qint64 ageMs;
        dailyusage::StatusDot dot;
        const char* text;
    };
    using dailyusage::StatusDot;
    // Dot and text change at different ages. The text moves to seconds at 5 s and to minutes at 60
    // s, always rounding down; the dot turns yellow at 90 s and orange at 600 s. At 89.9 s the
    // text already says 1 min while the dot is still green.
    const Case cases[] = {
        {-3000, StatusDot::green, "Just collected"}, // a clock set back
        {0, StatusDot::green, "Just collected"},
        {4900, StatusDot::green, "Just collected"},
        {5000, StatusDot::green, "Collected 5 seconds ago"},
        {59900, StatusDot::green, "Collected 59 seconds ago"},
        {60000, StatusDot::green, "Collected 1 min ago"},
        {89900, StatusDot::green, "Collected 1 min ago"},
        {90000, StatusDot::yellow, "Collected 1 min ago"},
        {119000, StatusDot::yellow, "Collected 1 min ago"},
        {120000, StatusDot::yellow, "Collected 2 min ago"},
        {599900, StatusDot::yellow, "Collected 9 min ago"},
        {600000, StatusDot::orange, "Collected 10 min ago"},
        {7265000, StatusDot::orange, "Collected 121 min ago"}, // no hour form
    };
    for (const Case& c : cases) {
        // A negative age puts the last sample after now: -3000 gives a sample 3 seconds in the
        // future, which must read as just collected.
        const QDateTime last = now.addMSecs(-c.ageMs);
        EXPECT_EQ(dailyusage::statusDot(last, now), c.dot) << c.ageMs;
        EXPECT_EQ(dailyusage::statusText(last, now), QString::fromUtf8(c.text)) << c.ageMs;
    }
    EXPECT_EQ(dailyusage::statusDotColor(StatusDot::grey), SystemColor::gray);
    EXPECT_EQ(dailyusage::statusDotColor(StatusDot::yellow), SystemColor::yellow);
}

TEST_F(DailyUsageRulesTest, TotalsSumEveryRow)
{
    // Percentages are added first and made whole afterwards: 0.5 + 0.5 gives 1, where dropping the
    // fraction of each row would give 0. The total may pass 100, since it spans several days.
    const std::pair<Rows, const char*> energy[] = {
        {{}, "0% total"},
        {rows({{0, 100.0}, {0, 37.4}}), "137% total"},
        {rows({{0, 0.5}, {0, 0.5}}), "1% total"},
        {rows({{0, 180.0}, {0, 60.0}}), "240% total"},
    };
    for (const auto& [input, text] : energy)
        EXPECT_EQ(dailyusage::energyTotalText(input), QString::fromUtf8(text)) << text;

    // Hours are written even when zero, minutes are left out when zero: 59 gives "0h 59m", while
    // 30 + 30 gives "1h".
    const std::pair<Rows, const char*> screen[] = {
        {{}, "0h total"},
        {rows({{59, 0}}), "0h 59m total"},
        {rows({{30, 0}, {30, 0}}), "1h total"},
        {rows({{61, 0}}), "1h 1m total"},
        {rows({{100, 0}, {20, 0}}), "2h total"},
        {rows({{125, 0}}), "2h 5m total"},
    };
    for (const auto& [input, text] : screen)
        EXPECT_EQ(dailyusage::screenOnTotalText(input), QString::fromUtf8(text)) << text;
}

TEST_F(DailyUsageRulesTest, ChartOrEmptyCardByKind)
{
    // One row is enough to bring up the chart, but it must be above 0.5 %; two rows at the limit
    // do not add up to a chart. For screen time a single minute will do, and battery use in the
    // same rows does not help.
    EXPECT_FALSE(dailyusage::showsChart(ChartKind::energy, rows({{60, 0.5}, {60, 0.5}}))) << "all at 0.5 % or less";
    EXPECT_TRUE(dailyusage::showsChart(ChartKind::energy, rows({{0, 0}, {0, 0.6}, {0, 0}})));
    EXPECT_FALSE(dailyusage::showsChart(ChartKind::screenOn, rows({{0, 40.0}, {0, 20.0}})));
    EXPECT_TRUE(dailyusage::showsChart(ChartKind::screenOn, rows({{0, 40.0}, {1, 20.0}})));
    // Bars for screen time are in hours: 90 / 60 = 1.5.
    EXPECT_DOUBLE_EQ(dailyusage::barValue(ChartKind::screenOn, day("2025-03-01", 90, 0)), 1.5);
}

TEST_F(DailyUsageRulesTest, DayLabelsStrideWithTheNumberOfRows)
{
    // The results fit a stride of count / 5 in whole numbers, never below 1: 9 rows give 1, 14
    // give 2, 30 give 6 and 90 give 18. The last row need not get a label; with 30 rows the labels
    // end at 24.
    const std::pair<int, std::vector<int>> cases[] = {
        {0, {}},
        {4, {0, 1, 2, 3}},
        {5, {0, 1, 2, 3, 4}},
        {9, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {10, {0, 2, 4, 6, 8}},
        {14, {0, 2, 4, 6, 8, 10, 12}},
        {30, {0, 6, 12, 18, 24}},
        {90, {0, 18, 36, 54, 72}},
    };
    for (const auto& [count, positions] : cases)
        EXPECT_EQ(dailyusage::dayAxisPositions(count), positions) << count;

    // Labels go by row and not by calendar, so the seven missing days between these two take up no
    // label.
    const Rows gap = {day("2025-03-01", 30, 5), day("2025-03-09", 30, 5)};
    EXPECT_EQ(dailyusage::dayAxisKeys(gap), (std::vector<QString>{"2025-03-01", "2025-03-09"}));
}

TEST_F(DailyUsageRulesTest, DayLabelReadsTheKeyBackAsAShortDate)
{
    const QLocale usEnglish(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(dailyusage::dayAxisLabel(QStringLiteral("2025-03-05"), usEnglish), QStringLiteral("Mar 5"));
    EXPECT_EQ(dailyusage::dayAxisLabel(QStringLiteral("2025-12-25"), usEnglish), QStringLiteral("Dec 25"));
    // The key must be a real date in exactly the zero-padded form. Anything else gives an empty
    // label, not a guess: 30 February and a key with a time both fail.
    for (const char* bad : {"", "2025-3-5", "2025-02-30", "yesterday", "2025-03-05T00:00"})
        EXPECT_EQ(dailyusage::dayAxisLabel(QString::fromLatin1(bad), usEnglish), QString()) << bad;
    // The month name follows the locale, but the order stays month then day.
    EXPECT_EQ(dailyusage::dayAxisLabel(QStringLiteral("2025-03-05"), QLocale(QLocale::German)),
              QStringLiteral("März 5"));
}

TEST_F(DailyUsageRulesTest, YLabelsTruncateAndCarryTheirUnit)
{
    EXPECT_EQ(dailyusage::yAxisLabel(ChartKind::energy, 40), QStringLiteral("40%"));
    EXPECT_EQ(dailyusage::yAxisLabel(ChartKind::energy, 120), QStringLiteral("120%"));
    // Cut and not rounded, so a mark at 1.5 reads "1h".
    EXPECT_EQ(dailyusage::yAxisLabel(ChartKind::screenOn, 1.5), QStringLiteral("1h"));
    EXPECT_EQ(dailyusage::yAxisLabel(ChartKind::screenOn, 3), QStringLiteral("3h"));
    // NaN has no whole part to print, so it must be caught before any conversion to an integer.
    EXPECT_EQ(dailyusage::yAxisLabel(ChartKind::screenOn, std::numeric_limits<double>::quiet_NaN()), QString());
}

TEST_F(DailyUsageRulesTest, ChartPlacesOneBarPerRowSideBySideOnAnAutomaticScale)
{
    // Two rows nine days apart and one day above 100 %.
    const Rows input = {day("2025-03-01", 90, 20), day("2025-03-10", 30, 130)};
    const charts::Chart energy = dailyusage::dailyUsageChart(ChartKind::energy, input, ColorScheme::light);
    // These ASSERT checks stop the test before std::get or an index is used on a chart of the
    // wrong shape.
    ASSERT_TRUE(std::holds_alternative<charts::Categories>(energy.x));
    EXPECT_EQ(std::get<charts::Categories>(energy.x).count, 2) << "no room kept for the missing days";
    ASSERT_EQ(energy.marks.size(), 2u);
    const auto& second = std::get<charts::BarMark>(energy.marks[1]);
    // The position is the row's index, 1, and not the nine days that separate the dates.
    EXPECT_EQ(second.x, 1);
    EXPECT_EQ(second.y, 130);
    EXPECT_EQ(energy.y.lo, 0);
    EXPECT_GE(energy.y.hi, 130) << "the scale is not capped at 100";
    EXPECT_EQ(energy.yAxisSide, charts::YAxisSide::trailing);
    ASSERT_TRUE(energy.xAxis && energy.yAxis);
    EXPECT_EQ(energy.xAxis->values, (std::vector<double>{0, 1}));
    EXPECT_FALSE(energy.xAxis->grid) << "no x grid lines";
    EXPECT_TRUE(energy.yAxis->grid);

    const charts::Chart screen = dailyusage::dailyUsageChart(ChartKind::screenOn, input, ColorScheme::dark);
    EXPECT_DOUBLE_EQ(std::get<charts::BarMark>(screen.marks[0]).y, 1.5);
    // The longest day is 1.5 hours. Were the bars in minutes, the scale would have to reach 90.
    EXPECT_LT(screen.y.hi, 10) << "hours, not minutes";

    // Under an hour a day: marks between whole hours would all read "0h", so only whole ones stay.
    const charts::Chart light =
        dailyusage::dailyUsageChart(ChartKind::screenOn, {day("2025-03-01", 50, 0)}, ColorScheme::light);
    // 50 minutes is about 0.83 h, so a scale fitted to it would have marks at fractions of an
    // hour. With those dropped, at least two must remain, or the axis would show no scale.
    for (double value : light.yAxis->values)
        EXPECT_EQ(value, std::trunc(value));
    EXPECT_GE(light.yAxis->values.size(), 2u);

    // The chart takes its marks from the same stride as the label rule: 30 / 5 = 6.
    const charts::Chart many = dailyusage::dailyUsageChart(ChartKind::energy, rowCount(30), ColorScheme::light);
    EXPECT_EQ(many.xAxis->values, (std::vector<double>{0, 6, 12, 18, 24}));
}

} // namespace
