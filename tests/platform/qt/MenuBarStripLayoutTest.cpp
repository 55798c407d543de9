/*
 * Checks the arithmetic that places status items on the strip and the reading of the strip's
 * options from environment variables. Both run from tables of cases and need no widget: the layout
 * takes plain numbers and gives back slots, and the options come from an environment built in the
 * test, with warnings collected through a callback. Two smaller tests pin down the exact frames
 * and the wording of a warning.
 */
#include "platform/qt/MenuBarStripLayout.h"
#include "platform/qt/MenuBarStripStatusBar.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using platform::MenuBarStripLayout;
using Placement = MenuBarStripLayout::Placement;

// Widths run from the rightmost item to the leftmost, and the expected placements stand in the
// same order.
struct LayoutCase {
    const char* name;
    double notchWidth;
    std::vector<double> widths;
    std::vector<Placement> expected;
};

// A 1000-point bar: titles end at 100 (items must start at 108 or later), the status area ends at 900,
// and a 200-point notch spans 400…600.
TEST(MenuBarStripLayout, PacksRightToLeftOverflowsLeftmostAndHidesUnderTheNotch)
{
    // Traced from 900 leftwards: 792 starts at 108 and fits, 793 starts at 107 and does not. After
    // 600 the next item of 200 would start at 100 and overflows, and the 10 after it overflows too
    // although it would have fitted. With the notch, 300 then 100 gives 500…600, whose middle 550
    // is hidden, while a middle of exactly 600 or 400 is not. A hidden item keeps its room: after
    // 300 and 200 the next one ends at 400.
    const LayoutCase cases[] = {
        {"everything fits", 0, {100, 100, 100}, {Placement::shown, Placement::shown, Placement::shown}},
        {"exactly at the title gap still fits", 0, {792}, {Placement::shown}},
        {"one point over overflows", 0, {793}, {Placement::overflowing}},
        {"once one overflows, every item left of it does",
         0,
         {600, 200, 10},
         {Placement::shown, Placement::overflowing, Placement::overflowing}},
        {"midpoint inside the notch hides", 200, {300, 100}, {Placement::shown, Placement::underNotch}},
        {"midpoint on the notch's right edge stays", 200, {200, 200}, {Placement::shown, Placement::shown}},
        {"midpoint on the notch's left edge stays", 200, {300, 400}, {Placement::shown, Placement::shown}},
        {"items go on left of the notch",
         200,
         {300, 200, 100},
         {Placement::shown, Placement::underNotch, Placement::shown}},
        {"a notch wider than the bar is none", 2000, {300, 100}, {Placement::shown, Placement::shown}},
    };
    for (const LayoutCase& c : cases) {
        MenuBarStripLayout::Input input{1000, 100, 900, c.notchWidth, c.widths};
        std::vector<Placement> placements;
        for (const MenuBarStripLayout::Slot& slot : MenuBarStripLayout::place(input))
            placements.push_back(slot.placement);
        // Comparing whole vectors also catches a missing or extra slot.
        EXPECT_EQ(placements, c.expected) << c.name;
    }
}

TEST(MenuBarStripLayout, SlotsAreContiguousFromTheStatusAreaEnd)
{
    // 900 - 30 = 870, then 870 - 50 = 820. The width of -5 counts as 0, so the last slot stays at
    // 820 instead of moving right.
    const auto placed = MenuBarStripLayout::place({1000, 200, 900, 0, {30, 50, -5}});
    ASSERT_EQ(placed.size(), 3u);
    EXPECT_EQ(placed[0].frame, QRectF(870, 0, 30, 24));
    EXPECT_EQ(placed[1].frame, QRectF(820, 0, 50, 24));
    EXPECT_EQ(placed[2].frame, QRectF(820, 0, 0, 24)) << "a negative width counts as none";
}

struct EnvironmentCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> variables;
    platform::MenuBarStripOptions::Appearance appearance;
    double notchWidth;
    int crowdCount;
    double crowdItemWidth;
    int warnings;
};

