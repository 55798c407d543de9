#include "ui/kit/ShapePath.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

TEST(ContinuousRoundedRect, FillsItsRectangleLessTheCorners)
{
    const QRectF rect(10, 20, 100, 40);

    const QPainterPath path = continuousRoundedRect(rect, 10);

    EXPECT_NEAR(path.boundingRect().left(), rect.left(), 0.01);
    EXPECT_NEAR(path.boundingRect().right(), rect.right(), 0.01);
    EXPECT_NEAR(path.boundingRect().top(), rect.top(), 0.01);
    EXPECT_NEAR(path.boundingRect().bottom(), rect.bottom(), 0.01);
    EXPECT_TRUE(path.contains(rect.center()));
    EXPECT_TRUE(path.contains(QPointF(rect.center().x(), rect.top() + 0.5)));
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

    const QPointF probe(89, 0.02);
    EXPECT_FALSE(path.contains(probe));
    EXPECT_TRUE(circular.contains(probe));
}

TEST(ContinuousRoundedRect, AnOversizedRadiusMakesACircleOfASquare)
{
    const QPainterPath path = continuousRoundedRect(QRectF(0, 0, 20, 20), 50);

    for (int degrees = 0; degrees < 360; degrees += 15) {
        const double a = degrees * M_PI / 180;
        EXPECT_TRUE(path.contains(QPointF(10 + 9.8 * std::cos(a), 10 + 9.8 * std::sin(a)))) << degrees;
        EXPECT_FALSE(path.contains(QPointF(10 + 10.3 * std::cos(a), 10 + 10.3 * std::sin(a)))) << degrees;
    }
}

TEST(ShapePath, EmptyRectanglesGiveEmptyPaths)
{
    EXPECT_TRUE(continuousRoundedRect(QRectF(0, 0, 0, 10), 4).isEmpty());
    EXPECT_TRUE(capsulePath(QRectF()).isEmpty());
    EXPECT_TRUE(roundedCornersPath(QRectF(0, 0, 10, 0), 4, kAllCorners).isEmpty());
}

TEST(RoundedCornersPath, RoundsOnlyTheChosenCorners)
{
    const QPainterPath path = roundedCornersPath(QRectF(0, 0, 40, 20), 8, RectCorner::topLeft | RectCorner::topRight);

    EXPECT_FALSE(path.contains(QPointF(0.5, 0.5)));
    EXPECT_FALSE(path.contains(QPointF(39.5, 0.5)));
    EXPECT_TRUE(path.contains(QPointF(0.5, 19.5)));
    EXPECT_TRUE(path.contains(QPointF(39.5, 19.5)));
}

TEST(TrimmedPath, CoversTheRequestedShareOfTheLength)
{
    QPainterPath line;
    line.moveTo(0, 0);
    line.lineTo(100, 0);
    line.lineTo(100, 100);

    const QPainterPath half = trimmedPath(line, 0.25, 0.75);

    EXPECT_NEAR(half.length(), 100, 0.5);
    EXPECT_NEAR(half.pointAtPercent(0).x(), 50, 0.1);
    EXPECT_NEAR(half.pointAtPercent(1).y(), 50, 0.1);
    EXPECT_TRUE(trimmedPath(line, 0.6, 0.6).isEmpty());
    EXPECT_NEAR(trimmedPath(capsulePath(QRectF(0, 0, 60, 20)), 0, 1).length(),
                capsulePath(QRectF(0, 0, 60, 20)).length(), 0.5);
}

} // namespace
