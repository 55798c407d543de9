/*
 * Paints a still battery toast at full size and as a pill at 0.4 of that size, with the same
 * painting functions behind both. Each widget packs its values into a ToastFace, and
 * scaledToastLook works out symbol, texts, colours and shadow from them anew at every paint, so no
 * look is cached that could go stale. Shadow and body are separate passes, shadow first, because
 * the body is clipped to its capsule. The full toast paints both inside its margin, while the
 * pill's paint event draws the body alone and leaves the shadow to the caller of paintShadow.
 */
#include "ui/settings/alerts/ScaledToast.h"

#include "foundation/Localized.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"
#include "ui/kit/VisualEffectView.h"
#include "ui/overlays/BatteryGradientBorder.h"
#include "ui/overlays/OverlayWindow.h"
#include "ui/overlays/ToastPreview.h"
#include "ui/overlays/ToastRules.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

using namespace overlays;
using namespace kit;
using namespace foundation;
using namespace battery;

namespace alertspage {

namespace {

// Leaves the level border a 324 × 74 rectangle inside the 340 × 90 frame.
constexpr qreal kBorderInset = 8;
// With the vertical inset below, the row of symbol and texts gets 284 × 50 of the 340 × 90 frame.
constexpr qreal kRowInsetX = 28;
constexpr qreal kRowInsetY = 20;
constexpr qreal kRowSpacing = 20;
constexpr qreal kTitleSpacing = 4;
constexpr double kSymbolPointSize = 28;
constexpr QPointF kShadowOffset{0, 5};

// Asks for the dark variant outright instead of the application's scheme, so the red matches the
// dark capsule under it.
QColor red()
{
    return systemColor(SystemColor::red, ColorScheme::dark);
}

// What a still toast draws from; the rest of its fields are carried along only.
struct ToastFace {
    std::int64_t level = 0;
    bool isCharging = false;
    QColor alertColor;
    AlertType alertType = AlertType::lowBattery;

