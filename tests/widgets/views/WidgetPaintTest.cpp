/*
 * Tests painting by rendering small trees at scale 1, where one point is one pixel, and sampling
 * pixels well inside each region.
 */
#include "widgets/views/WidgetPaint.h"

#include <QtGui/QPainterPath>

#include <gtest/gtest.h>

using namespace widgetviews;

namespace {

TEST(WidgetLayers, DestinationOutErasesOnlyWithinItsLayer)
{
    // A red background, then a layer holding a blue square with a hole punched in its middle.
    Node square = canvas([](QSizeF size) {
        QPainterPath all, hole;
        all.addRect(QRectF(QPointF(), size));
        hole.addRect(QRectF(8, 8, 4, 4));
        // The cut works by its opacity, not its colour, and must come after the fill it erases
        // from. The hole spans 8 to 12, so (10, 10) is inside it and (2, 2) is not.
        ShapeOp cut = fillOp("cutout", hole, Qt::black);
        cut.destinationOut = true;
        return std::vector<ShapeOp>{fillOp("fill", all, Qt::blue), cut};
    });
    const Node root = zstack({colorFill(Qt::red), std::move(square).frame(20, 20).compositingGroup()});
    const QImage image = render(root, {20, 20}, 1);
    EXPECT_EQ(QColor(image.pixel(10, 10)), QColor(Qt::red)) << "the hole shows what lies under the layer";
    EXPECT_EQ(QColor(image.pixel(2, 2)), QColor(Qt::blue));
}

TEST(WidgetLayers, AccentedTintPaintsOnlyAccentableNodesInTheAccentColour)
{
    // Both cells start out red and differ only in the accent flag, so any difference in the image
    // comes from the tint mode.
    const Node root = hstack({colorFill(Qt::red).frame(10, 10).accent(true), colorFill(Qt::red).frame(10, 10)});
    PaintOptions options;
    options.tint = PaintOptions::Tint::accented;
    options.accent = QColor(Qt::blue);
    const QImage image = render(root, {20, 10}, 1, options);
    EXPECT_EQ(QColor(image.pixel(5, 5)), QColor(Qt::blue));
    const QColor other(image.pixel(15, 5));
    EXPECT_EQ(other.red(), other.blue()) << "everything else is grey";
}

} // namespace
