/*
 * Checks the plain functions and small state types that decide what the report's cards show,
 * without creating a widget. The deck rules cover moving between cards, their styles and the
 * figures and labels on them; the piece rules cover bar sizes, opacities, entrance looks and icon
 * lookup. Animated values are computed from a progress number, so a test asks for the start, the
 * end or an overshoot directly. Tests that read translated strings first create the string tables,
 * which must stay alive meanwhile.
 */
#include "tests/fakes/FakeWorkspace.h"
#include "tests/ui/report/ReportTestSupport.h"
#include "ui/report/WrappedDeckRules.h"
#include "ui/report/WrappedPieceRules.h"

#include <QtCore/QLocale>

#include <gtest/gtest.h>

using namespace foundation;

using namespace report;
using namespace kit;

namespace {

TEST(WrappedDeckRulesTest, TheStepStaysWithinTheNineCards)
{
    WrappedDeckState deck;
    EXPECT_EQ(deck.back(), WrappedDeckState::Outcome::nothing);
    EXPECT_EQ(deck.step(), 0);
    for (int i = 1; i <= 8; ++i)
        EXPECT_EQ(deck.next(), WrappedDeckState::Outcome::moved);
    EXPECT_EQ(deck.card(), WrappedCard::share);
    // On the last card, next reports a dismissal and leaves the step at 8, so a later back still
    // moves to the card before it.
    EXPECT_EQ(deck.next(), WrappedDeckState::Outcome::dismiss);
    EXPECT_EQ(deck.step(), 8);
    EXPECT_EQ(deck.back(), WrappedDeckState::Outcome::moved);
    EXPECT_EQ(deck.card(), WrappedCard::health);

    // With step 3, segments 0 to 3 are lit: the current card counts as well as those passed.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(wrappedSegmentOpacity(i, 3), i <= 3 ? 0.85 : 0.15) << i;
}

TEST(WrappedDeckRulesTest, EachCardKeepsTheStyleItWasFirstGiven)
{
    ReportTables english;
    WrappedCardStyles styles;
    EXPECT_EQ(styles.style(WrappedCard::totalEnergy).tint, SystemColor::orange);
    EXPECT_EQ(styles.style(WrappedCard::share).tint, SystemColor::teal);
    EXPECT_EQ(styles.style(WrappedCard::intro).kicker, "AMBREL WRAPPED");
    // Comparing addresses shows that the stored entry itself is returned after the language
    // change, not a new one that happens to look the same.
    const WrappedCardStyle* first = &styles.style(WrappedCard::intro);
    english.localization().setLanguage(AppLanguage::de);
    EXPECT_EQ(&styles.style(WrappedCard::intro), first);
    EXPECT_EQ(styles.style(WrappedCard::intro).kicker, "AMBREL WRAPPED");
    EXPECT_EQ(styles.style(WrappedCard::cycles).kicker, "LADEZYKLEN"); // looked up when first asked for
}

TEST(WrappedDeckRulesTest, ChargesAreAtLeastOneAndTenSymbolsAtMost)
{
    // One charge is 50000 J, rounded to the nearest with halves going up: 75000 is 1.5 and gives
    // 2, 125000 is 2.5 and gives 3. Zero, negative and NaN energies end at the minimum of 1.
    const std::pair<double, std::int64_t> charges[] = {{0, 1},       {24999, 1},        {25000, 1},
                                                       {74999, 1},   {75000, 2},        {125000, 3},
                                                       {-900000, 1}, {std::nan(""), 1}, {61700000, 1234}};
    for (const auto& [joules, count] : charges)
        EXPECT_EQ(wrappedIPhoneCharges(joules), count) << joules;
    // The quotient is far beyond 64 bits, and converting such a double to an integer is undefined
    // in C++, so the result is held at the largest value.
    EXPECT_EQ(wrappedIPhoneCharges(1e300), std::numeric_limits<std::int64_t>::max());

    EXPECT_EQ(wrappedChargeSymbols(1), (WrappedChargeSymbols{1, 0}));
    EXPECT_EQ(wrappedChargeSymbols(10), (WrappedChargeSymbols{10, 0}));
    EXPECT_EQ(wrappedChargeSymbols(11), (WrappedChargeSymbols{10, 1}));
    // Ten symbols are drawn and the other 1224 are left as a number.
    EXPECT_EQ(wrappedChargeSymbols(1234), (WrappedChargeSymbols{10, 1224}));
    // The delays fit 0.3 + 0.05 × index, so index 10 starts at 0.8.
    EXPECT_DOUBLE_EQ(wrappedChargeSymbolDelay(0), 0.3);
    EXPECT_DOUBLE_EQ(wrappedChargeSymbolDelay(10), 0.8);
    EXPECT_EQ(wrappedEnergyDecimals("J"), 0);
    EXPECT_EQ(wrappedEnergyDecimals("kJ"), 1);
}

TEST(WrappedDeckRulesTest, LeaderboardFractionsAreOfTheFirstApp)
{
    WrappedReport report;
    for (double kj : {40.0, 20.0, 10.0, 5.0, 1.0})
        report.topApps.push_back({QString::number(kj), "App", kj * 1000, 0, 0});
    const auto rows = wrappedLeaderboard(report);
    ASSERT_EQ(rows.size(), 5u);
    // Each energy is divided by the first app's 40 kJ, not by the sum: 1 / 40 = 0.025. The delays
    // start at 0.12 and grow by 0.08 a row.
    const double fractions[] = {1, 0.5, 0.25, 0.125, 0.025};
    const double delays[] = {0.12, 0.20, 0.28, 0.36, 0.44};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].rank, int(i) + 1);
        EXPECT_DOUBLE_EQ(rows[i].fraction, fractions[i]);
        EXPECT_NEAR(rows[i].entranceDelay, delays[i], 1e-12);
    }
    EXPECT_EQ(rows[0].energyLabel, "40 kJ");

    // The first app at 0 J makes every quotient 0 / 0: each row gets 0 and the shortest bar.
    for (auto& app : report.topApps)
        app.totalEnergyJoules = 0;
    for (const auto& row : wrappedLeaderboard(report)) {
        EXPECT_EQ(row.fraction, 0);
        EXPECT_EQ(leaderboardBarWidth(300, row.fraction, true), 6);
    }
    // Without apps there is no first one to divide by, and the list stays empty.
    EXPECT_TRUE(wrappedLeaderboard(WrappedReport{}).empty());
}

