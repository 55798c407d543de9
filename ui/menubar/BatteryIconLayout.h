#pragma once

#include "ui/menubar/BatteryIconSettings.h"
#include "ui/menubar/BatteryIconText.h"

#include <QtCore/QMarginsF>
#include <QtCore/QRectF>
#include <QtGui/QPainterPath>

namespace menubar {

// The layout of one battery glyph, in points, relative to the top-left of its icon frame (iconWidth by
// iconHeight): everything the painter draws, placed. The painter only fits it to the device's pixels.
struct BatteryIconGeometry {
    double scale = 1;        // s
    double heightFactor = 1; // h: the height scale when given, else s
    bool snapped = false;    // lengths rounded to whole (height: half) points

    double iconHeight = 0;      // SH
    double iconWidth = 0;       // body, nub and, while charging, the side bolt
    double bodyWidth = 0;       // BW
    double horizontalInset = 0; // I
    double verticalInset = 0;   // V
    double fillExtraInset = 0;  // X
    double outlineOverlap = 0;  // E
    double fillLeadingGap = 0;  // G
    bool fillIsFlush = false;   // F
    double outlineWidth = 0;    // s: the outline's stroke
    double outlineCornerRadius = 0;
    double trackCornerRadius = 0;
    double fillCornerRadius = 0;
    double terminalGap = 0;
    double terminalFrameWidth = 0;
    double fillWidth = 0; // FW: the level's share of the inner width
    bool showsSideBolt = false;
    double sideBoltWidth = 0; // 0.33 SH while the side bolt shows
    double spacing = 0;       // 2 s between the side bolt and the body

    QRectF bodyFrame;   // BW + terminal gap + terminal frame width, by SH
    QRectF outlineRect; // the outline's path, stroked on its centre with outlineWidth
    QRectF trackRect;
    QRectF fillRect;      // empty when nothing is filled
    QRectF terminalFrame; // the nub's frame; its path is taller than the frame and drawn unclipped
    // The nub, filled in the outline's colour: from the frame's left edge, 0.35 SH tall and centred on the
    // body, bulging 1.6 s right.
    QPainterPath terminalPath;
    QRectF sideBoltFrame; // empty without the side bolt
    QRectF textFrame;     // BW by SH over the body; the text centres on it
    bool showsText = false;
    BatteryIconText text;
};

// The battery glyph's geometry as a function of its settings, size and scale. It lays out the battery and
// minimal styles; the logo style lays out like the battery style without snapping. Measuring the
// time-and-percentage text needs a QGuiApplication; everything else is plain arithmetic.
class BatteryIconLayout {
public:
    explicit BatteryIconLayout(const BatteryIconSettings& settings);

    bool usesPointSnapping() const;
    double iconHeight() const;
    double bodyWidth() const;
    double horizontalInset() const;
    double verticalInset() const;
    double fillExtraInset() const;
    double outlineOverlap() const;
    double fillLeadingGap() const;
    bool fillIsFlush() const;
    double outlineCornerRadius() const;
    double trackCornerRadius() const;
    double fillCornerRadius() const;
    double terminalGap() const;
    double terminalFrameWidth() const;
    double fillWidth() const;
    BatteryIconText text() const;
    // Width of the combined "clock · level%" text as the body needs it: text width rounded up, plus 6 s and
    // twice the horizontal inset.
    double measuredTextWidth() const;
    double iconWidth() const;
    bool showsSideBolt() const;
    // The nub in its own frame: from (0, 0) down to (0, 0.35 SH) and back along a curve bulging 1.6 s right.
    QPainterPath terminalPath() const;
    // Space kept around the icon frame in a template rendering (left/right w, top/bottom v), so anti-aliased
    // edges survive and the drawing sits centred in its raster.
    QMarginsF templatePadding() const;
    BatteryIconGeometry geometry() const;

private:
    BatteryIconSettings settings_;
    double s_;
    double h_;
    bool minimal_;
    bool snapped_;
};

} // namespace menubar
