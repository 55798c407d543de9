/*
 * Paints a toast's round close control and decides which clicks hit it. The label draws at its
 * nominal size around a given centre; the button adds a scale and an opacity, which its owner sets
 * as the toast moves, and derives its widget size, its painting and its hit circle from them.
 */
#include "ui/overlays/ToastCloseButton.h"

#include "ui/kit/SymbolProvider.h"
#include "ui/kit/SystemColor.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

using namespace kit;

namespace overlays {

namespace {

constexpr double kSymbolPointSize = 12;

} // namespace

QColor ToastCloseButtonLabel::circleColor() const
{
    return withOpacity(systemColor(SystemColor::gray, ColorScheme::dark), 0.05);
}

QColor ToastCloseButtonLabel::symbolColor() const
{
    return withOpacity(Qt::white, symbolOpacity);
}

void ToastCloseButtonLabel::paint(QPainter& painter, QPointF centre) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(circleColor());
    const qreal radius = diameter / 2;
    // The circle and the symbol's box share centre and diameter, so the symbol stays centred at
    // any size.
    painter.drawEllipse(centre, radius, radius);
    const SymbolStyle style{kSymbolPointSize, FontWeight::medium, symbolColor()};
    SymbolProvider::shared().paint(painter, QRectF(centre.x() - radius, centre.y() - radius, diameter, diameter),
                                   "xmark"_sym, style);
    painter.restore();
}

ToastCloseButtonLabel toastCloseButtonLabel(qreal diameter, qreal symbolOpacity)
{
    return {diameter, symbolOpacity};
}

ToastCloseButton::ToastCloseButton(ToastCloseButtonLabel label, QWidget* parent)
    : QAbstractButton(parent), label_(label)
{
    setObjectName(QStringLiteral("closeButton"));
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    resize(sizeHint());
}

void ToastCloseButton::setContentScale(qreal scale)
{
    // An animated scale can swing below zero, which would give a negative size and a mirrored
    // label.
    scale = std::max<qreal>(scale, 0);
    if (scale == contentScale_) return;
    contentScale_ = scale;
    // The size depends on the new scale, so contentScale_ must be stored first. The resize keeps
    // the top left corner, so the owner has to move the button to keep its centre.
    resize(sizeHint());
    update();
}

void ToastCloseButton::setContentOpacity(qreal opacity)
{
    opacity = std::clamp<qreal>(opacity, 0, 1);
    if (opacity == contentOpacity_) return;
    contentOpacity_ = opacity;
    update();
}

QSize ToastCloseButton::sizeHint() const
{
    // Rounded up so that the circle is not cut: 42 × 1.05 = 44.1 gives 45. The minimum of 1 keeps
    // the widget from being empty at scale 0.
    const int side = std::max(1, static_cast<int>(std::ceil(label_.diameter * contentScale_)));
    return {side, side};
}

void ToastCloseButton::paintEvent(QPaintEvent*)
{
    if (contentOpacity_ <= 0 || contentScale_ <= 0) return;
    QPainter painter(this);
    painter.setOpacity(contentOpacity_);
    const QPointF centre = QRectF(rect()).center();
    // With the origin at the widget's middle, scaling leaves the label centred even when rounding
    // made the widget slightly larger than the circle.
    painter.translate(centre);
    painter.scale(contentScale_, contentScale_);
    label_.paint(painter, QPointF(0, 0));
}

bool ToastCloseButton::hitButton(const QPoint& position) const
{
    // A control that is fully transparent takes no clicks, as the system's views do not.
    if (contentOpacity_ <= 0) return false;
    // Measures from the middle of the pixel. At 42 points and scale 1, pixel (0, 0) is 20.5 off on
    // both axes, 840.5 against 21² = 441, and misses; pixel (0, 21) gives 420.5 and hits.
    const QPointF delta = QPointF(position) + QPointF(0.5, 0.5) - QRectF(rect()).center();
    const qreal radius = label_.diameter * contentScale_ / 2;
    return delta.x() * delta.x() + delta.y() * delta.y() <= radius * radius;
}

} // namespace overlays
