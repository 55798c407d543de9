/*
 * Checks the outlines the kit builds by probing points, bounds and lengths of the paths, then
 * checks a cached outline by comparing pixels. The outline tests paint on images from
 * transparentImage, whose size is given in points and multiplied by a pixel ratio, and judge them
 * with largestChannelDifference or by single pixels. CachedRoundedOutline keeps an image between
 * calls, so its tests depend on the order of paint, release and paint again.
 */
#include "ui/kit/ShapePath.h"
#include "ui/kit/ShapeEffects.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

using namespace kit;

namespace {

TEST(ContinuousRoundedRect, FillsItsRectangleLessTheCorners)
{
    // The rectangle starts away from the origin, so a path built as if at (0, 0) would fail the
    // bounds.
    const QRectF rect(10, 20, 100, 40);

    const QPainterPath path = continuousRoundedRect(rect, 10);

    EXPECT_NEAR(path.boundingRect().left(), rect.left(), 0.01);
    EXPECT_NEAR(path.boundingRect().right(), rect.right(), 0.01);
    EXPECT_NEAR(path.boundingRect().top(), rect.top(), 0.01);
    EXPECT_NEAR(path.boundingRect().bottom(), rect.bottom(), 0.01);
    EXPECT_TRUE(path.contains(rect.center()));
    EXPECT_TRUE(path.contains(QPointF(rect.center().x(), rect.top() + 0.5)));
    // One point in from the corner along both axes is outside: a circular corner of radius 10 has
    // its centre 9 points away on each axis, and 9 × √2 ≈ 12.7 is more than 10.
    EXPECT_FALSE(path.contains(rect.topLeft() + QPointF(1, 1)));
    EXPECT_FALSE(path.contains(rect.bottomRight() - QPointF(1, 1)));
}

TEST(ContinuousRoundedRect, EasesIntoItsCornersBeyondTheRadius)
{
    // A circular corner of radius 10 starts 10 points from the corner; the continuous one earlier, so
    // a point just inside the edge 11 points from the corner is already outside the shape.
    const QPainterPath path = continuousRoundedRect(QRectF(0, 0, 100, 60), 10);
    QPainterPath circular;
    circular.addRoundedRect(QRectF(0, 0, 100, 60), 10, 10);

    // The depth of 0.02 has to stay this small. The continuous curve has barely left the edge
    // here, so a deeper probe could lie inside both shapes and show no difference.
    const QPointF probe(89, 0.02);
    EXPECT_FALSE(path.contains(probe));
    EXPECT_TRUE(circular.contains(probe));
}

TEST(ContinuousRoundedRect, AnOversizedRadiusMakesACircleOfASquare)
{
    // The radius of 50 cannot fit a side of 20. The most that fits is 10, which makes the expected
    // shape a circle of radius 10 about (10, 10).
    const QPainterPath path = continuousRoundedRect(QRectF(0, 0, 20, 20), 50);

    // In 24 directions the outline must pass between 9.8 and 10.3 points from the centre. The
    // diagonals tell a circle from a square: at 45° the outer probe is about (17.3, 17.3), well
    // inside the square but outside the circle.
    for (int degrees = 0; degrees < 360; degrees += 15) {
        const double a = degrees * M_PI / 180;
        EXPECT_TRUE(path.contains(QPointF(10 + 9.8 * std::cos(a), 10 + 9.8 * std::sin(a)))) << degrees;
        EXPECT_FALSE(path.contains(QPointF(10 + 10.3 * std::cos(a), 10 + 10.3 * std::sin(a)))) << degrees;
    }
}

TEST(ShapePath, EmptyRectanglesGiveEmptyPaths)
{
    // One side of zero is enough to make the path empty: here the width, then both sides of a
    // default QRectF, then the height.
    EXPECT_TRUE(continuousRoundedRect(QRectF(0, 0, 0, 10), 4).isEmpty());
    EXPECT_TRUE(capsulePath(QRectF()).isEmpty());
    EXPECT_TRUE(roundedCornersPath(QRectF(0, 0, 10, 0), 4, kAllCorners).isEmpty());
}

TEST(RoundedCornersPath, RoundsOnlyTheChosenCorners)
{
    const QPainterPath path = roundedCornersPath(QRectF(0, 0, 40, 20), 8, RectCorner::topLeft | RectCorner::topRight);

    // A radius of 8 puts the corner's centre 7.5 points from the probe on each axis, about 10.6 in
    // all, so a rounded corner excludes it. The same probe at a square corner is inside.
    EXPECT_FALSE(path.contains(QPointF(0.5, 0.5)));
    EXPECT_FALSE(path.contains(QPointF(39.5, 0.5)));
    EXPECT_TRUE(path.contains(QPointF(0.5, 19.5)));
    EXPECT_TRUE(path.contains(QPointF(39.5, 19.5)));
}

TEST(TrimmedPath, CoversTheRequestedShareOfTheLength)
{
    // The line is 200 long with a bend in the middle, so shares 0.25 to 0.75 are the lengths 50 to
    // 150. The result runs from (50, 0) round the bend to (100, 50) and is 100 long.
    QPainterPath line;
    line.moveTo(0, 0);
    line.lineTo(100, 0);
    line.lineTo(100, 100);

    const QPainterPath half = trimmedPath(line, 0.25, 0.75);

    EXPECT_NEAR(half.length(), 100, 0.5);
    EXPECT_NEAR(half.pointAtPercent(0).x(), 50, 0.1);
    EXPECT_NEAR(half.pointAtPercent(1).y(), 50, 0.1);
    // Equal ends give an empty path, not a single point, while the full range 0 to 1 keeps the
    // length of a path with curves.
    EXPECT_TRUE(trimmedPath(line, 0.6, 0.6).isEmpty());
    EXPECT_NEAR(trimmedPath(capsulePath(QRectF(0, 0, 60, 20)), 0, 1).length(),
                capsulePath(QRectF(0, 0, 60, 20)).length(), 0.5);
}

} // namespace

