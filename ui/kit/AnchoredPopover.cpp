/*
 * Shows a content widget in a frameless popup whose arrow points at an anchor, and fades out a
 * picture of it after it closes. present() calls place(), which settles the arrow's side, the
 * size, the position and arrowAt_. margins(), shape() and arrowTip() read that same state, so
 * layout, outline and closing animation agree on where the arrow is. Closing goes through
 * hideEvent(), which leaves the afterimage, reports closed() and then closes the window.
 */
#include "ui/kit/AnchoredPopover.h"

#include "ui/kit/AnimationClock.h"
#include "ui/kit/ShapeEffects.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/VisualEffectView.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace kit {

namespace {

// The arrow never sits on the rounded corners.
constexpr qreal kArrowCornerClearance = AnchoredPopover::kCornerRadius + AnchoredPopover::kArrowWidth / 2.0;

// What stays of a closed popover while it fades: its picture, drawn smaller towards the arrow's tip and fainter
// until it is gone, then the window deletes itself. A tooltip-type window: it never takes focus, stays above
// the window it belongs to and lets every click through.
class PopoverAfterimage final : public QWidget {
public:
    // Shows itself and starts fading at once, so the caller need not keep a pointer. The starting
    // opacity is the popover's own at that moment: one dismissed at 0.4 while still appearing
    // fades from 0.4 instead of flashing to full.
    PopoverAfterimage(const QPixmap& picture, const QRect& geometry, QPointF tip, double opacity, QWidget* parent)
        : QWidget(parent,
                  Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput | Qt::NoDropShadowWindowHint),
          picture_(picture), tip_(tip), shown_(this, opacity)
    {
        setObjectName(QStringLiteral("popoverAfterimage"));
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_DeleteOnClose);
        setGeometry(geometry);
        show();
        shown_.animateTo(0, AnchoredPopover::closeCurve(), [this] { close(); });
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setOpacity(std::clamp(shown_.value(), 0.0, 1.0));
        // At 1 the picture has its full size, at 0 it is kClosedScale of it, and at 0.5 it is
        // halfway between the two.
        const qreal scale = AnchoredPopover::kClosedScale + (1 - AnchoredPopover::kClosedScale) * shown_.value();
        // Moving the tip to the origin, scaling and moving back keeps the tip in place while the
        // rest shrinks towards it.
        painter.translate(tip_);
        painter.scale(scale, scale);
        painter.translate(-tip_);
        painter.drawPixmap(QPointF(0, 0), picture_);
    }

private:
    QPixmap picture_;
    QPointF tip_;
    // The opacity, 1 … 0; the scale follows it.
    AnimatedValue shown_;
};

} // namespace

