/*
 * Tests how a logo view picks its foreground colour, what pixels it renders and how its fallback
 * disc is painted. The colour test switches the application-wide appearance, state held outside
 * the view, and sets it back to automatic afterwards. The drawing tests sample single pixels whose
 * places follow from the canvas size and scale.
 */
#include "ui/menubar/StaticLogoIconView.h"
#include "ui/kit/AppAppearance.h"
#include "ui/kit/Canvas.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/TemplateImage.h"

#include <QtGui/QPainter>

#include <gtest/gtest.h>

using namespace menubar;
using namespace kit;

namespace {

TEST(StaticLogoIconView, AutoIsWhiteOnADarkAppearanceAndBlackOnALightOne)
{
    const StaticLogoIconView logo{18, StaticLogoColor::automatic};

    // The same const logo answers differently after each switch, so the colour is worked out when
    // asked for and not kept from construction.
    applyAppAppearance(AppAppearance::dark);
    EXPECT_EQ(logo.foregroundColor(), QColor(Qt::white));
    applyAppAppearance(AppAppearance::light);
    EXPECT_EQ(logo.foregroundColor(), QColor(Qt::black));
    applyAppAppearance(AppAppearance::automatic);

    EXPECT_EQ((StaticLogoIconView{16, StaticLogoColor::white}).foregroundColor(), QColor(Qt::white));
    EXPECT_EQ((StaticLogoIconView{16, StaticLogoColor::black}).foregroundColor(), QColor(Qt::black));
}

TEST(StaticLogoIconView, DrawsTheLogoTintedAndCentred)
{
    const StaticLogoIconView logo{18, StaticLogoColor::white};

    // 24 points at scale 2 give 48 pixels. The centred 18-point logo may cover 36 of them, from 6
    // to 42, which leaves x = 4 in the clear margin.
    const QImage image = logo.render(QSizeF(24, 24), 2).convertToFormat(QImage::Format_ARGB32);

    ASSERT_TRUE(hasVisiblePixels(image));
    const TemplateImage trimmed = trimmedToContent({image, false}, 0, 0);
    EXPECT_LE(trimmed.image.width(), 36);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qAlpha(p) == 255) {
                ASSERT_EQ(QColor(p), QColor(Qt::white));
            }
        }
    }
    // Nothing outside the 18-point square.
    EXPECT_EQ(qAlpha(image.pixel(4, 24)), 0);
}

TEST(StaticLogoIconView, TheFallbackIsABrandGreenDisc)
{
    QImage image = makeCanvas(QSizeF(20, 20), 1);
    QPainter painter(&image);
    StaticLogoIconView::paintFallback(painter, QRectF(0, 0, 20, 20));
    painter.end();

    // Pixel (4, 10) lies about 6 from the centre, inside the radius of 10; the corner lies about
    // 14 away.
    EXPECT_EQ(QColor(image.pixel(4, 10)).rgb(), colorFromHex(u"04BB66").rgb());
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
}

} // namespace
