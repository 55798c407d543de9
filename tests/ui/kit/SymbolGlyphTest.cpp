/*
 * Checks where a symbol's colour comes from: a gradient within the glyph, a fixed colour, or a
 * system colour that follows the window's scheme. Glyphs are drawn through the shared
 * SymbolProvider or by rendering a widget, and the image is then reduced to a lightness, an ink
 * colour or an alpha mask. The scheme tests set the window's scheme first, then compare both the
 * reported colour and the drawn ink with systemColor for that scheme.
 */
#include "ui/kit/SymbolGlyph.h"
#include "ui/kit/Canvas.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/SymbolButton.h"

#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

#include <gtest/gtest.h>

using namespace kit;

namespace {

const SymbolProvider& symbols()
{
    return SymbolProvider::shared();
}

// Both fills use a canvas of the symbol's natural size at scale 2, so a gradient image and a plain
// one can be compared pixel by pixel.
QImage drawn(const SymbolName& name, const SymbolStyle& style, bool gradient)
{
    return renderCanvas(symbols().naturalSize(name, style), 2, [&](QPainter& painter, const QRectF& rect) {
        if (gradient) {
            symbols().paintGradient(painter, rect, name, style);
        } else {
            symbols().paint(painter, rect, name, style);
        }
    });
}

// The mean lightness (0…255) of the opaque pixels in rows [from, to) of `image`; -1 when there are none.
double meanLightness(const QImage& image, int from, int to)
{
    double sum = 0;
    int count = 0;
    for (int y = from; y < to; ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Partly covered edge pixels are left out, so the smooth outline of the glyph does not
            // sway the mean.
            if (pixel.alpha() == 255) {
                sum += pixel.lightness();
                ++count;
            }
        }
    }
    return count > 0 ? sum / count : -1;
}

// What the widget itself draws, on a transparent background.
QImage ownPixels(QWidget& widget)
{
    // The image has one pixel per point of the widget, whatever the screen's ratio.
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Passing DrawChildren alone drops the window background that render() paints by default. That
    // background would be opaque and inkOf would pick it instead of the glyph.
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The colour of the most opaque pixel: a plain glyph's ink.
QColor inkOf(const QImage& image)
{
    // Starting from alpha 0 with a strict comparison, the first of several equally opaque pixels
    // wins, and an image without ink gives transparent.
    QColor ink(Qt::transparent);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() > ink.alpha()) ink = pixel;
        }
    }
    return ink;
}

QImage alphaOf(const QImage& image)
{
    // Drops the colour and keeps the coverage, so two glyphs of different colours compare equal
    // when their shapes match.
    return image.convertToFormat(QImage::Format_ARGB32).convertToFormat(QImage::Format_Alpha8);
}

TEST(SymbolGradient, FillsTheGlyphLighterAtTheTopThanTheColourAtTheBottom)
{
    const QColor blue(0, 122, 255);
    const SymbolStyle style{16, FontWeight::semibold, blue};

    const QImage gradient = drawn("info.circle.fill"_sym, style, true);
    const QImage plain = drawn("info.circle.fill"_sym, style, false);

    // The same glyph in the same place: only its colour differs.
    EXPECT_EQ(alphaOf(gradient), alphaOf(plain));
    // The middle third is left out, which keeps the two means well apart.
    const int third = gradient.height() / 3;
    const double top = meanLightness(gradient, 0, third);
    const double bottom = meanLightness(gradient, gradient.height() - third, gradient.height());
    // meanLightness gives -1 when no opaque pixel was found. Without this check an empty bottom
    // third would let almost any top value pass the next line.
    ASSERT_GE(bottom, 0);
    EXPECT_GT(top, bottom + 5);
    // Near the bottom edge the fill has reached the colour itself.
    const QColor lowest = gradient.pixelColor(gradient.width() / 2, gradient.height() - 6);
    // The sample must be fully opaque, or the lightness and hue read from it would not be those of
    // the fill alone.
    EXPECT_EQ(lowest.alpha(), 255);
    EXPECT_NEAR(lowest.lightness(), blue.lightness(), 6);
    EXPECT_NEAR(lowest.hslHue(), blue.hslHue(), 2);
}

