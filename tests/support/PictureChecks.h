#pragma once

#include <QtGui/QColor>
#include <QtGui/QImage>

#include <cstdlib>

// What a rendered picture shows, for tests that check a view drew itself rather than compare pixels.

// The share (0…1) of pixels that differ from `background` by more than `tolerance` on some channel: 0 for a view
// that drew nothing over it.
inline double inkShare(const QImage& picture, const QColor& background, int tolerance = 16)
{
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    if (image.isNull()) return 0;
    long long inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - background.red()) > tolerance ||
                std::abs(c.green() - background.green()) > tolerance ||
                std::abs(c.blue() - background.blue()) > tolerance ||
                std::abs(c.alpha() - background.alpha()) > tolerance)
                ++inked;
        }
    return static_cast<double>(inked) / (static_cast<double>(image.width()) * image.height());
}

// The colour of the picture's most opaque pixel, the first of them in reading order: the ink of a glyph drawn in
// one colour on a transparent picture. Transparent for an empty picture.
inline QColor inkColor(const QImage& picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    QColor ink(Qt::transparent);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() > ink.alpha()) ink = image.pixelColor(x, y);
    return ink;
}

// The mean HSL lightness (0…255) of the opaque part of a picture.
inline double meanLightness(const QImage& picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    double sum = 0;
    long long counted = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() < 128) continue;
            sum += c.lightness();
            ++counted;
        }
    return counted ? sum / static_cast<double>(counted) : 0;
}

// The share (0…1) of pixels in which two pictures of one size differ by more than `tolerance` on some channel; 1
// when their sizes differ.
inline double differingShare(const QImage& a, const QImage& b, int tolerance = 16)
{
    if (a.size() != b.size() || a.isNull()) return 1;
    const QImage one = a.convertToFormat(QImage::Format_ARGB32);
    const QImage two = b.convertToFormat(QImage::Format_ARGB32);
    long long differing = 0;
    for (int y = 0; y < one.height(); ++y)
        for (int x = 0; x < one.width(); ++x) {
            const QColor c = one.pixelColor(x, y);
            const QColor d = two.pixelColor(x, y);
            if (std::abs(c.red() - d.red()) > tolerance || std::abs(c.green() - d.green()) > tolerance ||
                std::abs(c.blue() - d.blue()) > tolerance || std::abs(c.alpha() - d.alpha()) > tolerance)
                ++differing;
        }
    return static_cast<double>(differing) / (static_cast<double>(one.width()) * one.height());
}