namespace {

// The fill is an opaque grey of 240, so comparisons see a translucent stroke after it has blended
// with a background. The pixel ratio is set before anyone paints, which lets painters work in
// points: 300 × 210 points at 1.5 become 450 × 315 pixels.
QImage transparentImage(QSize points, qreal scale)
{
    QImage image((QSizeF(points) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(QColor(240, 240, 240));
    return image;
}

// Returns the worst single channel, not a mean, so that one misplaced pixel is not averaged away
// by the many equal ones. The loops run over the size of `a`, so `b` must be at least as large.
int largestChannelDifference(const QImage& a, const QImage& b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return largest;
}

} // namespace

TEST(CachedRoundedOutline, DrawsWhatTheStrokeDrawsAndKeepsItsImage)
{
    struct Case {
        const char* name;
        qreal scale;
        QRectF rect;
        QColor color;
        qreal width;
        bool tiled; // kept as a tile of its corners, far smaller than the outline
    };
    const Case cases[] = {
        {"a card at 1×", 1, QRectF(0, 0, 296, 200), QColor(0, 0, 0, 26), 1, true},
        {"a card at 2×", 2, QRectF(0, 0, 296, 200), QColor(0, 0, 0, 26), 1, true},
        {"an inset rim at 2×", 2, QRectF(1, 1, 294, 198), QColor(255, 255, 255, 36), 1, true},
        {"a wide stroke at 2×", 2, QRectF(10, 6, 120, 80), QColor(20, 90, 200, 200), 3, true},
        {"half-pixel edges at 1×", 1, QRectF(3.5, 2.5, 250.5, 180.5), QColor(0, 0, 0, 150), 1, true},
        {"a strip cut along its width only", 2, QRectF(0, 0, 280, 40), QColor(0, 0, 0, 90), 1, true},
        {"too small to cut", 2, QRectF(4, 4, 40, 36), QColor(0, 0, 0, 90), 1, false},
        {"a fractional scale keeps the whole outline", 1.5, QRectF(0, 0, 296, 200), QColor(0, 0, 0, 26), 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage direct = transparentImage(QSize(300, 210), c.scale);
        {
            QPainter painter(&direct);
            strokeRoundedRect(painter, c.rect, 12, c.color, c.width);
        }
        QImage cached = transparentImage(QSize(300, 210), c.scale);
        // A new outline for each case, so no image made for an earlier rectangle or scale can be
        // reused.
        CachedRoundedOutline outline;
        {
            QPainter painter(&cached);
            // The empty region sets no limit here: the whole outline must appear, since the result
            // is compared with the direct stroke.
            outline.paint(painter, QRegion(), c.rect, 12, c.color, c.width);
        }
        // Blending the stroke through an image rounds once more: a step of at most one or two levels.
        EXPECT_LE(largestChannelDifference(direct, cached), 2);
        // The kept image is measured in device pixels, so its size is divided by the scale before
        // the areas are compared. For the 296 × 200 card a tile must cover less than 29600 square
        // points, half of the rectangle.
        const QSizeF kept = QSizeF(outline.image().size()) / c.scale;
        EXPECT_EQ(kept.width() * kept.height() < c.rect.width() * c.rect.height() / 2, c.tiled) << kept.width();

        // QImage gives new contents a new cache key, so an unchanged key shows that the second
        // paint reused the image. The pixels were compared above, so painting over `cached` again
        // does no harm.
        const qint64 key = outline.image().cacheKey();
        QPainter painter(&cached);
        outline.paint(painter, QRegion(), c.rect, 12, c.color, c.width);
        EXPECT_EQ(outline.image().cacheKey(), key) << "the same outline strokes nothing again";
        outline.release();
        EXPECT_EQ(outline.image().isNull(), !c.tiled) << "only a whole outline's image is dropped";
        outline.paint(painter, QRegion(), c.rect, 12, QColor(255, 0, 0), c.width);
        EXPECT_NE(outline.image().cacheKey(), key) << "a new colour strokes afresh";
    }
}

TEST(CachedRoundedOutline, CopiesOnlyTheExposedRectangles)
{
    QImage image = transparentImage(QSize(100, 100), 2);
    // Taken before painting, as the reference for pixels that must stay untouched.
    const QImage blank = image.copy();
    CachedRoundedOutline outline;
    {
        QPainter painter(&image);
        // The top edge and the bottom edge, apart: a region of two rectangles.
        outline.paint(painter, QRegion(0, 0, 100, 10) + QRegion(0, 90, 100, 10), QRectF(0, 0, 100, 100), 12, Qt::black,
                      1);
    }
    // These coordinates are device pixels, two to a point: row 199 is the last of 200, and row 100
    // is 50 points down, between the two exposed strips.
    EXPECT_NE(image.pixel(100, 0), blank.pixel(100, 0)) << "the top edge is drawn";
    EXPECT_NE(image.pixel(100, 199), blank.pixel(100, 199)) << "the bottom edge is drawn";
    // The bounding box of the two strips covers the left edge, so clipping to the box instead of
    // to the separate rectangles would fail here.
    EXPECT_EQ(image.pixel(0, 100), blank.pixel(0, 100)) << "the left edge was not exposed";
}