TEST(SymbolGlyph, TakesTheRoundedUpNaturalSizeOfEachSymbol)
{
    const SymbolStyle style{13, FontWeight::medium};
    SymbolGlyph glyph("bolt.fill"_sym, style);
    // Works out the expected size from the provider: a width of 15.2 would have to become 16,
    // because a widget has whole-number sizes and rounding down would cut the glyph.
    const auto roundedUp = [&](const SymbolName& name) {
        const QSizeF natural = symbols().naturalSize(name, style);
        return QSize(static_cast<int>(std::ceil(natural.width())), static_cast<int>(std::ceil(natural.height())));
    };

    EXPECT_EQ(glyph.size(), roundedUp("bolt.fill"_sym));
    // Equal limits fix the size, so a layout can neither stretch nor squeeze the glyph.
    EXPECT_EQ(glyph.minimumSize(), glyph.maximumSize());

    glyph.setSymbol("battery.100"_sym);
    EXPECT_EQ(glyph.size(), roundedUp("battery.100"_sym));
    // Shows that the two symbols differ in width, so the size check above cannot pass on a glyph
    // that ignored setSymbol.
    EXPECT_GT(glyph.width(), roundedUp("bolt.fill"_sym).width());
}

TEST(SymbolGlyph, ASystemColourFollowsTheWindowsSchemeAndAFixedOneDoesNot)
{
    // The window is the parent of the layout and both glyphs and deletes them when it goes out of
    // scope.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* label = new SymbolGlyph("leaf.fill"_sym, {20}, SystemColor::label, SymbolGlyph::Fill::plain, &window);
    auto* fixed = new SymbolGlyph("leaf.fill"_sym, {20, FontWeight::regular, QColor(255, 0, 0)},
                                  SymbolGlyph::Fill::gradient, &window);
    layout->addWidget(label);
    layout->addWidget(fixed);

    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        setWindowColorScheme(&window, scheme);
        const QColor expected = systemColor(SystemColor::label, scheme);
        EXPECT_EQ(label->color(), expected);
        const QColor ink = inkOf(ownPixels(*label));
        // The mask takes the alpha out of this comparison. It is checked on its own below with one
        // level of slack for rounding.
        EXPECT_EQ(ink.rgb() & RGB_MASK, expected.rgb() & RGB_MASK);
        EXPECT_NEAR(ink.alpha(), expected.alpha(), 1);
    }
    // By now the window has been through light and dark, and the fixed colour must have survived
    // both.
    EXPECT_EQ(fixed->color(), QColor(255, 0, 0));

    // A fixed colour given later replaces the system colour.
    label->setColor(QColor(0, 0, 255));
    EXPECT_EQ(label->color(), QColor(0, 0, 255));
}

// The button resolves its colour at paint time, so one made while its window was light draws in the dark members
// once the window turns dark, and back.
TEST(SymbolButton, DrawsInTheSchemeItsWindowHasNow)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* button = new SymbolButton("info.circle"_sym, 13, FontWeight::regular,
                                    dynamicColor(SystemColor::secondaryLabel), &window);
    layout->addWidget(button);
    setWindowColorScheme(&window, ColorScheme::light);
    window.show();

    // Starting with dark makes even the first pass a change, since the window was shown light.
    // Going back to dark at the end catches a colour kept from an earlier pass.
    for (const ColorScheme scheme : {ColorScheme::dark, ColorScheme::light, ColorScheme::dark}) {
        setWindowColorScheme(&window, scheme);
        const QColor expected = systemColor(SystemColor::secondaryLabel, scheme);
        EXPECT_EQ(button->color(), expected);
        const QColor ink = inkOf(ownPixels(*button));
        EXPECT_EQ(ink.rgb() & RGB_MASK, expected.rgb() & RGB_MASK);
        EXPECT_NEAR(ink.alpha(), expected.alpha(), 1);
    }

    // Disabled, the same glyph draws fainter.
    const int enabledAlpha = inkOf(ownPixels(*button)).alpha();
    // The enabled alpha was read just before, in the same dark scheme, so the drop comes from
    // disabling alone.
    button->setEnabled(false);
    EXPECT_LT(inkOf(ownPixels(*button)).alpha(), enabledAlpha * 0.5);
}

} // namespace
