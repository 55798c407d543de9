/*
 * Puts the helper offer in a frameless window that stays on top, and opens and closes it for the
 * controller. The presenter's show() builds a window, lays it out around the centre of a screen
 * and brings it forward; later contentChanged signals from the view lead back to layOut(). Closing
 * passes through closeEvent(), where closingQuietly_ tells the presenter's own close from one by
 * the user.
 */
#include "ui/charging/LowPowerHelperOfferWindow.h"

#include "ui/charging/LowPowerHelperNudgeView.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/WindowControls.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

using namespace charging;
using namespace kit;
namespace chargingui {

namespace {

// The screen under the mouse pointer, else the primary one; null without screens.
QScreen* screenUnderMouse()
{
    if (QScreen* screen = QGuiApplication::screenAt(QCursor::pos())) return screen;
    return QGuiApplication::primaryScreen();
}

// The window's hairline edge over its content: light inside, as dark windows have it.
class WindowEdge final : public QWidget {
public:
    // The edge covers the whole window above the view, so without this attribute it would take the
    // clicks meant for the buttons.
    explicit WindowEdge(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(withOpacity(Qt::white, 0.14), 1));
        painter.setBrush(Qt::NoBrush);
        // The pen is 1 wide and centred on the path: insetting by 0.5 keeps the line inside the
        // window, and the radius shrinks by as much, from 10 to 9.5, to stay parallel to the
        // corner.
        painter.drawPath(continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5),
                                               LowPowerHelperOfferWindow::kCornerRadius - 0.5));
    }
};

} // namespace

// A fitted height of 120 around (-100.5, 80) becomes 160, with x at -310.5 rounded to -311 and y
// at 0.
QRect lowPowerHelperOfferFrame(QSizeF fitted, QPointF centre)
{
    const int height =
        std::max(LowPowerHelperOfferWindow::kMinimumHeight, static_cast<int>(std::ceil(fitted.height())));
    const int width = LowPowerHelperNudgeView::kWidth;
    // llround rounds halves away from zero.
    const auto x = std::llround(centre.x() - width / 2.0);
    const auto y = std::llround(centre.y() - height / 2.0);
    return {static_cast<int>(x), static_cast<int>(y), width, height};
}

LowPowerHelperOfferWindow::LowPowerHelperOfferWindow(LowPowerModeController& controller, ChargingService& charging)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), controller_(controller)
{
    setObjectName(QStringLiteral("LowPowerHelperOfferWindow"));
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowTitle(QString());
    // The view prefers the dark appearance, and the window takes it from its content.
    setWindowColorScheme(this, ColorScheme::dark);

    view_ = new LowPowerHelperNudgeView(controller, charging, this);
    view_->setCornerRadius(kCornerRadius);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    setFocusProxy(view_);

    // Made after the view, so it lies above it; outside the layout, so resizeEvent() has to size
    // it.
    edge_ = new WindowEdge(this);
    auto* controls = new WindowControls(this);
    controls->raise();
    connect(view_, &LowPowerHelperNudgeView::contentChanged, this, [this] { layOut(); });
}

void LowPowerHelperOfferWindow::resizeEvent(QResizeEvent* event)
{
    edge_->setGeometry(rect());
    QWidget::resizeEvent(event);
}

void LowPowerHelperOfferWindow::layOut(std::optional<QPointF> centre)
{
    // QRectF keeps the half point of a centre at odd sizes, where QRect::center() works in whole
    // numbers.
    const QPointF keep = centre.value_or(QRectF(geometry()).center());
    const QRect frame = lowPowerHelperOfferFrame(QSizeF(LowPowerHelperNudgeView::kWidth, view_->fittedHeight()), keep);
    setFixedSize(frame.size());
    move(frame.topLeft());
}

void LowPowerHelperOfferWindow::closeQuietly()
{
    // Set first, because close() runs closeEvent() before it returns.
    closingQuietly_ = true;
    close();
}

void LowPowerHelperOfferWindow::closeEvent(QCloseEvent* event)
{
    if (!closingQuietly_) controller_.offerWindowClosedByUser();
    QWidget::closeEvent(event);
}

void LowPowerHelperOfferWindow::mousePressEvent(QMouseEvent* event)
{
    // Pressing at (130, 120) with the frame at (100, 100) stores (30, 20); mouseMoveEvent()
    // subtracts it, so the grabbed spot stays under the pointer.
    if (event->button() == Qt::LeftButton) dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
    QWidget::mousePressEvent(event);
}

void LowPowerHelperOfferWindow::mouseMoveEvent(QMouseEvent* event)
{
    // Movable by its background, as the title bar is hidden.
    if (dragOffset_ && (event->buttons() & Qt::LeftButton)) move(event->globalPosition().toPoint() - *dragOffset_);
    QWidget::mouseMoveEvent(event);
}

LowPowerHelperOfferPresenter::~LowPowerHelperOfferPresenter()
{
    close();
}

void LowPowerHelperOfferPresenter::show()
{
    // Drops a window still open without reporting it as closed by the user, so the presenter holds
    // one at most.
    close();
    auto* window = new LowPowerHelperOfferWindow(controller_, charging_);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window_ = window;
    const QScreen* screen = screenUnderMouse();
    window->layOut(screen ? std::optional<QPointF>(QRectF(screen->availableGeometry()).center()) : std::nullopt);
    window->show();
    window->raise();
    window->activateWindow();
}

void LowPowerHelperOfferPresenter::close()
{
    if (window_) window_->closeQuietly();
    // WA_DeleteOnClose deletes the window later, from the event loop, so the pointer is cleared by
    // hand for window() to give null at once.
    window_.clear();
}

} // namespace chargingui
