/*
 * Checks the parts of the help card that work without a card on screen: its outline, the choice of
 * variant, the texts and buttons, the heartbeat state, the change between contents, and the size
 * and place. Most tests run tables of cases through functions whose result depends only on their
 * arguments. The heartbeat tests differ: the state remembers earlier ticks, so there the order of
 * the calls is what is tested.
 */
#include "ui/iconhelp/MenuBarIconHelpCard.h"
#include "ui/iconhelp/PopoverCardShape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace iconhelp;

namespace {

TEST(PopoverCardShape, TheTipStandsTheOffsetFromTheRightEdgeButClearOfTheLeftCorner)
{
    const PopoverCardShape shape{16, 24, 10, 103};
    struct Case {
        double width;
        double tip;
    };
    // The tip lies 103 in from the right edge, but no further left than the corner plus half the
    // pointer's base, 16 + 12 = 28. So 372 - 103 = 269; 100 - 103 = -3 gives way to 28; and 151 -
    // 103 = 48 is already clear of the corner.
    for (const Case c : std::vector<Case>{{372, 269}, {100, 28}, {151, 48}}) {
        SCOPED_TRACE(c.width);
        const QRectF rect(0, 0, c.width, 300);
        EXPECT_DOUBLE_EQ(shape.tipX(rect), c.tip);
        const QPainterPath path = shape.path(rect);
        EXPECT_TRUE(path.contains(QPointF(c.tip, 1))) << "the pointer is part of the filled shape";
        // The base of 24 reaches 12 to either side of the tip, so 13 to the left is outside at
        // whatever height the pointer is cut.
        EXPECT_FALSE(path.contains(QPointF(c.tip - 12 - 1, 5))) << "left of the pointer's base is outside";
    }
}

TEST(PopoverCardShape, TheBodyStartsBelowThePointerAndItsCornersRoundFromThere)
{
    const PopoverCardShape shape{16, 24, 10, 103};
    const QPainterPath path = shape.path(QRectF(0, 0, 372, 200));
    EXPECT_DOUBLE_EQ(path.boundingRect().top(), 0) << "the tip touches the rectangle's top";
    EXPECT_TRUE(path.contains(QPointF(100, 10.5)));
    EXPECT_FALSE(path.contains(QPointF(100, 9.5))) << "the straight top edge lies at y = 10";
    // The top corners begin their arcs at y = 10: 16 points in, on the body's top edge, is still inside.
    EXPECT_FALSE(path.contains(QPointF(1, 11)));
    // The left arc ends at y = 10 + 16 = 26. One point below that, the edge is straight and x = 1
    // is inside, while at y = 11 the corner still cuts it off.
    EXPECT_TRUE(path.contains(QPointF(1, 10 + 16 + 1)));
    EXPECT_TRUE(path.contains(QPointF(16.5, 10.5)));
    // The arc's centre is at (356, 184). This point is 15 away from it in both directions, about
    // 21.2 in all, and so lies outside the radius of 16.
    EXPECT_FALSE(path.contains(QPointF(371, 199))) << "the bottom corners are rounded too";
}

TEST(HelpCardVariant, FirstMatchingRowWins)
{
    struct Case {
        const char* name;
        bool removal;
        bool manager;
        std::optional<bool> override;
        bool underNotch;
        MenuBarIconHelpVariant expected;
    };
    // The order is removal, override, running manager, notch. The third and fourth cases fix the
    // override's place: it wins over a running manager, and when false it also wins over the notch
    // and gives the unnamed manager variant.
    const std::vector<Case> cases{
        {"removal beats everything", true, true, true, true, MenuBarIconHelpVariant::rescue},
        {"a running manager is named", false, true, std::nullopt, true, MenuBarIconHelpVariant::namedManager},
        {"the test row's notch hides the manager", false, true, true, false, MenuBarIconHelpVariant::notch},
        {"the test row's manager variant", false, true, false, true, MenuBarIconHelpVariant::manager},
        {"under the notch", false, false, std::nullopt, true, MenuBarIconHelpVariant::notch},
        {"otherwise manager", false, false, std::nullopt, false, MenuBarIconHelpVariant::manager},
    };
    for (const Case& c : cases)
        EXPECT_EQ(helpCardVariant(c.removal, c.manager, c.override, c.underNotch), c.expected) << c.name;
}

TEST(HelpCardContent, EachVariantOffersItsOwnFixes)
{
    using Action = MenuBarIconHelpButton::Action;
    const MenuBarIconHelpContent rescue = helpCardContent(MenuBarIconHelpVariant::rescue);
    EXPECT_EQ(rescue.title, QStringLiteral("Ambrel is still running"));
    EXPECT_FALSE(rescue.showsPutBack);
    EXPECT_TRUE(rescue.tips.empty());
    EXPECT_FALSE(rescue.showsSuppress);
    EXPECT_EQ(rescue.leading.action, Action::quit);
    EXPECT_EQ(rescue.trailing.action, Action::restore);
    EXPECT_TRUE(rescue.trailing.isDefault && rescue.trailing.prominent);

    // The name passed in has to turn up in three places: the body, the second tip and the title of
    // the trailing button.
    const MenuBarIconHelpContent named = helpCardContent(MenuBarIconHelpVariant::namedManager, QStringLiteral("Ice"));
    EXPECT_TRUE(named.body.contains(QStringLiteral("but Ice is managing")));
    ASSERT_EQ(named.tips.size(), 2u);
    EXPECT_TRUE(named.tips[1].text.startsWith(QStringLiteral("To keep Ambrel visible, open Ice")));
    EXPECT_EQ(named.trailing.title, QStringLiteral("Open Ice"));
    EXPECT_EQ(named.trailing.action, Action::openManager);
    EXPECT_FALSE(named.showsPutBack);

    for (const auto variant : {MenuBarIconHelpVariant::notch, MenuBarIconHelpVariant::manager}) {
        // The name is passed here as well, to show that these two variants ignore it and don't put
        // it into the body.
        const MenuBarIconHelpContent c = helpCardContent(variant, QStringLiteral("Ice"));
        EXPECT_TRUE(c.showsPutBack);
        EXPECT_TRUE(c.showsSuppress);
        EXPECT_FALSE(c.body.contains(QStringLiteral("Ice is"))) << "no manager is named";
        EXPECT_EQ(c.leading.action, Action::openSettings);
        EXPECT_EQ(c.trailing.action, Action::dismiss);
        EXPECT_FALSE(c.trailing.isDefault) << "Return presses the put-back button there";
    }
    // Both variants pass the same checks in the loop above, so this is what tells them apart.
    EXPECT_NE(helpCardContent(MenuBarIconHelpVariant::notch).body,
              helpCardContent(MenuBarIconHelpVariant::manager).body);
}

// Heartbeats as a string of icon states ('v' visible, '-' hidden); the tick (1-based) that celebrates.
std::optional<int> celebratesAt(const char* beats, std::int64_t minTicks)
{
    // A fresh state for each string, so no count carries over from one case to the next.
    MenuBarIconHelpCardState state;
    for (int i = 0; beats[i]; ++i)
        if (state.heartbeatTick(beats[i] == 'v', minTicks)) return i + 1;
    return std::nullopt;
}

TEST(HelpCardHeartbeat, CelebratesAtTheSecondConsecutiveVisibleTick)
{
    struct Case {
        const char* beats;
        std::int64_t minTicks;
        std::optional<int> expected;
    };
    // In "v-vv" the hidden beat sets the count back to zero, so the two in a row are complete at
    // beat 4 and not at beat 3. "--v-v" never has two together. With a minimum of 4, the pair
    // reached at beat 2 has to wait until beat 4.
    const std::vector<Case> cases{
        {"vvvv", 1, 2},
        {"v-vv", 1, 4},
        {"--v-v", 1, std::nullopt},
        {"vvvv", 4, 4},
        {"vvvvvvvvvv", MenuBarIconHelpCardState::kNeverCelebrate, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(celebratesAt(c.beats, c.minTicks), c.expected) << c.beats;
}

TEST(HelpCardHeartbeat, BackFromTheCelebrationReturnsAtTheNextVisibleTick)
{
    MenuBarIconHelpCardState state;
    state.heartbeatTick(true, 1);
    ASSERT_TRUE(state.heartbeatTick(true, 1));
    EXPECT_FALSE(state.heartbeatTick(true, 1)) << "nothing happens while celebrating";
    state.found = false; // "Back"
    // One visible tick is enough here, where a fresh state needs two. Going back clears only
    // found, so the count reached before still stands.
    EXPECT_TRUE(state.heartbeatTick(true, 1)) << "visibleTicks was not reset";
}

TEST(HelpCardHeartbeat, TheVariantButtonFixesTheOppositeThenFlips)
{
    MenuBarIconHelpCardState state;
    EXPECT_FALSE(state.showsNotchVariant(false));
    // With no override yet, the current answer is the argument, false, so the first press fixes
    // true. From then on a press flips the stored value and doesn't return to an empty override.
    state.toggleVariant(false);
    EXPECT_EQ(state.variantOverride, true);
    state.toggleVariant(false);
    EXPECT_EQ(state.variantOverride, false);
}

TEST(HelpCardContentTransition, TheHelpCardFadesAndTheCelebrationAlsoScalesFrom92Percent)
{
    struct Case {
        const char* name;
        double progress;
        bool toCelebration;
        HelpCardContentTransition expected; // leaving opacity and scale, entering opacity and scale
    };
    // With progress p, the leaving opacity is 1 - p and the entering one p, both held between 0
    // and 1. Only the celebration scales, by 0.92 + 0.08 p on its way in and 1 - 0.08 p on its way
    // out, and this is not held: 0.92 + 0.08 * 1.1 = 1.008. The help card's scale is 1 in both
    // directions.
    const Case cases[] = {
        {"into the celebration, at the start", 0, true, {1, 1, 0, 0.92}},
        {"into the celebration, half way", 0.5, true, {0.5, 1, 0.5, 0.96}},
        {"the spring past its end grows on, the fade stays full", 1.1, true, {0, 1, 1, 1.008}},
        {"back to the help card, half way", 0.5, false, {0.5, 0.96, 0.5, 1}},
        {"back to the help card, at the end", 1, false, {0, 0.92, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HelpCardContentTransition look = HelpCardContentTransition::at(c.progress, c.toCelebration);
        EXPECT_NEAR(look.leavingOpacity, c.expected.leavingOpacity, 1e-9);
        EXPECT_NEAR(look.leavingScale, c.expected.leavingScale, 1e-9);
        EXPECT_NEAR(look.enteringOpacity, c.expected.enteringOpacity, 1e-9);
        EXPECT_NEAR(look.enteringScale, c.expected.enteringScale, 1e-9);
    }
}

TEST(HelpCardGeometry, HeightFallsBackWhenUnmeasurableAndIsCapped)
{
    struct Case {
        double fitting;
        double height;
    };
    // Heights up to and including 120 count as unmeasured and give 430. Above that the height is
    // rounded up to a whole point, 120.2 to 121, so that nothing is cut off, and capped at 700.
    // NaN compares false with everything, so a check written the wrong way round would let it
    // through.
    for (const Case c : std::vector<Case>{{0, 430}, {120, 430}, {120.2, 121}, {512, 512}, {950, 700}, {NAN, 430}})
        EXPECT_DOUBLE_EQ(MenuBarIconHelpGeometry::cardHeight(c.fitting), c.height) << c.fitting;
}

TEST(HelpCardGeometry, HangsFromTheMenuBar114PointsInFromTheRight)
{
    // A 1512-point screen whose visible frame starts under the 24-point menu bar.
    const QPointF origin = MenuBarIconHelpGeometry::cardOrigin(QRectF(0, 24, 1512, 944));
    // The left edge is 1512 - 114 - 372 = 1026, where 372 is the card's width. The top is the
    // visible frame's top, so the card touches the menu bar.
    EXPECT_EQ(origin, QPointF(1026, 24));
}

} // namespace
