#pragma once

#include "ui/kit/SystemFont.h"

#include <QtCore/QString>

#include <optional>

namespace kit {

// How the icon of a settings card header or of a settings row is drawn. With an asset, the named image of the
// application's assets is drawn as a template (tinted) and fitted into a square of `side` points; otherwise the
// symbol is drawn at `pointSize` in `weight`. Either one stands centred in a frame of `frameSide` points.
struct SettingsIconLook {
    bool usesAsset = false;
    double side = 0;      // the asset's square, in points; 0 for a symbol
    double pointSize = 0; // the symbol's point size; 0 for an asset
    FontWeight weight = FontWeight::regular;
    double frameSide = 0;

    bool operator==(const SettingsIconLook&) const = default;
};

// The card header: asset 16 × 16, symbol 16 pt semibold, frame 20 × 20.
SettingsIconLook cardHeaderIconLook(const std::optional<QString>& customAsset);
// The row's tile: asset 14 × 14 (iconSize ignored), symbol iconSize pt medium, frame 24 × 24.
SettingsIconLook rowIconLook(const std::optional<QString>& customAsset, double iconSize);

// Measures shared by the containers, in points.
namespace settings_layout {
inline constexpr int kSectionSpacing = 12;      // header line to card
inline constexpr int kHeaderSpacing = 10;       // between the header's children
inline constexpr int kHeaderSideInset = 4;      // left and right of the header line
inline constexpr int kHeaderTrailingMinGap = 8; // title to the trailing header view
inline constexpr double kCardCornerRadius = 12;
inline constexpr double kCardFillOpacity = 0.7;    // controlBackgroundColor
inline constexpr double kCardShadowOpacity = 0.04; // black, radius 1, offset (0, 1)
inline constexpr double kCardStrokeOpacity = 0.2;  // secondary colour, 0.5 pt
inline constexpr double kCardStrokeWidth = 0.5;
inline constexpr int kRowSpacing = 14;
inline constexpr int kRowSideInset = 16;
inline constexpr int kRowVerticalInset = 12;
inline constexpr double kRowTileCornerRadius = 6;
inline constexpr double kRowTileOpacity = 0.15;
inline constexpr int kRowTextSpacing = 1;
} // namespace settings_layout

} // namespace kit
