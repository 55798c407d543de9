#pragma once

#include "ui/kit/ColorScheme.h"
#include "ui/menubar/BatteryIconAppearance.h"
#include "ui/menubar/MenuBarIconType.h"

#include <QtCore/QSizeF>
#include <QtCore/QString>

#include <optional>

namespace menubar {

// Everything the battery glyph of the menu bar is drawn from, filled in the same way by the status-item
// image and every preview. Layout, palette and text are functions of these fields alone. Levels are not
// clamped on input.
struct BatteryIconSettings {
    // The environment's colour scheme; only resolves the automatic appearance.
    kit::ColorScheme colorScheme = kit::ColorScheme::light;
    int batteryLevel = 100;
    bool isCharging = false;
    // The charging service discharges the battery while the Mac is on the adapter.
    bool isDischarging = false;
    bool isLowPowerMode = false;
    // At or below: the critical state (the status item passes 10).
    int criticalThreshold = 10;
    // At or below: the battery style warns (20 in every view the system builds).
    int warningThreshold = 20;
    MenuBarIconType style = MenuBarIconType::batteryIndicator;
    BatteryIconAppearance appearance = BatteryIconAppearance::automatic;
    // The caller's remaining-time text: "2h 5m", "45m" or "∞".
    std::optional<QString> timeRemaining;
    bool showTimeInsteadOfPercentage = false;
    bool showTimeAndPercentage = false;
    bool useStatusColors = false;
    bool showText = true;
    // Drawn for a template image: dark ink, the text cut out of the shapes beneath it.
    bool renderForTemplate = false;
    double scale = 1.0;
    std::optional<double> heightScale;
    // The bitmap a template rendering is drawn into; the drawing centres itself in it.
    std::optional<QSizeF> templateRasterSize;
};

} // namespace menubar
