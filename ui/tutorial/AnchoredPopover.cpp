/*
 * Shows a content widget in a frameless popup whose rounded body and arrow are painted here.
 * present() runs place(), which measures the content, picks the side of the anchor and stores
 * arrowOnTop_ and arrowX_; paintEvent draws from those two values, so placement comes before
 * showing. hideEvent and the destructor share closedSent_, so closed() goes out once.
 */
#include "ui/tutorial/AnchoredPopover.h"

#include "ui/kit/ColorScheme.h"
#include "ui/kit/ShapeEffects.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/VisualEffectView.h"

#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace {

// Room kept around the body for the shadow.
constexpr int kShadowMargin = 12;
// The arrow never sits on the rounded corners.
constexpr qreal kArrowCornerClearance = AnchoredPopover::kCornerRadius + AnchoredPopover::kArrowWidth / 2.0;

} // namespace

AnchoredPopover::AnchoredPopover(QWidget* content, QWidget* anchor)
    : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint), content_(content),
      anchor_(anchor)
{
    setObjectName(QStringLiteral("AnchoredPopover"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowColorScheme(this, ColorScheme::dark);
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    content_->setParent(this);
    layout->addWidget(content_);
}

AnchoredPopover::~AnchoredPopover()
{
    // A popover deleted while open does not reach this class's hideEvent, so the signal is sent
    // from here.
    if (!closedSent_) {
        closedSent_ = true;
        Q_EMIT closed();
    }
}

void AnchoredPopover::present()
{
    place();
    show();
}

void AnchoredPopover::place()
{
    ensurePolished();
    // The arrow edge is decided before the size, as it moves the content by the arrow's height.
    auto margins = [this] {
        return QMargins(kShadowMargin, kShadowMargin + (arrowOnTop_ ? kArrowHeight : 0), kShadowMargin,
                        kShadowMargin + (arrowOnTop_ ? 0 : kArrowHeight));
    };
    layout()->setContentsMargins(margins());
    // The height is the same for both arrow sides, as margins() adds kArrowHeight once either way,
    // so this measure serves the choice below.
    adjustSize();
    arrowX_ = width() / 2.0;
    if (!anchor_) return;

    const QRect anchorRect(anchor_->mapToGlobal(QPoint(0, 0)), anchor_->size());
    const QScreen* screen = anchor_->screen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1 << 14, 1 << 14);
    const QSize body = size();
    // Below is taken when the whole window fits there, lower shadow included, and also when
    // neither side has room. A window 233 high under an anchor ending at row 100 ends at 100 + 233
    // - 12 = 321.
    arrowOnTop_ = anchorRect.bottom() + body.height() - kShadowMargin <= available.bottom() ||
                  anchorRect.top() - body.height() + kShadowMargin < available.top();
    layout()->setContentsMargins(margins());
    adjustSize();

    const int anchorCenter = anchorRect.center().x();
    int x = anchorCenter - width() / 2;
    // The inner max keeps the upper bound from falling under the lower one when the window is
    // wider than the screen, which std::clamp does not allow; the left edge then wins.
    x = std::clamp(x, available.left(), std::max(available.left(), available.right() - width() + 1));
    const int y = arrowOnTop_ ? anchorRect.bottom() + 1 - kShadowMargin : anchorRect.top() - height() + kShadowMargin;
    move(x, y);
    const qreal bodyLeft = kShadowMargin + kArrowCornerClearance;
    const qreal bodyRight = width() - kShadowMargin - kArrowCornerClearance;
    // The arrow keeps pointing at the anchor when the window was pushed sideways, up to the
    // corners: with the window at x 0 and the anchor's centre at 20, it stops at 12 + 19 = 31.
    arrowX_ = std::clamp<qreal>(anchorCenter - x, bodyLeft, std::max(bodyLeft, bodyRight));
}

void AnchoredPopover::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF all = QRectF(rect()).adjusted(kShadowMargin, kShadowMargin, -kShadowMargin, -kShadowMargin);
    const QRectF body = arrowOnTop_ ? all.adjusted(0, kArrowHeight, 0, 0) : all.adjusted(0, 0, 0, -kArrowHeight);
    QPainterPath shape = continuousRoundedRect(body, kCornerRadius);
    QPainterPath arrow;
    // The arrow's base reaches one point into the body, so the union gives one outline for the
    // shadow, fill and stroke.
    const qreal base = arrowOnTop_ ? body.top() + 1 : body.bottom() - 1;
    const qreal tip = arrowOnTop_ ? all.top() : all.bottom();
    arrow.moveTo(arrowX_ - kArrowWidth / 2.0, base);
    arrow.lineTo(arrowX_, tip);
    arrow.lineTo(arrowX_ + kArrowWidth / 2.0, base);
    arrow.closeSubpath();
    shape = shape.united(arrow);

    paintShadow(painter, shape, ShadowStyle{QColor(0, 0, 0, 90), 12, QPointF(0, 3)});
    paintMaterial(painter, shape, VisualEffectMaterial::popover, VisualEffectBlendingMode::behindWindow,
                  ColorScheme::dark);
    strokePath(painter, shape, withOpacity(Qt::white, 0.12), 1);
}

void AnchoredPopover::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A popup hides when the user clicks elsewhere; that closes it for good.
    if (!closedSent_) {
        // Set before the signal, so a slot that closes the popover does not make it go out again.
        closedSent_ = true;
        Q_EMIT closed();
    }
    close();
}
