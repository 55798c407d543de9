/*
 * Checks the numbers the menu bar battery icon is laid out with, without painting anything. A test
 * fills a BatteryIconSettings, builds a BatteryIconLayout from it and compares single accessors,
 * or the collected BatteryIconGeometry from geometry(), with worked values. The settings and
 * layout helpers cover the common inputs; cases needing charging, time text or template rendering
 * set those fields before building the layout. Tests share no state, and after altering the
 * settings they construct a new layout. Two parameterised suites hold tables of sizes and of time
 * strings.
 */
#include "ui/menubar/BatteryIconLayout.h"

#include <gtest/gtest.h>

using namespace menubar;

namespace {

// Omitting h leaves heightScale unset, which is not the same as passing 1. The default level of 50
// stays above the low levels that have rules of their own in the minimal style.
BatteryIconSettings settings(MenuBarIconType style, double s, std::optional<double> h = std::nullopt, int level = 50)
{
    BatteryIconSettings v;
    v.style = style;
    v.scale = s;
    v.heightScale = h;
    v.batteryLevel = level;
    return v;
}

BatteryIconLayout layout(MenuBarIconType style, double s, std::optional<double> h = std::nullopt, int level = 50)
{
    return BatteryIconLayout(settings(style, s, h, level));
}

// The name, style and two scales are inputs; the remaining fields are the expected results in
// layout points.
struct WorkedRow {
    const char* name;
    MenuBarIconType style;
    double s;
    double h;
    double iconHeight;
    double bodyWidth;
    double horizontalInset;
    double terminalGap;
    double iconWidth;
};

class WorkedValues : public ::testing::TestWithParam<WorkedRow> {};

TEST_P(WorkedValues, MatchTheLayoutTable)
{
    const WorkedRow& row = GetParam();
    const BatteryIconLayout l = layout(row.style, row.s, row.h);

    // The tolerance absorbs floating-point error between decimal literals such as 16.074 and the
    // computed product 14.1 * 1.14.
    EXPECT_NEAR(l.iconHeight(), row.iconHeight, 1e-9);
    EXPECT_NEAR(l.bodyWidth(), row.bodyWidth, 1e-9);
    EXPECT_NEAR(l.horizontalInset(), row.horizontalInset, 1e-9);
    EXPECT_NEAR(l.terminalGap(), row.terminalGap, 1e-9);
    EXPECT_NEAR(l.iconWidth(), row.iconWidth, 1e-9);
    // Compared exactly, because the geometry must carry the very number the accessor returns.
    EXPECT_EQ(l.geometry().iconWidth, l.iconWidth());
}

// For BatteryStandard, 28 * 1.05 = 29.4 becomes 29, 14.1 * 1.1 = 15.51 becomes 15.5 and the inset
// 2.1 becomes 2. The total is body 29 + gap 2 + terminal frame 4 = 35. The minimal rows keep their
// fractions: 31.92 + 1.71 + 4 = 37.63. The last argument names the cases, so each name must be
// unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Sizes, WorkedValues,
    ::testing::Values(WorkedRow{"BatteryStandard", MenuBarIconType::batteryIndicator, 1.05, 1.1, 15.5, 29, 2, 2, 35},
                      WorkedRow{"BatteryLarge", MenuBarIconType::batteryIndicator, 1.2, 1.2, 17, 34, 2, 2, 40},
                      WorkedRow{"MinimalStandard", MenuBarIconType::minimal, 1.0, 1.0, 14.1, 28, 0, 1.5, 33.5},
                      WorkedRow{"MinimalLarge", MenuBarIconType::minimal, 1.14, 1.14, 16.074, 31.92, 0, 1.71, 37.63}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(BatteryIconGeometry, SnapsOnlyTheBatteryStyleAwayFromScaleOne)
{
    EXPECT_TRUE(layout(MenuBarIconType::batteryIndicator, 1.05, 1.1).usesPointSnapping());
    // A height scale other than 1 is enough to turn snapping on, even at width scale 1.
    EXPECT_TRUE(layout(MenuBarIconType::batteryIndicator, 1.0, 1.1).usesPointSnapping());

    const BatteryIconLayout plain = layout(MenuBarIconType::batteryIndicator, 1.0, 1.0);
    EXPECT_FALSE(plain.usesPointSnapping());
    EXPECT_DOUBLE_EQ(plain.iconHeight(), 14.1);
    EXPECT_DOUBLE_EQ(plain.bodyWidth(), 28);
    EXPECT_FALSE(layout(MenuBarIconType::minimal, 1.14, 1.14).usesPointSnapping());

    // The logo style lays out like the battery style but is never snapped.
    const BatteryIconLayout logo = layout(MenuBarIconType::staticLogo, 1.2, 1.2);
    // At the same 1.2 scales the battery style gives 17, 34 and 2; here 16.92, 33.6 and 2.4 must
    // survive unrounded.
    EXPECT_FALSE(logo.usesPointSnapping());
    EXPECT_DOUBLE_EQ(logo.iconHeight(), 14.1 * 1.2);
    EXPECT_DOUBLE_EQ(logo.bodyWidth(), 28 * 1.2);
    EXPECT_DOUBLE_EQ(logo.horizontalInset(), 2 * 1.2);
}

TEST(BatteryIconGeometry, FillWidthClampsTheLevel)
{
    // Level 130 counts as 100, so the fill spans the body less both insets: 29 - 4 = 25.
    EXPECT_DOUBLE_EQ(layout(MenuBarIconType::batteryIndicator, 1.05, 1.1, 130).fillWidth(), 29 - 2 * 2);

    const BatteryIconLayout negative = layout(MenuBarIconType::batteryIndicator, 1.05, 1.1, -5);
    EXPECT_DOUBLE_EQ(negative.fillWidth(), 0);
    EXPECT_TRUE(negative.geometry().fillRect.isEmpty());

    // The minimal style keeps a sliver even below zero: the low-level floor with level −5.
    const BatteryIconLayout minimal = layout(MenuBarIconType::minimal, 1.0, 1.0, -5);
    EXPECT_DOUBLE_EQ(minimal.verticalInset(), 1.35);
    EXPECT_DOUBLE_EQ(minimal.fillExtraInset(), 0.5);
    // The inset height is 14.1 - 3.7 = 10.4, and 10.4 * 0.15 * 0.5 gives a sliver 0.78 wide.
    EXPECT_DOUBLE_EQ(minimal.fillWidth(), (14.1 - 2 * (1.35 + 0.5)) * 0.15 * 0.5);
    EXPECT_FALSE(minimal.geometry().fillRect.isEmpty());
}

TEST(BatteryIconGeometry, MinimalLowLevelsInsetAndRoundTheFill)
{
    for (const double s : {1.0, 1.14}) {
        SCOPED_TRACE(s);
        const BatteryIconLayout l = layout(MenuBarIconType::minimal, s, s, 8);

        EXPECT_DOUBLE_EQ(l.verticalInset(), 0.85 * s);
        EXPECT_DOUBLE_EQ(l.fillExtraInset(), 0.25 * s);
        // Half the height left after the insets, 5.95 at scale 1, so the fill's ends are fully
        // round.
        EXPECT_DOUBLE_EQ(l.fillCornerRadius(), (14.1 * s - 2 * (0.85 * s + 0.25 * s)) / 2);
        // The floor wins at level 8: at scale 1 the proportional width is 2.24 and the floor 11.9
        // * 0.27 = 3.213. Both terms grow with s, so it also wins at 1.14.
        EXPECT_DOUBLE_EQ(l.fillWidth(), std::max(8 * 28 * s / 100, (14.1 * s - 2.2 * s) * 0.15 * 1.8));
    }
    // These four pin the steps between level bands: the radius is 4.8 at level 15 but 3.8 at 21,
    // the vertical inset has dropped to 0.5 by 11, and the extra inset is gone by 21.
    EXPECT_DOUBLE_EQ(layout(MenuBarIconType::minimal, 1.0, 1.0, 15).fillCornerRadius(), 4.3 + 0.5);
    EXPECT_DOUBLE_EQ(layout(MenuBarIconType::minimal, 1.0, 1.0, 21).fillCornerRadius(), 4.3 - 0.5);
    EXPECT_DOUBLE_EQ(layout(MenuBarIconType::minimal, 1.0, 1.0, 11).verticalInset(), 0.5);
    EXPECT_DOUBLE_EQ(layout(MenuBarIconType::minimal, 1.0, 1.0, 21).fillExtraInset(), 0);
}

TEST(BatteryIconGeometry, MinimalWarningLevelLeavesAGapAndStaysOffTheOutline)
{
    // Level 15 lies above the critical threshold of 10, which puts it in the warning range rather
    // than the critical one.
    BatteryIconSettings v = settings(MenuBarIconType::minimal, 1.14, 1.14, 15);
    v.criticalThreshold = 10;

    const BatteryIconGeometry g = BatteryIconLayout(v).geometry();

    // The gap and the extra inset keep the fill off the outline: it starts one scale in and does not
    // reach under the outline at any scale other than 1.
    EXPECT_DOUBLE_EQ(g.fillLeadingGap, 1.14);
    EXPECT_DOUBLE_EQ(g.fillRect.left(), 1.14);
    EXPECT_DOUBLE_EQ(g.fillRect.top(), g.verticalInset + g.fillExtraInset);

    // Charging with status colours on removes the gap, and the fill sits flush again at the same
    // level.
    v.useStatusColors = true;
    v.isCharging = true;
    EXPECT_DOUBLE_EQ(BatteryIconLayout(v).fillLeadingGap(), 0);
    EXPECT_TRUE(BatteryIconLayout(v).fillIsFlush());
}

TEST(BatteryIconGeometry, MinimalOverlapsTheOutlineByScale)
{
    BatteryIconSettings v = settings(MenuBarIconType::minimal, 1.0, 1.0);
    EXPECT_DOUBLE_EQ(BatteryIconLayout(v).outlineOverlap(), 0);
    // Template rendering adds an overlap even at scale 1, and the track then starts that far left
    // of the body's origin.
    v.renderForTemplate = true;
    EXPECT_DOUBLE_EQ(BatteryIconLayout(v).outlineOverlap(), 0.3);
    EXPECT_DOUBLE_EQ(BatteryIconLayout(v).geometry().trackRect.left(), -0.3);
    // Away from scale 1 the overlap is half the scale: 1.14 / 2 = 0.57.
    EXPECT_DOUBLE_EQ(layout(MenuBarIconType::minimal, 1.14, 1.14).outlineOverlap(), 0.57);
    EXPECT_DOUBLE_EQ(layout(MenuBarIconType::batteryIndicator, 1.2, 1.2).outlineOverlap(), 0);
}

TEST(BatteryIconGeometry, ChargingAddsTheSideBoltToTheBatteryStyleOnly)
{
    BatteryIconSettings battery = settings(MenuBarIconType::batteryIndicator, 1.05, 1.1);
    battery.isCharging = true;
    const BatteryIconLayout charging(battery);
    EXPECT_TRUE(charging.showsSideBolt());
    // The bolt's share is not snapped: 35 + 2.1 + 5.115 = 42.215. The body moves right by the same
    // 7.215, so the bolt takes its room on the left.
    EXPECT_DOUBLE_EQ(charging.iconWidth(), 35 + 2 * 1.05 + 0.33 * 15.5);
    EXPECT_DOUBLE_EQ(charging.geometry().bodyFrame.left(), 0.33 * 15.5 + 2 * 1.05);

    BatteryIconSettings minimal = settings(MenuBarIconType::minimal, 1.0, 1.0);
    minimal.isCharging = true;
    EXPECT_FALSE(BatteryIconLayout(minimal).showsSideBolt());
    EXPECT_DOUBLE_EQ(BatteryIconLayout(minimal).iconWidth(), 33.5);

    // The battery is still charging here; showing the time in place of the percentage is what
    // hides the bolt.
    battery.timeRemaining = QStringLiteral("2h 5m");
    battery.showTimeInsteadOfPercentage = true;
    EXPECT_FALSE(BatteryIconLayout(battery).showsSideBolt());
}

struct BodyWidthRow {
    const char* name;
    QString time;
    double units; // body width in multiples of s
};

class TimeBodyWidth : public ::testing::TestWithParam<BodyWidthRow> {};

// Both scales are 1, so nothing is snapped and the width equals the table's units directly.
TEST_P(TimeBodyWidth, DependsOnTheTimesShape)
{
    BatteryIconSettings v = settings(MenuBarIconType::batteryIndicator, 1.0, 1.0);
    v.timeRemaining = GetParam().time;
    v.showTimeInsteadOfPercentage = true;

    EXPECT_DOUBLE_EQ(BatteryIconLayout(v).bodyWidth(), GetParam().units);
}

// Minutes count by value, so "07m" is as narrow as "7m". The double space yields an empty middle
// part, so the text no longer reads as hours and minutes and gets the wider 34, as hours alone do.
INSTANTIATE_TEST_SUITE_P(Times, TimeBodyWidth,
                         ::testing::Values(BodyWidthRow{"HoursAndOneDigitMinutes", QStringLiteral("3h 7m"), 30},
                                           BodyWidthRow{"LeadingZeroMinutes", QStringLiteral("3h 07m"), 30},
                                           BodyWidthRow{"HoursAndTwoDigitMinutes", QStringLiteral("3h 25m"), 34},
                                           BodyWidthRow{"MinutesAlone", QStringLiteral("45m"), 28},
                                           BodyWidthRow{"HoursAlone", QStringLiteral("3h"), 34},
                                           BodyWidthRow{"DoubleSpaceMakesThreeParts", QStringLiteral("3h  7m"), 34},
                                           BodyWidthRow{"Infinity", QStringLiteral("\u221E"), 28}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(BatteryIconGeometry, TimeBodyWidthsAreSnappedWithTheBatteryStyle)
{
    BatteryIconSettings v = settings(MenuBarIconType::batteryIndicator, 1.05, 1.1);
    v.timeRemaining = QStringLiteral("3h 7m");
    v.showTimeInsteadOfPercentage = true;
    EXPECT_DOUBLE_EQ(BatteryIconLayout(v).bodyWidth(), 32); // 31.5 rounded

    // With the text hidden the time no longer widens the body, which returns to 28 * 1.05 = 29.4,
    // snapped to 29.
    v.showText = false;
    EXPECT_DOUBLE_EQ(BatteryIconLayout(v).bodyWidth(), 29);

    // Asking for the time without supplying one also leaves the base width.
    BatteryIconSettings noTime = settings(MenuBarIconType::batteryIndicator, 1.0, 1.0);
    noTime.showTimeInsteadOfPercentage = true;
    EXPECT_DOUBLE_EQ(BatteryIconLayout(noTime).bodyWidth(), 28);
}

TEST(BatteryIconGeometry, TimeAndPercentageMeasureTheirText)
{
    BatteryIconSettings v = settings(MenuBarIconType::batteryIndicator, 1.05, 1.1, 85);
    v.timeRemaining = QStringLiteral("2h 5m");
    v.showTimeAndPercentage = true;

    const BatteryIconLayout l(v);
    const double width = l.bodyWidth();

    // Text widths depend on the installed fonts, so the test pins relations instead of a number:
    // wider than the base 29, equal to the rounded measurement, and whole.
    EXPECT_GT(width, 29);
    EXPECT_DOUBLE_EQ(width, std::round(l.measuredTextWidth()));
    EXPECT_DOUBLE_EQ(width, std::round(width));

    // Without a clock form the combined text is not shown and the body keeps its base width.
    v.timeRemaining = QStringLiteral("\u221E");
    EXPECT_DOUBLE_EQ(BatteryIconLayout(v).bodyWidth(), 29);
}

TEST(BatteryIconGeometry, TemplatePaddingCentresTheDrawingInItsRaster)
{
    BatteryIconSettings v = settings(MenuBarIconType::batteryIndicator, 1.05, 1.1);
    v.renderForTemplate = true;
    v.templateRasterSize = QSizeF(47, 19);
    // The icon is 35 by 15.5, so the margins are (47 - 35) / 2 = 6 and (19 - 15.5) / 2 = 1.75.
    EXPECT_EQ(BatteryIconLayout(v).templatePadding(), QMarginsF(6, 1.75, 6, 1.75));

    v.templateRasterSize = QSizeF(35.5, 19);
    // Centring would leave only 0.25 at the sides, so the padding falls back to 1. The fallback
    // covers both axes, although 1.75 was available vertically.
    EXPECT_EQ(BatteryIconLayout(v).templatePadding(), QMarginsF(1, 1, 1, 1));

    BatteryIconSettings unscaled = settings(MenuBarIconType::minimal, 1.0, 1.0);
    unscaled.renderForTemplate = true;
    unscaled.templateRasterSize = QSizeF(44, 16);
    // The icon is 33.5 by 14.1; centring would give 5.25 across but only 0.95 down, and the result
    // is again 1 on each side.
    EXPECT_EQ(BatteryIconLayout(unscaled).templatePadding(), QMarginsF(1, 1, 1, 1));
}

TEST(BatteryIconGeometry, TheNubIsTallerThanItsFrameAndBulges1Point6Scales)
{
    const BatteryIconLayout l = layout(MenuBarIconType::batteryIndicator, 1.05, 1.1);

    const QRectF bounds = l.terminalPath().boundingRect();
    const BatteryIconGeometry g = l.geometry();

    EXPECT_NEAR(bounds.width(), 1.6 * 1.05, 1e-9);
    // The path is 5.425 tall against the frame's 4.96, so it overhangs the frame slightly above
    // and below.
    EXPECT_NEAR(bounds.height(), 0.35 * 15.5, 1e-9);
    EXPECT_DOUBLE_EQ(g.terminalFrame.height(), 0.32 * 15.5);
    EXPECT_DOUBLE_EQ(g.terminalFrame.left(), 29 + 2);
    // The frame stays 4 wide whatever the scale, and the 1.68-wide nub fills only its left part.
    EXPECT_DOUBLE_EQ(g.terminalFrameWidth, 4);

    // The geometry carries the nub placed: from the frame's left edge, centred on the body.
    const QRectF placed = g.terminalPath.boundingRect();
    EXPECT_DOUBLE_EQ(placed.left(), g.terminalFrame.left());
    EXPECT_NEAR(placed.center().y(), g.outlineRect.center().y(), 1e-9);
    EXPECT_NEAR(placed.height(), bounds.height(), 1e-9);
}

TEST(BatteryIconGeometry, CornerRadiiFollowTheStyle)
{
    const BatteryIconLayout battery = layout(MenuBarIconType::batteryIndicator, 1.2, 1.2);
    EXPECT_DOUBLE_EQ(battery.outlineCornerRadius(), 4.3 * 1.2);
    // The track and fill radii shrink by one scale, 5.16 - 1.2 = 3.96, and none of the radii is
    // snapped.
    EXPECT_DOUBLE_EQ(battery.trackCornerRadius(), 4.3 * 1.2 - 1.2);
    EXPECT_DOUBLE_EQ(battery.fillCornerRadius(), 4.3 * 1.2 - 1.2);
    // The minimal track's radius shrinks by 0.57 instead, the same amount as its outline overlap
    // at this scale.
    EXPECT_DOUBLE_EQ(layout(MenuBarIconType::minimal, 1.14, 1.14).trackCornerRadius(), 4.3 * 1.14 - 0.57);
}

} // namespace
