#pragma once

#include "ui/menubar/BatteryIconLayout.h"
#include "ui/menubar/BatteryIconPalette.h"

#include <QtCore/QMarginsF>
#include <QtCore/QPointF>

class QPainter;

namespace menubar {

// Draws a laid-out battery glyph: the rects and paths of its geometry in its colours, and nothing it works
// out for itself. It fits them to the device's pixels, by these rules, so the glyph is sharp and symmetric
// at any device pixel ratio:
// - the outline keeps its position and size in whole pixels (each rounded), its stroke whole pixels wide
//   and, when odd, on pixel centres just inside;
// - track, fill and text frame sit in the fitted outline at their laid-out insets, each rounded; the
//   fill's width is its laid-out width stretched as the inner width (the outline less the horizontal
//   insets) was, and stays exact, so small level changes still show;
// - the nub keeps its laid-out gap after the fitted outline, stretches vertically as the outline did to a
//   whole pixel height, and is centred on the fitted outline;
// - the side bolt keeps its laid-out spacing before the fitted outline and is centred on it;
// - the text is set in the layout's font at the device's pixels, centred on its frame at the layout's
//   offsets, its baseline on a whole pixel.
// Needs a QGuiApplication (fonts).
class BatteryIconPainter {
public:
    // Cutting out the text (for a template image) takes the text away from the shapes beneath it, leaving a
    // transparent figure.
    BatteryIconPainter(const BatteryIconGeometry& geometry, const BatteryIconColors& colors, bool cutsOutText);

    // Draws the glyph with its icon frame's top-left at `iconOrigin` (logical coordinates of `painter`), on
    // one device-pixel layer reaching `margins` beyond the frame, so anti-aliased edges survive and the
    // template's cut-out only takes away from the glyph's own shapes. A geometry without area, or too
    // large for a layer, draws nothing.
    void paint(QPainter& painter, QPointF iconOrigin, const QMarginsF& margins) const;

private:
    void paintGlyph(QPainter& p, qreal k, QPointF origin) const;
    void paintText(QPainter& p, qreal k, const QRectF& frame) const;

    BatteryIconGeometry geometry_;
    BatteryIconColors colors_;
    bool cutsOutText_;
};

} // namespace menubar
