/*
 * Tests widget drawing from a node tree through to its visible result. The layout and dump tests
 * build a tree, lay it out at a given size, and read rectangles, text and attributes back from the
 * JSON dump by node name. The layer tests render the tree to an image and sample single pixels
 * instead. Boxes of fixed size allow exact coordinates, while the text tests mostly compare
 * relations, because font metrics differ between systems. No test depends on state left by
 * another.
 */
#include "widgets/shared/WidgetDrawing.h"
#include "tests/widgets/views/DumpQuery.h"
#include "ui/kit/SystemFont.h"

#include <QtGui/QPainter>

#include <gtest/gtest.h>

using namespace widgetdraw;

namespace {

// The name is applied after the frame, so a lookup finds the w by h rectangle. A later frame()
// wraps this node in a new one, which needs a name of its own to be found.
Node box(qreal w, qreal h, QString name)
{
    return empty().frame(w, h).named(std::move(name));
}

// Lays the tree out afresh on each call and takes the first match. An unknown name gives a null
// rectangle, which fails a comparison with a real position.
QRectF placedRect(const Node& root, QSizeF size, const QString& name)
{
    const auto found = nodesNamed(dump(layout(root, size)), name);
    return found.empty() ? QRectF() : rectOf(found.front());
}

TEST(WidgetLayout, HStackSharesWhatIsLeftAmongFlexibleChildrenAfterTheFixedOnes)
{
    // A fixed 40-wide box, a 6-point spacer, and two cells that fill: the cells split the rest equally.
    const Node row = hstack({box(40, 10, "fixed"), empty().fillWidth().named("a"), empty().fillWidth().named("b")}, 4);
    // Two gaps of 4 and the fixed 40 leave 200 - 48 = 152, so each filling cell gets 76. Cell a
    // starts at 40 + 4 = 44 and b at 44 + 76 + 4 = 124.
    EXPECT_EQ(placedRect(row, {200, 10}, "fixed"), QRectF(0, 0, 40, 10));
    EXPECT_EQ(placedRect(row, {200, 10}, "a"), QRectF(44, 0, 76, 10));
    EXPECT_EQ(placedRect(row, {200, 10}, "b"), QRectF(124, 0, 76, 10));
}

TEST(WidgetLayout, SpacerPushesTheNextChildToTheEndButKeepsItsMinimum)
{
    const Node row = hstack({box(20, 10, "left"), spacer(6), box(30, 10, "right")});
    // The spacer grows to 100 - 20 - 30 = 50, which puts the right box at 20 + 50 = 70.
    EXPECT_EQ(placedRect(row, {100, 10}, "right"), QRectF(70, 0, 30, 10));
    // Offered less than the children need, the spacer keeps its six points.
    EXPECT_EQ(placedRect(row, {40, 10}, "right").left() - placedRect(row, {40, 10}, "left").right(), 6);
}

TEST(WidgetLayout, FramesAlignTheirChildAndBoundsClampTheOffer)
{
    // The root is centred in the offer: the 50 by 30 frame starts at (25, 35) and ends at x = 75.
    // Top trailing alignment then puts the 10-wide child at 75 - 10 = 65, with its top at 35.
    EXPECT_EQ(placedRect(box(10, 10, "c").frame(50, 30, kTopTrailing), {100, 100}, "c"), QRectF(65, 35, 10, 10));
    // A minimum width wins over a smaller child; an infinite maximum takes the whole offer.
    const Node min = box(10, 10, "inner").frame(38, std::nullopt, std::nullopt, std::nullopt, kTrailing).named("outer");
    EXPECT_EQ(placedRect(min, {100, 10}, "outer").width(), 38);
    // The 38-wide frame is centred at (100 - 38) / 2 = 31, and trailing alignment moves the child
    // right by the spare 38 - 10 = 28.
    EXPECT_EQ(placedRect(min, {100, 10}, "inner").left(), 31 + 28);
    EXPECT_EQ(placedRect(box(10, 10, "x").fillWidth().named("wide"), {120, 10}, "wide").width(), 120);
}

TEST(WidgetLayout, PaddingAndVStackSpacingPlaceChildrenInOrder)
{
    // The content is 30 wide and 10 + 8 + 5 = 23 high; padding of 4 on each side makes it 38 by
    // 31, exactly the size offered below. The second box starts at 4 + 10 + 8 = 22.
    const Node column = vstack({box(10, 10, "one"), box(30, 5, "two")}, 8, HAlign::leading).padding(4);
    EXPECT_EQ(placedRect(column, {38, 31}, "one"), QRectF(4, 4, 10, 10));
    EXPECT_EQ(placedRect(column, {38, 31}, "two"), QRectF(4, 22, 30, 5));
}

TEST(WidgetLayout, HigherPriorityKeepsItsWidthWhileALowerTextIsCut)
{
    TextFormat style;
    style.font = systemFont(13);
    style.lineLimit = 1;
    const Node row = hstack({text(QStringLiteral("A rather long device name that cannot fit"), style).named("name"),
                             text(QStringLiteral("100%"), style).priority(1).named("percent")});
    const QJsonObject tree = dump(layout(row, {120, 20}));
    const QJsonObject name = nodesNamed(tree, "name").front();
    EXPECT_TRUE(name.value("text").toString().endsWith(QStringLiteral("…")));
    EXPECT_EQ(nodesNamed(tree, "percent").front().value("text").toString(), QStringLiteral("100%"));
    // The extra 0.01 allows for floating-point rounding at the row's right edge.
    EXPECT_LE(rectOf(nodesNamed(tree, "percent").front()).right(), 120.01);
}

TEST(WidgetLayout, OneLineTextShrinksToItsMinimumScaleBeforeItIsCut)
{
    TextFormat style;
    style.font = systemFont(20);
    style.lineLimit = 1;
    style.minimumScaleFactor = 0.5;
    const Node label = text(QStringLiteral("Updated 25 min ago"), style).named("t");
    const QJsonObject wide = nodesNamed(dump(layout(label, {1000, 40})), "t").front();
    // The offer is 80% of the natural width, so a font of roughly 16 points should fit. That lies
    // above the floor of 20 * 0.5 = 10, so the words stay whole.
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
    const QJsonObject t = nodesNamed(dump(layout(label, {60, 500})), "t").front();
    // The dump joins laid-out lines with a newline, so splitting on it counts the lines.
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
    EXPECT_GT(sign.top(), digits.top() + 10) << "the small text sits down on the large one's baseline";
}

TEST(WidgetLayers, DestinationOutErasesOnlyWithinItsLayer)
{
    // A red background, then a layer holding a blue square with a hole punched in its middle.
    Node square = canvas([](QSizeF size) {
        QPainterPath all, hole;
        all.addRect(QRectF(QPointF(), size));
        hole.addRect(QRectF(8, 8, 4, 4));
        // Only the opacity of the black matters, since destination-out removes what is already
        // painted. The cut therefore has to follow the fill in the list below.
        ShapeOp cut = fillOp("cutout", hole, Qt::black);
        cut.destinationOut = true;
        return std::vector<ShapeOp>{fillOp("fill", all, Qt::blue), cut};
    });
    // The compositing group gives the square its own layer. Without it the cut would also erase
    // the red background.
    const Node root = zstack({colorFill(Qt::red), std::move(square).frame(20, 20).compositingGroup()});
    const QImage image = render(root, {20, 20}, 1);
    EXPECT_EQ(QColor(image.pixel(10, 10)), QColor(Qt::red)) << "the hole shows what lies under the layer";
    EXPECT_EQ(QColor(image.pixel(2, 2)), QColor(Qt::blue));
}

TEST(WidgetLayers, AccentedTintPaintsOnlyAccentableNodesInTheAccentColour)
{
    const Node root = hstack({colorFill(Qt::red).frame(10, 10).accent(true), colorFill(Qt::red).frame(10, 10)});
    PaintOptions options;
    options.tint = PaintOptions::Tint::accented;
    options.accent = QColor(Qt::blue);
    const QImage image = render(root, {20, 10}, 1, options);
    EXPECT_EQ(QColor(image.pixel(5, 5)), QColor(Qt::blue));
    const QColor other(image.pixel(15, 5));
    // A red left untinted would have 255 against 0 here and fail.
    EXPECT_EQ(other.red(), other.blue()) << "everything else is grey";
}

TEST(WidgetDump, RecordsOpacityAccentLabelAndLinkDownTheTree)
{
    // Opacity and accent are set on the stack, label and link on the leaf. The leaf's dump entry
    // must show all four, so the first two have to be passed down.
    const Node root =
        vstack({box(10, 10, "leaf").label("Leaf").link("ambrel://widget/open")}).withOpacity(0.5).accent(true);
    const QJsonObject leaf = nodesNamed(dump(layout(root, {10, 10})), "leaf").front();
    EXPECT_DOUBLE_EQ(leaf.value("opacity").toDouble(), 0.5);
    EXPECT_TRUE(leaf.value("accentable").toBool());
    EXPECT_EQ(leaf.value("label").toString(), QStringLiteral("Leaf"));
    EXPECT_EQ(leaf.value("url").toString(), QStringLiteral("ambrel://widget/open"));
}

TEST(WidgetDump, LinkAtFindsTheInnermostRegion)
{
    const Node root =
        hstack({box(10, 10, "a").link("ambrel://widget/devices"), box(10, 10, "b")}).link("ambrel://widget/settings");
    const Placed tree = layout(root, {20, 10});
    // Box a covers x from 0 to 10 and has its own link; b covers 10 to 20 and falls back to the
    // row's. The point at 25 is outside both.
    EXPECT_EQ(linkAt(tree, {5, 5}), QStringLiteral("ambrel://widget/devices"));
    EXPECT_EQ(linkAt(tree, {15, 5}), QStringLiteral("ambrel://widget/settings"));
    EXPECT_EQ(linkAt(tree, {25, 5}), QString());
}

} // namespace
