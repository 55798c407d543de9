#include "ui/kit/SystemFont.h"
#include "ui/kit/Canvas.h"
#include "ui/kit/ImageAssets.h"
#include "ui/kit/TemplateImage.h"

#include <QtGui/QFontInfo>
#include <QtGui/QFontMetricsF>

#include <gtest/gtest.h>

namespace {

TEST(SystemFont, UsesTheStandInFamiliesAndWeights)
{
    const QFontInfo standard(systemFont(13, FontWeight::semibold));
    const QFontInfo rounded(systemFont(13, FontWeight::bold, FontDesign::rounded));
    const QFontInfo mono(systemFont(9, FontWeight::medium, FontDesign::monospaced));

    EXPECT_EQ(standard.family(), QStringLiteral("Inter"));
    EXPECT_EQ(standard.weight(), QFont::DemiBold);
    EXPECT_EQ(rounded.family(), QStringLiteral("Quicksand"));
    EXPECT_EQ(mono.family(), QStringLiteral("DejaVu Sans Mono"));
    EXPECT_TRUE(systemFont(13).families().contains(QStringLiteral("Noto Color Emoji")));
}

TEST(SystemFont, OnePointIsOneCanvasPixel)
{
    const QImage canvas = makeCanvas(QSizeF(10, 10), 1);
    for (const double points : {9.0, 13.0, 36.0}) {
        const QFontMetricsF metrics(systemFont(points), &canvas);
        // Inter's line box is 1.21 em.
        EXPECT_NEAR(metrics.ascent() + metrics.descent(), 1.21 * points, 0.05 * points) << points;
    }
}

TEST(SystemFont, MonospacedDigitsGiveEveryNumberOneWidth)
{
    const QFont font = systemFont(12, FontWeight::regular, FontDesign::monospacedDigits);

    EXPECT_DOUBLE_EQ(monospacedDigitsWidth(font, u"111%"), monospacedDigitsWidth(font, u"808%"));
    EXPECT_GT(monospacedDigitsWidth(font, u"1"), QFontMetricsF(font).horizontalAdvance(QStringLiteral("1")));
}

TEST(SystemFont, TextStylesHaveTheSystemSizes)
{
    EXPECT_EQ(textStylePointSize(TextStyle::body), 13);
    EXPECT_EQ(textStylePointSize(TextStyle::title3), 15);
    EXPECT_EQ(textStyleWeight(TextStyle::headline), FontWeight::bold);
}

TEST(ImageAssets, TheLogoIsEmbeddedAndTintable)
{
    ASSERT_TRUE(hasImageAsset(QStringLiteral("AmbrelLogo")));
    EXPECT_FALSE(hasImageAsset(QStringLiteral("NoSuchImage")));
    EXPECT_FALSE(hasImageAsset(QStringLiteral("../symbols/map")));

    const QImage logo = renderImageAsset(QStringLiteral("AmbrelLogo"), QSizeF(18, 18), 2, QColor(Qt::white));

    EXPECT_EQ(logo.size(), QSize(36, 36));
    EXPECT_TRUE(hasVisiblePixels(logo));
    for (int y = 0; y < logo.height(); ++y) {
        for (int x = 0; x < logo.width(); ++x) {
            const QRgb p = logo.pixel(x, y);
            if (qAlpha(p) == 255) {
                EXPECT_EQ(QColor(p), QColor(Qt::white));
            }
        }
    }
    EXPECT_TRUE(renderImageAsset(QStringLiteral("NoSuchImage"), QSizeF(18, 18), 1).isNull());
}

TEST(Canvas, SnapsToDevicePixels)
{
    const PixelGrid retina(2, QPointF());
    const PixelGrid standard(1, QPointF(0.25, 0));

    EXPECT_DOUBLE_EQ(retina.snapX(1.74), 1.5);
    EXPECT_DOUBLE_EQ(standard.snapX(1.5), 1.75);
    EXPECT_DOUBLE_EQ(retina.strokeWidth(1.05), 1.0);
    EXPECT_DOUBLE_EQ(standard.strokeWidth(0.3), 1.0);
    // An odd pixel count lies on pixel centres, an even one on the boundaries.
    EXPECT_EQ(PixelGrid(1, QPointF()).strokeRect(QRectF(0, 0, 10, 10), 1), QRectF(0.5, 0.5, 9, 9));
    EXPECT_EQ(retina.strokeRect(QRectF(0, 0, 10, 10), 1), QRectF(0, 0, 10, 10));
}

} // namespace
