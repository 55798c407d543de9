#include "ui/menubar/BatteryIconView.h"

#include "ui/kit/Canvas.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

double roundHalfAway(double value)
{
    return std::round(value);
}

// Rounds to the nearest half point (twice the value to a whole number, halved).
double roundToHalf(double value)
{
    return std::round(value * 2) / 2;
}

QColor inked(bool darkInk, double opacity)
{
    return withOpacity(darkInk ? QColor(Qt::black) : QColor(Qt::white), opacity);
}

// A whole number the way the time texts write them: an optional sign, then decimal digits only.
std::optional<long long> parseWholeNumber(QStringView text)
{
    if (text.isEmpty()) {
        return std::nullopt;
    }
    qsizetype i = 0;
    bool negative = false;
    if (text[0] == u'+' || text[0] == u'-') {
        negative = text[0] == u'-';
        i = 1;
    }
    if (i == text.size()) {
        return std::nullopt;
    }
    long long value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        if (value > (LLONG_MAX - 9) / 10) {
            return std::nullopt;
        }
        value = value * 10 + (c - u'0');
    }
    return negative ? -value : value;
}

QStringList splitDroppingEmpty(const QString& text)
{
    return text.split(u' ', Qt::SkipEmptyParts);
}

// Device pixels per logical unit of a painter; 1 when its transform rotates or shears.
qreal deviceScale(const QPainter& painter)
{
    const QTransform t = painter.deviceTransform();
    if (t.type() > QTransform::TxScale || t.m11() <= 0) {
        return std::max<qreal>(std::hypot(t.m11(), t.m12()), 0.01);
    }
    return t.m11();
}

// A canvas for measuring text in the same DPI as every kit canvas.
const QImage& measuringCanvas()
{
    static const QImage canvas = makeCanvas(QSizeF(1, 1), 1);
    return canvas;
}

} // namespace

QColor BatteryIconView::greenColor()
{
    return colorFromHex(u"04BB66");
}

// Layout.

namespace {

struct Basics {
    double s;
    double h;
    bool minimal;
    bool snapped;
};

Basics basicsOf(const BatteryIconView& v)
{
    return {v.scale, v.heightScale.value_or(v.scale), v.style == MenuBarIconType::minimal, v.usesPointSnapping()};
}

} // namespace

bool BatteryIconView::usesPointSnapping() const
{
    return style == MenuBarIconType::batteryIndicator && (scale != 1.0 || (heightScale && *heightScale != 1.0));
}

double BatteryIconView::iconHeight() const
{
    const Basics b = basicsOf(*this);
    const double height = 14.1 * b.h;
    return b.snapped ? roundToHalf(height) : height;
}

double BatteryIconView::horizontalInset() const
{
    const Basics b = basicsOf(*this);
    if (b.minimal) {
        return 0;
    }
    return b.snapped ? roundHalfAway(2 * b.s) : 2 * b.s;
}

double BatteryIconView::verticalInset() const
{
    const Basics b = basicsOf(*this);
    if (b.minimal) {
        if (batteryLevel <= 5) {
            return 1.35 * b.s;
        }
        return batteryLevel <= 10 ? 0.85 * b.s : 0.5 * b.s;
    }
    return b.snapped ? roundHalfAway(2 * b.s) : 2 * b.s;
}

double BatteryIconView::fillExtraInset() const
{
    const Basics b = basicsOf(*this);
    if (!b.minimal) {
        return 0;
    }
    if (batteryLevel <= 5) {
        return 0.5 * b.s;
    }
    return batteryLevel <= 20 ? 0.25 * b.s : 0;
}

double BatteryIconView::outlineOverlap() const
{
    const Basics b = basicsOf(*this);
    if (!b.minimal) {
        return 0;
    }
    if (b.s == 1.0) {
        return renderForTemplate ? 0.3 : 0;
    }
    return 0.5 * b.s;
}

double BatteryIconView::fillLeadingGap() const
{
    const Basics b = basicsOf(*this);
    if (!b.minimal) {
        return 0;
    }
    const bool lowButNotCritical = batteryLevel <= 20 && batteryLevel > criticalThreshold;
    const bool stateColoured = useStatusColors && (isCharging || isLowPowerMode || isDischarging);
    return lowButNotCritical && !stateColoured ? b.s : 0;
}

