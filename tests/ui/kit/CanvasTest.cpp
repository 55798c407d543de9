/*
 * Checks that painting through a device layer lands on whole device pixels, stays separate from
 * the target until it is composited, and is refused for unusable sizes. The tests read single
 * pixels back from a small canvas, so their coordinates are device pixels while the layer's
 * rectangles are in points.
 */
#include "ui/kit/Canvas.h"

#include <QtGui/QPainter>

#include <cmath>

#include <gtest/gtest.h>

using namespace kit;

namespace {

int alphaAt(const QImage& image, int x, int y)
{
    return qAlpha(image.pixel(x, y));
}

TEST(DeviceLayer, DrawsAtTheDeviceScaleFromAWholeDevicePixel)
{
    QImage canvas = makeCanvas(QSizeF(10, 10), 2);
    qreal scale = 0;
    QRectF bounds;
    {
        // The inner scope ends the painter before the canvas is read.
        QPainter painter(&canvas);
        // 1.3 points is 2.6 device pixels: the layer starts on pixel 3.
        EXPECT_TRUE(paintDeviceLayer(painter, QRectF(1.3, 1.3, 4, 4), [&](QPainter& p, const QRectF& b, qreal s) {
            scale = s;
            bounds = b;
            p.fillRect(b, Qt::black);
        }));
    }

    EXPECT_EQ(scale, 2);
    // The callback draws in the layer's own coordinates, with the origin at its corner and the
    // size still in points.
    EXPECT_EQ(bounds, QRectF(0, 0, 4, 4));
    // Whole pixels only: no half-covered edge on either side.
    EXPECT_EQ(alphaAt(canvas, 2, 5), 0);
    // Four points at scale 2 are 8 pixels, so the layer covers columns 3 to 10, and columns 2 and
    // 11 stay empty.
    EXPECT_EQ(alphaAt(canvas, 3, 5), 255);
    EXPECT_EQ(alphaAt(canvas, 10, 5), 255);
    EXPECT_EQ(alphaAt(canvas, 11, 5), 0);
}

TEST(DeviceLayer, ACutOutOnTheLayerLeavesTheTargetAlone)
{
    QImage canvas = makeCanvas(QSizeF(8, 8), 1);
    canvas.fill(Qt::blue);
    {
        QPainter painter(&canvas);
        paintDeviceLayer(painter, QRectF(0, 0, 8, 8), [](QPainter& p, const QRectF& b, qreal) {
            p.fillRect(b, Qt::red);
            // DestinationOut erases what is already there. Drawn straight onto the canvas it would
            // clear the blue too; on the layer it removes just the red, and the blue shows through
            // on the left half.
            p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
            p.fillRect(QRectF(0, 0, 4, 8), Qt::black);
        });
    }

    EXPECT_EQ(QColor(canvas.pixel(1, 4)), QColor(Qt::blue));
    EXPECT_EQ(QColor(canvas.pixel(6, 4)), QColor(Qt::red));
}

TEST(DeviceLayer, RefusesRectsWithoutAreaOrBeyondTheCanvasLimit)
{
    QImage canvas = makeCanvas(QSizeF(8, 8), 2);
    QPainter painter(&canvas);
    int calls = 0;
    const auto count = [&](QPainter&, const QRectF&, qreal) { ++calls; };

    // NaN needs its own case because comparisons with it are false, so a plain test for a width of
    // zero or less would let it through. At scale 2 the wide rectangle comes to twice
    // kMaxCanvasPixels in device pixels.
    for (const QRectF& rect :
         {QRectF(0, 0, 0, 4), QRectF(0, 0, 4, -1), QRectF(0, 0, kMaxCanvasPixels, 1), QRectF(0, 0, std::nan(""), 1)}) {
        EXPECT_FALSE(paintDeviceLayer(painter, rect, count)) << rect.width() << " × " << rect.height();
    }
    EXPECT_EQ(calls, 0);
}

} // namespace
