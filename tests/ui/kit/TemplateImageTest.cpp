/*
 * Exercises the helpers that judge an icon by its alpha channel, crop it sideways to what can be
 * seen and turn it into a black template. The images are drawn pixel by pixel at a known device
 * pixel ratio, so the expected columns can be worked out by hand. Margins are given in points
 * while columns are counted in pixels, so the cropping tests turn on converting between the two
 * and on keeping the width divisible by the ratio.
 */
#include "ui/kit/TemplateImage.h"

#include <gtest/gtest.h>

using namespace kit;

namespace {

// A transparent image `w` × `h` pixels at `dpr` with opaque red in columns first…last of every row.
QImage columns(int w, int h, qreal dpr, int first, int last)
{
    // QImage leaves its pixels uninitialised, so the fill has to come before the drawing. With
    // `last` below `first` the inner loop does nothing and the image stays blank, which the test
    // for blank input uses.
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 0; y < h; ++y) {
        for (int x = first; x <= last; ++x) {
            image.setPixel(x, y, qRgba(255, 0, 0, 255));
        }
    }
    image.setDevicePixelRatio(dpr);
    return image;
}

TEST(HasVisiblePixels, CountsOnlyAlphaAbove32)
{
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(qRgba(10, 20, 30, 32));
    EXPECT_FALSE(hasVisiblePixels(image));

    image.setPixel(3, 2, qRgba(10, 20, 30, 33));
    EXPECT_TRUE(hasVisiblePixels(image));

    EXPECT_FALSE(hasVisiblePixels(QImage()));
    EXPECT_FALSE(hasVisiblePixels(QImage(0, 5, QImage::Format_ARGB32)));
}

TEST(TrimmedToContent, KeepsTheMarginsAndAWholeNumberOfPoints)
{
    for (const bool isTemplate : {false, true}) {
        const TemplateImage input{columns(40, 16, 2, 10, 20), isTemplate};

        // At ratio 2 the margin of one point is two pixels, so columns 10…20 become 8…20. That is
        // 13 pixels, or six and a half points, hence the extra column.
        const TemplateImage trimmed = trimmedToContent(input, 1, 0);

        // Columns 8…21: two pixels of leading margin, and one more on the right for an even width.
        EXPECT_EQ(trimmed.image.width(), 14);
        EXPECT_EQ(trimmed.image.height(), 16);
        EXPECT_EQ(trimmed.image.deviceIndependentSize(), QSizeF(7, 8));
        EXPECT_EQ(QColor(trimmed.image.pixel(2, 0)), QColor(Qt::red));
        EXPECT_EQ(qAlpha(trimmed.image.pixel(1, 0)), 0);
        EXPECT_EQ(trimmed.isTemplate, isTemplate);
    }
}

TEST(TrimmedToContent, MovesTheLeftEdgeWhenTheRightCannotGrow)
{
    // Content up to the last column: the odd width can only be evened out on the left.
    const TemplateImage trimmed = trimmedToContent({columns(40, 16, 2, 30, 39), false}, 0, 0);

    EXPECT_EQ(trimmed.image.width(), 10);
    EXPECT_EQ(qAlpha(trimmed.image.pixel(0, 0)), 255);

    // Nine columns, 31…39, with no room on the right: column 30 joins them and shows up as the
    // transparent first pixel.
    const TemplateImage odd = trimmedToContent({columns(40, 16, 2, 31, 39), false}, 0, 0);
    EXPECT_EQ(odd.image.width(), 10);
    EXPECT_EQ(qAlpha(odd.image.pixel(0, 0)), 0);
}

TEST(TrimmedToContent, ReturnsTheInputWhenThereIsNothingToCut)
{
    const TemplateImage blank{columns(40, 16, 2, 0, -1), true};
    const TemplateImage full{columns(40, 16, 2, 0, 39), false};

    const TemplateImage fromBlank = trimmedToContent(blank, 1, 0);
    const TemplateImage fromFull = trimmedToContent(full, 1, 1);

    // Equal cache keys mean that the result shares the input's pixel data, so no crop or copy was
    // made.
    EXPECT_EQ(fromBlank.image.cacheKey(), blank.image.cacheKey());
    EXPECT_TRUE(fromBlank.isTemplate);
    EXPECT_EQ(fromFull.image.cacheKey(), full.image.cacheKey());
    EXPECT_EQ(trimmedToContent({QImage(), false}, 1, 0).image.isNull(), true);
}

TEST(TrimmedToContent, NeverGrowsAndClampsMarginsToTheImage)
{
    // Margins of five around columns 1…18 would reach from -4 to 23, which is 28 columns for an
    // image of 20.
    const TemplateImage trimmed = trimmedToContent({columns(20, 4, 1, 1, 18), false}, 5, 5);

    EXPECT_LE(trimmed.image.width(), 20);
}

TEST(MakeTemplateImage, KeepsEveryAlphaAndBlackensEveryColour)
{
    QImage image(3, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(255, 255, 255, 255));
    image.setPixel(1, 0, qRgba(0, 200, 0, 128));
    image.setPixel(2, 0, qRgba(0, 0, 0, 0));
    image.setDevicePixelRatio(2);

    const TemplateImage result = makeTemplateImage({image, false});

    EXPECT_TRUE(result.isTemplate);
    EXPECT_EQ(result.image.deviceIndependentSize(), image.deviceIndependentSize());
    for (int x = 0; x < 3; ++x) {
        const QRgb pixel = result.image.pixel(x, 0);
        EXPECT_EQ(qAlpha(pixel), qAlpha(image.pixel(x, 0))) << x;
        // The channels cannot be negative, so a sum of zero means that each of them is zero.
        EXPECT_EQ(qRed(pixel) + qGreen(pixel) + qBlue(pixel), 0) << x;
    }
}

TEST(MakeTemplateImage, ReturnsAnEmptyInputUnchanged)
{
    const TemplateImage result = makeTemplateImage({QImage(), false});

    EXPECT_TRUE(result.image.isNull());
    EXPECT_FALSE(result.isTemplate);
}

} // namespace