bool BatteryIconView::fillIsFlush() const
{
    if (style != MenuBarIconType::minimal) {
        return false;
    }
    if (useStatusColors && (isDischarging || isLowPowerMode || isCharging)) {
        return true;
    }
    return batteryLevel > criticalThreshold && (!useStatusColors || batteryLevel > 20);
}

double BatteryIconView::outlineCornerRadius() const
{
    return 4.3 * basicsOf(*this).h;
}

double BatteryIconView::trackCornerRadius() const
{
    const Basics b = basicsOf(*this);
    return 4.3 * b.h - (b.minimal ? 0.5 * b.s : b.s);
}

double BatteryIconView::fillCornerRadius() const
{
    const Basics b = basicsOf(*this);
    if (!b.minimal) {
        return 4.3 * b.h - b.s;
    }
    if (batteryLevel <= 10) {
        return (14.1 * b.h - 2 * (verticalInset() + fillExtraInset())) / 2;
    }
    return batteryLevel <= 20 ? 4.3 * b.h + 0.5 * b.s : 4.3 * b.h - 0.5 * b.s;
}

double BatteryIconView::terminalGap() const
{
    const Basics b = basicsOf(*this);
    return b.snapped ? roundHalfAway(1.5 * b.s) : 1.5 * b.s;
}

double BatteryIconView::terminalFrameWidth() const
{
    return std::ceil(3.2 * scale);
}

double BatteryIconView::measuredTextWidth() const
{
    const std::optional<QString> clock = timeRemaining ? clockTimeText(*timeRemaining) : std::nullopt;
    const QString text =
        clock ? *clock + QStringLiteral(" \u00B7 ") + QString::number(batteryLevel) + u'%' : displayText();
    const QFontMetricsF metrics(font(), &measuringCanvas());
    return std::ceil(metrics.horizontalAdvance(text)) + 6 * scale + 2 * horizontalInset();
}

double BatteryIconView::bodyWidth() const
{
    const Basics b = basicsOf(*this);
    const double base = 28 * b.s;
    double width = base;
    if (!showText) {
        width = base;
    } else if (showTimeAndPercentage && style != MenuBarIconType::staticLogo && timeRemaining &&
               clockTimeText(*timeRemaining)) {
        width = measuredTextWidth();
    } else if (!isTimeTextShown() || style == MenuBarIconType::staticLogo || !timeRemaining ||
               !timeRemaining->contains(u'h')) {
        width = base;
    } else {
        // Hours and minutes in two parts with a one-digit minute ("3h 7m") need a little room, any other
        // text with hours a lot.
        const QStringList parts = timeRemaining->split(u' ');
        const bool shortMinutes = [&] {
            if (parts.size() != 2 || !parts[1].contains(u'm')) {
                return false;
            }
            const std::optional<long long> minutes =
                parseWholeNumber(QStringView(parts[1]).left(parts[1].indexOf(u'm')));
            return minutes && *minutes < 10;
        }();
        width = (shortMinutes ? 30 : 34) * b.s;
    }
    return b.snapped ? roundHalfAway(width) : width;
}

double BatteryIconView::fillWidth() const
{
    const Basics b = basicsOf(*this);
    const double share = std::clamp(batteryLevel, 0, 100) * (bodyWidth() - 2 * horizontalInset()) / 100.0;
    if (b.minimal && batteryLevel <= 10) {
        const double floor = (14.1 * b.h - 2 * (verticalInset() + fillExtraInset())) * 0.15 * (1 + batteryLevel / 10.0);
        return std::max(share, floor);
    }
    return share;
}

bool BatteryIconView::showsSideBolt() const
{
    return isCharging && style != MenuBarIconType::minimal && !isTimeTextShown();
}

double BatteryIconView::iconWidth() const
{
    const double width = bodyWidth() + terminalGap() + terminalFrameWidth();
    return showsSideBolt() ? width + 2 * scale + 0.33 * iconHeight() : width;
}

QPainterPath BatteryIconView::terminalPath() const
{
    const double sh = iconHeight();
    QPainterPath path;
    path.moveTo(0, 0);
    path.lineTo(0, 0.35 * sh);
    path.quadTo(3.2 * scale, 0.175 * sh, 0, 0);
    return path;
}

