/*
 * Turns a position in a list into a colour on a fixed nine-stop gradient. whatsNewGradientColor()
 * maps the index to a fractional place on the palette, then interpolateColor() blends the two
 * stops around it.
 */
#include "ui/whatsnew/WhatsNewPalette.h"

#include "ui/kit/SystemColor.h"

#include <algorithm>
#include <cmath>

using namespace kit;

namespace whatsnew {

const std::array<QColor, 9>& whatsNewGradientPalette()
{
    // Parsed once, on the first call; later calls share the same array by reference.
    static const std::array<QColor, 9> palette = [] {
        std::array<QColor, 9> colors;
        for (std::size_t i = 0; i < colors.size(); ++i)
            colors[i] = colorFromHex(QString::fromLatin1(kWhatsNewGradientHex[i]));
        return colors;
    }();
    return palette;
}

QColor interpolateColor(const QColor& from, const QColor& to, double fraction)
{
    const auto srgb = [](const QColor& c) {
        const QColor converted = c.isValid() ? c.toRgb() : QColor();
        return converted.isValid() ? converted : QColor(Qt::white);
    };
    const QColor a = srgb(from);
    const QColor b = srgb(to);
    // The fraction may lie outside 0 to 1, so each resulting channel is clamped instead.
    const auto mix = [fraction](double x, double y) { return std::clamp(x + (y - x) * fraction, 0.0, 1.0); };
    return QColor::fromRgbF(static_cast<float>(mix(a.redF(), b.redF())),
                            static_cast<float>(mix(a.greenF(), b.greenF())),
                            static_cast<float>(mix(a.blueF(), b.blueF())), 1.0f);
}

QColor whatsNewGradientColor(int index, int count)
{
    const std::array<QColor, 9>& palette = whatsNewGradientPalette();
    if (count < 2) return palette.front();
    const int last = static_cast<int>(palette.size()) - 1;
    // Item 1 of 4 gives 1 / 3 × 8 ≈ 2.67: stops 2 and 3, blended at 0.67.
    const double p = static_cast<double>(std::clamp(index, 0, count - 1)) / (count - 1) * last;
    const int i = static_cast<int>(std::floor(p));
    // The last item lands exactly on stop 8, where i + 1 would run past the array.
    const int j = std::min(i + 1, last);
    return interpolateColor(palette[static_cast<std::size_t>(i)], palette[static_cast<std::size_t>(j)], p - i);
}

} // namespace whatsnew
