#include "ui/kit/ModernSlider.h"

#include "ui/kit/ColorScheme.h"
#include "ui/kit/ShapePath.h"

#include <QtCore/QPointer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

namespace kit {

namespace {

constexpr double kHeight = 20;
constexpr double kTrackHeight = 6;
constexpr double kTrackRadius = 3;
constexpr double kThumb = 18;
constexpr double kRingWidth = 2;

} // namespace

double modernSliderValue(double x, double width, double lower, double upper, double step)
{
    double fraction = x / width;
    // NaN fails every comparison, so it is caught by the negated test.
    if (!(fraction >= 0)) fraction = 0;
    if (fraction > 1) fraction = 1;
    const double raw = lower + (upper - lower) * fraction;
    // std::round takes halves away from zero.
    const double stepped = step > 0 ? std::round(raw / step) * step : raw;
    return std::clamp(stepped, lower, upper);
}

double modernSliderFraction(double value, double lower, double upper)
{
    const double span = upper - lower;
    return span > 0 ? (value - lower) / span : 0;
}

ModernSlider::ModernSlider(Binding binding, double lower, double upper, double step, SystemColor color, QWidget* parent)
    : QWidget(parent), binding_(std::move(binding)), lower_(lower), upper_(upper), step_(step), color_(color)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(static_cast<int>(kHeight));
}

double ModernSlider::value() const
{
    return binding_.get ? binding_.get() : lower_;
}

void ModernSlider::deliverAt(double x)
{
    const double value = modernSliderValue(x, width(), lower_, upper_, step_);
    // A write may make the owner rebuild its views, this slider among them.
    const QPointer<ModernSlider> self(this);
    if (binding_.set) binding_.set(value);
    if (self) update();
}

QSize ModernSlider::sizeHint() const
{
    return {200, static_cast<int>(kHeight)};
}

QSize ModernSlider::minimumSizeHint() const
{
    return {static_cast<int>(kThumb), static_cast<int>(kHeight)};
}

void ModernSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = colorSchemeOf(this);
    const QColor tint = systemColor(color_, scheme);
    const double w = width();
    const double f = modernSliderFraction(value(), lower_, upper_);
    const double midY = height() / 2.0;

    const QRectF track(0, midY - kTrackHeight / 2, w, kTrackHeight);
    painter.fillPath(continuousRoundedRect(track, kTrackRadius),
                     withOpacity(systemColor(SystemColor::secondaryLabel, scheme), 0.2));
    const QRectF filled(0, track.top(), std::max(0.0, w * f), kTrackHeight);
    if (filled.width() > 0)
        painter.fillPath(continuousRoundedRect(filled, kTrackRadius),
                         standardGradient(tint, filled.topLeft(), filled.bottomLeft()));

    const QRectF thumb((w - kThumb) * f, midY - kThumb / 2, kThumb, kThumb);
    // The shadow: black at 20 %, 1 pt down, softened by a slightly larger disc beneath.
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(Qt::black, 0.1));
    painter.drawEllipse(thumb.translated(0, 1).adjusted(-1, -1, 1, 1));
    painter.setBrush(withOpacity(Qt::black, 0.2));
    painter.drawEllipse(thumb.translated(0, 1));
    painter.setBrush(Qt::white);
    painter.drawEllipse(thumb);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(tint, kRingWidth));
    painter.drawEllipse(thumb.adjusted(kRingWidth / 2, kRingWidth / 2, -kRingWidth / 2, -kRingWidth / 2));
}

void ModernSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    dragging_ = true;
    deliverAt(event->position().x());
}

void ModernSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging_) return QWidget::mouseMoveEvent(event);
    deliverAt(event->position().x());
}

void ModernSlider::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) dragging_ = false;
    QWidget::mouseReleaseEvent(event);
}

} // namespace kit
