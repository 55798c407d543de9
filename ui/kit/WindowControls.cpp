/*
 * Draws the three title bar discs and closes the window on a left click that both starts and ends
 * on the first. Entering and leaving only toggle the hover flag, which repaints the cross.
 */
#include "ui/kit/WindowControls.h"

#include "ui/kit/SystemColor.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

#include <utility>

namespace kit {

WindowControls::WindowControls(QWidget* window) : QWidget(window)
{
    setObjectName(QStringLiteral("windowControls"));
    // Ends 8 points past the third circle: 14 + 40 + 6 + 8 = 68 wide.
    setGeometry(0, 0, static_cast<int>(kFirstCentre + 2 * kPitch + kDiameter / 2 + 8), kTitleBarHeight);
    setMouseTracking(true);
}

void WindowControls::enterEvent(QEnterEvent*)
{
    setHovered(true);
}

void WindowControls::leaveEvent(QEvent*)
{
    setHovered(false);
}

void WindowControls::mousePressEvent(QMouseEvent* event)
{
    pressedClose_ = event->button() == Qt::LeftButton && closeRect().contains(event->position());
    // Ignoring the event lets it travel on to the parent widget.
    if (!pressedClose_) event->ignore(); // a press beside the controls moves the window
}

void WindowControls::mouseReleaseEvent(QMouseEvent* event)
{
    // The exchange clears the flag whatever the outcome, so a press dragged off the circle closes
    // nothing and leaves nothing behind for the next release.
    if (std::exchange(pressedClose_, false) && closeRect().contains(event->position())) window()->close();
}

void WindowControls::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 3; ++i) {
        const QRectF circle = rectAt(i);
        if (i == 0) {
            painter.setPen(QPen(QColor(0xE1, 0x46, 0x40), 0.5));
            painter.setBrush(QColor(0xFF, 0x5F, 0x57));
        } else {
            // Disabled: a flat grey disc.
            painter.setPen(QPen(withOpacity(Qt::white, 0.08), 0.5));
            painter.setBrush(withOpacity(Qt::white, 0.2));
        }
        // Inset by half the 0.5 pen, so the stroke stays inside the 12-point circle.
        painter.drawEllipse(circle.adjusted(0.25, 0.25, -0.25, -0.25));
    }
    if (hovered_) {
        const QRectF c = closeRect();
        const QPointF m = c.center();
        const qreal arm = 2.6;
        painter.setPen(QPen(QColor(0x4D, 0x00, 0x00, 200), 1.2, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(m + QPointF(-arm, -arm), m + QPointF(arm, arm));
        painter.drawLine(m + QPointF(-arm, arm), m + QPointF(arm, -arm));
    }
}

QRectF WindowControls::rectAt(int index)
{
    // Index 0 is centred at (14, 14) and spans 8 to 20; index 1 begins at 28.
    const QPointF centre(kFirstCentre + index * kPitch, kTitleBarHeight / 2.0);
    return {centre - QPointF(kDiameter / 2, kDiameter / 2), QSizeF(kDiameter, kDiameter)};
}

void WindowControls::setHovered(bool hovered)
{
    if (hovered_ == hovered) return;
    hovered_ = hovered;
    update();
}

} // namespace kit