QMarginsF BatteryIconView::templatePadding() const
{
    double v = 1.0;
    double w = 1.0;
    if (scale != 1.0 && templateRasterSize) {
        v = (templateRasterSize->height() - iconHeight()) / 2;
        w = (templateRasterSize->width() - iconWidth()) / 2;
        if (v < 0.5 || w < 0.5) {
            v = 1.0;
            w = 1.0;
        }
    }
    return {w, v, w, v};
}

BatteryIconGeometry BatteryIconView::geometry() const
{
    const Basics b = basicsOf(*this);
    BatteryIconGeometry g;
    g.scale = b.s;
    g.heightFactor = b.h;
    g.snapped = b.snapped;
    g.iconHeight = iconHeight();
    g.bodyWidth = bodyWidth();
    g.horizontalInset = horizontalInset();
    g.verticalInset = verticalInset();
    g.fillExtraInset = fillExtraInset();
    g.outlineOverlap = outlineOverlap();
    g.fillLeadingGap = fillLeadingGap();
    g.fillIsFlush = fillIsFlush();
    g.outlineCornerRadius = outlineCornerRadius();
    g.trackCornerRadius = trackCornerRadius();
    g.fillCornerRadius = fillCornerRadius();
    g.terminalGap = terminalGap();
    g.terminalFrameWidth = terminalFrameWidth();
    g.fillWidth = fillWidth();
    g.showsSideBolt = showsSideBolt();
    g.iconWidth = iconWidth();
    g.spacing = 2 * b.s;
    g.sideBoltWidth = g.showsSideBolt ? 0.33 * g.iconHeight : 0;

    const double sh = g.iconHeight;
    const double x0 = g.showsSideBolt ? g.sideBoltWidth + g.spacing : 0;
    const double e = g.outlineOverlap;
    g.bodyFrame = QRectF(x0, 0, g.bodyWidth + g.terminalGap + g.terminalFrameWidth, sh);
    g.outlineRect = QRectF(x0, 0, g.bodyWidth, sh);
    g.trackRect = QRectF(x0 + g.horizontalInset - e, g.verticalInset - e, g.bodyWidth - 2 * g.horizontalInset + 2 * e,
                         sh - 2 * g.verticalInset + 2 * e);
    // The fill reaches under the outline by E when the scale is exactly 1 or when it is flush at full width.
    const bool overlaps = b.s == 1.0 || (g.fillIsFlush && g.fillLeadingGap == 0 && g.fillExtraInset == 0);
    const double ec = overlaps ? e : 0;
    const double fillW = g.fillWidth + ec + (overlaps && batteryLevel >= 100 ? e : 0);
    const double fillY = g.verticalInset + g.fillExtraInset - ec;
    if (fillW > 0) {
        g.fillRect = QRectF(x0 + g.horizontalInset + g.fillLeadingGap - ec, fillY, fillW, sh - 2 * fillY);
    }
    g.terminalFrame = QRectF(x0 + g.bodyWidth + g.terminalGap, (sh - 0.32 * sh) / 2, g.terminalFrameWidth, 0.32 * sh);
    if (g.showsSideBolt) {
        g.sideBoltFrame = QRectF(0, (sh - 1.1 * sh) / 2, g.sideBoltWidth, 1.1 * sh);
    }
    g.textFrame = QRectF(x0, 0, g.bodyWidth, sh);
    return g;
}

// Ink, colours and text.

BatteryIconAppearance BatteryIconView::resolvedAppearance() const
{
    if (renderForTemplate) {
        return BatteryIconAppearance::dark;
    }
    if (appearance == BatteryIconAppearance::automatic) {
        return colorScheme == ColorScheme::dark ? BatteryIconAppearance::light : BatteryIconAppearance::dark;
    }
    return appearance;
}

bool BatteryIconView::usesDarkInk() const
{
    if (style == MenuBarIconType::staticLogo) {
        return false;
    }
    return resolvedAppearance() == BatteryIconAppearance::dark;
}

