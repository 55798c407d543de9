/*
 * Checks the state behind a battery page and the texts and chart inputs derived from it, without
 * creating a widget. The state is a plain value: a test starts from its initial form, fills in
 * samples or a range, and passes it to free functions that return the result. Time, zone and
 * locale are passed in, so the expected texts do not depend on the machine.
 */
#include "ui/insights/model/BatteryInsightsModel.h"

#include <gtest/gtest.h>

using namespace energy;

namespace {

using insights::LevelSample;

const QDateTime kNow(QDate(2026, 12, 15), QTime(15, 45), QTimeZone::utc()); // a Tuesday

// Hourly samples on the adapter, charging from 40 %, over the `hours` before the present.
std::vector<LevelSample> hourly(int hours)
{
    // Oldest first with both ends included: hourly(2) gives three samples at 40, 41 and 42 %, the
    // last one at kNow.
    std::vector<LevelSample> samples;
    for (int h = hours; h >= 0; --h)
        samples.push_back({kNow.addSecs(-h * 3600LL), 40 + (hours - h), true, true});
    return samples;
}

TEST(BatteryInsightsPage, StartsOnTheDefaultChoicesWithNothingLoaded)
{
    const BatteryInsightsPageState state = BatteryInsightsPageState::initial(kNow);
    EXPECT_EQ(state.window, BatteryTrendWindow::month);
    EXPECT_EQ(state.tempScale, TempScale::today);
    EXPECT_EQ(state.levelRange, BatteryLevelRange::day);
    EXPECT_TRUE(state.levelSamples.empty());
    EXPECT_EQ(state.levelNow, kNow);
    EXPECT_FALSE(state.showHealthExplainer || state.showCyclesExplainer || state.showTempExplainer);
}

TEST(BatteryInsightsPage, LevelChartInputsFollowTheSelectedRange)
{
    BatteryInsightsPageState state = BatteryInsightsPageState::initial(kNow);
    state.levelSamples = hourly(2);
    EXPECT_EQ(insights::levelChartInputs(state), std::nullopt) << "2 hours on the 24-hour range: the placeholder";

    state.levelSamples = hourly(23);
    // The two lists differ in length so that the checks can tell which one a range reads: the day
    // uses levelSamples, the week the longer history.
    state.historyLevelSamples = hourly(200);
    const auto day = insights::levelChartInputs(state);
    ASSERT_TRUE(day);
    EXPECT_EQ(day->samples, state.levelSamples);
    EXPECT_EQ(day->windowHours, 24);
    EXPECT_EQ(day->now, kNow);
    EXPECT_EQ(day->intervals, insights::chargeIntervals(state.levelSamples, 24));

    state.levelRange = BatteryLevelRange::week;
    const auto week = insights::levelChartInputs(state);
    ASSERT_TRUE(week);
    // The history holds 201 samples. The last 168 hours with both ends included keep 169 of them.
    EXPECT_EQ(week->samples.size(), 169u);
    EXPECT_EQ(week->windowHours, 168);
    EXPECT_NE(week, day);
}

TEST(BatteryInsightsPage, CyclePointsAtTheDaysStart)
{
    EnergyStore::DailyBatterySnapshot rollup = EnergyStore::DailyBatterySnapshot::empty(QStringLiteral("2026-12-14"));
    // A fresh rollup has no cycle count for the day's end, so it yields no point instead of one at
    // zero.
    EXPECT_EQ(insights::cycleTrendPoint(rollup, QTimeZone::utc(), kNow), std::nullopt);
    rollup.cycleCountEnd = 312;
    EXPECT_EQ(insights::cycleTrendPoint(rollup, QTimeZone::utc(), kNow),
              (TrendPoint{QDateTime(QDate(2026, 12, 14), QTime(0, 0), QTimeZone::utc()), 312, {}, {}}));
}

// The locale's texts, with the narrow no-break space some locale data puts before AM/PM read as a space.
QString plain(QString text)
{
    // replace() edits the string in place, so the text is taken by value.
    return text.replace(QChar(0x202F), u' ');
}

TEST(LevelChartTexts, LabelsSwitchToDatesPast36HoursInTheUsersLocale)
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QTimeZone utc = QTimeZone::utc();
    // 129600 s is exactly 36 hours and still gives an hour; one second more gives a date. The hour
    // is cut, not rounded: 15:45 reads 3 PM.
    EXPECT_EQ(plain(insights::levelAxisLabel(kNow, 129600, utc, us)), QStringLiteral("3 PM"));
    EXPECT_EQ(plain(insights::levelAxisLabel(kNow, 129601, utc, us)), QStringLiteral("Dec 15"));
    EXPECT_EQ(plain(insights::levelReadoutTime(kNow, false, utc, us)), QStringLiteral("3:45 PM"));
    EXPECT_EQ(plain(insights::levelReadoutTime(kNow, true, utc, us)), QStringLiteral("Tue 3:45 PM"));
    // The C locale's short time carries seconds; the read-out never does.
    EXPECT_EQ(insights::levelReadoutTime(kNow.addSecs(30), false, utc, QLocale::c()), QStringLiteral("15:45"));
    EXPECT_EQ(insights::levelReadoutTime(kNow.addSecs(30), true, utc, QLocale::c()), QStringLiteral("Tue 15:45"));
    EXPECT_EQ(insights::trendDateLabel(kNow, utc, us), QStringLiteral("Tue, Dec 15"));
    EXPECT_EQ(insights::levelAxisLabel(kNow, 3600, utc, QLocale(QLocale::German, QLocale::Germany)),
              QStringLiteral("15"));
    EXPECT_EQ(insights::levelPercentText(50), QStringLiteral("50%"));
}

} // namespace
