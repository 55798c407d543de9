/*
 * Checks font choice, figure spacing, image assets and pixel snapping by measuring what Qt
 * resolves and what is really drawn. Font tests read QFontInfo, which reports the face in use and
 * not the one asked for. Spacing tests draw a text with drawFigures, cut the image into runs of
 * inked columns with inkSpans, and compare the distances between the runs. That works while
 * neighbouring glyphs leave a clear column between them, since touching glyphs would count as one
 * run.
 */
#include "ui/kit/SystemFont.h"
#include "ui/kit/Canvas.h"
#include "ui/kit/ImageAssets.h"
#include "ui/kit/TemplateImage.h"

#include <QtGui/QFontInfo>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QRawFont>

#include <gtest/gtest.h>

#include <vector>

using namespace kit;

namespace {

// The horizontal extents of the glyphs in an image: runs of columns holding ink, left to right.
struct InkSpan {
    // The first inked column. With `right` exclusive, a span from 3 to 7 covers columns 3 to 6, is
    // 4 wide and has its centre at 5.
    int left = 0;
    int right = 0; // exclusive
    double centre() const { return (left + right) / 2.0; }
    int width() const { return right - left; }
};

// Walks the columns from left to right and opens a span where ink begins and closes it at the
// first blank column after it. An image without ink gives an empty list.
std::vector<InkSpan> inkSpans(const QImage& image)
{
    std::vector<InkSpan> spans;
    bool inInk = false;
    for (int x = 0; x < image.width(); ++x) {
        bool ink = false;
        for (int y = 0; y < image.height() && !ink; ++y) {
            // Counting from half coverage keeps the faint edges of two close glyphs from joining
            // them into one span.
            ink = qAlpha(image.pixel(x, y)) > 127;
        }
        if (ink && !inInk) {
            spans.push_back({x, x});
        }
        if (!ink && inInk) {
            spans.back().right = x;
        }
        inInk = ink;
    }
    // Ink that reaches the last column meets no blank column after it, so its span is closed here.
    if (inInk) {
        spans.back().right = image.width();
    }
    return spans;
}

// Leaves 10 pixels on either side of the text and 5 above and below, at one pixel per point.
// Callers that compare a span with a text width must take the left margin of 10 off first.
QImage drawFigures(const QFont& font, const QString& text)
{
    const QFontMetricsF metrics(font);
    QImage image = makeCanvas(QSizeF(monospacedDigitsWidth(font, text) + 20, metrics.height() + 10), 1);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    drawMonospacedDigits(painter, QPointF(10, 5 + metrics.ascent()), font, text);
    return image;
}

TEST(SystemFont, UsesTheStandInFamiliesAndWeights)
{
    const QFontInfo standard(systemFont(13, FontWeight::semibold));
    const QFontInfo rounded(systemFont(13, FontWeight::bold, FontDesign::rounded));
    const QFontInfo mono(systemFont(9, FontWeight::medium, FontDesign::monospaced));

    EXPECT_EQ(standard.family(), QStringLiteral("Inter"));
    EXPECT_EQ(standard.weight(), QFont::DemiBold);
    EXPECT_EQ(rounded.family(), QStringLiteral("Quicksand"));
    EXPECT_EQ(mono.family(), QStringLiteral("JetBrains Mono"));
    // families() is the list asked for, so this shows that the emoji family is in the chain, not
    // that a face was loaded for it.
    EXPECT_TRUE(systemFont(13).families().contains(QStringLiteral("Noto Color Emoji")));
}

// Every character of the Japanese, Korean and Simplified Chinese tables has a face in each design's chain, so none
// is drawn as an empty box.
TEST(SystemFont, EveryDesignReachesAFaceForJapaneseKoreanAndChinese)
{
    const QString texts[] = {QStringLiteral("バッテリー残量と充電の設定"), QStringLiteral("배터리 설정"),
                             QStringLiteral("电池设置与充电")};
    for (const FontDesign design : {FontDesign::standard, FontDesign::rounded, FontDesign::monospaced})
        for (const QString& text : texts)
            for (const QChar c : text) {
                if (c.isSpace()) continue;
                bool covered = false;
                // The families are tried one by one because a QRawFont stands for a single face
                // and does not look further down the chain.
                for (const QString& family : systemFont(13, FontWeight::regular, design).families())
                    covered = covered || QRawFont::fromFont(QFont(family)).supportsCharacter(c);
                EXPECT_TRUE(covered) << QString(c).toStdString() << " in design " << static_cast<int>(design);
            }
}

TEST(SystemFont, OnePointIsOneCanvasPixel)
{
    // The metrics are taken for this canvas because the size of a point in pixels depends on the
    // resolution of the device.
    const QImage canvas = makeCanvas(QSizeF(10, 10), 1);
    for (const double points : {9.0, 13.0, 36.0}) {
        // At 13 points the line box should be 15.73 pixels high, give or take 0.65. A canvas at
        // another resolution would miss that by far.
        const QFontMetricsF metrics(systemFont(points), &canvas);
        // Inter's line box is 1.21 em.
        EXPECT_NEAR(metrics.ascent() + metrics.descent(), 1.21 * points, 0.05 * points) << points;
    }
}

TEST(SystemFont, MonospacedDigitsGiveEveryNumberOneWidth)
{
    const QFont font = systemFont(12, FontWeight::regular, FontDesign::monospacedDigits);

    // Both texts hold three figures and the same sign, so they differ in width only if the figures
    // do.
    EXPECT_DOUBLE_EQ(monospacedDigitsWidth(font, u"111%"), monospacedDigitsWidth(font, u"808%"));
    // The face's own 1 is narrower than a figure cell, so the equal widths above come from the
    // spacing and not from the face.
    EXPECT_GT(monospacedDigitsWidth(font, u"1"), QFontMetricsF(font).horizontalAdvance(QStringLiteral("1")));
}

// Inter's tabular figures are 1824 of its 2816 units wide in the regular weight; Quicksand has none, so its
// figures take the advance of its zero.
double faceFigureWidth(const QFont& font, double tabularEm)
{
    // For a regular-weight figure at a pixel size of 60 this gives 1824 / 2816 × 60, about 38.9
    // pixels. A `tabularEm` of 0 chooses the measured zero instead.
    return tabularEm > 0 ? tabularEm * QFontInfo(font).pixelSize() : QFontMetricsF(font).horizontalAdvance(u'0');
}

struct FigureCase {
    const char* name;
    FontDesign design;
    FontWeight weight;
    const char16_t* text;
    double tabularEm; // 0: the face has no tabular figures
};

const FigureCase kFigureCases[] = {
    {"rounded energy", FontDesign::rounded, FontWeight::semibold, u"31.4", 0},
    {"rounded percent", FontDesign::rounded, FontWeight::semibold, u"76 %", 0},
    {"rounded light cycles", FontDesign::rounded, FontWeight::light, u"312", 0},
    {"system energy", FontDesign::monospacedDigits, FontWeight::regular, u"31.4", 1824.0 / 2816.0},
    {"system percent", FontDesign::monospacedDigits, FontWeight::regular, u"76 %", 1824.0 / 2816.0},
};

TEST(SystemFont, FiguresSitOneFigureWidthApartWithNoCellsForPointsOrUnits)
{
    for (const FigureCase& c : kFigureCases) {
        SCOPED_TRACE(c.name);
        // At this large size, rounding to whole pixels stays small beside the tolerance of 0.04
        // em, which is 2.4 pixels for an em of 60.
        const QFont font = systemFont(60, c.weight, c.design);
        const QString text = QString::fromUtf16(c.text);
        const double figure = faceFigureWidth(font, c.tabularEm);
        const double em = QFontInfo(font).pixelSize();
        const std::vector<InkSpan> spans = inkSpans(drawFigures(font, text));
        // A space leaves no ink and so has no span. Removing it makes glyph i match span i: "76 %"
        // must give three spans.
        const QString glyphs = QString(text).remove(u' ');
        // The loop below indexes the spans by glyph, so the test has to stop here when the counts
        // differ.
        ASSERT_EQ(spans.size(), static_cast<size_t>(glyphs.size()));

        for (qsizetype i = 0; i + 1 < glyphs.size(); ++i) {
            const InkSpan& left = spans[static_cast<size_t>(i)];
            const InkSpan& right = spans[static_cast<size_t>(i + 1)];
            if (glyphs[i].isDigit() && glyphs[i + 1].isDigit()) {
                // Neighbouring figures stand one figure width apart, give or take how each sits in its advance.
                EXPECT_NEAR(right.centre() - left.centre(), figure, 0.04 * em) << "between " << i << " and " << i + 1;
            }
            if (glyphs[i].isDigit() && !glyphs[i + 1].isDigit()) {
                // A point or a unit keeps its own width: the figures either side of a point, or a figure and the
                // unit after it, sit closer than a figure cell.
                const InkSpan& next = i + 2 < glyphs.size() ? spans[static_cast<size_t>(i + 2)] : right;
                // In "31.4" the gap runs from the 1 to the 4, across the point. With a full cell
                // for the point it would be wider than a figure. In "76 %" no glyph follows the
                // unit, so the gap ends at the unit itself.
                EXPECT_LT(next.left - left.right, figure) << "after " << i;
            }
        }
        // Without the left margin of 10, the ink must end within the reported width, plus one
        // pixel for smoothing. Otherwise a layout that trusts that width would cut the last glyph.
        EXPECT_LE(spans.back().right - 10, monospacedDigitsWidth(font, text) + 1);
    }
}

TEST(SystemFont, DigitsThatAlreadyShareAnAdvanceKeepTheFacesOwnPlaces)
{
    // The digits of this design already share one advance, so drawing them as figures must match
    // plain drawText.
    const QFont mono = systemFont(40, FontWeight::regular, FontDesign::monospaced);
    const QString text = QStringLiteral("31.4 V");
    const QFontMetricsF metrics(mono);
    // Uses the same margins and baseline as drawFigures, so the spans of the two images can be
    // compared without a shift.
    QImage plain = makeCanvas(QSizeF(metrics.horizontalAdvance(text) + 20, metrics.height() + 10), 1);
    {
        QPainter painter(&plain);
        painter.setFont(mono);
        painter.setPen(Qt::black);
        painter.drawText(QPointF(10, 5 + metrics.ascent()), text);
    }

    const std::vector<InkSpan> figures = inkSpans(drawFigures(mono, text));
    const std::vector<InkSpan> expected = inkSpans(plain);

    EXPECT_NEAR(monospacedDigitsWidth(mono, text), metrics.horizontalAdvance(text), 0.5);
    ASSERT_EQ(figures.size(), expected.size());
    for (size_t i = 0; i < figures.size(); ++i) {
        EXPECT_NEAR(figures[i].centre(), expected[i].centre(), 1.0) << i;
    }
}

TEST(SystemFont, CharactersTheFaceLacksFallBackAtTheirOwnWidth)
{
    const QFont rounded = systemFont(40, FontWeight::medium, FontDesign::rounded);
    const QFont system = systemFont(40, FontWeight::medium);

    // Taking one width from the other cancels the space and the figure, which leaves what the
    // option sign adds. It must be the sign's advance in the standard design, not a figure cell.
    const double added = monospacedDigitsWidth(rounded, u"\u2325 4") - monospacedDigitsWidth(rounded, u" 4");

    EXPECT_NEAR(added, QFontMetricsF(system).horizontalAdvance(QStringLiteral("\u2325")), 0.5);
    // The sign and the figure are the two spans; the space between them has no ink.
    EXPECT_EQ(inkSpans(drawFigures(rounded, QStringLiteral("\u2325 4"))).size(), 2U);
}

TEST(SystemFont, KeyCapsTakeTheFirstFaceThatHasEveryCharacter)
{
    const QFont field = systemFont(12, FontWeight::medium, FontDesign::rounded);

    // The rounded face has the A but not the two modifier signs, so the whole text moves to the
    // next face instead of mixing two. Weight and pixel size must survive the move.
    const QFontInfo modifiers(fontCoveringText(field, u"\u2303\u2325A"));
    const QFontInfo plain(fontCoveringText(field, u"Record Shortcut"));

    EXPECT_EQ(modifiers.family(), QStringLiteral("Inter"));
    EXPECT_EQ(modifiers.weight(), QFont::Medium);
    EXPECT_EQ(modifiers.pixelSize(), QFontInfo(field).pixelSize());
    EXPECT_EQ(plain.family(), QStringLiteral("Quicksand"));
}

TEST(SystemFont, MonospacedDesignMatchesTheSystemFontsWeightsAndXHeight)
{
    for (const FontWeight weight :
         {FontWeight::light, FontWeight::regular, FontWeight::medium, FontWeight::semibold, FontWeight::bold}) {
        const QFont mono = systemFont(13, weight, FontDesign::monospaced);
        const QFont system = systemFont(13, weight);
        // Names the weight in the message of either check below.
        SCOPED_TRACE(numericWeight(weight));

        EXPECT_EQ(QFontInfo(mono).weight(), QFontInfo(system).weight());
        // Allows 0.65 pixels at 13 points, so that code set beside system text looks the same
        // size.
        EXPECT_NEAR(QFontMetricsF(mono).xHeight(), QFontMetricsF(system).xHeight(), 0.05 * 13);
    }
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
    // An asset is found by its name, not by a path: one that steps out to another resource folder
    // must not be found.
    EXPECT_FALSE(hasImageAsset(QStringLiteral("../symbols/map")));

    const QImage logo = renderImageAsset(QStringLiteral("AmbrelLogo"), QSizeF(18, 18), 2, QColor(Qt::white));

    // 18 points at scale 2 are 36 pixels on each side.
    EXPECT_EQ(logo.size(), QSize(36, 36));
    EXPECT_TRUE(hasVisiblePixels(logo));
    for (int y = 0; y < logo.height(); ++y) {
        for (int x = 0; x < logo.width(); ++x) {
            const QRgb p = logo.pixel(x, y);
            // Smoothed edge pixels are skipped, because rounding at low alpha can shift their
            // colour from the tint.
            if (qAlpha(p) == 255) {
                EXPECT_EQ(QColor(p), QColor(Qt::white));
            }
        }
    }
    // An unknown asset gives a null image, which a caller can tell from a drawn one with isNull.
    EXPECT_TRUE(renderImageAsset(QStringLiteral("NoSuchImage"), QSizeF(18, 18), 1).isNull());
}

TEST(Canvas, SnapsToDevicePixels)
{
    // The grid takes a scale and an offset.
    const PixelGrid retina(2, QPointF());
    const PixelGrid standard(1, QPointF(0.25, 0));

    // 1.74 × 2 = 3.48 rounds to 3 device pixels, which is 1.5 points.
    EXPECT_DOUBLE_EQ(retina.snapX(1.74), 1.5);
    // The offset is added before rounding and taken off after: 1.5 + 0.25 = 1.75 rounds to 2, and
    // 2 - 0.25 = 1.75.
    EXPECT_DOUBLE_EQ(standard.snapX(1.5), 1.75);
    // 1.05 × 2 = 2.1 becomes 2 device pixels, so 1 point.
    EXPECT_DOUBLE_EQ(retina.strokeWidth(1.05), 1.0);
    // 0.3 would round to nothing, but a stroke is kept at one device pixel at least so that it
    // stays visible.
    EXPECT_DOUBLE_EQ(standard.strokeWidth(0.3), 1.0);
    // An odd pixel count lies on pixel centres, an even one on the boundaries.
    EXPECT_EQ(PixelGrid(1, QPointF()).strokeRect(QRectF(0, 0, 10, 10), 1), QRectF(0.5, 0.5, 9, 9));
    // One point at scale 2 is two device pixels, an even count, so the rectangle stays where it
    // is. At scale 1 it is one pixel, and each edge above moves in by half a pixel.
    EXPECT_EQ(retina.strokeRect(QRectF(0, 0, 10, 10), 1), QRectF(0, 0, 10, 10));
}

} // namespace
