#include "ui/kit/TemplateImage.h"
#include "ui/menubar/BatteryIconView.h"

#include <QtCore/QDir>

#include <climits>
#include <cmath>

#include <gtest/gtest.h>

using namespace menubar;
using namespace kit;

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

struct PaintedRow {
    const char* name;
    MenuBarIconType style;
    double s;
    double h;
    int level;
    bool charging; // the battery style moves its body right for the side bolt
};

class PaintedGeometry : public ::testing::TestWithParam<PaintedRow> {};

// The painter draws the layout's rects and paths: at 2× the fill's edge and the nub's rows are where the
// geometry puts them, to within the pixel the fitting may move an edge.
TEST_P(PaintedGeometry, PixelsLieWhereTheLayoutSays)
{
    const PaintedRow& row = GetParam();
    BatteryIconView v = standardBattery(row.level);
    v.style = row.style;
    v.scale = row.s;
    v.heightScale = row.h;
    v.isCharging = row.charging;
    v.showText = false;
    const BatteryIconGeometry g = v.geometry();
    const QImage image = v.render(2).convertToFormat(QImage::Format_ARGB32);
    save(image, QStringLiteral("painted-%1@2x.png").arg(QLatin1String(row.name)));
    // The view centres the icon frame in the raster; device pixels of a layout point follow from there.
    const QSizeF raster = image.deviceIndependentSize();
    const auto px = [&](double x) { return ((raster.width() - g.iconWidth) / 2 + x) * 2; };
    const auto py = [&](double y) { return ((raster.height() - g.iconHeight) / 2 + y) * 2; };
    const int middle = static_cast<int>(py(g.outlineRect.center().y()));

    // The fill ends at its laid-out right edge: from there the track shows through.
    int x = static_cast<int>(px(g.fillRect.left())) + 2;
    while (x < image.width() && alphaAt(image, x, middle) == qAlpha(v.palette().fillColor().rgba())) {
        ++x;
    }
    EXPECT_NEAR(x, px(g.fillRect.right()), 1);
    EXPECT_EQ(alphaAt(image, static_cast<int>(px(g.trackRect.right())) - 3, middle),
              qAlpha(v.palette().trackColor().rgba()));

    // Right of the outline a clear gap, then the nub: its straight left edge where the layout's path
    // starts and covering the path's rows, its bulge ending where the path does.
    int nubLeft = static_cast<int>(px(g.outlineRect.right()));
    while (nubLeft < image.width() && alphaAt(image, nubLeft, middle) != 0) {
        ++nubLeft;
    }
    while (nubLeft < image.width() && alphaAt(image, nubLeft, middle) == 0) {
        ++nubLeft;
    }
    int nubRight = nubLeft;
    while (nubRight < image.width() && alphaAt(image, nubRight, middle) != 0) {
        ++nubRight;
    }
    const QRectF nub = g.terminalPath.boundingRect();
    EXPECT_NEAR(nubLeft, px(nub.left()), 1);
    EXPECT_NEAR(nubRight, px(nub.right()), 1);
    const auto [top, rows] = firstRun(image, nubLeft);
    EXPECT_NEAR(top, py(nub.top()), 1);
    EXPECT_NEAR(top + rows, py(nub.bottom()), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, PaintedGeometry,
    ::testing::Values(PaintedRow{"BatteryStandard", MenuBarIconType::batteryIndicator, 1.05, 1.1, 50, false},
                      PaintedRow{"BatteryLarge", MenuBarIconType::batteryIndicator, 1.2, 1.2, 37, false},
                      PaintedRow{"BatteryCharging", MenuBarIconType::batteryIndicator, 1.05, 1.1, 63, true},
                      PaintedRow{"MinimalStandard", MenuBarIconType::minimal, 1.0, 1.0, 50, false},
                      PaintedRow{"MinimalLarge", MenuBarIconType::minimal, 1.14, 1.14, 71, false}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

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
            green += qAlpha(p) == 255 && QColor(p) == BatteryIconPalette::greenColor() ? 1 : 0;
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
            EXPECT_GE(v.layout().fillWidth(), 0) << level;
            EXPECT_LE(v.layout().fillWidth(), v.layout().bodyWidth()) << level;
        }
    }
}

} // namespace
