#include "ui/kit/ShapeEffects.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace kit;

namespace {

struct TextureCase {
    const char* name;
    QList<QColor> colors;
    qreal ratio; // pixels per point
    qreal scale; // the painter's scale
};

// A band a little wider than `rect` filled once with `brush`, under the case's scale and pixel ratio.
QImage fillBand(const QRectF& rect, qreal overhang, const QBrush& brush, const TextureCase& c)
{
    QImage image(QSize(400, 40) * c.ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(c.ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.scale(c.scale, c.scale);
    painter.fillRect(rect.adjusted(-overhang, 0, overhang, 0), brush);
    return image;
}

// The texture shows the gradient it stands for, within three levels of a channel, over the rectangle and the overhang
// (where the gradient's end colours go on), at any pixel ratio and painter scale.
TEST(HorizontalGradientTexture, PictureMatchesTheGradientOverTheRectangleAndItsOverhang)
{
    const QRectF rect(30, 10, 300, 20);
    constexpr qreal kOverhang = 6;
    const TextureCase cases[] = {
        {"two colours at 2x", {QColor(48, 209, 88), QColor(48, 209, 88, 178)}, 2, 1},
        {"four translucent colours at 1x, scaled",
         {QColor(255, 255, 255, 204), QColor(255, 159, 10), QColor(255, 159, 10, 204), QColor(255, 159, 10, 153)},
         1,
         0.85},
        {"a sharp change at 2x, scaled up", {Qt::black, Qt::white}, 2, 1.2},
    };
    for (const TextureCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage expected = fillBand(
            rect, kOverhang, QBrush(linearGradient(rect, c.colors, UnitPoint::leading(), UnitPoint::trailing())), c);
        const QImage drawn = fillBand(rect, kOverhang, horizontalGradientTexture(rect, c.colors, kOverhang), c);
        int worst = 0;
        QPoint where;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) {
                const QRgb a = expected.pixel(x, y);
                const QRgb b = drawn.pixel(x, y);
                const int off = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                          std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
                if (off > worst) {
                    worst = off;
                    where = QPoint(x, y);
                }
            }
        EXPECT_LE(worst, 3) << "at " << where.x() << "," << where.y();
    }
}

TEST(HorizontalGradientTexture, OneColourOrNoWidthIsThatColourAndNoColourIsNoBrush)
{
    EXPECT_EQ(horizontalGradientTexture(QRectF(0, 0, 10, 10), {Qt::red}, 2), QBrush(Qt::red));
    EXPECT_EQ(horizontalGradientTexture(QRectF(0, 0, 0, 10), {Qt::red, Qt::blue}, 0), QBrush(Qt::red));
    EXPECT_EQ(horizontalGradientTexture(QRectF(0, 0, 10, 10), {}, 2).style(), Qt::NoBrush);
}

} // namespace
