/*
 * Pins down the colours of the battery icon for many mixes of style, charge level, power state and
 * ink. One table starts each row from the same base settings, lets it change a few of them and
 * compares all four colours and the template flag of the palette built from the result. A second
 * table checks a single colour at a level bound or one step beyond it. The remaining tests move
 * the thresholds and switch the ink or the colour scheme. Expected colours come from shared colour
 * helpers, so the tables state names and opacities instead of channel values.
 */
#include "ui/kit/SystemColor.h"
#include "ui/menubar/BatteryIconPalette.h"

#include <functional>

#include <gtest/gtest.h>

using namespace menubar;
using namespace kit;

namespace {

// Resolved in the light scheme. baseView sets no scheme, so the rows rely on the settings' default
// giving the same shades.
QColor named(SystemColor color, double opacity)
{
    return withOpacity(systemColor(color, ColorScheme::light), opacity);
}

QColor white(double opacity = 1)
{
    return withOpacity(Qt::white, opacity);
}

QColor black(double opacity = 1)
{
    return withOpacity(Qt::black, opacity);
}

QColor green(double opacity = 1)
{
    return withOpacity(colorFromHex(u"04BB66"), opacity);
}

struct ColorRow {
    // Becomes part of the test's name, where GoogleTest accepts letters and digits but no spaces,
    // and must be unique within the table.
    const char* name;
    // Sets what the row is about; whatever it leaves alone keeps its value from baseView.
    std::function<void(BatteryIconSettings&)> arrange;
    QColor outline;
    QColor track;
    QColor fill;
    QColor text;
    // A template image keeps the alpha and loses the colour, so rows with a red, orange, yellow,
    // green or purple part expect false. The static logo row is the exception: it expects true
    // with red parts.
    bool canUseTemplate;
};

// A battery-style view with light ink (a dark menu bar), level 50, critical threshold 10.
BatteryIconSettings baseView()
{
    // Light ink is white and dark ink black. The level of 50 lies above both thresholds and above
    // 30, where the text changes colour, so a row without changes shows the ordinary state.
    BatteryIconSettings v;
    v.style = MenuBarIconType::batteryIndicator;
    v.appearance = BatteryIconAppearance::light;
    v.batteryLevel = 50;
    v.criticalThreshold = 10;
    return v;
}

class BatteryIconColors : public ::testing::TestWithParam<ColorRow> {};

TEST_P(BatteryIconColors, FollowTheStateTables)
{
    const ColorRow& row = GetParam();
    BatteryIconSettings v = baseView();
    row.arrange(v);
    const BatteryIconPalette palette(v);

    EXPECT_EQ(palette.outlineColor(), row.outline);
    EXPECT_EQ(palette.trackColor(), row.track);
    EXPECT_EQ(palette.fillColor(), row.fill);
    EXPECT_EQ(palette.textColor(), row.text);
    EXPECT_EQ(palette.canUseTemplateImage(), row.canUseTemplate);
}

// After the name and the change come the outline, track, fill, text and template flag. The first
// row changes nothing: white ink at 0.55, 0.4 and full strength, with black text because at level
// 50 the text lies over the white fill.
INSTANTIATE_TEST_SUITE_P(
    States, BatteryIconColors,
    ::testing::Values(
        ColorRow{"BatteryPlainLightInk", [](BatteryIconSettings&) {}, white(0.55), white(0.4), white(), black(), true},
        ColorRow{"BatteryPlainCritical", [](BatteryIconSettings& v) { v.batteryLevel = 10; }, named(SystemColor::red, 0.5),
                 named(SystemColor::red, 0.2), named(SystemColor::red, 1), white(), false},
        ColorRow{"BatteryPlainLowDimsTheFill", [](BatteryIconSettings& v) { v.batteryLevel = 20; }, white(0.55),
                 white(0.2), white(0.9), white(), true},
        ColorRow{"BatteryStatusCriticalAboveFive",
                 [](BatteryIconSettings& v) {
                     v.useStatusColors = true;
                     // At or below the critical 10, so the fill is red, but above 5, so the
                     // outline stays white and the track is merely faint.
                     v.batteryLevel = 8;
                 },
                 white(0.55), white(0.2), named(SystemColor::red, 1), white(), false},
        ColorRow{"BatteryStatusFiveTurnsTheOutlineRed",
                 [](BatteryIconSettings& v) {
                     v.useStatusColors = true;
                     v.batteryLevel = 5;
                 },
                 named(SystemColor::red, 0.5), named(SystemColor::red, 0.2), named(SystemColor::red, 1), white(), false},
        ColorRow{"BatteryStatusWarning",
                 [](BatteryIconSettings& v) {
                     v.useStatusColors = true;
                     v.batteryLevel = 15;
                 },
                 white(0.55), white(0.2), named(SystemColor::orange, 0.65), white(), false},
        ColorRow{"BatteryStatusLowPowerShowsInTheOutlineOnly",
                 [](BatteryIconSettings& v) {
                     v.useStatusColors = true;
                     v.batteryLevel = 15;
                     // Compare the row above, also at 15: low power turns the outline yellow and
                     // leaves track, fill and text as they were.
                     v.isLowPowerMode = true;
                 },
                 named(SystemColor::yellow, 0.5), white(0.2), named(SystemColor::orange, 0.65), white(), false},
        ColorRow{"BatteryStatusNormalIsMutedGreen", [](BatteryIconSettings& v) { v.useStatusColors = true; }, white(0.55),
                 white(0.4), colorFromHex(u"597F64"), white(), false},
        ColorRow{"BatteryStatusCharging",
                 [](BatteryIconSettings& v) {
                     v.useStatusColors = true;
                     // The level stays at 50, so charging replaces the muted green that this level
                     // has in the row above.
                     v.isCharging = true;
                 },
                 green(0.65), green(0.3), green(), white(), false},
        ColorRow{"BatteryStatusDischargingWinsOverCharging",
                 [](BatteryIconSettings& v) {
                     v.useStatusColors = true;
                     v.isCharging = true;
                     // With both flags set, purple for discharging replaces the charging green in
                     // outline, track and fill.
                     v.isDischarging = true;
                 },
                 named(SystemColor::purple, 0.65), named(SystemColor::purple, 0.3), named(SystemColor::purple, 1),
                 white(), false},
        ColorRow{"BatteryDarkInk", [](BatteryIconSettings& v) { v.appearance = BatteryIconAppearance::dark; }, black(0.55),
                 black(0.4), black(), white(), true},
        ColorRow{"BatteryDarkInkTextOverTheTrackBelow30",
                 [](BatteryIconSettings& v) {
                     v.appearance = BatteryIconAppearance::dark;
                     // One below 30 the text counts as lying on the track, not the fill, so it
                     // takes the ink colour, black, instead of white.
                     v.batteryLevel = 29;
                 },
                 black(0.55), black(0.4), black(), black(), true},
        ColorRow{"BatteryLightInkTextOverTheTrackBelow30", [](BatteryIconSettings& v) { v.batteryLevel = 29; },
                 white(0.55), white(0.4), white(), white(), true},
        ColorRow{"TemplateUsesDarkInk",
                 [](BatteryIconSettings& v) {
                     v.renderForTemplate = true;
                     v.batteryLevel = 80;
                 },
                 black(0.55), black(0.5), black(), white(), true},
        ColorRow{"MinimalStatusCharging",
                 [](BatteryIconSettings& v) {
                     v.style = MenuBarIconType::minimal;
                     v.useStatusColors = true;
                     v.isCharging = true;
                 },
                 green(0.65), green(0.3), green(), white(), false},
        ColorRow{"MinimalLowPowerWinsOverCharging",
                 [](BatteryIconSettings& v) {
                     v.style = MenuBarIconType::minimal;
                     v.useStatusColors = true;
                     v.isCharging = true;
                     // Both flags again: in this style low power takes precedence over charging,
                     // and its colour is orange where the battery style used yellow for the
                     // outline.
                     v.isLowPowerMode = true;
                 },
                 named(SystemColor::orange, 0.5), named(SystemColor::orange, 0.3), named(SystemColor::orange, 1),
                 white(), false},
        ColorRow{"MinimalStatusWarning",
                 [](BatteryIconSettings& v) {
                     v.style = MenuBarIconType::minimal;
                     v.useStatusColors = true;
                     v.batteryLevel = 18;
                 },
                 white(0.6), white(0.6), named(SystemColor::orange, 1), black(), false},
        ColorRow{"MinimalPlainWarningStaysInk",
                 [](BatteryIconSettings& v) {
                     v.style = MenuBarIconType::minimal;
                     // Without status colours the warning level leaves no colour in the icon, so
                     // it may still be a template.
                     v.batteryLevel = 18;
                 },
                 white(0.6), white(0.6), white(), black(), true},
        ColorRow{"MinimalStatusAt21MayBeATemplate",
                 [](BatteryIconSettings& v) {
                     v.style = MenuBarIconType::minimal;
                     v.useStatusColors = true;
                     // One above the warning threshold. This style then returns to plain ink even
                     // with status colours on, where the battery style turns muted green, so a
                     // template is possible.
                     v.batteryLevel = 21;
                 },
                 white(0.6), white(0.6), white(), black(), true},
        ColorRow{"MinimalCritical",
                 [](BatteryIconSettings& v) {
                     v.style = MenuBarIconType::minimal;
                     // Critical is red even with status colours off, and the text turns from black
                     // to white.
                     v.batteryLevel = 10;
                 },
                 white(0.6), white(0.3), named(SystemColor::red, 1), white(), false},
        ColorRow{"MinimalDarkInk",
                 [](BatteryIconSettings& v) {
                     v.style = MenuBarIconType::minimal;
                     v.appearance = BatteryIconAppearance::dark;
                 },
                 black(0.6), black(0.15), black(), white(), true},
        ColorRow{"LogoStyleAlwaysUsesLightInk",
                 [](BatteryIconSettings& v) {
                     v.style = MenuBarIconType::staticLogo;
                     v.appearance = BatteryIconAppearance::dark;
                     v.useStatusColors = true;
                     v.batteryLevel = 5;
                 },
                 named(SystemColor::red, 0.5), named(SystemColor::red, 0.2), named(SystemColor::red, 1), white(),
                 true}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// The order must match the array of colours in the test below, which is indexed with the enum's
// value.
enum class Part { outline, track, fill, text };

struct BoundaryRow {
    const char* name;
    MenuBarIconType style;
    bool statusColors;
    int level;
    Part part;
    QColor expected;
};

class StatusColorBoundaries : public ::testing::TestWithParam<BoundaryRow> {};

// Each level row of the table holds at its bound and gives way one level above it (light ink, critical
// threshold 10, warning threshold 20).
TEST_P(StatusColorBoundaries, HoldAtTheBoundAndEndAboveIt)
{
    const BoundaryRow& row = GetParam();
    BatteryIconSettings v = baseView();
    v.style = row.style;
    v.useStatusColors = row.statusColors;
    v.batteryLevel = row.level;
    const BatteryIconPalette palette(v);

    const QColor colours[] = {palette.outlineColor(), palette.trackColor(), palette.fillColor(), palette.textColor()};
    EXPECT_EQ(colours[static_cast<int>(row.part)], row.expected);
}

const auto kBatteryStyle = MenuBarIconType::batteryIndicator;
const auto kMinimalStyle = MenuBarIconType::minimal;

// Rows sit on either side of a bound. The plain fill is red at 10, white at 0.9 for 11 and 20, and
// full white at 21, so a threshold belongs to the lower state. The text works the other way round:
// 30 already counts as over the fill, 29 does not.
INSTANTIATE_TEST_SUITE_P(
    Levels, StatusColorBoundaries,
    ::testing::Values(
        BoundaryRow{"PlainCriticalFillAt10", kBatteryStyle, false, 10, Part::fill, named(SystemColor::red, 1)},
        BoundaryRow{"PlainDimFillAt11", kBatteryStyle, false, 11, Part::fill, white(0.9)},
        BoundaryRow{"PlainDimFillAt20", kBatteryStyle, false, 20, Part::fill, white(0.9)},
        BoundaryRow{"PlainFullFillAt21", kBatteryStyle, false, 21, Part::fill, white()},
        BoundaryRow{"PlainLowTrackAt20", kBatteryStyle, false, 20, Part::track, white(0.2)},
        BoundaryRow{"PlainTrackAt21", kBatteryStyle, false, 21, Part::track, white(0.4)},
        BoundaryRow{"PlainTextOverTheTrackAt29", kBatteryStyle, false, 29, Part::text, white()},
        BoundaryRow{"PlainTextOverTheFillAt30", kBatteryStyle, false, 30, Part::text, black()},
        BoundaryRow{"StatusRedOutlineAt5", kBatteryStyle, true, 5, Part::outline, named(SystemColor::red, 0.5)},
        BoundaryRow{"StatusOutlineAt6", kBatteryStyle, true, 6, Part::outline, white(0.55)},
        BoundaryRow{"StatusRedTrackAt5", kBatteryStyle, true, 5, Part::track, named(SystemColor::red, 0.2)},
        BoundaryRow{"StatusLowTrackAt6", kBatteryStyle, true, 6, Part::track, white(0.2)},
        BoundaryRow{"StatusRedFillAt10", kBatteryStyle, true, 10, Part::fill, named(SystemColor::red, 1)},
        BoundaryRow{"StatusOrangeFillAt11", kBatteryStyle, true, 11, Part::fill, named(SystemColor::orange, 0.65)},
        BoundaryRow{"StatusOrangeFillAt20", kBatteryStyle, true, 20, Part::fill, named(SystemColor::orange, 0.65)},
        BoundaryRow{"StatusGreenFillAt21", kBatteryStyle, true, 21, Part::fill, colorFromHex(u"597F64")},
        BoundaryRow{"MinimalRedFillAt10", kMinimalStyle, false, 10, Part::fill, named(SystemColor::red, 1)},
        BoundaryRow{"MinimalDimTrackAt10", kMinimalStyle, false, 10, Part::track, white(0.3)},
        BoundaryRow{"MinimalTrackAt11", kMinimalStyle, false, 11, Part::track, white(0.6)},
        BoundaryRow{"MinimalWhiteTextAt10", kMinimalStyle, false, 10, Part::text, white()},
        BoundaryRow{"MinimalInverseTextAt11", kMinimalStyle, false, 11, Part::text, black()},
        BoundaryRow{"MinimalStatusOrangeFillAt20", kMinimalStyle, true, 20, Part::fill, named(SystemColor::orange, 1)},
        BoundaryRow{"MinimalStatusInkFillAt21", kMinimalStyle, true, 21, Part::fill, white()}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(StatusColorBoundaries, ThresholdsComeFromTheSettings)
{
    BatteryIconSettings v = baseView();
    v.useStatusColors = true;
    // Moved away from 10 and 20 so that a fixed bound would show: under those, level 4 would be
    // red and level 30 muted green.
    v.criticalThreshold = 3;
    v.warningThreshold = 30;

    v.batteryLevel = 4;
    EXPECT_EQ(BatteryIconPalette(v).fillColor(), named(SystemColor::orange, 0.65));
    // The outline's 5 % bound is the table's own, whatever the critical threshold.
    EXPECT_EQ(BatteryIconPalette(v).outlineColor(), named(SystemColor::red, 0.5));
    // The threshold itself still counts as critical, and likewise 30 as a warning, with 31 the
    // first normal level.
    v.batteryLevel = 3;
    EXPECT_EQ(BatteryIconPalette(v).fillColor(), named(SystemColor::red, 1));
    v.batteryLevel = 30;
    EXPECT_EQ(BatteryIconPalette(v).fillColor(), named(SystemColor::orange, 0.65));
    v.batteryLevel = 31;
    EXPECT_EQ(BatteryIconPalette(v).fillColor(), colorFromHex(u"597F64"));
}

TEST(BatteryIconInk, AutomaticFollowsTheColourSchemeExceptForTemplates)
{
    BatteryIconSettings v;
    v.appearance = BatteryIconAppearance::automatic;
    // A dark scheme needs light ink to be readable and a light one dark ink, so the names run
    // opposite.
    v.colorScheme = ColorScheme::dark;
    EXPECT_EQ(BatteryIconPalette(v).resolvedAppearance(), BatteryIconAppearance::light);
    EXPECT_FALSE(BatteryIconPalette(v).usesDarkInk());

    v.colorScheme = ColorScheme::light;
    EXPECT_EQ(BatteryIconPalette(v).resolvedAppearance(), BatteryIconAppearance::dark);

    v.appearance = BatteryIconAppearance::light;
    // The template wins even over an explicit light appearance.
    v.renderForTemplate = true;
    EXPECT_EQ(BatteryIconPalette(v).resolvedAppearance(), BatteryIconAppearance::dark);
    EXPECT_TRUE(BatteryIconPalette(v).usesDarkInk());
}

TEST(BatteryIconInk, StateColoursResolveInTheViewsScheme)
{
    BatteryIconSettings v = baseView();
    v.useStatusColors = true;
    v.isDischarging = true;
    // The ink is still the light one from baseView; the scheme chooses the shade of purple, not
    // the ink.
    v.colorScheme = ColorScheme::dark;

    // Compared without withOpacity, since the fill is at full strength while discharging.
    EXPECT_EQ(BatteryIconPalette(v).fillColor(), systemColor(SystemColor::purple, ColorScheme::dark));
}

} // namespace
