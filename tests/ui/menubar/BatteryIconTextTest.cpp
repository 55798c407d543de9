/*
 * Checks the text drawn in the battery icon: which string the settings select, how a remaining
 * time is written, and the font and offsets that go with it. Form and selection are tested through
 * static functions of BatteryIconText, which need no layout, while font size, weight and offsets
 * are read from a BatteryIconLayout built by a small helper. Two parameterised suites run one body
 * over named rows, so a new case there is a new row. The tests share no state and can run in any
 * order.
 */
#include "ui/menubar/BatteryIconLayout.h"

#include <gtest/gtest.h>

using namespace menubar;

namespace {

// The text as the layout sets it, at the glyph's own height.
BatteryIconText text(const BatteryIconSettings& settings)
{
    // The layout is a temporary, so the text goes back by value and outlives it.
    return BatteryIconLayout(settings).text();
}

TEST(BatteryIconText, ClockForm)
{
    // An empty optional means the time has no clock form, which callers must tell from an empty
    // text. Hours stay unpadded and minutes take two digits, with an absent unit counting as 0, so
    // "45m" becomes "0:45". A repeated unit replaces the earlier one: "2h 5m 9m" gives "2:09". One
    // malformed part spoils the whole text, and parts must be separated by spaces, so "2h5m" is
    // refused.
    const std::pair<const char*, std::optional<QString>> rows[] = {
        {"2h 5m", QStringLiteral("2:05")},
        {"45m", QStringLiteral("0:45")},
        {"1h 07m", QStringLiteral("1:07")},
        {"  3h   0m ", QStringLiteral("3:00")},
        {"2h 5m 9m", QStringLiteral("2:09")},
        {"12h", QStringLiteral("12:00")},
        {"∞", std::nullopt},
        {"", std::nullopt},
        {"h 5m", std::nullopt},
        {"2x", std::nullopt},
        {"2.5h", std::nullopt},
        {"2h5m", std::nullopt},
    };
    for (const auto& [text, expected] : rows) {
        EXPECT_EQ(BatteryIconText::clockTimeText(QString::fromUtf8(text)), expected) << text;
    }
}

TEST(BatteryIconText, CompactForm)
{
    // Unlike the clock form this always yields a text. Minutes lose their leading zero and what
    // follows a match is dropped, so "1h 07mx" gives "1h 7m", while input without a match, such as
    // "1h xm" or the infinity sign, comes back unchanged.
    const std::pair<const char*, const char*> rows[] = {
        {"1h 07m", "1h 7m"}, {"2h 5m", "2h 5m"},   {"45m", "45m"},     {"∞", "∞"},
        {"3h", "3h"},        {"1h 07mx", "1h 7m"}, {"1h xm", "1h xm"}, {"1h  07m", "1h 7m"},
    };
    for (const auto& [text, expected] : rows) {
        EXPECT_EQ(BatteryIconText::compactTimeText(QString::fromUtf8(text)), QString::fromUtf8(expected)) << text;
    }
}

struct TextRow {
    // Becomes part of the test's name through the generator lambda, so it must be unique in its
    // suite and hold no spaces.
    const char* name;
    MenuBarIconType style;
    std::optional<QString> time;
    bool instead;
    bool both;
    const char* text;
    // Kept apart from the text because the two can disagree: a row may count as showing a time
    // while its text is the bare level.
    bool timeShown;
};

class DisplayText : public ::testing::TestWithParam<TextRow> {};

TEST_P(DisplayText, PicksTheTextForTheSettings)
{
    const TextRow& row = GetParam();
    BatteryIconSettings v;
    v.style = row.style;
    // The level is the same for all rows, so an 85 in an expected text comes from here and the
    // rest from the time.
    v.batteryLevel = 85;
    v.timeRemaining = row.time;
    v.showTimeInsteadOfPercentage = row.instead;
    v.showTimeAndPercentage = row.both;

    EXPECT_EQ(BatteryIconText::displayText(v), QString::fromUtf8(row.text));
    EXPECT_EQ(BatteryIconText::isTimeTextShown(v), row.timeShown);
}

const auto kBattery = MenuBarIconType::batteryIndicator;

// With both flags set the combined form wins, so "45m" gives "0:45 · 85%". That form needs a clock
// time, and the infinity sign has none, so it falls back to "85" and no time counts as shown. In
// the instead form the sign passes through as it is.
INSTANTIATE_TEST_SUITE_P(
    Settings, DisplayText,
    ::testing::Values(
        TextRow{"PercentageIsTheNumberAlone", kBattery, QStringLiteral("2h 5m"), false, false, "85", false},
        TextRow{"TimeAndPercentage", kBattery, QStringLiteral("2h 5m"), false, true, "2:05 · 85%", true},
        TextRow{"TimeInstead", kBattery, QStringLiteral("2h 5m"), true, false, "2h 5m", true},
        TextRow{"TimeInsteadIsCompacted", kBattery, QStringLiteral("1h 07m"), true, false, "1h 7m", true},
        TextRow{"BothWinsOverInstead", MenuBarIconType::minimal, QStringLiteral("45m"), true, true, "0:45 · 85%", true},
        TextRow{"InfinityHasNoClockForm", kBattery, QStringLiteral("∞"), false, true, "85", false},
        TextRow{"InfinityInstead", kBattery, QStringLiteral("∞"), true, false, "∞", true},
        TextRow{"InsteadWithoutATimeStillCountsAsATime", kBattery, std::nullopt, true, false, "85", true},
        TextRow{"LogoStyleNeverShowsATime", MenuBarIconType::staticLogo, QStringLiteral("2h 5m"), true, false, "85",
                false}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

struct FontRow {
    const char* name;
    MenuBarIconType style;
    std::optional<QString> time;
    bool instead;
    bool charging;
    // Share of the icon height that the font size takes.
    double factor;
};

class FontSize : public ::testing::TestWithParam<FontRow> {};

TEST_P(FontSize, IsTheIconHeightTimesTheRowsFactor)
{
    const FontRow& row = GetParam();
    BatteryIconSettings v;
    v.style = row.style;
    v.timeRemaining = row.time;
    v.showTimeInsteadOfPercentage = row.instead;
    v.isCharging = row.charging;

    // The settings keep their default scale. The infinity sign in the minimal style, for example,
    // gives 14.1 × 0.70 = 9.87.
    EXPECT_DOUBLE_EQ(text(v).fontSize, 14.1 * row.factor);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FontSize,
    ::testing::Values(FontRow{"InfinityMinimal", MenuBarIconType::minimal, QStringLiteral("∞"), true, false, 0.70},
                      FontRow{"InfinityBattery", kBattery, QStringLiteral("∞"), true, false, 0.75},
                      FontRow{"TimeBattery", kBattery, QStringLiteral("2h 5m"), true, false, 0.52},
                      FontRow{"TimeMinimal", MenuBarIconType::minimal, QStringLiteral("2h 5m"), true, true, 0.50},
                      FontRow{"MinimalCharging", MenuBarIconType::minimal, std::nullopt, false, true, 0.60},
                      FontRow{"Minimal", MenuBarIconType::minimal, std::nullopt, false, false, 0.72},
                      FontRow{"Battery", kBattery, std::nullopt, false, true, 0.62}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(BatteryIconText, FontWeightIsSemiboldOnlyForTheMinimalStyle)
{
    // Only the style changes between the two checks, so a different weight can come from nothing
    // else.
    BatteryIconSettings v;
    EXPECT_EQ(text(v).font().weight(), QFont::Normal);
    v.style = MenuBarIconType::minimal;
    EXPECT_EQ(text(v).font().weight(), QFont::DemiBold);
}

TEST(BatteryIconText, Offsets)
{
    BatteryIconSettings infinity;
    infinity.timeRemaining = QStringLiteral("∞");
    infinity.showTimeInsteadOfPercentage = true;
    EXPECT_DOUBLE_EQ(text(infinity).offsetX, 0.5);
    EXPECT_DOUBLE_EQ(text(infinity).offsetY, -0.5);

    BatteryIconSettings battery;
    battery.scale = 1.2;
    EXPECT_DOUBLE_EQ(text(battery).offsetX, 0.3);
    EXPECT_DOUBLE_EQ(text(battery).offsetY, 0);

    // One object is changed step by step, and each check builds on the settings left by the
    // previous one.
    BatteryIconSettings minimal;
    minimal.style = MenuBarIconType::minimal;
    EXPECT_DOUBLE_EQ(text(minimal).offsetY, 0.49);
    minimal.timeRemaining = QStringLiteral("45m");
    minimal.showTimeInsteadOfPercentage = true;
    EXPECT_DOUBLE_EQ(text(minimal).offsetY, 0.3);
    minimal.scale = 1.14;
    EXPECT_DOUBLE_EQ(text(minimal).offsetY, 0);
    // Back to the default scale first, because 1.14 alone already gives a zero offset and would
    // hide the effect of charging.
    minimal.scale = 1.0;
    minimal.isCharging = true;
    EXPECT_DOUBLE_EQ(text(minimal).offsetX, 0);
    EXPECT_DOUBLE_EQ(text(minimal).offsetY, 0);
}

TEST(BatteryIconText, InfinityWithTimeAndPercentageKeepsTheSideBolt)
{
    BatteryIconSettings v;
    v.timeRemaining = QStringLiteral("∞");
    v.showTimeAndPercentage = true;
    v.isCharging = true;

    // The sign has no clock form, so the percentage is drawn instead. The bolt therefore stays at
    // the side and the font takes the percentage's factor, 14.1 × 0.62 = 8.742, not the 0.75 of a
    // shown infinity sign.
    EXPECT_FALSE(BatteryIconText::isTimeTextShown(v));
    EXPECT_TRUE(BatteryIconLayout(v).showsSideBolt());
    EXPECT_DOUBLE_EQ(text(v).fontSize, 14.1 * 0.62);
}

} // namespace
