#pragma once

#include "ui/menubar/BatteryIconSettings.h"
#include "ui/menubar/BatteryStatusColors.h"

#include <QtGui/QColor>

namespace menubar {

// The four colours one glyph is drawn in.
struct BatteryIconColors {
    QColor outline; // also the nub
    QColor track;
    QColor fill; // also the side bolt
    QColor text; // also the bolt inside the minimal style's text
};

// The battery glyph's ink and colours, from the settings through kBatteryStatusColors. System colours
// resolve in the settings' colour scheme.
class BatteryIconPalette {
public:
    explicit BatteryIconPalette(const BatteryIconSettings& settings);

    // The brand green of the charging state, "04BB66".
    static QColor greenColor();

    BatteryIconAppearance resolvedAppearance() const;
    bool usesDarkInk() const;
    QColor outlineColor() const;
    QColor trackColor() const;
    QColor fillColor() const;
    QColor textColor() const;
    BatteryIconColors colors() const;
    // True when the icon shows no colour, so the menu bar may tint it as a template image.
    bool canUseTemplateImage() const;

private:
    // The colour the table gives one part (a member pointer of StatusColorRow).
    StatusColor lookUp(std::optional<StatusColor> StatusColorRow::*part) const;
    QColor resolved(const StatusColor& color) const;

    BatteryIconSettings settings_;
};

} // namespace menubar
