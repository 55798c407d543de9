/*
 * Tests the layout step by itself: node trees are laid out at a chosen size, dumped to JSON and
 * queried by name. Stacks, spacers, frames and padding are checked against exact coordinates.
 * Texts are checked for how they shrink, wrap or get cut when space runs out. The last test
 * compares layouts on a thread that has already measured text with layouts on new threads, to show
 * that kept measurements do not leak between fonts or widths.
 */
#include "widgets/views/WidgetLayout.h"
#include "tests/widgets/views/DumpQuery.h"
#include "ui/kit/SystemFont.h"
#include "widgets/views/WidgetTreeDump.h"

#include <gtest/gtest.h>

#include <thread>

using namespace widgetviews;
using namespace kit;

namespace {

// An empty node with a fixed frame, so its size does not depend on any font.
Node box(qreal w, qreal h, QString name)
{
    return empty().frame(w, h).named(std::move(name));
}

// Goes through the dump rather than the placed tree, so these checks also rely on the dump writing
// names and rectangles correctly.
QRectF placedRect(const Node& root, QSizeF size, const QString& name)
{
    const auto found = nodesNamed(dump(layout(root, size)), name);
    return found.empty() ? QRectF() : rectOf(found.front());
}

TEST(WidgetLayout, HStackSharesWhatIsLeftAmongFlexibleChildrenAfterTheFixedOnes)
{
    // A fixed 40-wide box, a 6-point spacer, and two cells that fill: the cells split the rest equally.
    const Node row = hstack({box(40, 10, "fixed"), empty().fillWidth().named("a"), empty().fillWidth().named("b")}, 4);
    // The fixed box is served first, and the two 4-point gaps come off as well: (200 - 40 - 8) / 2
    // = 76 for each filling cell.
    EXPECT_EQ(placedRect(row, {200, 10}, "fixed"), QRectF(0, 0, 40, 10));
    EXPECT_EQ(placedRect(row, {200, 10}, "a"), QRectF(44, 0, 76, 10));
    EXPECT_EQ(placedRect(row, {200, 10}, "b"), QRectF(124, 0, 76, 10));
}

TEST(WidgetLayout, SpacerPushesTheNextChildToTheEndButKeepsItsMinimum)
{
    const Node row = hstack({box(20, 10, "left"), spacer(6), box(30, 10, "right")});
    // With 100 offered, the right box ends flush with the row, at 70 + 30. With 40 offered, the
    // children need 20 + 6 + 30 = 56, so the row overflows instead of squeezing the spacer.
    EXPECT_EQ(placedRect(row, {100, 10}, "right"), QRectF(70, 0, 30, 10));
    // Offered less than the children need, the spacer keeps its six points.
    EXPECT_EQ(placedRect(row, {40, 10}, "right").left() - placedRect(row, {40, 10}, "left").right(), 6);
}

TEST(WidgetLayout, FramesAlignTheirChildAndBoundsClampTheOffer)
{
    // Expected x is 25 + 50 - 10 = 65: the centred frame's left edge, plus its width, less the
    // child's. The y of 35 is (100 - 30) / 2.
    EXPECT_EQ(placedRect(box(10, 10, "c").frame(50, 30, kTopTrailing), {100, 100}, "c"), QRectF(65, 35, 10, 10));
    // A minimum width wins over a smaller child; an infinite maximum takes the whole offer.
    const Node min = box(10, 10, "inner").frame(38, std::nullopt, std::nullopt, std::nullopt, kTrailing).named("outer");
    EXPECT_EQ(placedRect(min, {100, 10}, "outer").width(), 38);
    // 31 is the left edge of the centred 38-wide frame, and 28 is the room left beside the 10-wide
    // child.
    EXPECT_EQ(placedRect(min, {100, 10}, "inner").left(), 31 + 28);
    EXPECT_EQ(placedRect(box(10, 10, "x").fillWidth().named("wide"), {120, 10}, "wide").width(), 120);
}

TEST(WidgetLayout, PaddingAndVStackSpacingPlaceChildrenInOrder)
{
    const Node column = vstack({box(10, 10, "one"), box(30, 5, "two")}, 8, HAlign::leading).padding(4);
    EXPECT_EQ(placedRect(column, {38, 31}, "one"), QRectF(4, 4, 10, 10));
    // 22 is the top padding of 4, the first box's 10 and the spacing of 8. Leading alignment keeps
    // both boxes at x = 4 despite their different widths.
    EXPECT_EQ(placedRect(column, {38, 31}, "two"), QRectF(4, 22, 30, 5));
}

TEST(WidgetLayout, HigherPriorityKeepsItsWidthWhileALowerTextIsCut)
{
    TextFormat style;
    style.font = systemFont(13);
    style.lineLimit = 1;
    // Together the texts want more than 120 points. Priority 1 lets the percentage keep its full
    // width, and the name takes the cut.
    const Node row = hstack({text(QStringLiteral("A rather long device name that cannot fit"), style).named("name"),
                             text(QStringLiteral("100%"), style).priority(1).named("percent")});
    const QJsonObject tree = dump(layout(row, {120, 20}));
    const QJsonObject name = nodesNamed(tree, "name").front();
    EXPECT_TRUE(name.value("text").toString().endsWith(QStringLiteral("…")));
    EXPECT_EQ(nodesNamed(tree, "percent").front().value("text").toString(), QStringLiteral("100%"));
    EXPECT_LE(rectOf(nodesNamed(tree, "percent").front()).right(), 120.01);
}

TEST(WidgetLayout, OneLineTextShrinksToItsMinimumScaleBeforeItIsCut)
{
    TextFormat style;
    style.font = systemFont(20);
    style.lineLimit = 1;
    style.minimumScaleFactor = 0.5;
    const Node label = text(QStringLiteral("Updated 25 min ago"), style).named("t");
    // The generous offer gives the natural width at 20 points, from which the narrow offer is
    // derived. The test thus works with whatever font metrics the system has.
    const QJsonObject wide = nodesNamed(dump(layout(label, {1000, 40})), "t").front();
    const QJsonObject narrow = nodesNamed(dump(layout(label, {rectOf(wide).width() * 0.8, 40})), "t").front();
    EXPECT_EQ(narrow.value("text").toString(), QStringLiteral("Updated 25 min ago"));
    EXPECT_LT(narrow.value("fontSize").toDouble(), 20);
    EXPECT_GE(narrow.value("fontSize").toDouble(), 10);
}

TEST(WidgetLayout, MultilineTextWrapsAndStopsAtItsLineLimit)
{
    TextFormat style;
    style.font = systemFont(11);
    style.lineLimit = 3;
    const Node label =
        text(QStringLiteral("one two three four five six seven eight nine ten eleven twelve thirteen"), style)
            .named("t");
    // Only the width of 60 is tight. The height of 500 leaves plenty of room, so the line limit is
    // what ends the text.
    const QJsonObject t = nodesNamed(dump(layout(label, {60, 500})), "t").front();
    const QStringList lines = t.value("text").toString().split(u'\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("…")));
}

TEST(WidgetLayout, FirstBaselineAlignmentLinesUpTextsOfDifferentSizes)
{
    TextFormat big, small;
    big.font = systemFont(40);
    small.font = systemFont(12);
    const Node row =
        hstack({text("74", big).named("digits"), text("%", small).named("sign")}, 2, VAlign::firstBaseline);
    const QJsonObject tree = dump(layout(row, {200, 100}));
    const QRectF digits = rectOf(nodesNamed(tree, "digits").front());
    const QRectF sign = rectOf(nodesNamed(tree, "sign").front());
    // Aligned tops would make the difference 0. Sharing a baseline pushes the 12-point text well
    // below the top of the 40-point one.
    EXPECT_GT(sign.top(), digits.top() + 10) << "the small text sits down on the large one's baseline";
}

// Widths and cut lines are kept per thread across layouts: a text measured earlier in one font, or cut at one width,
// must not answer for the same text in another font or at another width. A layout on a new thread measures afresh.
TEST(WidgetLayout, ATextLaidOutAgainInAnotherFontOrWidthIsMeasuredAnew)
{
    const QString words = QStringLiteral("Magic Keyboard with Touch ID 100%");
    auto style = [](double size, FontWeight weight, bool monospacedDigits) {
        TextFormat format;
        format.font = systemFont(size, weight);
        format.lineLimit = 1;
        format.monospacedDigits = monospacedDigits;
        return format;
    };
    struct Case {
        const char* what;
        TextFormat format;
        qreal offer;
    };
    // Neighbouring cases change one thing at a time, such as width, weight, size or digit style,
    // so a measurement kept under too coarse a key would be reused by a later case. The checks
    // after the loop pick cases by index, so reordering this list means updating them.
    const Case cases[] = {{"13 regular, wide", style(13, FontWeight::regular, false), 1000},
                          {"13 regular, cut", style(13, FontWeight::regular, false), 90},
                          {"13 regular, cut shorter", style(13, FontWeight::regular, false), 60},
                          {"13 bold, wide", style(13, FontWeight::bold, false), 1000},
                          {"13 bold, cut", style(13, FontWeight::bold, false), 90},
                          {"17 regular, wide", style(17, FontWeight::regular, false), 1000},
                          {"13 monospaced digits, wide", style(13, FontWeight::regular, true), 1000}};
    auto laidOut = [&](const Case& c) {
        return nodesNamed(dump(layout(text(words, c.format).named("t"), {c.offer, 40})), "t").front();
    };
    // All cases run in turn on this thread, so each later one meets the measurements kept from
    // those before it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QJsonObject here = laidOut(c);
        QJsonObject fresh;
        // The new thread starts with nothing kept, which makes its result the reference. Joining
        // at once keeps the captured references alive and finishes the write to fresh before it is
        // read.
        std::thread([&] { fresh = laidOut(c); }).join();
        EXPECT_EQ(here.value("text"), fresh.value("text"));
        EXPECT_EQ(rectOf(here), rectOf(fresh));
    }
    // The cases differ from each other, so a width kept for one would show in another.
    EXPECT_NE(rectOf(laidOut(cases[0])).width(), rectOf(laidOut(cases[3])).width());
    // Both are the same font cut at 90 and at 60, so the shorter offer must leave different text.
    EXPECT_NE(laidOut(cases[1]).value("text"), laidOut(cases[2]).value("text"));
}

} // namespace
