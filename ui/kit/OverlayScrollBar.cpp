#include "ui/kit/OverlayScrollBar.h"

#include "ui/kit/ColorScheme.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SystemColor.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <cmath>

namespace kit {

OverlayThumb overlayThumb(double track, int minimum, int maximum, int pageStep, int value, double minimumLength)
{
    const double span = static_cast<double>(maximum) - minimum;
    if (track <= 0) return {0, 0};
    if (span <= 0) return {0, track};
    const double total = span + std::max(pageStep, 0);
    const double length = std::clamp(track * std::max(pageStep, 0) / total, std::min(minimumLength, track), track);
    const double progress = std::clamp((static_cast<double>(value) - minimum) / span, 0.0, 1.0);
    return {(track - length) * progress, length};
}

int overlayThumbValue(double start, double track, int minimum, int maximum, int pageStep, double minimumLength)
{
    const double free = track - overlayThumb(track, minimum, maximum, pageStep, minimum, minimumLength).length;
    // NaN fails the comparison, so it is taken as the start.
    const double progress = free > 0 && start > 0 ? std::min(start / free, 1.0) : 0.0;
    return minimum + static_cast<int>(std::lround(progress * (static_cast<double>(maximum) - minimum)));
}

OverlayScrollBar::OverlayScrollBar(QAbstractScrollArea* area, Qt::Orientation orientation)
    : QWidget(area), bar_(orientation == Qt::Vertical ? area->verticalScrollBar() : area->horizontalScrollBar()),
      viewport_(area->viewport()), orientation_(orientation), opacity_(this)
{
    setObjectName(orientation == Qt::Vertical ? QStringLiteral("overlayScrollBarVertical")
                                              : QStringLiteral("overlayScrollBarHorizontal"));
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_Hover);
    QScrollBar* qtBar = bar();
    connect(qtBar, &QScrollBar::valueChanged, this, [this] { flash(); });
    connect(qtBar, &QScrollBar::rangeChanged, this, [this] {
        setVisible(hasRange());
        update();
    });
    viewport_->installEventFilter(this);
    place();
    setVisible(hasRange());
}

QScrollBar* OverlayScrollBar::bar() const
{
    return bar_;
}

bool OverlayScrollBar::hasRange() const
{
    return bar_ && bar_->maximum() > bar_->minimum();
}

double OverlayScrollBar::track() const
{
    return (orientation_ == Qt::Vertical ? height() : width()) - 2.0 * kInset;
}

double OverlayScrollBar::along(const QPointF& point) const
{
    return (orientation_ == Qt::Vertical ? point.y() : point.x()) - kInset;
}

QRectF OverlayScrollBar::thumbRect() const
{
    if (!hasRange()) return {};
    const QScrollBar* qtBar = bar();
    const OverlayThumb thumb =
        overlayThumb(track(), qtBar->minimum(), qtBar->maximum(), qtBar->pageStep(), qtBar->value(), kMinimumThumb);
    const double across = kStrip - kInset - kThickness;
    return orientation_ == Qt::Vertical ? QRectF(across, kInset + thumb.start, kThickness, thumb.length)
                                        : QRectF(kInset + thumb.start, across, thumb.length, kThickness);
}

void OverlayScrollBar::flash()
{
    if (!hasRange()) return;
    opacity_.set(1);
    fadeOut();
}

void OverlayScrollBar::fadeOut()
{
    if (hovered_ || dragging_) return;
    opacity_.animateTo(0, AnimationCurve::easeOut(kFade).delayed(kLinger));
}

void OverlayScrollBar::place()
{
    if (!viewport_) return;
    const QRect viewport = viewport_->geometry();
    if (orientation_ == Qt::Vertical)
        setGeometry(viewport.right() + 1 - kStrip, viewport.top(), kStrip, viewport.height());
    else
        setGeometry(viewport.left(), viewport.bottom() + 1 - kStrip, viewport.width(), kStrip);
    raise();
}

bool OverlayScrollBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == viewport_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) place();
    return QWidget::eventFilter(watched, event);
}

void OverlayScrollBar::paintEvent(QPaintEvent*)
{
    const double shown = opacity_.value();
    if (shown <= 0 || !hasRange()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = colorSchemeOf(this);
    const double ink = scheme == ColorScheme::light ? 0.35 : 0.4;
    painter.fillPath(capsulePath(thumbRect()), withOpacity(systemColor(SystemColor::label, scheme), ink * shown));
}

void OverlayScrollBar::enterEvent(QEnterEvent*)
{
    hovered_ = true;
    opacity_.animateTo(1, Motion::hoverFade());
}

void OverlayScrollBar::leaveEvent(QEvent*)
{
    hovered_ = false;
    fadeOut();
}

void OverlayScrollBar::mousePressEvent(QMouseEvent* event)
{
    if (!hasRange()) return;
    QScrollBar* qtBar = bar();
    const QRectF thumb = thumbRect();
    const double at = along(event->position());
    const double start = (orientation_ == Qt::Vertical ? thumb.top() : thumb.left()) - kInset;
    const double length = orientation_ == Qt::Vertical ? thumb.height() : thumb.width();
    // A press off the thumb centres it there, as the system's scroller does with a click beside its thumb.
    if (at < start || at > start + length)
        qtBar->setValue(overlayThumbValue(at - length / 2, track(), qtBar->minimum(), qtBar->maximum(),
                                          qtBar->pageStep(), kMinimumThumb));
    const QRectF moved = thumbRect();
    dragOffset_ = at - ((orientation_ == Qt::Vertical ? moved.top() : moved.left()) - kInset);
    dragging_ = true;
    opacity_.set(1);
}

void OverlayScrollBar::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging_) return;
    QScrollBar* qtBar = bar();
    qtBar->setValue(overlayThumbValue(along(event->position()) - dragOffset_, track(), qtBar->minimum(),
                                      qtBar->maximum(), qtBar->pageStep(), kMinimumThumb));
}

void OverlayScrollBar::mouseReleaseEvent(QMouseEvent*)
{
    dragging_ = false;
    fadeOut();
}

OverlayScrollBar* installOverlayScrollBar(QAbstractScrollArea* area, Qt::Orientation orientation)
{
    if (orientation == Qt::Vertical)
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    else
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return new OverlayScrollBar(area, orientation);
}

} // namespace kit
