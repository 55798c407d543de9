/*
 * Hosts a content widget in a frameless top-level window and replaces what the missing frame would
 * offer: close controls, dragging and a notice of closing. Owners connect to closing and decide
 * the window's lifetime there.
 */
#include "ui/whatsnew/FloatingPanelWindow.h"

#include "ui/kit/WindowControls.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QScreen>

using namespace kit;

namespace whatsnew {

// The size is read from the content once, so the content must have its final size before it is
// passed in. The controls are raised to lie above the content that fills the window.
FloatingPanelWindow::FloatingPanelWindow(QWidget* content, const QString& title, bool translucent)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), content_(content)
{
    setWindowTitle(title);
    if (translucent) setAttribute(Qt::WA_TranslucentBackground);
    content_->setParent(this);
    content_->move(0, 0);
    setFixedSize(content_->size());
    auto* controls = new WindowControls(this);
    controls->raise();
}

void FloatingPanelWindow::present()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // A 520 × 640 window in an available area of 1440 × 900 lands at (460, 130). Without a
        // screen the position is left alone.
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    show();
    raise();
    activateWindow();
}

void FloatingPanelWindow::closeEvent(QCloseEvent* event)
{
    Q_EMIT closing();
    QWidget::closeEvent(event);
}

void FloatingPanelWindow::mousePressEvent(QMouseEvent* event)
{
    // Remembers where inside the window the press fell. Pressed at (150, 120) in a window at (100,
    // 100), the offset is (50, 20); a move to (200, 170) puts the window at (150, 150).
    if (event->button() == Qt::LeftButton) dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
    QWidget::mousePressEvent(event);
}

void FloatingPanelWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (dragOffset_ && (event->buttons() & Qt::LeftButton)) move(event->globalPosition().toPoint() - *dragOffset_);
    QWidget::mouseMoveEvent(event);
}

void FloatingPanelWindow::mouseReleaseEvent(QMouseEvent* event)
{
    dragOffset_.reset();
    QWidget::mouseReleaseEvent(event);
}

} // namespace whatsnew