QColor BatteryIconView::outlineColor() const
{
    const auto named = [this](SystemColor c, double opacity) {
        return withOpacity(systemColor(c, colorScheme), opacity);
    };
    const bool critical = batteryLevel <= criticalThreshold;
    const bool dark = usesDarkInk();
    if (style == MenuBarIconType::minimal) {
        if (useStatusColors && isDischarging) {
            return named(SystemColor::purple, 0.65);
        }
        if (useStatusColors && isLowPowerMode) {
            return named(SystemColor::orange, 0.5);
        }
        if (useStatusColors && isCharging) {
            return withOpacity(greenColor(), 0.65);
        }
        return inked(dark, 0.6);
    }
    if (!useStatusColors) {
        return critical ? named(SystemColor::red, 0.5) : inked(dark, 0.55);
    }
    if (isDischarging) {
        return named(SystemColor::purple, 0.65);
    }
    if (isCharging) {
        return withOpacity(greenColor(), 0.65);
    }
    if (isLowPowerMode) {
        return named(SystemColor::yellow, 0.5);
    }
    // With status colours the outline warns only at 5 % and below, whatever the critical threshold.
    return batteryLevel <= 5 ? named(SystemColor::red, 0.5) : inked(dark, 0.55);
}

QColor BatteryIconView::trackColor() const
{
    if (renderForTemplate) {
        return withOpacity(Qt::black, 0.5);
    }
    const auto named = [this](SystemColor c, double opacity) {
        return withOpacity(systemColor(c, colorScheme), opacity);
    };
    const bool critical = batteryLevel <= criticalThreshold;
    const bool dark = usesDarkInk();
    if (style == MenuBarIconType::minimal) {
        if (useStatusColors && isDischarging) {
            return named(SystemColor::purple, 0.3);
        }
        if (useStatusColors && isLowPowerMode) {
            return named(SystemColor::orange, 0.3);
        }
        if (useStatusColors && isCharging) {
            return withOpacity(greenColor(), 0.3);
        }
        if (dark) {
            return inked(true, 0.15);
        }
        return inked(false, critical ? 0.3 : 0.6);
    }
    if (!useStatusColors) {
        if (critical) {
            return named(SystemColor::red, 0.2);
        }
        return inked(dark, batteryLevel >= 21 ? 0.4 : 0.2);
    }
    if (isDischarging) {
        return named(SystemColor::purple, 0.3);
    }
    if (isCharging) {
        return withOpacity(greenColor(), 0.3);
    }
    if (batteryLevel <= 5) {
        return named(SystemColor::red, 0.2);
    }
    return inked(dark, batteryLevel <= 20 ? 0.2 : 0.4);
}

QColor BatteryIconView::fillColor() const
{
    const auto named = [this](SystemColor c, double opacity) {
        return withOpacity(systemColor(c, colorScheme), opacity);
    };
    const bool critical = batteryLevel <= criticalThreshold;
    const bool dark = usesDarkInk();
    if (style == MenuBarIconType::minimal) {
        if (useStatusColors && isDischarging) {
            return named(SystemColor::purple, 1);
        }
        if (useStatusColors && isLowPowerMode) {
            return named(SystemColor::orange, 1);
        }
        if (useStatusColors && isCharging) {
            return greenColor();
        }
        if (critical) {
            return named(SystemColor::red, 1);
        }
        if (useStatusColors && batteryLevel <= 20) {
            return named(SystemColor::orange, 1);
        }
        return inked(dark, 1);
    }
    if (!useStatusColors) {
        if (critical) {
            return named(SystemColor::red, 1);
        }
        return inked(dark, batteryLevel <= 20 ? 0.9 : 1);
    }
    // Low Power Mode shows in the outline only.
    if (isDischarging) {
        return named(SystemColor::purple, 1);
    }
    if (isCharging) {
        return greenColor();
    }
    if (critical) {
        return named(SystemColor::red, 1);
    }
    if (batteryLevel <= warningThreshold) {
        return named(SystemColor::orange, 0.65);
    }
    return colorFromHex(u"597F64");
}

QColor BatteryIconView::textColor() const
{
    const bool dark = usesDarkInk();
    if (style == MenuBarIconType::minimal) {
        if (useStatusColors && (isLowPowerMode || isCharging)) {
            return inked(dark, 1);
        }
        if (batteryLevel <= criticalThreshold) {
            return Qt::white;
        }
        return inked(!dark, 1);
    }
    if (useStatusColors) {
        return Qt::white;
    }
    // Contrast with what lies behind most of the text: the fill from 30 % up, the track below.
    const bool overFill = batteryLevel >= 30;
    return inked(dark ? !overFill : overFill, 1);
}

