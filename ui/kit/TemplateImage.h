#pragma once

#include <QtGui/QImage>

namespace kit {

// An image with the menu bar's template flag beside it: a template image carries shape only (its alpha),
// and whoever shows it tints it to match its surroundings.
//
// Sizes in points are the image's pixel size divided by its device pixel ratio. The operations below never
// fail: when something cannot be done they return their input unchanged (the same image data, so
// image.cacheKey() is unchanged).
struct TemplateImage {
    QImage image;
    bool isTemplate = false;
};

// A pixel counts as visible when its alpha exceeds this (of 255); an alpha of exactly 32 does not.
inline constexpr int kVisibleAlphaThreshold = 32;

// Whether any pixel is visible. False for an empty image.
bool hasVisiblePixels(const QImage& image);

// The image with its fully transparent columns cut off the left and right, keeping `leadingMargin` and
// `trailingMargin` points of them, and with a width in whole points at the image's scale. The height is
// never changed; the template flag is carried over. Returns the input when there is nothing to cut or no
// column is visible.
TemplateImage trimmedToContent(const TemplateImage& image, double leadingMargin, double trailingMargin);

// A template copy: every pixel black with the alpha it had, flagged as a template whatever the input's
// flag. Returns the input (with its own flag) when it is empty.
TemplateImage makeTemplateImage(const TemplateImage& image);

} // namespace kit