AnchoredPopover::AnchoredPopover(QWidget* content, QWidget* anchor, ArrowEdge edge, std::optional<ColorScheme> scheme)
    : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint), content_(content),
      anchor_(anchor), edge_(edge), scheme_(scheme.value_or(colorSchemeOf(anchor)))
{
    setObjectName(QStringLiteral("AnchoredPopover"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowColorScheme(this, scheme_);
    auto* layout = new QVBoxLayout(this);
    // The window takes its size from the layout, so the content and the margins alone decide it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    content_->setParent(this);
    layout->addWidget(content_);
}

AnchoredPopover::~AnchoredPopover()
{
    // Covers a popover destroyed without being hidden; after hideEvent() this does nothing.
    sendClosed();
}

void AnchoredPopover::present()
{
    place();
    // Set before show(), so no opaque frame appears ahead of the fade-in.
    if (animationDurationFactor() > 0) setWindowOpacity(0);
    show();
    animateProperty(this, "windowOpacity", 1.0, presentCurve());
}

// Reserves room for the shadow on all sides and for the arrow on its own side. The result depends
// on arrowOnTop_, so the layout needs it again whenever that changes.
QMargins AnchoredPopover::margins() const
{
    const int arrow = kArrowHeight;
    if (edge_ == ArrowEdge::leading) return {kShadowMargin + arrow, kShadowMargin, kShadowMargin, kShadowMargin};
    return {kShadowMargin, kShadowMargin + (arrowOnTop_ ? arrow : 0), kShadowMargin,
            kShadowMargin + (arrowOnTop_ ? 0 : arrow)};
}

void AnchoredPopover::place()
{
    // Applies the style first, as fonts and paddings affect the size measured below.
    ensurePolished();
    // The arrow edge is decided before the size, as it moves the content by the arrow's height.
    layout()->setContentsMargins(margins());
    layout()->activate();
    adjustSize();
    // The centre is the arrow's position when there is no anchor to aim at.
    arrowAt_ = (edge_ == ArrowEdge::leading ? height() : width()) / 2.0;
    if (!anchor_) {
        update();
        return;
    }

    const QRect anchorRect(anchor_->mapToGlobal(QPoint(0, 0)), anchor_->size());
    const QScreen* screen = anchor_->screen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1 << 14, 1 << 14);

    if (edge_ == ArrowEdge::leading) {
        const int anchorCenter = anchorRect.center().y();
        int y = anchorCenter - height() / 2;
        // The inner max keeps the upper bound from falling below the lower one, which std::clamp
        // does not allow. On a screen from 0 to 799 a height of 300 gives an upper bound of 500; a
        // height of 900 would give -100, so it becomes 0 and the popover is pinned to the top.
        y = std::clamp(y, available.top(), std::max(available.top(), available.bottom() - height() + 1));
        // QRect::right() is the last pixel inside, hence the + 1. Subtracting the shadow margin
        // brings the arrow's tip, not the window's edge, up to the anchor.
        move(anchorRect.right() + 1 - kShadowMargin, y);
        const qreal bodyTop = kShadowMargin + kArrowCornerClearance;
        const qreal bodyBottom = height() - kShadowMargin - kArrowCornerClearance;
        // When the screen edge has shifted the window, the arrow still aims at the anchor's
        // centre, as far as the rounded corners permit.
        arrowAt_ = std::clamp<qreal>(anchorCenter - y, bodyTop, std::max(bodyTop, bodyBottom));
        update();
        return;
    }

    if (edge_ == ArrowEdge::topOrBottom) {
        const QSize body = size();
        // Goes below the anchor if it fits there, or if it fits on neither side. The height is the
        // same both ways because the arrow's share just changes margins. With a 20 px shadow
        // margin, a height of 200, a screen from 0 to 799 and an anchor from 700 to 719, below
        // would reach 899 while above starts at 520, so it goes above.
        arrowOnTop_ = anchorRect.bottom() + body.height() - kShadowMargin <= available.bottom() ||
                      anchorRect.top() - body.height() + kShadowMargin < available.top();
        layout()->setContentsMargins(margins());
        layout()->activate();
        adjustSize();
    }

    const int anchorCenter = anchorRect.center().x();
    int x = anchorCenter - width() / 2;
    x = std::clamp(x, available.left(), std::max(available.left(), available.right() - width() + 1));
    const int y = arrowOnTop_ ? anchorRect.bottom() + 1 - kShadowMargin : anchorRect.top() - height() + kShadowMargin;
    move(x, y);
    const qreal bodyLeft = kShadowMargin + kArrowCornerClearance;
    const qreal bodyRight = width() - kShadowMargin - kArrowCornerClearance;
    arrowAt_ = std::clamp<qreal>(anchorCenter - x, bodyLeft, std::max(bodyLeft, bodyRight));
    update();
}

QPainterPath AnchoredPopover::shape() const
{
    const QRectF all = QRectF(rect()).adjusted(kShadowMargin, kShadowMargin, -kShadowMargin, -kShadowMargin);
    const qreal half = kArrowWidth / 2.0;
    QPainterPath arrow;
    QRectF body;
    if (edge_ == ArrowEdge::leading) {
        body = all.adjusted(kArrowHeight, 0, 0, 0);
        // The base lies one pixel inside the body, so the two shapes overlap and unite without a
        // seam.
        const qreal base = body.left() + 1;
        const qreal tip = all.left();
        arrow.moveTo(base, arrowAt_ - half);
        arrow.quadTo(tip + 1, arrowAt_ - 2, tip, arrowAt_);
        arrow.quadTo(tip + 1, arrowAt_ + 2, base, arrowAt_ + half);
    } else {
        body = arrowOnTop_ ? all.adjusted(0, kArrowHeight, 0, 0) : all.adjusted(0, 0, 0, -kArrowHeight);
        const qreal base = arrowOnTop_ ? body.top() + 1 : body.bottom() - 1;
        const qreal tip = arrowOnTop_ ? all.top() : all.bottom();
        const qreal inward = arrowOnTop_ ? 1 : -1;
        arrow.moveTo(arrowAt_ - half, base);
        arrow.quadTo(arrowAt_ - 2, tip + inward, arrowAt_, tip);
        arrow.quadTo(arrowAt_ + 2, tip + inward, arrowAt_ + half, base);
    }
    arrow.closeSubpath();
    return continuousRoundedRect(body, kCornerRadius).united(arrow);
}

void AnchoredPopover::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath path = shape();
    const bool dark = scheme_ == ColorScheme::dark;
    // Painted back to front: the shadow, the material over it, then the outline.
    paintShadow(painter, path, ShadowStyle{QColor(0, 0, 0, dark ? 120 : 70), 16, QPointF(0, 4)});
    paintMaterial(painter, path, VisualEffectMaterial::popover, VisualEffectBlendingMode::behindWindow, scheme_);
    strokePath(painter, path, dark ? withOpacity(Qt::white, 0.16) : withOpacity(Qt::black, 0.16), 0.75);
}

