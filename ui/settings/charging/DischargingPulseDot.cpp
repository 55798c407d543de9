/*
 * Draws a pulsing dot by turning one animated share, from 0 to 1, into the scale and opacity of a
 * ring around a fixed core. Showing the widget starts the endless run and hiding it resets the
 * share. Painting derives the ring from the share's current value, so no separate ring state has
 * to be kept in step.
 */
#include "ui/settings/charging/DischargingPulseDot.h"

#include "ui/kit/Animation.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/SystemColor.h"

#include <QtGui/QPainter>

using namespace kit;

namespace chargingpage {

DischargingPulseDot::DischargingPulseDot(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("dischargingPulseDot"));
    setFixedSize(kSide, kSide);
    setAttribute(Qt::WA_TranslucentBackground);
}

double DischargingPulseDot::ringScale() const
{
    return 1.0 + (kRingMaxScale - 1.0) * progress_.value();
}

double DischargingPulseDot::ringOpacity() const
{
    return kRingRestOpacity * (1.0 - progress_.value());
}

void DischargingPulseDot::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    pulsing_ = true;
    progress_.set(0);
    progress_.animateTo(1, AnimationCurve::easeOut(kPeriodSeconds).repeatForever(false));
}

void DischargingPulseDot::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Off screen the ring stands still, and a later show starts it afresh.
    pulsing_ = false;
    progress_.set(0);
}

void DischargingPulseDot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor purple = systemColor(SystemColor::purple, colorSchemeOf(this));
    const QPointF centre(kSide / 2.0, kSide / 2.0);

    // With the share at 0.5 the scale is 1.7 and the radius 4 × 1.7 = 6.8. At the end the radius
    // is 9.6, plus 0.75 for half the pen, which still fits the 11 between centre and edge.
    const double ringRadius = kDotDiameter / 2 * ringScale();
    painter.setOpacity(ringOpacity());
    painter.setPen(QPen(withOpacity(purple, 0.6), 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, ringRadius, ringRadius);

    painter.setOpacity(1);
    painter.setPen(Qt::NoPen);
    painter.setBrush(purple);
    painter.drawEllipse(centre, kDotDiameter / 2, kDotDiameter / 2);
}

} // namespace chargingpage