    // Works the whole look out again on every call, which is why paintBody keeps one copy for its
    // pass.
    ScaledToastLook look() const { return scaledToastLook(level, isCharging, alertColor, alertType); }
};

void paintFaceShadow(QPainter& painter, const QRectF& frame, const ToastFace& face)
{
    paintShadow(painter, capsulePath(frame), face.look().shadow);
}

// One line at its natural width, cut short only when the row has no room for it.
void drawLine(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font, const QColor& color)
{
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QFontMetricsF(font).elidedText(text, Qt::ElideRight, rect.width()));
}

// Layers go bottom to top: material, black tint, level border, then symbol and texts. The clip and
// render hints are undone by the restore at the end, so a caller's painter comes back as it was.
void paintBody(QPainter& painter, const QRectF& frame, const ToastFace& face)
{
    const ScaledToastLook look = face.look();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    // The toast is always dark, whatever the page around the copy.
    const QPainterPath capsule = capsulePath(frame);
    // Nothing of the body leaves its capsule: under the copy's scale the level border's glow and round caps reach
    // past the capsule's edge (a fleck beside the pill, the level arc over its end). The shadow is drawn apart.
    painter.setClipPath(capsule, Qt::IntersectClip);
    paintMaterial(painter, capsule, VisualEffectMaterial::regular, VisualEffectBlendingMode::withinWindow,
                  ColorScheme::dark);
    painter.fillPath(capsule, withOpacity(Qt::black, 0.15));

    // Both animation values stay at their starting 0: the still copy shows the level's fill without the sweep.
    BatteryGradientBorderModel border;
    border.percentage = face.level;
    border.isCharging = face.isCharging;
    border.alertColor = face.alertColor;
    paintBatteryGradientBorder(painter, frame.adjusted(kBorderInset, kBorderInset, -kBorderInset, -kBorderInset),
                               border);

    const QRectF row = frame.adjusted(kRowInsetX, kRowInsetY, -kRowInsetX, -kRowInsetY);
    const SymbolStyle symbolStyle{kSymbolPointSize, FontWeight::bold, look.symbolColor};
    const QSizeF symbolSize = SymbolProvider::shared().naturalSize(look.symbol, symbolStyle);
    // The symbol keeps its natural size at the row's left edge, and the texts start after its real
    // width. A symbol 40 wide in a frame at the origin spans 28 to 68, so the column starts at 88
    // and has 224 left up to the row's end at 312.
    const QRectF symbolRect(QPointF(row.left(), row.center().y() - symbolSize.height() / 2), symbolSize);
    SymbolProvider::shared().paint(painter, symbolRect, look.symbol, symbolStyle);

    const QFont titleFont = systemFont(20, FontWeight::bold);
    const QFont subtitleFont = systemFont(14);
    const qreal titleHeight = std::ceil(QFontMetricsF(titleFont).height());
    const qreal subtitleHeight = std::ceil(QFontMetricsF(subtitleFont).height());
    const qreal columnLeft = symbolRect.right() + kRowSpacing;
    // A symbol wide enough to push the column past the row's end would give a negative width; it
    // becomes 0 instead.
    const qreal columnWidth = std::max<qreal>(row.right() - columnLeft, 0);
    // Both lines and their gap are centred as one block. With heights of 24 and 17 the block is 45
    // high, so in a frame at the origin it starts at 45 − 22.5 = 22.5.
    const qreal columnTop = row.center().y() - (titleHeight + kTitleSpacing + subtitleHeight) / 2;
    drawLine(painter, QRectF(columnLeft, columnTop, columnWidth, titleHeight), look.title, titleFont, look.titleColor);
    drawLine(painter, QRectF(columnLeft, columnTop + titleHeight + kTitleSpacing, columnWidth, subtitleHeight),
             look.subtitle, subtitleFont, look.subtitleColor);
    painter.restore();
}

// The level, colour and type come from the alert, but the charging state is the caller's, as the
// alert is not asked for it.
ToastFace pillFace(const BatteryAlert& alert, bool isCharging)
{
    return {alert.percentage, isCharging, OverlayWindow::platformColor(alert.color), alert.type};
}

// The painter set so that the 340 × 90 toast frame at the origin lands on `pillFrame`, scaled about its centre.
void scaleIntoPill(QPainter& painter, const QRectF& pillFrame)
{
    // The painter applies the last call first: the toast's centre moves to the origin, is scaled
    // there, then moves to the pill's centre. For a pill at the origin the toast corner (0, 0)
    // goes to (−170, −45), then (−68, −18), then (0, 0). Another order would scale the offsets too
    // and misplace the pill.
    painter.translate(pillFrame.center());
    painter.scale(CompactAlertPill::kScale, CompactAlertPill::kScale);
    painter.translate(-ScaledToast::kSize.width() / 2, -ScaledToast::kSize.height() / 2);
}

} // namespace

ScaledToastLook scaledToastLook(std::int64_t level, bool isCharging, const QColor& alertColor, AlertType alertType)
{
    ScaledToastLook look;
    look.isCritical = isCriticalToast(level, isCharging);
    if (isCharging) {
        look.symbol = "bolt.fill"_sym;
        look.symbolColor = alertColor;
        look.titleColor = alertColor;
    } else {
        look.symbol = batterySymbolForLevel(level);
        // The red starts at 4: a discharging toast at 4 has a red symbol and title, at 5 the
        // symbol takes the alert's colour and the title is white. Charging skips this test,
        // whatever the level.
        look.symbolColor = level <= 4 ? red() : alertColor;
        look.titleColor = level <= 4 ? red() : QColor(Qt::white);
    }
    // The wording follows the alert type, not the charging state: a charged alert at 80 reads "80%
    // Charged", and any other type reads "Remaining" even while charging.
    look.title = alertType == AlertType::charged
                     ? formatLocalized(localized(QStringLiteral("%lld%% Charged"),
                                                 "Toast title for charged alert, e.g. '80% Charged'"),
                                       {level})
                     : formatLocalized(localized(QStringLiteral("%lld%% Remaining"),
                                                 "Toast title for low battery, e.g. '15% Remaining'"),
                                       {level});
    if (look.isCritical) {
        // Shown as written: this line has no entry in the tables.
        look.subtitle = QStringLiteral("Connect charger immediately");
        look.subtitleColor = withOpacity(red(), 0.8);
        look.shadow = {withOpacity(red(), 0.3), 18, kShadowOffset};
    } else {
        look.subtitle = ToastPreview::timeRemainingText(level, isCharging);
        look.subtitleColor = withOpacity(Qt::white, 0.75);
        look.shadow = isCharging ? ShadowStyle{withOpacity(alertColor, 0.3), 15, kShadowOffset}
                                 : ShadowStyle{withOpacity(Qt::black, 0.2), 15, kShadowOffset};
    }
    return look;
}