TEST(MenuBarStripOptions, ReadFromTheEnvironmentWithBadValuesReportedAndIgnored)
{
    using Appearance = platform::MenuBarStripOptions::Appearance;
    // The first row shows the defaults, to which a bad value falls back: automatic, no notch, no
    // crowd, crowd items 30 wide. "on" stands for a notch of 200, and "8x40" for 8 items of 40. A
    // bad width, as in "4x0", discards the count as well. "nan" needs its own row because it
    // compares false with every number, so a plain test for negative values would let it through.
    const EnvironmentCase cases[] = {
        {"nothing set", {}, Appearance::automatic, 0, 0, 30, 0},
        {"dark, notch on, crowd of 12",
         {{"AMBREL_MENUBAR_APPEARANCE", "Dark"}, {"AMBREL_MENUBAR_NOTCH", "on"}, {"AMBREL_MENUBAR_CROWD", "12"}},
         Appearance::dark,
         200,
         12,
         30,
         0},
        {"light, notch width, crowd with width",
         {{"AMBREL_MENUBAR_APPEARANCE", "light"}, {"AMBREL_MENUBAR_NOTCH", "180.5"}, {"AMBREL_MENUBAR_CROWD", "8x40"}},
         Appearance::light,
         180.5,
         8,
         40,
         0},
        {"notch off", {{"AMBREL_MENUBAR_NOTCH", "off"}}, Appearance::automatic, 0, 0, 30, 0},
        {"three bad values",
         {{"AMBREL_MENUBAR_APPEARANCE", "purple"}, {"AMBREL_MENUBAR_NOTCH", "-3"}, {"AMBREL_MENUBAR_CROWD", "x"}},
         Appearance::automatic,
         0,
         0,
         30,
         3},
        {"out-of-range crowd", {{"AMBREL_MENUBAR_CROWD", "5000"}}, Appearance::automatic, 0, 0, 30, 1},
        {"crowd width of zero", {{"AMBREL_MENUBAR_CROWD", "4x0"}}, Appearance::automatic, 0, 0, 30, 1},
        {"not a number", {{"AMBREL_MENUBAR_NOTCH", "nan"}}, Appearance::automatic, 0, 0, 30, 1},
    };
    for (const EnvironmentCase& c : cases) {
        // Starts empty and does not read the process's variables, so settings on the developer's
        // machine cannot change the results.
        QProcessEnvironment environment;
        for (const auto& [name, value] : c.variables)
            environment.insert(QString::fromUtf8(name), QString::fromUtf8(value));
        std::vector<QString> warnings;
        const auto options = platform::MenuBarStripStatusBar::optionsFromEnvironment(
            environment, [&warnings](const QString& line) { warnings.push_back(line); });
        EXPECT_EQ(options.appearance, c.appearance) << c.name;
        // Exact comparison works here because 0, 200 and 180.5 have exact binary forms.
        EXPECT_EQ(options.notchWidth, c.notchWidth) << c.name;
        EXPECT_EQ(options.crowdCount, c.crowdCount) << c.name;
        EXPECT_EQ(options.crowdItemWidth, c.crowdItemWidth) << c.name;
        EXPECT_EQ(static_cast<int>(warnings.size()), c.warnings) << c.name;
    }
}

TEST(MenuBarStripOptions, AWarningNamesTheVariableAndValue)
{
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("AMBREL_MENUBAR_APPEARANCE"), QStringLiteral("sepia"));
    std::vector<QString> warnings;
    platform::MenuBarStripStatusBar::optionsFromEnvironment(
        environment, [&warnings](const QString& line) { warnings.push_back(line); });
    // ElementsAre demands exactly one warning, so a second line for the unset variables would fail
    // too.
    EXPECT_THAT(warnings,
                testing::ElementsAre(QStringLiteral(
                    "Menu bar strip: ignoring AMBREL_MENUBAR_APPEARANCE=\"sepia\" (expected auto, light or dark)")));
}

} // namespace
