/*
 * Draws the word "Calculating" followed by three pulsing dots, at a size and opacity set from
 * outside. Each repaint works out the dots from the scheduler's clock, so no animation state is
 * kept and a late frame does not slow the pulse. A repeating timer asks for repaints while the
 * widget is shown and is cancelled when it is hidden. Layout is in unscaled units, shared by
 * naturalSize and paintEvent.
 */
#include "ui/overlays/CalculatingIndicator.h"

#include "foundation/Localized.h"
#include "ui/kit/SystemFont.h"

#include <QtCore/QTimeZone>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace kit;
using namespace foundation;

namespace overlays {

namespace {

constexpr double kFontSize = 14;
constexpr qreal kSpacing = 6;
// The three dots and two gaps take 3 × 4 + 2 × 3 = 18, which leaves 4 free at the right edge.
constexpr qreal kDotsBoxWidth = 22;
constexpr qreal kDotSide = 4;
constexpr qreal kDotSpacing = 3;
constexpr double kPeriodSeconds = 1.2;
constexpr double kPhaseStep = 0.17;

QFont indicatorFont()
{
    return systemFont(kFontSize);
}

} // namespace

double calculatingDotOpacity(int index, double seconds)
{
    const double p = seconds / kPeriodSeconds - kPhaseStep * index;
    // trunc keeps the sign, so q is negative while p is, which the sine accepts. Dot 0 reaches 1.0
    // at 0.3 seconds and 0.25 at 0.9; each next dot runs 0.17 × 1.2 = 0.204 seconds behind.
    const double q = p - std::trunc(p);
    const double v = 0.5 + 0.5 * std::sin(2 * std::numbers::pi * q);
    return 0.25 + 0.75 * v;
}

CalculatingIndicator::CalculatingIndicator(platform::Scheduler& scheduler, QColor color, QWidget* parent)
    : QWidget(parent), scheduler_(scheduler), color_(std::move(color))
{
    setObjectName(QStringLiteral("calculatingIndicator"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(sizeHint());
}

QString CalculatingIndicator::text() const
{
    return localized(QStringLiteral("Calculating"), "toast subtitle while the time left is estimated");
}

void CalculatingIndicator::setContentScale(qreal scale)
{
    // Clamped before the comparison, so a second negative value counts as no change.
    scale = std::max<qreal>(scale, 0);
    if (scale == contentScale_) return;
    contentScale_ = scale;
    resize(sizeHint());
    update();
}

void CalculatingIndicator::setContentOpacity(qreal opacity)
{
    opacity = std::clamp<qreal>(opacity, 0, 1);
    if (opacity == contentOpacity_) return;
    contentOpacity_ = opacity;
    update();
}

QSizeF CalculatingIndicator::naturalSize() const
{
    const QFontMetricsF metrics(indicatorFont());
    return {std::ceil(metrics.horizontalAdvance(text())) + kSpacing + kDotsBoxWidth, std::ceil(metrics.height())};
}

std::array<double, 3> CalculatingIndicator::dotOpacities() const
{
    // Read once, so the three dots belong to the same instant.
    const double t = nowSeconds();
    return {calculatingDotOpacity(0, t), calculatingDotOpacity(1, t), calculatingDotOpacity(2, t)};
}

QSize CalculatingIndicator::sizeHint() const
{
    const QSizeF size = naturalSize() * contentScale_;
    // Rounded up so that scaled content is not cut off: a width of 97 at scale 0.5 gives 49. At
    // scale 0 the widget stays 1 by 1 and paintEvent draws nothing.
    return {std::max(1, static_cast<int>(std::ceil(size.width()))),
            std::max(1, static_cast<int>(std::ceil(size.height())))};
}

double CalculatingIndicator::nowSeconds() const
{
    return secondsSinceReferenceDate(scheduler_.now());
}

void CalculatingIndicator::paintEvent(QPaintEvent*)
{
    if (contentOpacity_ <= 0 || contentScale_ <= 0) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setOpacity(contentOpacity_);
    painter.scale(contentScale_, contentScale_);

    const QSizeF natural = naturalSize();
    const QFont font = indicatorFont();
    const QFontMetricsF metrics(font);
    const QString label = text();
    const qreal textWidth = std::ceil(metrics.horizontalAdvance(label));
    painter.setFont(font);
    painter.setPen(color_);
    painter.drawText(QRectF(0, 0, textWidth, natural.height()), Qt::AlignLeft | Qt::AlignVCenter, label);

    painter.setPen(Qt::NoPen);
    const std::array<double, 3> opacities = dotOpacities();
    const qreal y = (natural.height() - kDotSide) / 2;
    qreal x = textWidth + kSpacing;
    for (double opacity : opacities) {
        QColor dot = color_;
        // The pulse multiplies the colour's own alpha, and the painter's opacity applies on top.
        dot.setAlphaF(static_cast<float>(color_.alphaF() * opacity));
        painter.setBrush(dot);
        painter.drawEllipse(QRectF(x, y, kDotSide, kDotSide));
        x += kDotSide + kDotSpacing;
    }
}

void CalculatingIndicator::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    redraw_ = scheduler_.scheduleRepeating(kRedrawInterval, [this] { update(); });
}

void CalculatingIndicator::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    redraw_.cancel();
}

} // namespace overlays
