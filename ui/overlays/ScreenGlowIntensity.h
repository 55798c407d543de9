#pragma once

#include <QtCore/QString>

#include <optional>

namespace overlays {

// The strength of the screen-edge glow, stored by its raw value under "screenGlowIntensity".
enum class ScreenGlowIntensity { soft, subtle, normal, bold };

// What a strength sets on the glow view: the alpha of the colour at the screen edge and the band width.
struct ScreenGlowAppearance {
    double opacity = 0;
    double bandWidth = 0; // points

    bool operator==(const ScreenGlowAppearance&) const = default;
};

// "Soft", "Subtle", "Default", "Bold".
QString rawValue(ScreenGlowIntensity intensity);
// The case whose raw value is exactly `raw` (case-sensitive), else none.
std::optional<ScreenGlowIntensity> screenGlowIntensityFromRaw(const QString& raw);
// The glow's reading of the stored setting: missing or naming no case is `normal`.
ScreenGlowIntensity screenGlowIntensityFromSetting(const std::optional<QString>& stored);

ScreenGlowAppearance screenGlowAppearance(ScreenGlowIntensity intensity);

} // namespace overlays
