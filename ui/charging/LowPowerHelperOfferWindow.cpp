#include "ui/charging/LowPowerHelperOfferWindow.h"

#include "ui/charging/LowPowerHelperOfferView.h"
#include "ui/kit/Card.h"
#include "ui/kit/SymbolProvider.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace {

// The screen under the mouse pointer, else the primary one; null without screens.
QScreen* screenUnderMouse()
{
    if (QScreen* screen = QGuiApplication::screenAt(QCursor::pos())) return screen;
    return QGuiApplication::primaryScreen();
}

} // namespace

LowPowerHelperOfferWindow::LowPowerHelperOfferWindow(LowPowerModeController& controller, ChargingService& charging)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), controller_(controller)
{
    setObjectName(QStringLiteral("LowPowerHelperOfferWindow"));
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowTitle(QString());

    Card::Style style;
    style.cornerRadius = 14;
    style.material = VisualEffectMaterial::hudWindow;
    style.padding = QMargins();
    card_ = new Card(style, this);
    view_ = new LowPowerHelperOfferView(controller, charging, card_);
    card_->contentLayout()->addWidget(view_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(card_);

    auto* closeButton = new QToolButton(this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setAutoRaise(true);
    closeButton->setIcon(QIcon(SymbolProvider::shared().pixmap("xmark"_sym, {11, FontWeight::bold, Qt::gray}, 2)));
    closeButton->setGeometry(10, 8, 22, 22);
    connect(closeButton, &QToolButton::clicked, this, &QWidget::close);

    connect(view_, &LowPowerHelperOfferView::contentChanged, this, [this] { layOut(); });
}

void LowPowerHelperOfferWindow::layOut(std::optional<QPointF> centre)
{
    const QPointF keep = centre.value_or(QRectF(geometry()).center());
    const QRect frame = lowPowerHelperOfferFrame(QSizeF(LowPowerHelperOfferView::kWidth, view_->fittedHeight()), keep);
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
