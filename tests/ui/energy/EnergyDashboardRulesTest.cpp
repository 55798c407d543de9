/*
 * Checks the free functions that decide what the dashboard lists, how it words times and history,
 * which page state it shows and how bars and sparklines are scaled. They get their input, the
 * current time included, as arguments, so no store, scheduler or widget is needed. Most tests run
 * a table of cases around the limits of one rule; the expected texts are English, which the
 * fixture's installed string tables provide.
 */
#include "ui/energy/EnergyDashboardRules.h"

#include "tests/ui/energy/EnergyDashboardTestSupport.h"

#include <gtest/gtest.h>

using namespace energy;
using namespace kit;
using namespace energyui;

namespace {

using namespace energydashboard;

// A fixed moment in UTC, so ages and day counts do not depend on the machine's clock or time zone.
const QDateTime kNow(QDate(2026, 3, 19), QTime(12, 0), Qt::UTC);

// Fills in only the id, the name and the share; the other fields keep their defaults.
EnergyAppAggregate app(const char* id, double share)
{
    EnergyAppAggregate row;
    row.bundleId = QString::fromLatin1(id);
    row.displayName = row.bundleId;
    row.share = share;
    return row;
}

// Reduces rows to their ids in order, so one comparison shows both what was left out and what was
// moved.
std::vector<QString> ids(const std::vector<EnergyAppAggregate>& rows)
{
    std::vector<QString> out;
    for (const EnergyAppAggregate& row : rows)
        out.push_back(row.bundleId);
    return out;
}

// googletest makes a new fixture for each test, so the tables are installed before the body runs
// and removed after it.
class EnergyDashboardRulesTest : public testing::Test {
    EnglishTables english_;
};

TEST_F(EnergyDashboardRulesTest, ConsumersListLeavesOutAppsBelowOnePercentUnlessInDeveloperMode)
{
    struct Case {
        const char* name;
        std::vector<EnergyAppAggregate> rows;
        bool developer;
        std::vector<QString> listed;
        // Rows below 1 %, counted the same in developer mode: the last case lists three apps and
        // still counts one as hidden.
        std::size_t hidden;
        ConsumersFooter::Kind footer;
        QString footerText;
    };
    const QString disclaimer = QStringLiteral("Only apps above 1% of total are shown.");
    // The limit is inclusive: a share of 0.01 is listed and 0.0099 is not. In developer mode the
    // footer gives the count of rows, whatever their shares.
    const Case cases[] = {
        {"exactly 1 % is listed, just under is hidden",
         {app("a", 0.5), app("b", 0.01), app("c", 0.0099)},
         false,
         {"a", "b"},
         1,
         ConsumersFooter::Kind::disclaimer,
         disclaimer},
        {"every row below 1 %: nothing listed, the disclaimer",
         {app("a", 0.005), app("b", 0.004)},
         false,
         {},
         2,
         ConsumersFooter::Kind::disclaimer,
         disclaimer},
        {"all above: no footer", {app("a", 0.6), app("b", 0.4)}, false, {"a", "b"}, 0, ConsumersFooter::Kind::none, {}},
        {"developer mode lists all and counts them even with none hidden",
         {app("a", 0.6), app("b", 0.4)},
         true,
         {"a", "b"},
         0,
         ConsumersFooter::Kind::developerCount,
         QStringLiteral("Developer mode: showing all 2 tracked apps")},
        {"developer mode keeps the order and the rows below 1 %",
         {app("a", 0.9), app("b", 0.001), app("c", 0.099)},
         true,
         {"a", "b", "c"},
         1,
         ConsumersFooter::Kind::developerCount,
         QStringLiteral("Developer mode: showing all 3 tracked apps")},
    };
    for (const Case& c : cases) {
        // Puts the case's name into the failure messages of this round.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ids(visibleConsumerRows(c.rows, c.developer)), c.listed);
        EXPECT_EQ(hiddenConsumerCount(c.rows), c.hidden);
        const ConsumersFooter footer = consumersFooter(c.rows, c.developer);
        EXPECT_EQ(footer.kind, c.footer);
        EXPECT_EQ(footer.text, c.footerText);
    }
}

TEST_F(EnergyDashboardRulesTest, RelativeTimeAtEachBoundary)
{
    // Below 5 s, and for times in the future, the text is "just now"; then come seconds up to 59
    // and whole minutes after that. Minutes never turn into hours: 7265 s / 60 = 121.08 gives
    // "121m ago".
    const struct {
        qint64 secondsAgo;
        const char* text;
    } cases[] = {
        {-30, "just now"}, {0, "just now"}, {4, "just now"},   {5, "5s ago"},      {59, "59s ago"},
        {60, "1m ago"},    {119, "1m ago"}, {3600, "60m ago"}, {7265, "121m ago"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(relativeTime(kNow.addSecs(-c.secondsAgo), kNow), QString::fromUtf8(c.text)) << c.secondsAgo;
    // Truncated toward zero: 4.9 s is still "just now".
    EXPECT_EQ(relativeTime(kNow.addMSecs(-4900), kNow), QStringLiteral("just now"));
}

TEST_F(EnergyDashboardRulesTest, HeaderTellsTheHistoryAndTheTrackedAppsOnlyWithSamples)
{
    struct Case {
        const char* name;
        std::optional<QDateTime> earliest;
        int samples;
        std::size_t rows;
        EnergyTimeWindow window;
        // The second text is optional; nullopt and {} both mean that no line about tracked apps is
        // given.
        HeaderTexts texts;
    };
    const QString collecting = QStringLiteral("Collecting data…");
    const QString underADay = QStringLiteral("Less than a day of history collected");
    // The sample count decides first: with 0 samples the text is "Collecting data…" even when an
    // oldest sample is known. After that whole days count: 23 h is under a day, 49 h / 24 = 2.04
    // gives 2 days. An oldest sample in the future reads like less than a day. One app takes the
    // singular, zero the plural.
    const Case cases[] = {
        {"empty database", std::nullopt, 0, 0, EnergyTimeWindow::last24h, {collecting, std::nullopt}},
        {"an earliest sample but no count", kNow.addDays(-3), 0, 0, EnergyTimeWindow::last24h, {collecting, {}}},
        {"23 hours of history, twelve apps (three under 1 % count too)",
         kNow.addSecs(-23 * 3600),
         40,
         12,
         EnergyTimeWindow::last24h,
         {underADay, QStringLiteral("12 apps tracked in the last 24h")}},
        {"49 hours",
         kNow.addSecs(-49 * 3600),
         40,
         3,
         EnergyTimeWindow::last7d,
         {QStringLiteral("2 days of history collected"), QStringLiteral("3 apps tracked in the last 7d")}},
        {"exactly one day",
         kNow.addDays(-1),
         1,
         0,
         EnergyTimeWindow::last30d,
         {QStringLiteral("1 day of history collected"), QStringLiteral("0 apps tracked in the last 30d")}},
        {"clock set back: the oldest sample in the future",
         kNow.addDays(2),
         5,
         1,
         EnergyTimeWindow::last24h,
         {underADay, QStringLiteral("1 app tracked in the last 24h")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // c.rows is a number of apps here, not the rows themselves.
        EXPECT_EQ(headerTexts(c.earliest, c.samples, c.rows, c.window, kNow), c.texts);
    }
}

TEST_F(EnergyDashboardRulesTest, PageStateFollowsAvailabilitySelectionAndRows)
{
    const std::vector<EnergyAppAggregate> rows{app("a", 0.7), app("b", 0.3)};
    // One live row, enough to tell "no stored rows" from "nothing at all".
    const std::vector<LiveEnergyRow> live{{QStringLiteral("x"), QStringLiteral("X"), std::nullopt, 5, 1}};
    const std::optional<QString> none;
    const std::optional<QString> b(QStringLiteral("b"));
    const std::optional<QString> gone(QStringLiteral("gone"));
    // Unavailability wins over everything else, even with a selected app among the rows.
    EXPECT_EQ(pageState(false, b, rows, live), PageState::unavailable);
    EXPECT_EQ(pageState(true, b, rows, live), PageState::detail);
    EXPECT_EQ(pageState(true, gone, rows, live), PageState::dashboard); // kept, not shown
    // A selection without a matching row does not keep the page from being empty.
    EXPECT_EQ(pageState(true, gone, {}, {}), PageState::empty);
    EXPECT_EQ(pageState(true, none, {}, live), PageState::dashboard); // live rows alone make a dashboard
    // The result points into the vector passed in, so it holds only as long as that vector is
    // neither changed nor destroyed.
    EXPECT_EQ(selectedRow(b, rows), &rows[1]);
}

TEST_F(EnergyDashboardRulesTest, BarsAreClampedToTheFirstRowsShare)
{
    // The fraction is share / max, held to at most 1: 0.2 / 0.4 = 0.5, while 0.5 / 0.4 = 1.25
    // becomes 1. A max of 0 gives 0 instead of a division by zero.
    const struct {
        double share;
        double max;
        double fraction;
    } cases[] = {{0.4, 0.4, 1}, {0.2, 0.4, 0.5}, {0.5, 0.4, 1}, {0, 0, 0}, {0.3, 0, 0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(shareBarFraction(c.share, c.max), c.fraction) << c.share << " of " << c.max;
}

TEST_F(EnergyDashboardRulesTest, CardsShowTheFirstFiveInOrder)
{
    // Plain numbers do for rows here, as the rule cuts by position alone; lists of five or fewer
    // come back whole.
    std::vector<int> seven{1, 2, 3, 4, 5, 6, 7};
    EXPECT_EQ(cardRows(seven), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(cardRows(std::vector<int>{1, 2, 3, 4, 5}).size(), 5u);
    EXPECT_EQ(cardRows(std::vector<int>{9}), std::vector<int>{9});
}

TEST_F(EnergyDashboardRulesTest, DrainersShowTheCostFromOneMinuteAndTheWindowInTheTitle)
{
    // No estimate and an estimate below 1.0 are both left out; 1.0 itself is shown.
    EXPECT_FALSE(showsBatteryCost(std::nullopt));
    EXPECT_FALSE(showsBatteryCost(0.6));
    EXPECT_TRUE(showsBatteryCost(1.0));
    // The title has the window in capitals, unlike the "7d" in the header's text.
    EXPECT_EQ(topDrainersTitle(EnergyTimeWindow::last7d), QStringLiteral("TOP DRAINERS · 7D"));
}

TEST_F(EnergyDashboardRulesTest, SparklineScalesEachLineToItsOwnRange)
{
    // y grows downward, so 28 is the bottom edge and 0 the top. Points are spread evenly over the
    // width: three values lie at x = 0, 50 and 100. In 20..40 the value 30 lies halfway up, at 28
    // - 0.5 * 28 = 14.
    const QSizeF box(100, 28);
    EXPECT_TRUE(sparklinePoints({}, box).empty());
    // One value sits alone at the leading edge, on the bottom.
    EXPECT_EQ(sparklinePoints({7}, box), std::vector<QPointF>{QPointF(0, 28)});
    // Equal values: a flat line along the bottom edge.
    EXPECT_EQ(sparklinePoints({3, 3, 3}, box), (std::vector<QPointF>{{0, 28}, {50, 28}, {100, 28}}));
    // The smallest on the bottom edge, the largest on the top, whatever their size.
    EXPECT_EQ(sparklinePoints({20, 40, 30}, box), (std::vector<QPointF>{{0, 28}, {50, 0}, {100, 14}}));
    // A hundred times the values give the same points, since only the place within the line's own
    // range counts.
    EXPECT_EQ(sparklinePoints({2000, 4000, 3000}, box), sparklinePoints({20, 40, 30}, box));
}

TEST_F(EnergyDashboardRulesTest, SparklineColourByItsLargestValue)
{
    // The colour changes at 10, 30 and 60, each limit belonging to the higher colour. The largest
    // value decides wherever it stands: {5, 60, 2} is red through its middle one. No values at all
    // give green.
    const struct {
        std::vector<double> values;
        SystemColor color;
    } cases[] = {
        {{}, SystemColor::green},         {{1, 9.99}, SystemColor::green}, {{10}, SystemColor::yellow},
        {{0, 29.9}, SystemColor::yellow}, {{30}, SystemColor::orange},     {{59.99, 1}, SystemColor::orange},
        {{5, 60, 2}, SystemColor::red},
    };
    // The failure message shows the last value, or -1 for the empty case, as back() on an empty
    // vector is undefined.
    for (const auto& c : cases)
        EXPECT_EQ(sparklineColor(c.values), c.color) << (c.values.empty() ? -1.0 : c.values.back());
}

} // namespace