TEST(WrappedDeckRulesTest, MonthNamesAreClampedAndLocalized)
{
    const QLocale english(QStringLiteral("en"));
    EXPECT_EQ(wrappedMonthName(3, english), "March");
    // Out-of-range months go to the nearest end: 0 becomes January and 13 December.
    EXPECT_EQ(wrappedMonthName(0, english), "January");
    EXPECT_EQ(wrappedMonthName(13, english), "December");
    EXPECT_EQ(wrappedMonthName(3, QLocale(QStringLiteral("de"))), QStringLiteral("M\u00E4rz"));
    EXPECT_EQ(wrappedMonthInitials().join(""), "JFMAMJJASOND");
    // A year is written without a grouping separator, unlike the capacities in the health line.
    EXPECT_EQ(wrappedYearText(2026), "2026");
}

TEST(WrappedDeckRulesTest, TheHealthCyclesLineGroupsOnlyTheCapacities)
{
    ReportTables english;
    // The input has the design capacity before the maximum, while the text puts the maximum first:
    // 4,382 of 4,790.
    EXPECT_EQ(wrappedHealthCyclesLine({87, 1412, 4790, 4382}, QLocale(QStringLiteral("en"))),
              QStringLiteral("1412 cycles \u00B7 4,382 of 4,790 mAh"));
}

TEST(WrappedPieceRulesTest, LeaderboardBarsGrowFromADot)
{
    // The last argument tells whether the bar has grown. Until then even a full fraction is 6
    // wide, and 6 is also the least a grown bar gets, NaN included.
    EXPECT_EQ(leaderboardBarWidth(300, 0, false), 6);
    EXPECT_EQ(leaderboardBarWidth(300, 0, true), 6);
    EXPECT_EQ(leaderboardBarWidth(300, 1, false), 6);
    EXPECT_EQ(leaderboardBarWidth(300, 1, true), 300);
    EXPECT_EQ(leaderboardBarWidth(300, std::nan(""), true), 6);
    // The delay fits 0.15 + 0.08 × n: 0.23 for 1 and 0.55 for 5.
    EXPECT_NEAR(leaderboardGrowDelay(1), 0.23, 1e-12);
    EXPECT_NEAR(leaderboardGrowDelay(5), 0.55, 1e-12);
}

TEST(WrappedPieceRulesTest, TheHourCurveIsABellAroundThePeak)
{
    const auto bars = hourCurveBars(0, 96, 1);
    ASSERT_EQ(bars.size(), 24u);
    // Heights follow 10 + 86 × e^(−(d / 4.2)²), with d the hours from the peak. At d = 2 the
    // exponential is about 0.797, which gives 78.55.
    const double expected[] = {96, 91.26, 78.55, 61.63, 44.72, 30.84, 21.17};
    for (int distance = 0; distance <= 6; ++distance)
        EXPECT_NEAR(bars[std::size_t(distance)].height, expected[distance], 0.01) << distance;
    // Distance runs around the clock, so 23:00 is one hour from a peak at midnight, not 23.
    EXPECT_DOUBLE_EQ(bars[23].height, bars[1].height);
    EXPECT_NEAR(bars[12].height, 10, 0.05); // e^(-(12 / 4.2)²) of the remaining 86 points
    EXPECT_NEAR(bars[12].fillOpacity, 0.18, 0.001);
    EXPECT_TRUE(bars[0].peak);
    EXPECT_FALSE(bars[1].peak);
    // At progress 0 the bars rest at 6, below the curve's own floor of 10, and a NaN height or
    // progress falls back to the same 6.
    for (const auto& bar : hourCurveBars(0, 96, 0))
        EXPECT_EQ(bar.height, 6);
    for (const auto& bar : hourCurveBars(7, std::nan(""), std::nan("")))
        EXPECT_EQ(bar.height, 6);
}

