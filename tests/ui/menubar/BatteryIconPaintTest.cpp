#include "ui/kit/TemplateImage.h"
#include "ui/menubar/BatteryIconView.h"

#include <QtCore/QDir>

#include <climits>
#include <cmath>

#include <gtest/gtest.h>

namespace {

// The standard battery icon of the menu bar: scale 1.05, height 1.1, light ink.
BatteryIconView standardBattery(int level)
{
    BatteryIconView v;
    v.batteryLevel = level;
    v.appearance = BatteryIconAppearance::light;
    v.scale = 1.05;
    v.heightScale = 1.1;
    return v;
}

void save(const QImage& image, const QString& name)
{
    QDir().mkpath(QStringLiteral(AMBREL_TEST_OUTPUT_DIR));
    image.save(QStringLiteral(AMBREL_TEST_OUTPUT_DIR "/") + name);
}

int alphaAt(const QImage& image, int x, int y)
{
    return qAlpha(image.pixel(x, y));
}

// Rows from the top of `column` until the first pixel of the glyph, and the run of rows it then covers.
std::pair<int, int> firstRun(const QImage& image, int column)
{
    int y = 0;
    while (y < image.height() && alphaAt(image, column, y) == 0) {
        ++y;
    }
    int end = y;
    while (end < image.height() && alphaAt(image, column, end) != 0) {
        ++end;
    }
    return {y, end - y};
}

TEST(BatteryIconPaint, TheOutlineLiesOnWholeDevicePixels)
{
    BatteryIconView v = standardBattery(50);
    v.showText = false;
    for (const qreal dpr : {1.0, 2.0}) {
        SCOPED_TRACE(dpr);
        const QImage image = v.render(dpr);
        save(image, QStringLiteral("battery-outline@%1x.png").arg(dpr));
        const int column = image.width() / 2;

        const auto [top, rows] = firstRun(image, column);

        // One pixel at 1×, two at 2×, each at the outline's full opacity: no half-covered rows.
        EXPECT_EQ(rows, static_cast<int>(dpr));
        for (int r = top; r < top + rows; ++r) {
            EXPECT_NEAR(alphaAt(image, column, r), 0.55 * 255, 2);
        }
    }
}

TEST(BatteryIconPaint, TheFillStopsAtTheLevel)
{
    BatteryIconView v = standardBattery(50);
    v.showText = false;
    const QImage image = v.render(2).convertToFormat(QImage::Format_ARGB32);
    const BatteryIconGeometry g = v.geometry();
    // The icon frame sits one point in from the raster's left edge, plus the centring slack.
    const double left = (image.deviceIndependentSize().width() - g.iconWidth) / 2;
    const int y = image.height() / 2;
    const auto xAt = [&](double share) {
        return static_cast<int>((left + g.fillRect.left() + share * (g.bodyWidth - 2 * g.horizontalInset)) * 2);
    };

    EXPECT_EQ(alphaAt(image, xAt(0.4), y), 255);
    EXPECT_NEAR(alphaAt(image, xAt(0.6), y), 0.4 * 255, 2);
}

TEST(BatteryIconPaint, ATemplateCutsTheTextOutOfTheFill)
{
    BatteryIconView v = standardBattery(100);
    const QRectF body = v.geometry().trackRect.translated(1, 1);

    const auto transparentPixelsInside = [&](const QImage& image) {
        int count = 0;
        for (int y = static_cast<int>(body.top() * 2) + 2; y < static_cast<int>(body.bottom() * 2) - 2; ++y) {
            for (int x = static_cast<int>(body.left() * 2) + 2; x < static_cast<int>(body.right() * 2) - 2; ++x) {
                count += alphaAt(image, x, y) < 16 ? 1 : 0;
            }
        }
        return count;
    };
    v.renderForTemplate = true;
    v.templateRasterSize = v.naturalRasterSize();
    const QImage cut = v.render(v.naturalRasterSize(), 2);
    v.renderForTemplate = false;
    const QImage drawn = v.render(v.naturalRasterSize(), 2);
    save(cut, QStringLiteral("battery-template@2x.png"));

    EXPECT_GT(transparentPixelsInside(cut), 40);
    EXPECT_EQ(transparentPixelsInside(drawn), 0);
}

TEST(BatteryIconPaint, ChargingDrawsTheSideBoltInTheFillColour)
{
    BatteryIconView v = standardBattery(60);
    v.isCharging = true;
    v.useStatusColors = true;
    const QImage image = v.render(2).convertToFormat(QImage::Format_ARGB32);
    save(image, QStringLiteral("battery-charging@2x.png"));
    const QRectF bolt =
        v.geometry().sideBoltFrame.translated((image.deviceIndependentSize().width() - v.iconWidth()) / 2,
                                              (image.deviceIndependentSize().height() - v.iconHeight()) / 2);

    int green = 0;
    for (int y = static_cast<int>(bolt.top() * 2); y < static_cast<int>(bolt.bottom() * 2); ++y) {
        for (int x = static_cast<int>(bolt.left() * 2); x < static_cast<int>(bolt.right() * 2); ++x) {
            const QRgb p = image.pixel(x, y);
            green += qAlpha(p) == 255 && QColor(p) == BatteryIconView::greenColor() ? 1 : 0;
        }
    }
    EXPECT_GT(green, 20);
}

TEST(BatteryIconPaint, RendersAtTheRequestedScale)
{
    const BatteryIconView v = standardBattery(50);

    const QImage standard = v.render(1);
    const QImage retina = v.render(2);

    EXPECT_EQ(v.naturalRasterSize(), QSizeF(37, 18));
    EXPECT_EQ(standard.size(), QSize(37, 18));
    EXPECT_EQ(retina.size(), QSize(74, 36));
    EXPECT_EQ(retina.deviceIndependentSize(), QSizeF(37, 18));
    EXPECT_TRUE(hasVisiblePixels(standard));
}

} // namespace

namespace {

TEST(BatteryIconPaint, NonsenseScalesAndLevelsDrawNothingOrAClampedGlyph)
{
    for (const double scale : {0.0, -1.0, std::nan(""), 1e9}) {
        BatteryIconView v = standardBattery(50);
        v.scale = scale;
        v.heightScale = scale;
        const QImage image = v.render(QSizeF(47, 19), 2);
        EXPECT_FALSE(hasVisiblePixels(image)) << scale;
    }
    for (const int level : {INT_MIN, -5, 0, 130, INT_MAX}) {
        for (const MenuBarIconType style : {MenuBarIconType::batteryIndicator, MenuBarIconType::minimal}) {
            BatteryIconView v = standardBattery(level);
            v.style = style;
            EXPECT_TRUE(hasVisiblePixels(v.render(2))) << level;
            EXPECT_GE(v.fillWidth(), 0) << level;
            EXPECT_LE(v.fillWidth(), v.bodyWidth()) << level;
        }
    }
}

} // namespace