ScaledToast::ScaledToast(std::int64_t level, bool isCharging, bool isCentered, QColor alertColor, AlertType alertType,
                         QWidget* parent)
    : QWidget(parent), level_(level), isCharging_(isCharging), isCentered_(isCentered),
      alertColor_(std::move(alertColor)), alertType_(alertType)
{
    setObjectName(QStringLiteral("scaledToast"));
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(sizeHint());
}

ScaledToastLook ScaledToast::look() const
{
    return scaledToastLook(level_, isCharging_, alertColor_, alertType_);
}

QRectF ScaledToast::frameRect() const
{
    // Sets the frame in by the shadow margin, from (24, 24) to (364, 114), so the shadow has room
    // within the widget.
    return {QPointF(kShadowMargin, kShadowMargin), kSize};
}

void ScaledToast::paintInto(QPainter& painter, const QRectF& frame) const
{
    paintShadowInto(painter, frame);
    paintBodyInto(painter, frame);
}

void ScaledToast::paintShadowInto(QPainter& painter, const QRectF& frame) const
{
    paintFaceShadow(painter, frame, ToastFace{level_, isCharging_, alertColor_, alertType_});
}

void ScaledToast::paintBodyInto(QPainter& painter, const QRectF& frame) const
{
    paintBody(painter, frame, ToastFace{level_, isCharging_, alertColor_, alertType_});
}

QSize ScaledToast::sizeHint() const
{
    // 340 × 90 plus 24 on each side gives 388 × 138, which the constructor also fixes as the
    // widget's size.
    return {static_cast<int>(kSize.width()) + 2 * kShadowMargin, static_cast<int>(kSize.height()) + 2 * kShadowMargin};
}

void ScaledToast::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintInto(painter, frameRect());
}

CompactAlertPill::CompactAlertPill(const BatteryAlert& alert, bool isCharging, QWidget* parent)
    : QWidget(parent), alert_(alert), isCharging_(isCharging)
{
    setObjectName(QStringLiteral("compactAlertPill"));
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(kSize);
}

ScaledToastLook CompactAlertPill::look() const
{
    return pillFace(alert_, isCharging_).look();
}

// Works on the caller's painter, so the scaling is saved and restored around the drawing and does
// not shift what the caller paints next.
void CompactAlertPill::paintShadow(QPainter& painter, const QRectF& pillFrame) const
{
    painter.save();
    scaleIntoPill(painter, pillFrame);
    paintFaceShadow(painter, QRectF(QPointF(0, 0), ScaledToast::kSize), pillFace(alert_, isCharging_));
    painter.restore();
}

void CompactAlertPill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The widget is fixed at 136 × 36, exactly 0.4 of the toast's frame, so the scaled body fills
    // it from edge to edge.
    scaleIntoPill(painter, QRectF(rect()));
    paintBody(painter, QRectF(QPointF(0, 0), ScaledToast::kSize), pillFace(alert_, isCharging_));
}

} // namespace alertspage
