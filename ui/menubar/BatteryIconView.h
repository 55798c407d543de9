#pragma once

#include "ui/kit/ColorScheme.h"
#include "ui/menubar/BatteryIconAppearance.h"
#include "ui/menubar/MenuBarIconType.h"

#include <QtCore/QMarginsF>
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QImage>
#include <QtGui/QPainterPath>

#include <optional>

class QPainter;

// The layout of one battery glyph, in points, relative to the top-left of its icon frame (iconWidth by
// iconHeight). These are the layout's own values; drawing fits them to the device's pixels.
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
    QRectF outlineRect; // the outline's path, stroked on its centre with line width s
    QRectF trackRect;
    QRectF fillRect;      // empty when nothing is filled
    QRectF terminalFrame; // the nub's frame; its path is taller than the frame and drawn unclipped
    QRectF sideBoltFrame; // empty without the side bolt
    QRectF textFrame;     // BW by SH over the body
};

// The battery glyph of the menu bar: a rounded outline with a terminal nub, a track, a level fill growing
// from the left, an optional text inside (the percentage or a time) and, while charging, an optional
// bolt. It draws the battery and minimal styles; built with the logo style it lays out like the battery
// style without snapping and never shows a time.
//
// A value type: every output is a function of the fields below, which the status-item image and every
// preview fill in the same way. Levels are not clamped on input. Colours of the system palette resolve in
// `colorScheme`. Not thread-bound, but measuring and drawing text (the time-and-percentage body width,
// painting) needs a QGuiApplication.
struct BatteryIconView {
    // The environment's colour scheme; only resolves the automatic appearance.
    ColorScheme colorScheme = ColorScheme::light;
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

    // The brand green of the charging state, "04BB66".
    static QColor greenColor();

    // Layout.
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

    // Ink, colours and text.
    BatteryIconAppearance resolvedAppearance() const;
    bool usesDarkInk() const;
    QColor outlineColor() const;
    QColor trackColor() const;
    // Also the side bolt's colour.
    QColor fillColor() const;
    // Also the colour of the bolt inside the minimal style's text.
    QColor textColor() const;
    // True when the icon shows no colour, so the menu bar may tint it as a template image.
    bool canUseTemplateImage() const;
    bool isTimeTextShown() const;
    // "2h 5m" → "2:05"; nullopt when a part is not hours or minutes.
    static std::optional<QString> clockTimeText(const QString& timeRemaining);
    // "1h 07m" → "1h 7m"; anything not of that shape unchanged.
    static QString compactTimeText(const QString& timeRemaining);
    QString displayText() const;
    double fontSize() const;
    QFont font() const;
    double textOffsetX() const;
    double textOffsetY() const;

    // Drawing. paint() centres the icon frame in `frame` (logical coordinates of `painter`) and fits its edges
    // to the device's pixels, so the glyph is sharp at any device pixel ratio.
    void paint(QPainter& painter, const QRectF& frame) const;
    // The icon centred in a transparent raster of `rasterSize` points.
    QImage render(QSizeF rasterSize, qreal devicePixelRatio) const;
    // The icon in its natural raster: the icon frame plus a point on every side, in whole points.
    QImage render(qreal devicePixelRatio) const;
    QSizeF naturalRasterSize() const;
};