bool BatteryIconView::canUseTemplateImage() const
{
    const bool aboveCritical = batteryLevel > criticalThreshold;
    switch (style) {
    case MenuBarIconType::batteryIndicator:
        return !useStatusColors && aboveCritical;
    case MenuBarIconType::minimal:
        return aboveCritical &&
               (!useStatusColors || (!isCharging && !isDischarging && !isLowPowerMode && batteryLevel >= 21));
    case MenuBarIconType::staticLogo:
        break;
    }
    return true;
}

bool BatteryIconView::isTimeTextShown() const
{
    if (style != MenuBarIconType::batteryIndicator && style != MenuBarIconType::minimal) {
        return false;
    }
    if (showTimeAndPercentage) {
        return timeRemaining && clockTimeText(*timeRemaining);
    }
    return showTimeInsteadOfPercentage;
}

std::optional<QString> BatteryIconView::clockTimeText(const QString& timeRemaining)
{
    const QStringList parts = splitDroppingEmpty(timeRemaining);
    if (parts.isEmpty()) {
        return std::nullopt;
    }
    long long hours = 0;
    long long minutes = 0;
    for (const QString& part : parts) {
        const std::optional<long long> number = parseWholeNumber(QStringView(part).chopped(1));
        if (!number) {
            return std::nullopt;
        }
        if (part.endsWith(u'h')) {
            hours = *number;
        } else if (part.endsWith(u'm')) {
            minutes = *number;
        } else {
            return std::nullopt;
        }
    }
    return QString::asprintf("%lld:%02lld", hours, minutes);
}

QString BatteryIconView::compactTimeText(const QString& timeRemaining)
{
    const QStringList parts = splitDroppingEmpty(timeRemaining);
    if (parts.size() != 2 || !parts[1].contains(u'm')) {
        return timeRemaining;
    }
    const std::optional<long long> minutes = parseWholeNumber(QStringView(parts[1]).left(parts[1].indexOf(u'm')));
    if (!minutes) {
        return timeRemaining;
    }
    return parts[0] + u' ' + QString::number(*minutes) + u'm';
}

QString BatteryIconView::displayText() const
{
    if (showTimeAndPercentage && timeRemaining) {
        if (const std::optional<QString> clock = clockTimeText(*timeRemaining)) {
            return *clock + QStringLiteral(" \u00B7 ") + QString::number(batteryLevel) + u'%';
        }
    }
    if (style != MenuBarIconType::staticLogo && !showTimeAndPercentage && showTimeInsteadOfPercentage &&
        timeRemaining) {
        return compactTimeText(*timeRemaining);
    }
    return QString::number(batteryLevel);
}

double BatteryIconView::fontSize() const
{
    const bool minimal = style == MenuBarIconType::minimal;
    double factor = 0.62;
    if (displayText() == u"\u221E") {
        factor = minimal ? 0.70 : 0.75;
    } else if (isTimeTextShown()) {
        factor = style == MenuBarIconType::batteryIndicator ? 0.52 : 0.50;
    } else if (minimal) {
        factor = isCharging ? 0.60 : 0.72;
    }
    return iconHeight() * factor;
}

QFont BatteryIconView::font() const
{
    return systemFont(fontSize(), style == MenuBarIconType::minimal ? FontWeight::semibold : FontWeight::regular);
}

double BatteryIconView::textOffsetX() const
{
    if (displayText() == u"\u221E") {
        return 0.5 * scale;
    }
    return style == MenuBarIconType::minimal ? 0 : 0.25 * scale;
}

double BatteryIconView::textOffsetY() const
{
    if (displayText() == u"\u221E") {
        return -0.5 * scale;
    }
    if (style != MenuBarIconType::minimal || isCharging || scale != 1.0) {
        return 0;
    }
    return isTimeTextShown() ? 0.3 : 0.49;
}

// Drawing.

namespace {

// The glyph laid out on the device's pixel grid. Lengths are device pixels; each layer keeps its insets
// on both sides rounded alike, so the glyph stays symmetric, and the fill's trailing end stays exact so
// small level changes still show.
class GlyphPainter {
public:
    GlyphPainter(const BatteryIconView& view, const BatteryIconGeometry& g, qreal k, QPointF origin)
        : view_(view), g_(g), k_(k), origin_(origin)
    {
    }

