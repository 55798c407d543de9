/*
 * Checks how one symbol gives way to another by reading the layers to draw at chosen moments.
 * show() either starts a replacement or puts the symbol up at once, and layers() then gives the
 * outgoing symbol before the incoming one, or a single layer at rest. Time is moved through the
 * fixture's clock, not by waiting, so values halfway through can be compared closely.
 */
#include "ui/kit/SymbolReplacement.h"

#include "support/AnimationTestClock.h"

#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace kit;

namespace {

const SymbolStyle kStyle{14, FontWeight::medium, Qt::black};

class SymbolReplacementTest : public testing::Test {
protected:
    // The order of these members matters: the clock is built from the scheduler and the
    // replacement from the owner, and members are initialised from top to bottom.
    platform::ManualScheduler scheduler;
    AnimationTestClock clock{scheduler};
    QWidget owner;
    SymbolReplacement* replacement = new SymbolReplacement(&owner);
};

TEST_F(SymbolReplacementTest, TheOldSymbolShrinksAndFadesAsTheNewOneGrowsIn)
{
    replacement->show("leaf"_sym, {14, FontWeight::medium, Qt::gray});
    replacement->show("leaf.fill"_sym, {14, FontWeight::medium, Qt::yellow});
    // This is the midpoint of the change. Both layers stand at opacity 0.5 and scale 0.75, so a
    // symbol of 14 points is drawn at 10.5.
    clock.advance(125ms);

    const std::vector<SymbolReplacement::Layer> half = replacement->layers();
    ASSERT_EQ(half.size(), 2u);
    EXPECT_EQ(half[0].symbol, "leaf"_sym);
    EXPECT_EQ(half[1].symbol, "leaf.fill"_sym);
    for (const SymbolReplacement::Layer& layer : half) {
        EXPECT_NEAR(layer.opacity, 0.5, 1e-3);
        EXPECT_NEAR(layer.scale, 0.75, 1e-3);
        EXPECT_NEAR(layer.style.pointSize, 14 * 0.75, 1e-2);
    }
    // Each keeps the colour it had, at its own opacity.
    EXPECT_EQ(half[0].style.color.rgb(), QColor(Qt::gray).rgb());
    // The opacity is already part of the layer's colour, so whoever paints with this style must
    // not apply it a second time.
    EXPECT_NEAR(half[1].style.color.alphaF(), 0.5, 1e-2);
    // The frame shrinks about its centre: 18 × 0.75 leaves 13.5 points, with 2.25 on either side.
    const QRectF frame = half[1].frameIn(QRectF(0, 0, 18, 18));
    EXPECT_NEAR(frame.left(), 18 * 0.125, 1e-2);
    EXPECT_NEAR(frame.width(), 18 * 0.75, 1e-2);
    EXPECT_EQ(frame.center(), QPointF(9, 9));

    clock.settle();
    const std::vector<SymbolReplacement::Layer> end = replacement->layers();
    ASSERT_EQ(end.size(), 1u);
    EXPECT_EQ(end[0].symbol, "leaf.fill"_sym);
    EXPECT_DOUBLE_EQ(end[0].opacity, 1);
    EXPECT_DOUBLE_EQ(end[0].scale, 1);
    EXPECT_FALSE(replacement->isReplacing());
    // Once the change has ended the clock must stop ticking, or an idle symbol would keep causing
    // work.
    EXPECT_FALSE(clock.clock().isTicking());
}

TEST_F(SymbolReplacementTest, OnlyADifferentSymbolOnScreenMoves)
{
    struct Case {
        const char* name;
        std::function<void(SymbolReplacement&)> act;
        SymbolName shown;
    };
    const Case cases[] = {
        {"the first symbol stands at once", [](SymbolReplacement& r) { r.show("leaf"_sym, kStyle); }, "leaf"_sym},
        {"the same symbol only takes the new style",
         [](SymbolReplacement& r) {
             r.show("leaf"_sym, kStyle);
             r.show("leaf"_sym, {14, FontWeight::medium, Qt::red});
         },
         "leaf"_sym},
        {"a change asked without motion",
         [](SymbolReplacement& r) {
             r.show("leaf"_sym, kStyle);
             r.show("leaf.fill"_sym, kStyle, false);
         },
         "leaf.fill"_sym},
        {"a change while motion is off",
         [this](SymbolReplacement& r) {
             r.show("leaf"_sym, kStyle);
             // Motion is off just for the second show(). The factor goes back to 1 because the
             // clock is shared with whatever the test runs next.
             clock.clock().setDurationFactor(0);
             r.show("leaf.fill"_sym, kStyle);
             clock.clock().setDurationFactor(1);
         },
         "leaf.fill"_sym},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new object for each case, so the first show() in it really is the first symbol.
        SymbolReplacement fresh(&owner);
        c.act(fresh);
        // No time passes between the action and these checks, so a replacement that had started
        // would still be running here.
        EXPECT_FALSE(fresh.isReplacing());
        const std::vector<SymbolReplacement::Layer> layers = fresh.layers();
        ASSERT_EQ(layers.size(), 1u);
        EXPECT_EQ(layers[0].symbol, c.shown);
        EXPECT_DOUBLE_EQ(layers[0].opacity, 1);
    }
}

TEST_F(SymbolReplacementTest, AReplacementCutShortStartsOverFromTheSymbolShownLast)
{
    replacement->show("battery.100percent"_sym, kStyle);
    replacement->show("battery.100.bolt"_sym, kStyle);
    clock.advance(125ms);
    // Halfway through, the bolt is the symbol shown last, although it was still at half opacity.
    // The new change starts with it at full opacity and brings the earlier symbol back in from 0,
    // instead of reversing from the middle.
    replacement->show("battery.100percent"_sym, kStyle);

    const std::vector<SymbolReplacement::Layer> layers = replacement->layers();
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(layers[0].symbol, "battery.100.bolt"_sym);
    EXPECT_DOUBLE_EQ(layers[0].opacity, 1);
    EXPECT_EQ(layers[1].symbol, "battery.100percent"_sym);
    EXPECT_DOUBLE_EQ(layers[1].opacity, 0);
    clock.settle();
    EXPECT_EQ(replacement->layers().size(), 1u);
}

} // namespace
