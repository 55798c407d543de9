/*
 * Computes the sizes and rectangles of the battery icon from its settings, without drawing
 * anything. The constructor fixes the two scale factors and the style flags; small methods then
 * derive single measures from them, often from one another, and geometry() gathers the results and
 * places the parts in one coordinate system. Lengths grow with the general scale, heights and
 * corner radii mainly with the height scale. The minimal style changes its insets, gaps and radii
 * at low levels, while the others keep them constant.
 */
#include "ui/menubar/BatteryIconLayout.h"

#include "ui/kit/Canvas.h"

#include <QtGui/QFontMetricsF>

#include <algorithm>
#include <cmath>

using namespace kit;

namespace menubar {

namespace {

// Rounds to the nearest half point (twice the value to a whole number, halved).
double roundToHalf(double value)
{
    return std::round(value * 2) / 2;
}

// A canvas for measuring text in the same DPI as every kit canvas.
const QImage& measuringCanvas()
{
    // Created on first use and then kept, so measuring text does not allocate an image each time.
    static const QImage canvas = makeCanvas(QSizeF(1, 1), 1);
    return canvas;
}

} // namespace

// A missing height scale follows the general one. Snapping needs the batteryIndicator style and at
// least one scale other than 1, so at natural size the fractional measures stay as they are.
BatteryIconLayout::BatteryIconLayout(const BatteryIconSettings& settings)
    : settings_(settings), s_(settings.scale), h_(settings.heightScale.value_or(settings.scale)),
      minimal_(settings.style == MenuBarIconType::minimal),
      snapped_(settings.style == MenuBarIconType::batteryIndicator &&
               (settings.scale != 1.0 || (settings.heightScale && *settings.heightScale != 1.0)))
{
}

bool BatteryIconLayout::usesPointSnapping() const
{
    return snapped_;
}

double BatteryIconLayout::iconHeight() const
{
    const double height = 14.1 * h_;
    // At a height scale of 1.25 the height is 17.625, which snaps to 17.5.
    return snapped_ ? roundToHalf(height) : height;
}

double BatteryIconLayout::horizontalInset() const
{
    if (minimal_) {
        return 0;
    }
    return snapped_ ? std::round(2 * s_) : 2 * s_;
}

// In the minimal style the fill gets slimmer in stages as the level drops. This inset adds to
// fillExtraInset(), whose stages change at 5 and 20 instead of 5 and 10: at scale 1, level 8 gives
// 0.85 + 0.25 = 1.1.
double BatteryIconLayout::verticalInset() const
{
    const int level = settings_.batteryLevel;
    if (minimal_) {
        if (level <= 5) {
            return 1.35 * s_;
        }
        return level <= 10 ? 0.85 * s_ : 0.5 * s_;
    }
    return snapped_ ? std::round(2 * s_) : 2 * s_;
}

double BatteryIconLayout::fillExtraInset() const
{
    if (!minimal_) {
        return 0;
    }
    if (settings_.batteryLevel <= 5) {
        return 0.5 * s_;
    }
    return settings_.batteryLevel <= 20 ? 0.25 * s_ : 0;
}

double BatteryIconLayout::outlineOverlap() const
{
    if (!minimal_) {
        return 0;
    }
    if (s_ == 1.0) {
        return settings_.renderForTemplate ? 0.3 : 0;
    }
    return 0.5 * s_;
}

// Opens a gap of one scaled point before a low fill, unless a status colour already marks the
// state. A level at or below the critical threshold gets no gap.
double BatteryIconLayout::fillLeadingGap() const
{
    if (!minimal_) {
        return 0;
    }
    const BatteryIconSettings& v = settings_;
    const bool lowButNotCritical = v.batteryLevel <= 20 && v.batteryLevel > v.criticalThreshold;
    const bool stateColoured = v.useStatusColors && (v.isCharging || v.isLowPowerMode || v.isDischarging);
    return lowButNotCritical && !stateColoured ? s_ : 0;
}

// Can be true while fillLeadingGap() is not 0: level 15 with a threshold of 10 and no status
// colours gives both. That is why geometry() tests the two separately.
bool BatteryIconLayout::fillIsFlush() const
{
    if (!minimal_) {
        return false;
    }
    const BatteryIconSettings& v = settings_;
    if (v.useStatusColors && (v.isDischarging || v.isLowPowerMode || v.isCharging)) {
        return true;
    }
    return v.batteryLevel > v.criticalThreshold && (!v.useStatusColors || v.batteryLevel > 20);
}

double BatteryIconLayout::outlineCornerRadius() const
{
    return 4.3 * h_;
}

double BatteryIconLayout::trackCornerRadius() const
{
    return 4.3 * h_ - (minimal_ ? 0.5 * s_ : s_);
}

double BatteryIconLayout::fillCornerRadius() const
{
    if (!minimal_) {
        return 4.3 * h_ - s_;
    }
    if (settings_.batteryLevel <= 10) {
        // Half the fill's height, so the ends are fully round: at scale 1 and level 8, (14.1 −
        // 2.2) / 2 = 5.95.
        return (14.1 * h_ - 2 * (verticalInset() + fillExtraInset())) / 2;
    }
    return settings_.batteryLevel <= 20 ? 4.3 * h_ + 0.5 * s_ : 4.3 * h_ - 0.5 * s_;
}

double BatteryIconLayout::terminalGap() const
{
    return snapped_ ? std::round(1.5 * s_) : 1.5 * s_;
}

double BatteryIconLayout::terminalFrameWidth() const
{
    // Rounded up even without snapping, so at scale 1 the frame is 4 wide.
    return std::ceil(3.2 * s_);
}

BatteryIconText BatteryIconLayout::text() const
{
    return BatteryIconText::of(settings_, iconHeight());
}

// Widest when a clock time exists, as time and percentage are then measured together; otherwise
// the plain text is. At scale 1 outside the minimal style, text 30.2 wide gives 31 + 6 + 4 = 41.
double BatteryIconLayout::measuredTextWidth() const
{
    const BatteryIconSettings& v = settings_;
    const BatteryIconText t = text();
    const std::optional<QString> clock =
        v.timeRemaining ? BatteryIconText::clockTimeText(*v.timeRemaining) : std::nullopt;
    const QString measured = clock ? BatteryIconText::timeAndPercentageText(*clock, v.batteryLevel) : t.text;
    const QFontMetricsF metrics(t.font(), &measuringCanvas());
    return std::ceil(metrics.horizontalAdvance(measured)) + 6 * s_ + 2 * horizontalInset();
}

// The order of the cases matters: measured text comes first, and only then do the fixed widths
// apply, 28, 30 or 34 at scale 1. The static logo keeps the base width whatever its text.
double BatteryIconLayout::bodyWidth() const
{
    const BatteryIconSettings& v = settings_;
    const double base = 28 * s_;
    double width = base;
    if (!v.showText) {
        width = base;
    } else if (v.showTimeAndPercentage && v.style != MenuBarIconType::staticLogo && v.timeRemaining &&
               BatteryIconText::clockTimeText(*v.timeRemaining)) {
        width = measuredTextWidth();
    } else if (!BatteryIconText::isTimeTextShown(v) || v.style == MenuBarIconType::staticLogo || !v.timeRemaining ||
               !v.timeRemaining->contains(u'h')) {
        width = base;
    } else {
        // Hours with a one-digit minute ("3h 7m") need a little room, any other text with hours a lot.
        width = (BatteryIconText::isHoursAndOneDigitMinutes(*v.timeRemaining) ? 30 : 34) * s_;
    }
    return snapped_ ? std::round(width) : width;
}

double BatteryIconLayout::fillWidth() const
{
    const int level = settings_.batteryLevel;
    const double share = std::clamp(level, 0, 100) * (bodyWidth() - 2 * horizontalInset()) / 100.0;
    // Keeps a sliver visible when the minimal battery is nearly empty. At scale 1 and level 5 the
    // share is 1.4, but the floor is 10.4 × 0.15 × 1.5 = 2.34 and wins.
    if (minimal_ && level <= 10) {
        const double floor = (14.1 * h_ - 2 * (verticalInset() + fillExtraInset())) * 0.15 * (1 + level / 10.0);
        return std::max(share, floor);
    }
    return share;
}

bool BatteryIconLayout::showsSideBolt() const
{
    return settings_.isCharging && !minimal_ && !BatteryIconText::isTimeTextShown(settings_);
}

double BatteryIconLayout::iconWidth() const
{
    const double width = bodyWidth() + terminalGap() + terminalFrameWidth();
    // The bolt's extra room must equal the spacing plus sideBoltWidth that geometry() shifts the
    // body by, or the icon would not fill its stated width.
    return showsSideBolt() ? width + 2 * s_ + 0.33 * iconHeight() : width;
}

QPainterPath BatteryIconLayout::terminalPath() const
{
    const double sh = iconHeight();
    QPainterPath path;
    path.moveTo(0, 0);
    path.lineTo(0, 0.35 * sh);
    // The curve does not reach its control point: at its middle it is 1.6 scaled points out, half
    // of 3.2.
    path.quadTo(3.2 * s_, 0.175 * sh, 0, 0);
    return path;
}

QMarginsF BatteryIconLayout::templatePadding() const
{
    double v = 1.0;
    double w = 1.0;
    // Centres the icon in the requested raster: 22 high around an icon of 17.5 leaves 2.25 above
    // and below. If either side leaves less than half a point, both fall back to 1.
    if (s_ != 1.0 && settings_.templateRasterSize) {
        v = (settings_.templateRasterSize->height() - iconHeight()) / 2;
        w = (settings_.templateRasterSize->width() - iconWidth()) / 2;
        if (v < 0.5 || w < 0.5) {
            v = 1.0;
            w = 1.0;
        }
    }
    return {w, v, w, v};
}

BatteryIconGeometry BatteryIconLayout::geometry() const
{
    BatteryIconGeometry g;
    g.scale = s_;
    g.heightFactor = h_;
    g.snapped = snapped_;
    g.iconHeight = iconHeight();
    g.bodyWidth = bodyWidth();
    g.horizontalInset = horizontalInset();
    g.verticalInset = verticalInset();
    g.fillExtraInset = fillExtraInset();
    g.outlineOverlap = outlineOverlap();
    g.fillLeadingGap = fillLeadingGap();
    g.fillIsFlush = fillIsFlush();
    g.outlineWidth = s_;
    g.outlineCornerRadius = outlineCornerRadius();
    g.trackCornerRadius = trackCornerRadius();
    g.fillCornerRadius = fillCornerRadius();
    g.terminalGap = terminalGap();
    g.terminalFrameWidth = terminalFrameWidth();
    g.fillWidth = fillWidth();
    g.showsSideBolt = showsSideBolt();
    g.iconWidth = iconWidth();
    g.spacing = 2 * s_;
    g.sideBoltWidth = g.showsSideBolt ? 0.33 * g.iconHeight : 0;

    const double sh = g.iconHeight;
    // The bolt stands to the left, so everything belonging to the body starts after it and its
    // spacing.
    const double x0 = g.showsSideBolt ? g.sideBoltWidth + g.spacing : 0;
    const double e = g.outlineOverlap;
    g.bodyFrame = QRectF(x0, 0, g.bodyWidth + g.terminalGap + g.terminalFrameWidth, sh);
    g.outlineRect = QRectF(x0, 0, g.bodyWidth, sh);
    g.trackRect = QRectF(x0 + g.horizontalInset - e, g.verticalInset - e, g.bodyWidth - 2 * g.horizontalInset + 2 * e,
                         sh - 2 * g.verticalInset + 2 * e);
    // The fill reaches under the outline by E when the scale is exactly 1 or when it is flush at full width.
    const bool overlaps = s_ == 1.0 || (g.fillIsFlush && g.fillLeadingGap == 0 && g.fillExtraInset == 0);
    const double ec = overlaps ? e : 0;
    // A full battery also reaches under the outline at its right end. For a minimal template icon
    // at scale 1 with a body of 28, the fill then spans −0.3 to 28.3, the same as the track.
    const double fillW = g.fillWidth + ec + (overlaps && settings_.batteryLevel >= 100 ? e : 0);
    const double fillY = g.verticalInset + g.fillExtraInset - ec;
    // An empty battery outside the minimal style has no width here, so its fill rectangle is left
    // unset.
    if (fillW > 0) {
        g.fillRect = QRectF(x0 + g.horizontalInset + g.fillLeadingGap - ec, fillY, fillW, sh - 2 * fillY);
    }
    g.terminalFrame = QRectF(x0 + g.bodyWidth + g.terminalGap, (sh - 0.32 * sh) / 2, g.terminalFrameWidth, 0.32 * sh);
    const QPainterPath nub = terminalPath();
    // Centred by its own height, because the path is 0.35 of the icon's height and the frame only
    // 0.32.
    g.terminalPath = nub.translated(g.terminalFrame.left(), (sh - nub.boundingRect().height()) / 2);
    if (g.showsSideBolt) {
        // Taller than the icon, so it extends past the top and bottom by a twentieth of the height
        // each.
        g.sideBoltFrame = QRectF(0, (sh - 1.1 * sh) / 2, g.sideBoltWidth, 1.1 * sh);
    }
    g.textFrame = QRectF(x0, 0, g.bodyWidth, sh);
    g.showsText = settings_.showText;
    g.text = text();
    return g;
}

} // namespace menubar
