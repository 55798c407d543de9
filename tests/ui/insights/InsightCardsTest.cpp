/*
 * Feeds hand-made readings and histories to the health, cycle and temperature cards and checks the
 * text, tints, chart inputs and highlighted table rows that come back. The helpers build those
 * values around fixed dates, so no result hangs on the real one. Present values go in through
 * setLive() and histories through setData(). Card tests run on a manual scheduler driven by an
 * animation clock, so a fold moves on when the test advances time.
 */
#include "ui/insights/InsightExplainers.h"
#include "ui/insights/TemperatureCard.h"
#include "ui/insights/WearCards.h"
#include "ui/insights/model/InsightCardRules.h"

#include "foundation/LocalizationManager.h"
#include "foundation/LogManager.h"
#include "foundation/ProcessWide.h"
#include "platform/ManualScheduler.h"
#include "platform/UserDefaults.h"
#include "support/AnimationTestClock.h"
#include "support/TestLogEnvironment.h"
#include "ui/kit/FoldingBox.h"
#include "ui/settings/InfoCaption.h"

#include <QtCore/QTemporaryDir>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

using namespace energy;
using namespace foundation;
using namespace settings;
using namespace kit;
using namespace insights;

namespace {

using namespace std::chrono_literals;
using Rollup = EnergyStore::DailyBatterySnapshot;

const QDateTime kNow(QDate(2026, 3, 5), QTime(12, 0), QTimeZone::utc());

// The index of the highlighted row of an explainer's table, or -1; and how many rows it has.
std::pair<int, int> highlightedRow(const QWidget* explainer)
{
    // The count takes in inactive rows too, so callers can tell a table with nothing highlighted
    // from a missing one: {-1, 5} against {-1, 0}.
    const auto rows = explainer->findChildren<ActiveBandHighlight*>();
    int active = -1;
    for (const ActiveBandHighlight* row : rows) {
        if (!row->isActive()) continue;
        // A second active row fails the test here but does not stop it; an ASSERT would not
        // compile in a function that returns a value.
        EXPECT_EQ(active, -1) << "two rows highlighted";
        // The index is the number after the prefix in the object name, so "thresholdRow3" gives 3.
        // toInt() turns anything unreadable into 0, which would pass for the first row.
        active = row->objectName().mid(QStringLiteral("thresholdRow").size()).toInt();
    }
    return {active, static_cast<int>(rows.size())};
}

// Zero cycles and 0 °C serve as "no value" in the tests below: both leave their table without a
// highlight.
InsightBatteryFields fields(bool hasHealth, int health, int cycles, double celsius)
{
    InsightBatteryFields f;
    f.hasHealthData = hasHealth;
    f.batteryHealth = health;
    f.cycleCount = cycles;
    f.temperature = celsius;
    return f;
}

// One point per day, running forward from kNow: three values fall on 5, 6 and 7 March.
std::vector<TrendPoint> points(std::initializer_list<double> values)
{
    std::vector<TrendPoint> list;
    int day = 0;
    for (const double value : values)
        list.push_back({kNow.addDays(day++), value, std::nullopt, std::nullopt});
    return list;
}

TEST(InsightExplainers, EachTableHighlightsTheRowOfThePresentValue)
{
    // Rows count from 0, and -1 means none is highlighted. The case without health data still
    // carries 95, so the flag and not the number decides there.
    const struct {
        const char* name;
        InsightBatteryFields live;
        std::function<QWidget*(const InsightBatteryFields&)> build;
        std::pair<int, int> expected;
    } cases[] = {
        {"health 65 is Poor",
         fields(true, 65, 0, 0),
         [](const auto& f) { return healthExplainer(f, SystemColor::yellow); },
         {3, 5}},
        {"no health data",
         fields(false, 95, 0, 0),
         [](const auto& f) { return healthExplainer(f, SystemColor::secondaryLabel); },
         {-1, 5}},
        {"300 cycles", fields(true, 90, 300, 0), [](const auto& f) { return cyclesExplainer(f); }, {1, 4}},
        {"no cycles", fields(true, 90, 0, 0), [](const auto& f) { return cyclesExplainer(f); }, {-1, 4}},
        {"38 °C is Warm", fields(true, 90, 0, 38), [](const auto& f) { return temperatureExplainer(f); }, {2, 4}},
        {"no reading", fields(true, 90, 0, 0), [](const auto& f) { return temperatureExplainer(f); }, {-1, 4}},
    };
    for (const auto& c : cases) {
        std::unique_ptr<QWidget> explainer(c.build(c.live));
        EXPECT_EQ(highlightedRow(explainer.get()), c.expected) << c.name;
    }
}

TEST(InsightExplainers, TablesKeepTheirRowsAndTheLimeRow)
{
    const auto health = healthThresholds();
    ASSERT_EQ(health.size(), 5u);
    EXPECT_EQ(health[1].range, QStringLiteral("80\u201389%"));
    EXPECT_EQ(health[1].color, DynamicColor::fixed(colorFromHex(u"A3E635")));
    // The lime of row 1 is shared by the health and the cycle table; changing it in one alone
    // fails here.
    EXPECT_EQ(cycleThresholds()[1].color, health[1].color);
    EXPECT_TRUE(cycleThresholds()[3].label.isEmpty());
    EXPECT_EQ(temperatureThresholds()[3].range, QStringLiteral("> 43\u00b0C"));
}

class WearCardTest : public ::testing::Test {
protected:
    platform::ManualScheduler scheduler;
    AnimationTestClock clock{scheduler};
};

TEST_F(WearCardTest, HealthCardShowsValueVerdictAndCapacityInTheHealthTint)
{
    HealthCard card;
    InsightBatteryFields live = fields(true, 87, 0, 0);
    live.currentMaxCapacity = 4800;
    live.designCapacity = 5000;
    card.setLive(live);
    EXPECT_EQ(card.valueText(), QStringLiteral("87%"));
    EXPECT_EQ(card.verdictText(), QStringLiteral("Good"));
    EXPECT_EQ(card.capacityText(), QStringLiteral("4800 / 5000 mAh"));
    EXPECT_EQ(card.tint(), SystemColor::green);

    // The 87 and the 4800 stay in the fields. The dash for the value shows that the flag overrides
    // a number still present, and the capacity line goes as a whole instead of reading 4800 / 0.
    live.hasHealthData = false;
    live.designCapacity = 0;
    card.setLive(live);
    EXPECT_EQ(card.valueText(), QStringLiteral("\u2014"));
    EXPECT_EQ(card.verdictText(), QStringLiteral("\u2014"));
    EXPECT_EQ(card.capacityText(), QString());
    EXPECT_EQ(card.tint(), SystemColor::secondaryLabel);
}

TEST_F(WearCardTest, ChartsNeedTwoPointsAndTakeTheirRangeFromTheValues)
{
    HealthCard health;
    health.setLive(fields(true, 70, 0, 0));
    health.setData(points({5000}), {5000});
    EXPECT_EQ(health.chart(), nullptr);
    EXPECT_NE(health.findChild<QWidget*>(QStringLiteral("insightPlaceholder")), nullptr);

    health.setData(points({4000, 5000}), {4000, 5000});
    ASSERT_NE(health.chart(), nullptr);
    const TrendChartInputs& inputs = health.chart()->inputs();
    EXPECT_EQ(inputs.height, 130);
    // The range is padded by 15 % of its span on both sides: 4000 to 5000 spans 1000, so 150 goes
    // below and above.
    EXPECT_EQ(inputs.yDomain, (insights::ValueRange{3850, 5150}));
    EXPECT_EQ(inputs.color, dynamicColor(SystemColor::yellow));
    EXPECT_FALSE(inputs.filled || inputs.banded || inputs.lineGradient);
    // 4321.9 becomes 4321: the label cuts the fraction off and does not round.
    EXPECT_EQ(inputs.valueLabel(4321.9), QStringLiteral("4321 mAh"));
    EXPECT_EQ(inputs.yAxisLabel(4321.9), QStringLiteral("4321"));

    // No live reading is set on this card, so its blue holds without one, unlike the yellow above,
    // which goes with a health of 70.
    CyclesCard cycles;
    cycles.setData(points({10, 11, 12}), {10, 11, 12});
    ASSERT_NE(cycles.chart(), nullptr);
    EXPECT_EQ(cycles.chart()->inputs().height, 120);
    EXPECT_EQ(cycles.chart()->inputs().valueLabel(212), QStringLiteral("212 cycles"));
    EXPECT_EQ(cycles.chart()->inputs().color, dynamicColor(SystemColor::blue));
}

// The count's text comes from the key "battery_cycles_count", so it needs the string tables to read as words.
TEST_F(WearCardTest, CycleCountShowsOnlyAboveZeroInTheLanguagesWords)
{
    QTemporaryDir dir;
    platform::UserDefaults defaults{QStringLiteral("test"), dir.filePath(QStringLiteral("d.json"))};
    LogManager log{testing_support::memoryLogEnvironment()};
    QString preferred = QStringLiteral("en");
    // The callback captures `preferred` by reference, so assigning it later and calling
    // applyLanguage() is enough to switch the language.
    LocalizationManager localization(defaults, log, [&] { return QStringList{preferred}; });
    // Declared after the manager and what the manager uses, so it is destroyed before them.
    const auto installed = ProcessWide<LocalizationManager>::install(localization);

    CyclesCard card;
    card.setLive(fields(true, 90, 0, 0));
    EXPECT_EQ(card.countText(), QString());
    card.setLive(fields(true, 90, 212, 0));
    EXPECT_EQ(card.countText(), QStringLiteral("212 cycles"));

    preferred = QStringLiteral("de");
    localization.applyLanguage();
    card.setLive(fields(true, 90, 213, 0));
    EXPECT_EQ(card.countText(), QStringLiteral("213 Zyklen"));
}

TEST_F(WearCardTest, InfoButtonFoldsTheExplainerInAndOutAlongTheEaseOut)
{
    CyclesCard card;
    card.setLive(fields(true, 90, 500, 0));
    card.show();
    FoldingBox* box = card.explainer()->box();

    card.infoButton()->click();
    EXPECT_TRUE(card.isExplainerOpen());
    EXPECT_EQ(card.infoButton()->symbol(), "info.circle.fill"_sym);
    // Together the two advances make 220 ms. The first stops at half time of a 200 ms fold, where
    // an ease-out is beyond 0.5 but not done; the second goes past the end, so openAmount() is
    // exactly 1.
    clock.advance(100ms);
    EXPECT_GT(box->openAmount(), 0.5) << "an ease-out is past half way at half time";
    EXPECT_LT(box->openAmount(), 1.0);
    clock.advance(120ms);
    EXPECT_DOUBLE_EQ(box->openAmount(), 1.0);
    EXPECT_EQ(highlightedRow(card.explainer()->panel()).first, 1);

    // New values while it is open move the highlight.
    card.setLive(fields(true, 90, 1200, 0));
    EXPECT_EQ(highlightedRow(card.explainer()->panel()).first, 3);

    card.infoButton()->click();
    EXPECT_FALSE(card.isExplainerOpen());
    EXPECT_EQ(card.infoButton()->symbol(), "info.circle"_sym);
    clock.settle();
    EXPECT_DOUBLE_EQ(box->openAmount(), 0.0);
}

std::vector<EnergyStore::TempSample> samples(std::initializer_list<double> temperatures)
{
    std::vector<EnergyStore::TempSample> list;
    int step = 0;
    for (const double t : temperatures)
        list.push_back({kNow.addSecs(step++ * 300LL), t});
    return list;
}

Rollup trendDay(const char* key, double avg, double min, double max)
{
    Rollup rollup = Rollup::empty(QString::fromLatin1(key));
    rollup.avgTempC = avg;
    rollup.minTempC = min;
    rollup.maxTempC = max;
    return rollup;
}

TEST_F(WearCardTest, TemperatureChartsCarryTheirSwitchesGradientAndLabels)
{
    // The time zone and the C locale are passed in, which keeps the expected decimal points and
    // day bounds free of the machine's settings.
    const TrendChartInputs today = temperatureTodayChartInputs(samples({31.0, 32.0}), QTimeZone::utc(), QLocale::c());
    EXPECT_TRUE(today.filled);
    EXPECT_FALSE(today.banded);
    EXPECT_EQ(today.height, 150);
    EXPECT_FALSE(today.xAxisDates.has_value());
    EXPECT_EQ(today.color, dynamicColor(SystemColor::green));
    ASSERT_TRUE(today.lineGradient.has_value());
    ASSERT_EQ(today.lineGradient->size(), 4u);
    EXPECT_EQ((*today.lineGradient)[0], std::make_pair(0.0, dynamicColor(SystemColor::blue)));
    EXPECT_EQ((*today.lineGradient)[3], std::make_pair(1.0, dynamicColor(SystemColor::red)));
    // One decimal for the value label and none on the axis: 36.54 reads 36.5 and 31.4 reads 31.
    EXPECT_EQ(today.valueLabel(36.54), QStringLiteral("36.5\u00b0C"));
    EXPECT_EQ(today.yAxisLabel(31.4), QStringLiteral("31\u00b0"));

    const std::vector<Rollup> days{trendDay("2026-03-01", 30, 28, 32), trendDay("2026-03-02", 34, 31, 37)};
    const TrendChartInputs trend = temperatureTrendChartInputs(days, kNow, QTimeZone::utc(), QLocale::c());
    EXPECT_FALSE(trend.filled);
    EXPECT_TRUE(trend.banded);
    // The range comes from the days' extremes and not their averages: 28 to 37 spans 9, and 15 %
    // of that is 1.35, so the lower end is 28 - 1.35 = 26.65. From the averages 30 and 34 it would
    // be 29.4.
    EXPECT_DOUBLE_EQ(trend.yDomain.lo, 26.65);
    ASSERT_TRUE(trend.xAxisDates.has_value());
    EXPECT_EQ(trend.xAxisDates->size(), 2u);
    EXPECT_EQ(trend.points[1].high, 37);
}

TEST_F(WearCardTest, TemperatureCardSwitchesViewsWithTheChips)
{
    TemperatureCard card;
    const std::vector<Rollup> oneDay{trendDay("2026-03-01", 30, 28, 32)};
    card.setData(samples({31.0}), oneDay, kNow);
    EXPECT_EQ(card.chart(), nullptr) << "one sample: still collecting";
    auto* placeholder = card.findChild<QLabel*>(QStringLiteral("insightPlaceholderText"));
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->text(), QStringLiteral("Building your temperature curve — check back in an hour or so"));