TEST(WrappedPieceRulesTest, TheMonthBarsWrapFromDecemberToJanuary)
{
    const auto bars = monthBars(12, 110, 1);
    ASSERT_EQ(bars.size(), 12u);
    EXPECT_DOUBLE_EQ(bars[0].height, bars[10].height); // January and November, both one month away
    // The labels take 16 of the 110 points, which leaves 94.
    EXPECT_NEAR(bars[11].height, 94, 1e-9);            // the peak fills the chart above its labels
    // June is six months from December, and −(6 / 3)² gives the exponent −4, so the fill is barely
    // above its floor of 0.2.
    EXPECT_NEAR(bars[5].fillOpacity, 0.2 + 0.35 * std::exp(-4.0), 1e-9);
    EXPECT_NEAR(bars[5].fillOpacity, 0.206, 0.001);
    EXPECT_TRUE(bars[11].peak);
    for (const auto& bar : monthBars(12, 110, 0))
        EXPECT_EQ(bar.height, 6);
    // A month out of range marks no bar as the peak, and draws.
    for (const auto& bar : monthBars(13, 110, 1))
        EXPECT_FALSE(bar.peak);
}

TEST(WrappedPieceRulesTest, CountingTextsAndEntranceLooks)
{
    EXPECT_EQ(countUpText(1234567, 0, ""), "1234567");
    EXPECT_EQ(countUpText(12.34, 1, ""), "12.3");
    EXPECT_EQ(countUpText(87, 0, "%"), "87%");
    // NaN is shown as zero with the requested decimals, so no \"nan\" reaches the screen.
    EXPECT_EQ(countUpText(std::nan(""), 1, ""), "0.0");

    // The first value is the opacity and the last the scale. One look moves the middle value from
    // 14 to 0, the other grows from 0.6 to full size.
    EXPECT_EQ(appearLook(0), (EntranceLook{0, 14, 1}));
    EXPECT_EQ(appearLook(1), (EntranceLook{1, 0, 1}));
    EXPECT_EQ(popInLook(0), (EntranceLook{0, 0, 0.6}));
    EXPECT_EQ(popInLook(1), (EntranceLook{1, 0, 1}));
    // 0.6 + 0.4 × 1.1 = 1.04: the scale follows the overshoot, while the opacity stops at 1.
    EXPECT_DOUBLE_EQ(popInLook(1.1).scale, 1.04); // the spring's overshoot grows it past its size
    EXPECT_EQ(popInLook(1.1).opacity, 1);
}

TEST(WrappedPieceRulesTest, TheTileLetterIsTheFirstAfterBlanks)
{
    EXPECT_EQ(wrappedIconInitial("  xcode"), "X");
    EXPECT_EQ(wrappedIconInitial("\tslack "), "S");
    // Nothing remains after the blanks, so there is no letter, the same as for an empty name.
    EXPECT_EQ(wrappedIconInitial(" \t "), std::nullopt);
    EXPECT_EQ(wrappedIconInitial(""), std::nullopt);
    EXPECT_EQ(wrappedIconInitial("\nline"), "\n"); // line breaks are not trimmed
}

TEST(WrappedPieceRulesTest, IconsComeFromThePathElseFromTheInstalledApplication)
{
    FakeWorkspace workspace;
    QImage red(4, 4, QImage::Format_ARGB32);
    red.fill(Qt::red);
    workspace.installBundle("com.a", "/Applications/A.app");
    workspace.setFileIcon("/Applications/A.app", red);
    workspace.setFileIcon("/Other/B.app", red);

    // com.b is not installed, so its icon can come only from the given path.
    EXPECT_TRUE(lookUpWrappedAppIcon(workspace, "com.b", QString("/Other/B.app"), 64));
    EXPECT_TRUE(lookUpWrappedAppIcon(workspace, "com.a", QString(), 64)); // an empty path counts as none
    EXPECT_FALSE(lookUpWrappedAppIcon(workspace, "com.unknown", std::nullopt, 64));
    // The list shows which files were asked for. The unknown app has no path at all, so no icon
    // was requested for it.
    EXPECT_EQ(workspace.iconLookups(), (std::vector<QString>{"/Other/B.app", "/Applications/A.app"}));

    const WrappedAppIcons icons =
        lookUpWrappedAppIcons(workspace, {{"com.a", "A", 1, 1, 1}, {"com.unknown", "U", 1, 1, 1}}, 64);
    // An app without an icon is left out of the map, so a missing key is the sign to do without
    // one.
    EXPECT_EQ(icons.size(), 1u);
    EXPECT_TRUE(icons.count("com.a"));
}

} // namespace