void AnchoredPopover::mousePressEvent(QMouseEvent* event)
{
    // Qt replays the press that closes a popup to the widget under it (QWidget::mousePressEvent's documentation).
    if (swallowsAnchorPress_ && !rect().contains(event->position().toPoint()) && anchor_ &&
        anchor_->rect().contains(anchor_->mapFromGlobal(event->globalPosition().toPoint()))) {
        // Without this, a button that opens the popover would receive the closing press as well
        // and could open it again.
        setAttribute(Qt::WA_NoMouseReplay);
    }
    QWidget::mousePressEvent(event);
}

void AnchoredPopover::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // The picture has to be taken before listeners hear of the closing and before close() lets the
    // window be deleted.
    if (!closedSent_) leaveAfterimage();
    // A popup hides when the user clicks elsewhere; that closes it for good.
    sendClosed();
    // WA_DeleteOnClose acts on close(); hiding alone would leave the object alive.
    close();
}

// In window coordinates, and the same point as the tip in shape(), so it also fits the grabbed
// picture.
QPointF AnchoredPopover::arrowTip() const
{
    if (edge_ == ArrowEdge::leading) return {static_cast<qreal>(kShadowMargin), arrowAt_};
    return {arrowAt_, static_cast<qreal>(arrowOnTop_ ? kShadowMargin : height() - kShadowMargin)};
}

void AnchoredPopover::leaveAfterimage()
{
    // Motion off (Reduce Motion, the review shots): the popover goes at once. Without its anchor's window on screen
    // (gone, or closing with the popover) there is nothing for the picture to stand over.
    if (animationDurationFactor() <= 0 || !anchor_ || !anchor_->window()->isVisible()) return;
    // Read before the animation is stopped, to hand over the opacity currently on screen.
    const double opacity = windowOpacity();
    stopAnimatingProperty(this, "windowOpacity");
    if (opacity <= 0) return;
    // Parented to the anchor's window, so it goes with that window if it is destroyed in mid-fade.
    new PopoverAfterimage(grab(), geometry(), arrowTip(), opacity, anchor_->window());
}

void AnchoredPopover::sendClosed()
{
    if (closedSent_) return;
    // Set before the signal, so a slot that closes the popover again does not cause a second one.
    closedSent_ = true;
    Q_EMIT closed();
}

} // namespace kit
