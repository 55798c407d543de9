/*
 * Works on the alpha channel of an 8-bit RGBA copy of the image: a scan for visible pixels, a cut
 * to the visible columns, and a blackening that leaves only the shape. The scans read the copy,
 * while the cut is taken from the caller's own image, so its pixel format survives. Each failure
 * falls back to the input rather than to an empty image.
 */
#include "ui/kit/TemplateImage.h"

#include <cmath>

namespace kit {

namespace {

// The image's pixels as 8-bit premultiplied RGBA with alpha last, rows of exactly 4 × width bytes;
// null when the image is empty or cannot be converted.
QImage rgbaBuffer(const QImage& image)
{
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) {
        return {};
    }
    // This format fixes the byte order in memory, so alpha is at x * 4 + 3 on any platform.
    return image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
}

bool columnHasVisiblePixel(const QImage& rgba, int x)
{
    for (int y = 0; y < rgba.height(); ++y) {
        if (rgba.constScanLine(y)[x * 4 + 3] > kVisibleAlphaThreshold) {
            return true;
        }
    }
    return false;
}

int roundHalfAway(double value)
{
    return static_cast<int>(std::lround(value));
}

} // namespace

bool hasVisiblePixels(const QImage& image)
{
    // Tested apart from the conversion below, because rgbaBuffer gives null for both an empty
    // image and a failed conversion, and the two need opposite answers.
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) {
        return false;
    }
    const QImage rgba = rgbaBuffer(image);
    if (rgba.isNull()) {
        // No buffer to look into; treat the image as visible rather than discard it.
        return true;
    }
    for (int y = 0; y < rgba.height(); ++y) {
        const uchar* row = rgba.constScanLine(y);
        for (int x = 0; x < rgba.width(); ++x) {
            if (row[x * 4 + 3] > kVisibleAlphaThreshold) {
                return true;
            }
        }
    }
    return false;
}

TemplateImage trimmedToContent(const TemplateImage& input, double leadingMargin, double trailingMargin)
{
    const QImage rgba = rgbaBuffer(input.image);
    if (rgba.isNull()) {
        return input;
    }
    const int w = rgba.width();
    const double pointWidth = input.image.deviceIndependentSize().width();
    if (pointWidth <= 0) {
        return input;
    }
    // Pixels per point, which turns the margins into pixels.
    const double scale = w / pointWidth;

    int left = 0;
    while (left < w && !columnHasVisiblePixel(rgba, left)) {
        ++left;
    }
    // With no visible column there is no content edge to measure margins from.
    if (left == w) {
        return input;
    }
    int right = w - 1;
    if (left < w - 1) {
        while (right > left && !columnHasVisiblePixel(rgba, right)) {
            --right;
        }
    }

    // Margins are clamped to the image, so they keep existing columns and never add new ones.
    left = std::max(0, left - roundHalfAway(leadingMargin * scale));
    right = std::min(w - 1, right + roundHalfAway(trailingMargin * scale));

    // Keep the width a whole number of points so the cut image is not resampled on screen.
    const int step = std::max(1, roundHalfAway(scale));
    // The missing pixels are taken on the right first, then on the left if the right edge stops
    // them. At scale 2, columns 5 to 15 are 11 wide, so right becomes 16 and the width 12.
    int width = right - left + 1;
    if (width % step != 0) {
        right = std::min(w - 1, right + step - width % step);
        width = right - left + 1;
        if (width % step != 0) {
            left = std::max(0, left - (step - width % step));
            width = right - left + 1;
        }
    }
    if (width >= w) {
        return input;
    }

    QImage cut = input.image.copy(left, 0, width, input.image.height());
    if (cut.isNull()) {
        return input;
    }
    cut.setDevicePixelRatio(scale);
    return {cut, input.isTemplate};
}

TemplateImage makeTemplateImage(const TemplateImage& input)
{
    QImage rgba = rgbaBuffer(input.image);
    if (rgba.isNull()) {
        return input;
    }
    for (int y = 0; y < rgba.height(); ++y) {
        // The non-const scanLine detaches the buffer, so an input that shares its pixels stays
        // untouched.
        uchar* row = rgba.scanLine(y);
        for (int x = 0; x < rgba.width(); ++x) {
            row[x * 4] = 0;
            row[x * 4 + 1] = 0;
            row[x * 4 + 2] = 0;
        }
    }
    // Zero colour is valid premultiplied black at any alpha, so the shape passes through this
    // conversion intact.
    QImage result = rgba.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (result.isNull()) {
        return input;
    }
    result.setDevicePixelRatio(input.image.devicePixelRatio());
    return {result, true};
}

} // namespace kit
