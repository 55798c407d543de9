#include "ui/kit/SystemColor.h"
#include "ui/menubar/BatteryIconView.h"

#include <functional>

#include <gtest/gtest.h>

namespace {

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
    const char* name;
    std::function<void(BatteryIconView&)> arrange;
    QColor outline;
    QColor track;
    QColor fill;
    QColor text;
    bool canUseTemplate;
};

// A battery-style view with light ink (a dark menu bar), level 50, critical threshold 10.
BatteryIconView baseView()
{
    BatteryIconView v;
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
    BatteryIconView v = baseView();
    row.arrange(v);

    EXPECT_EQ(v.outlineColor(), row.outline);
    EXPECT_EQ(v.trackColor(), row.track);
    EXPECT_EQ(v.fillColor(), row.fill);
    EXPECT_EQ(v.textColor(), row.text);
    EXPECT_EQ(v.canUseTemplateImage(), row.canUseTemplate);
}

INSTANTIATE_TEST_SUITE_P(
    States, BatteryIconColors,
    ::testing::Values(
        ColorRow{"BatteryPlainLightInk", [](BatteryIconView&) {}, white(0.55), white(0.4), white(), black(), true},
        ColorRow{"BatteryPlainCritical", [](BatteryIconView& v) { v.batteryLevel = 10; }, named(SystemColor::red, 0.5),
                 named(SystemColor::red, 0.2), named(SystemColor::red, 1), white(), false},
        ColorRow{"BatteryPlainLowDimsTheFill", [](BatteryIconView& v) { v.batteryLevel = 20; }, white(0.55),
                 white(0.2), white(0.9), white(), true},
        ColorRow{"BatteryStatusCriticalAboveFive",
                 [](BatteryIconView& v) {
                     v.useStatusColors = true;
                     v.batteryLevel = 8;
                 },
                 white(0.55), white(0.2), named(SystemColor::red, 1), white(), false},
        ColorRow{"BatteryStatusFiveTurnsTheOutlineRed",
                 [](BatteryIconView& v) {
                     v.useStatusColors = true;
                     v.batteryLevel = 5;
                 },
                 named(SystemColor::red, 0.5), named(SystemColor::red, 0.2), named(SystemColor::red, 1), white(), false},
        ColorRow{"BatteryStatusWarning",
                 [](BatteryIconView& v) {
                     v.useStatusColors = true;
                     v.batteryLevel = 15;
                 },
                 white(0.55), white(0.2), named(SystemColor::orange, 0.65), white(), false},
        ColorRow{"BatteryStatusLowPowerShowsInTheOutlineOnly",
                 [](BatteryIconView& v) {
                     v.useStatusColors = true;
                     v.batteryLevel = 15;
                     v.isLowPowerMode = true;
                 },
                 named(SystemColor::yellow, 0.5), white(0.2), named(SystemColor::orange, 0.65), white(), false},
        ColorRow{"BatteryStatusNormalIsMutedGreen", [](BatteryIconView& v) { v.useStatusColors = true; }, white(0.55),
                 white(0.4), colorFromHex(u"597F64"), white(), false},
        ColorRow{"BatteryStatusCharging",
                 [](BatteryIconView& v) {
                     v.useStatusColors = true;
                     v.isCharging = true;
                 },
                 green(0.65), green(0.3), green(), white(), false},
        ColorRow{"BatteryStatusDischargingWinsOverCharging",
                 [](BatteryIconView& v) {
                     v.useStatusColors = true;
                     v.isCharging = true;
                     v.isDischarging = true;
                 },
                 named(SystemColor::purple, 0.65), named(SystemColor::purple, 0.3), named(SystemColor::purple, 1),
                 white(), false},
        ColorRow{"BatteryDarkInk", [](BatteryIconView& v) { v.appearance = BatteryIconAppearance::dark; }, black(0.55),
                 black(0.4), black(), white(), true},
        ColorRow{"BatteryDarkInkTextOverTheTrackBelow30",
                 [](BatteryIconView& v) {
                     v.appearance = BatteryIconAppearance::dark;
                     v.batteryLevel = 29;
                 },
                 black(0.55), black(0.4), black(), black(), true},
        ColorRow{"BatteryLightInkTextOverTheTrackBelow30", [](BatteryIconView& v) { v.batteryLevel = 29; },
                 white(0.55), white(0.4), white(), white(), true},
        ColorRow{"TemplateUsesDarkInk",
                 [](BatteryIconView& v) {
                     v.renderForTemplate = true;
                     v.batteryLevel = 80;
                 },
                 black(0.55), black(0.5), black(), white(), true},
        ColorRow{"MinimalStatusCharging",
                 [](BatteryIconView& v) {
                     v.style = MenuBarIconType::minimal;
                     v.useStatusColors = true;
                     v.isCharging = true;
                 },
                 green(0.65), green(0.3), green(), white(), false},
        ColorRow{"MinimalLowPowerWinsOverCharging",
                 [](BatteryIconView& v) {
                     v.style = MenuBarIconType::minimal;
                     v.useStatusColors = true;
                     v.isCharging = true;
                     v.isLowPowerMode = true;
                 },
                 named(SystemColor::orange, 0.5), named(SystemColor::orange, 0.3), named(SystemColor::orange, 1),
                 white(), false},
        ColorRow{"MinimalStatusWarning",
                 [](BatteryIconView& v) {
                     v.style = MenuBarIconType::minimal;
                     v.useStatusColors = true;
                     v.batteryLevel = 18;
                 },
                 white(0.6), white(0.6), named(SystemColor::orange, 1), black(), false},
        ColorRow{"MinimalPlainWarningStaysInk",
                 [](BatteryIconView& v) {
                     v.style = MenuBarIconType::minimal;
                     v.batteryLevel = 18;
                 },
                 white(0.6), white(0.6), white(), black(), true},
        ColorRow{"MinimalStatusAt21MayBeATemplate",
                 [](BatteryIconView& v) {
                     v.style = MenuBarIconType::minimal;
                     v.useStatusColors = true;
                     v.batteryLevel = 21;
                 },
                 white(0.6), white(0.6), white(), black(), true},
        ColorRow{"MinimalCritical",
                 [](BatteryIconView& v) {
                     v.style = MenuBarIconType::minimal;
                     v.batteryLevel = 10;
                 },
                 white(0.6), white(0.3), named(SystemColor::red, 1), white(), false},
        ColorRow{"MinimalDarkInk",
                 [](BatteryIconView& v) {
                     v.style = MenuBarIconType::minimal;
                     v.appearance = BatteryIconAppearance::dark;
                 },
                 black(0.6), black(0.15), black(), white(), true},
        ColorRow{"LogoStyleAlwaysUsesLightInk",
                 [](BatteryIconView& v) {
                     v.style = MenuBarIconType::staticLogo;
                     v.appearance = BatteryIconAppearance::dark;
                     v.useStatusColors = true;
                     v.batteryLevel = 5;
                 },
                 named(SystemColor::red, 0.5), named(SystemColor::red, 0.2), named(SystemColor::red, 1), white(),
                 true}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(BatteryIconInk, AutomaticFollowsTheColourSchemeExceptForTemplates)
{
    BatteryIconView v;
    v.appearance = BatteryIconAppearance::automatic;
    v.colorScheme = ColorScheme::dark;
    EXPECT_EQ(v.resolvedAppearance(), BatteryIconAppearance::light);
    EXPECT_FALSE(v.usesDarkInk());

    v.colorScheme = ColorScheme::light;
    EXPECT_EQ(v.resolvedAppearance(), BatteryIconAppearance::dark);

    v.appearance = BatteryIconAppearance::light;
    v.renderForTemplate = true;
    EXPECT_EQ(v.resolvedAppearance(), BatteryIconAppearance::dark);
    EXPECT_TRUE(v.usesDarkInk());
}

TEST(BatteryIconInk, StateColoursResolveInTheViewsScheme)
{
    BatteryIconView v = baseView();
    v.useStatusColors = true;
    v.isDischarging = true;
    v.colorScheme = ColorScheme::dark;

    EXPECT_EQ(v.fillColor(), systemColor(SystemColor::purple, ColorScheme::dark));
}

} // namespace
