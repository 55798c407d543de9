/*
 * Ties each glow strength to its stored text and its look through one table, scanned by case or by
 * text. A stored setting is first resolved to a case, whose row then gives the alpha and band
 * width.
 */
#include "ui/overlays/ScreenGlowIntensity.h"

#include <array>

namespace overlays {

namespace {

struct Row {
    ScreenGlowIntensity intensity;
    const char* raw;
    ScreenGlowAppearance appearance;
};

constexpr std::array<Row, 4> kRows{{
    {ScreenGlowIntensity::soft, "Soft", {0.4, 40}},
    {ScreenGlowIntensity::subtle, "Subtle", {0.55, 60}},
    {ScreenGlowIntensity::normal, "Default", {0.7, 80}},
    {ScreenGlowIntensity::bold, "Bold", {0.85, 110}},
}};

const Row& rowOf(ScreenGlowIntensity intensity)
{
    for (const Row& row : kRows)
        if (row.intensity == intensity) return row;
    // Must stay the index of the normal row if rows are added or moved. Reached only by a value
    // outside the enumerators.
    return kRows[2];
}

} // namespace

QString rawValue(ScreenGlowIntensity intensity)
{
    return QString::fromLatin1(rowOf(intensity).raw);
}

std::optional<ScreenGlowIntensity> screenGlowIntensityFromRaw(const QString& raw)
{
    for (const Row& row : kRows)
        if (raw == QLatin1String(row.raw)) return row.intensity;
    return std::nullopt;
}

ScreenGlowIntensity screenGlowIntensityFromSetting(const std::optional<QString>& stored)
{
    if (!stored) return ScreenGlowIntensity::normal;
    // "Bold" leads to 0.85 and 110 points; "bold" matches no row and leads to 0.7 and 80.
    return screenGlowIntensityFromRaw(*stored).value_or(ScreenGlowIntensity::normal);
}

ScreenGlowAppearance screenGlowAppearance(ScreenGlowIntensity intensity)
{
    return rowOf(intensity).appearance;
}

} // namespace overlays
