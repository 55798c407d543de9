#pragma once

#include <QtGui/QColor>

#include <array>

namespace whatsnew {

// The nine colours the release-notes history spreads along each list of items, lime green first, indigo last.
inline constexpr std::array<const char*, 9> kWhatsNewGradientHex{"84CC16", "22C55E", "10B981", "14B8A6", "06B6D4",
                                                                 "0EA5E9", "3B82F6", "4F6BF6", "6366F1"};
const std::array<QColor, 9>& whatsNewGradientPalette();

// from + (to − from) × fraction for red, green and blue in sRGB, fully opaque whatever the inputs' opacity; a colour
// with no sRGB form counts as white. The fraction is not clamped.
QColor interpolateColor(const QColor& from, const QColor& to, double fraction);

// The colour of item `index` of `count`: spread evenly from the palette's first colour to its last; the first colour
// for a list of fewer than two. An index outside 0…count − 1 is clamped into it.
QColor whatsNewGradientColor(int index, int count);

// The history's name for the same colours.
inline QColor changelogAccentColor(int index, int count)
{
    return whatsNewGradientColor(index, count);
}

} // namespace whatsnew
