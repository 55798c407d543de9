#pragma once

#include "ui/menubar/BatteryIconLayout.h"
#include "ui/menubar/BatteryIconPalette.h"
#include "ui/menubar/BatteryIconSettings.h"

#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtGui/QImage>

class QPainter;

namespace menubar {

// The battery glyph of the menu bar: a rounded outline with a terminal nub, a track, a level fill growing
// from the left, an optional text inside (the percentage or a time) and, while charging, an optional
// bolt. It draws the battery and minimal styles; built with the logo style it lays out like the battery
// style without snapping and never shows a time.
//
// A value type: its settings, with BatteryIconLayout for the geometry, BatteryIconPalette for the colours
// and BatteryIconPainter to draw them. Not thread-bound, but measuring and drawing text (the
// time-and-percentage body width, painting) needs a QGuiApplication.
struct BatteryIconView : BatteryIconSettings {
    BatteryIconLayout layout() const { return BatteryIconLayout(*this); }
    BatteryIconPalette palette() const { return BatteryIconPalette(*this); }
    BatteryIconGeometry geometry() const { return layout().geometry(); }
    double iconWidth() const { return layout().iconWidth(); }
    double iconHeight() const { return layout().iconHeight(); }
    // True when the icon shows no colour, so the menu bar may tint it as a template image.
    bool canUseTemplateImage() const { return palette().canUseTemplateImage(); }

    // Centres the icon frame in `frame` (logical coordinates of `painter`) and fits its edges to the
    // device's pixels, so the glyph is sharp at any device pixel ratio.
    void paint(QPainter& painter, const QRectF& frame) const;
    // The icon centred in a transparent raster of `rasterSize` points.
    QImage render(QSizeF rasterSize, qreal devicePixelRatio) const;
    // The icon in its natural raster: the icon frame plus a point on every side, in whole points.
    QImage render(qreal devicePixelRatio) const;
    QSizeF naturalRasterSize() const;
};

} // namespace menubar