    void paint(QPainter& p) const
    {
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        const qreal bodyX = origin_.x() + px(g_.bodyFrame.x());
        const qreal bodyY = origin_.y();
        const qreal sh = px(g_.iconHeight);
        const qreal bw = px(g_.bodyWidth);

        if (g_.showsSideBolt) {
            const qreal boltWidth = bodyX - origin_.x() - px(g_.spacing);
            const QRectF frame(origin_.x(), bodyY + sh / 2 - 0.55 * g_.iconHeight * k_, boltWidth,
                               1.1 * g_.iconHeight * k_);
            SymbolProvider::shared().paintFitted(p, frame, "bolt.fill"_sym,
                                                 {g_.iconHeight, FontWeight::regular, view_.fillColor()});
        }

        // Track.
        const qreal e = g_.outlineOverlap;
        const qreal trackInsetX = px(g_.horizontalInset - e);
        const qreal trackInsetY = px(g_.verticalInset - e);
        const QRectF track(bodyX + trackInsetX, bodyY + trackInsetY, bw - 2 * trackInsetX, sh - 2 * trackInsetY);
        fill(p, track, g_.trackCornerRadius * k_, view_.trackColor());

        // Level fill, its width the level's share of the inner width as laid out on the pixel grid.
        if (!g_.fillRect.isEmpty()) {
            const qreal innerLayout = g_.bodyWidth - 2 * g_.horizontalInset;
            const qreal innerPixels = bw - 2 * px(g_.horizontalInset);
            const qreal ratio = innerLayout > 0 ? innerPixels / (innerLayout * k_) : 1;
            const qreal left = bodyX + px(g_.fillRect.x() - g_.bodyFrame.x());
            const qreal insetY = px(g_.fillRect.y());
            const QRectF fillRect(left, bodyY + insetY, g_.fillRect.width() * k_ * ratio, sh - 2 * insetY);
            fill(p, fillRect, g_.fillCornerRadius * k_, view_.fillColor());
        }

        // Outline: whole-pixel line width; an odd width sits on pixel centres just inside the frame.
        const qreal line = std::max<qreal>(1, std::round(g_.scale * k_));
        const qreal inset = static_cast<long>(line) % 2 == 1 ? 0.5 : 0;
        QPen pen(view_.outlineColor(), line, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawPath(continuousRoundedRect(QRectF(bodyX, bodyY, bw, sh).adjusted(inset, inset, -inset, -inset),
                                         g_.outlineCornerRadius * k_ - inset));

        // Nub, centred on the body.
        const qreal nubX = bodyX + bw + px(g_.terminalGap);
        const qreal nubHeight = std::max<qreal>(1, std::round(0.35 * sh));
        const qreal nubTop = bodyY + std::round((sh - nubHeight) / 2);
        QPainterPath nub;
        nub.moveTo(nubX, nubTop);
        nub.lineTo(nubX, nubTop + nubHeight);
        nub.quadTo(nubX + 3.2 * g_.scale * k_, nubTop + nubHeight / 2, nubX, nubTop);
        p.setPen(Qt::NoPen);
        p.setBrush(view_.outlineColor());
        p.drawPath(nub);

        if (view_.showText) {
            paintText(p, QRectF(bodyX, bodyY, bw, sh));
        }
    }

private:
    qreal px(qreal points) const { return std::round(points * k_); }

    static void fill(QPainter& p, const QRectF& rect, qreal radius, const QColor& color)
    {
        if (rect.width() <= 0 || rect.height() <= 0) {
            return;
        }
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawPath(continuousRoundedRect(rect, radius));
    }

    void paintText(QPainter& p, const QRectF& frame) const
    {
        const QString text = view_.displayText();
        const QFont font =
            systemFont(view_.fontSize() * k_,
                       view_.style == MenuBarIconType::minimal ? FontWeight::semibold : FontWeight::regular);
        const QFontMetricsF metrics(font, p.device());
        const QColor color = view_.textColor();
        p.save();
        // For a template the text is cut out of the shapes beneath it, leaving a transparent figure.
        p.setCompositionMode(view_.renderForTemplate ? QPainter::CompositionMode_DestinationOut
                                                     : QPainter::CompositionMode_SourceOver);
        p.setFont(font);
        p.setPen(color);

        const qreal textWidth = metrics.horizontalAdvance(text);
        const qreal lineHeight = metrics.ascent() + metrics.descent();
        const bool inlineBolt = view_.style == MenuBarIconType::minimal && view_.isCharging && !view_.isTimeTextShown();
        if (inlineBolt) {
            const SymbolStyle boltStyle{0.4 * view_.iconHeight() * k_, FontWeight::bold, color};
            const QSizeF bolt = SymbolProvider::shared().naturalSize("bolt.fill"_sym, boltStyle);
            const qreal left = frame.center().x() - (textWidth + bolt.width()) / 2;
            const qreal baseline = std::round(frame.center().y() - lineHeight / 2 + metrics.ascent());
            p.drawText(QPointF(left, baseline), text);
            SymbolProvider::shared().paint(
                p, QRectF(left + textWidth, frame.center().y() - bolt.height() / 2, bolt.width(), bolt.height()),
                "bolt.fill"_sym, boltStyle);
        } else {
            const qreal left = frame.center().x() - textWidth / 2 + view_.textOffsetX() * k_;
            const qreal baseline =
                std::round(frame.center().y() - lineHeight / 2 + metrics.ascent() + view_.textOffsetY() * k_);
            p.drawText(QPointF(left, baseline), text);
        }
        p.restore();
    }

    const BatteryIconView& view_;
    const BatteryIconGeometry& g_;
    qreal k_;
    QPointF origin_;
};

} // namespace

void BatteryIconView::paint(QPainter& painter, const QRectF& frame) const
{
    const BatteryIconGeometry g = geometry();
    const QMarginsF pad = renderForTemplate ? templatePadding() : QMarginsF(1 + scale, 1 + scale, 1 + scale, 1 + scale);
    const QPointF iconOrigin(frame.center().x() - g.iconWidth / 2, frame.center().y() - g.iconHeight / 2);
    const qreal k = deviceScale(painter);

    // The layer is the drawing group: the glyph is drawn on it in device pixels, starting on a whole pixel,
    // and the template's cut-out text only takes away from the glyph's own shapes.
    const QTransform toDevice = painter.deviceTransform();
    const QPointF layerOrigin = iconOrigin - QPointF(pad.left(), pad.top());
    const QPointF deviceOrigin = toDevice.map(layerOrigin);
    const QPointF snapped(std::round(deviceOrigin.x()), std::round(deviceOrigin.y()));
    const double layerWidth = std::ceil((g.iconWidth + pad.left() + pad.right()) * k);
    const double layerHeight = std::ceil((g.iconHeight + pad.top() + pad.bottom()) * k);
    // A scale of zero, below zero or out of all proportion draws nothing rather than a broken glyph.
    if (!(g.iconWidth > 0 && g.iconHeight > 0 && layerWidth >= 1 && layerHeight >= 1 &&
          layerWidth <= kMaxCanvasPixels && layerHeight <= kMaxCanvasPixels)) {
        return;
    }
    const QSize pixels(static_cast<int>(layerWidth), static_cast<int>(layerHeight));
    QImage layer = makeCanvas(QSizeF(pixels), 1);
    if (layer.isNull()) {
        return;
    }
    {
        QPainter layerPainter(&layer);
        GlyphPainter(*this, g, k, QPointF(std::round(pad.left() * k), std::round(pad.top() * k))).paint(layerPainter);
    }

    bool invertible = false;
    const QTransform fromDevice = toDevice.inverted(&invertible);
    const QPointF origin = invertible ? fromDevice.map(snapped) : layerOrigin;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(origin, QSizeF(pixels.width() / k, pixels.height() / k)), layer);
    painter.restore();
}

QImage BatteryIconView::render(QSizeF rasterSize, qreal devicePixelRatio) const
{
    return renderCanvas(rasterSize, devicePixelRatio,
                        [this](QPainter& painter, const QRectF& frame) { paint(painter, frame); });
}

QImage BatteryIconView::render(qreal devicePixelRatio) const
{
    return render(naturalRasterSize(), devicePixelRatio);
}

QSizeF BatteryIconView::naturalRasterSize() const
{
    return {std::max(0.0, std::ceil(iconWidth())) + 2, std::max(0.0, std::ceil(iconHeight())) + 2};
}