    card.setData(samples({31.0, 32.0}), oneDay, kNow);
    ASSERT_NE(card.chart(), nullptr);
    // The order is average, lowest, highest.
    EXPECT_EQ(card.statTexts(),
              (QStringList{QStringLiteral("31.5\u00b0"), QStringLiteral("31.0\u00b0"), QStringLiteral("32.0\u00b0")}));
    EXPECT_EQ(card.captionText(), QStringLiteral("Last 24 hours"));
    EXPECT_TRUE(card.chip(TempScale::today)->isSelected());

    // The click alone switches the view, using the data from the last setData(): one day is too
    // few for a chart, and the stats go with it.
    card.chip(TempScale::trend)->click();
    EXPECT_EQ(card.scale(), TempScale::trend);
    EXPECT_TRUE(card.chip(TempScale::trend)->isSelected());
    EXPECT_FALSE(card.chip(TempScale::today)->isSelected());
    EXPECT_EQ(card.chart(), nullptr) << "one day with an average is not enough history";
    EXPECT_TRUE(card.statTexts().isEmpty());

    // New data keeps the chosen view. The first stat is the mean of the daily averages, (30 + 34)
    // / 2 = 32, while the other two are the lowest minimum, 28, and the highest maximum, 37.
    card.setData(samples({31.0, 32.0}), {oneDay[0], trendDay("2026-03-02", 34, 31, 37)}, kNow);
    ASSERT_NE(card.chart(), nullptr);
    EXPECT_TRUE(card.chart()->inputs().banded);
    EXPECT_EQ(card.statTexts(),
              (QStringList{QStringLiteral("32.0\u00b0"), QStringLiteral("28.0\u00b0"), QStringLiteral("37.0\u00b0")}));
    EXPECT_EQ(card.captionText(), QStringLiteral("Daily average · shaded min–max range · last 30d"));

    card.chip(TempScale::today)->click();
    ASSERT_NE(card.chart(), nullptr);
    EXPECT_TRUE(card.chart()->inputs().filled);
}

TEST_F(WearCardTest, TemperatureTitleShowsTheLiveReadingInItsBandColour)
{
    TemperatureCard card;
    card.setLive(fields(true, 90, 0, 36.5));
    EXPECT_EQ(card.liveText(), QStringLiteral("36.5\u00b0C"));
    card.setLive(fields(true, 90, 0, 0));
    EXPECT_EQ(card.liveText(), QString());

    card.infoButton()->click();
    clock.settle();
    ASSERT_NE(card.explainer()->panel(), nullptr);
    // The table opened with a reading of 0, so no row is lit. 44 is above the last row's limit of
    // 43 and has to light row 3 while the table stays open.
    EXPECT_EQ(highlightedRow(card.explainer()->panel()).first, -1);
    card.setLive(fields(true, 90, 0, 44));
    EXPECT_EQ(highlightedRow(card.explainer()->panel()).first, 3);
}

} // namespace
