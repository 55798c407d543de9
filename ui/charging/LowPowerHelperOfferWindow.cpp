#include "ui/charging/LowPowerHelperOfferWindow.h"

#include "ui/charging/LowPowerHelperNudgeView.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SystemColor.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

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
    explicit WindowEdge(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(withOpacity(Qt::white, 0.14), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5),
                                               LowPowerHelperOfferWindow::kCornerRadius - 0.5));
    }
};

// The close, minimise and zoom controls of a titled window, drawn as the system does: 12-point circles 8 points
// apart in the 28-point title bar; only close is enabled here, and its cross shows while the pointer is over the
// group.
class WindowControls final : public QWidget {
public:
    static constexpr qreal kDiameter = 12;
    static constexpr qreal kFirstCentre = 14;
    static constexpr qreal kPitch = 20;
    static constexpr int kTitleBarHeight = 28;

    explicit WindowControls(QWidget* window) : QWidget(window)
    {
        setObjectName(QStringLiteral("windowControls"));
        setGeometry(0, 0, static_cast<int>(kFirstCentre + 2 * kPitch + kDiameter / 2 + 8), kTitleBarHeight);
        setMouseTracking(true);
    }

protected:
    void enterEvent(QEnterEvent*) override { setHovered(true); }
    void leaveEvent(QEvent*) override { setHovered(false); }
    void mousePressEvent(QMouseEvent* event) override
    {
        pressedClose_ = event->button() == Qt::LeftButton && closeRect().contains(event->position());
        if (!pressedClose_) event->ignore(); // a press beside the controls moves the window
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (std::exchange(pressedClose_, false) && closeRect().contains(event->position())) window()->close();
    }
    void paintEvent(QPaintEvent*) override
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

private:
    static QRectF rectAt(int index)
    {
        const QPointF centre(kFirstCentre + index * kPitch, kTitleBarHeight / 2.0);
        return {centre - QPointF(kDiameter / 2, kDiameter / 2), QSizeF(kDiameter, kDiameter)};
    }
    static QRectF closeRect() { return rectAt(0); }
    void setHovered(bool hovered)
    {
        if (hovered_ == hovered) return;
        hovered_ = hovered;
        update();
    }

    bool hovered_ = false;
    bool pressedClose_ = false;
};

} // namespace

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
    const QPointF keep = centre.value_or(QRectF(geometry()).center());
    const QRect frame = lowPowerHelperOfferFrame(QSizeF(LowPowerHelperNudgeView::kWidth, view_->fittedHeight()), keep);
    setFixedSize(frame.size());
    move(frame.topLeft());
}

void LowPowerHelperOfferWindow::closeQuietly()
{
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
    window_.clear();
}
