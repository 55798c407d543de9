/*
 * Animates the height of a box around one child while a graphics effect fades and scales that
 * child. One animated amount drives both: apply() updates the effect and announces new geometry,
 * and the size hints multiply the child's natural height by the same amount. The parent layout
 * then resizes the box, while placeContent() keeps the child at full height so that the box's edge
 * cuts it off. setOpen() shows the box before moving, and arrived() hides it after closing.
 */
#include "ui/kit/FoldingBox.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsEffect>

#include <algorithm>
#include <cmath>

namespace kit {

// Draws the view at an opacity and a scale about the middle of its top edge.
class FoldingBox::FadeScale final : public QGraphicsEffect {
public:
    using QGraphicsEffect::QGraphicsEffect;

    void set(double opacity, double scale)
    {
        // An unchanged pair asks for no repaint.
        if (opacity == opacity_ && scale == scale_) return;
        opacity_ = opacity;
        scale_ = scale;
        update();
    }

protected:
    void draw(QPainter* painter) override
    {
        if (opacity_ >= 1 && scale_ >= 1) {
            drawSource(painter);
            return;
        }
        QPoint offset;
        const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
        if (pixmap.isNull()) return;
        const QRectF bounds = sourceBoundingRect(Qt::LogicalCoordinates);
        painter->save();
        painter->setOpacity(painter->opacity() * opacity_);
        // Moves the origin to the top centre, scales, and moves back. With bounds 200 wide from x
        // = 0 and a scale of 0.5, the left edge lands at 50 and the top stays put.
        painter->translate(bounds.center().x(), bounds.top());
        painter->scale(scale_, scale_);
        painter->translate(-bounds.center().x(), -bounds.top());
        painter->drawPixmap(offset, pixmap);
        painter->restore();
    }

private:
    double opacity_ = 1;
    double scale_ = 1;
};

// The lower bound of 0.01 keeps the scale above zero even when fully closed, so the painter's
// transform stays invertible.
FoldingBox::FoldingBox(double scaleFrom, QWidget* parent)
    : QWidget(parent), scaleFrom_(std::clamp(scaleFrom, 0.01, 1.0))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    amount_.onChange([this](double amount) { apply(amount); });
    // Starts hidden, in line with open_ being false, so a layout gives it no space.
    QWidget::hide();
}

void FoldingBox::setContent(QWidget* content)
{
    if (content == content_) return;
    if (content_) {
        content_->hide();
        content_->deleteLater();
    }
    content_ = content;
    // The old effect belongs to the old view and is deleted with it; apply() must no longer reach
    // it.
    effect_ = nullptr;
    if (content_) {
        content_->setParent(this);
        setSizePolicy(content_->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
        effect_ = new FadeScale(content_);
        content_->setGraphicsEffect(effect_);
        content_->show();
    }
    // A view swapped in halfway through a move joins at the current opacity and scale.
    apply(amount_.value());
    placeContent();
}

void FoldingBox::setOpen(bool open, const AnimationCurve& curve, std::function<void()> finished)
{
    const double target = open ? 1 : 0;
    open_ = open;
    // Already there and at rest: no animation is started, so the closing steps and the callback
    // run before this call returns.
    if (!isMoving() && amount_.value() == target) {
        arrived();
        if (finished) finished();
        return;
    }
    // Layouts skip hidden widgets, so the box must be visible before its growth can show.
    if (open) setVisible(true);
    amount_.animateTo(target, curve, [this, finished = std::move(finished)] {
        // Comes before the callback, so `finished` finds a closed box already hidden.
        arrived();
        if (finished) finished();
    });
}

void FoldingBox::setOpenAtOnce(bool open)
{
    open_ = open;
    if (open) setVisible(true);
    amount_.set(open ? 1 : 0);
    apply(amount_.value());
    arrived();
}

void FoldingBox::arrived()
{
    // Closed, the box leaves the layout altogether, spacing and all.
    if (!open_) setVisible(false);
}

void FoldingBox::apply(double amount)
{
    const double shown = std::clamp(amount, 0.0, 1.0);
    if (effect_) {
        // Fully open, the view draws straight to the screen again.
        effect_->setEnabled(shown < 1);
        // The scale runs linearly from scaleFrom_ to 1: from 0.8, half open gives 0.8 + 0.2 × 0.5
        // = 0.9 at opacity 0.5.
        effect_->set(shown, scaleFrom_ + (1 - scaleFrom_) * shown);
    }
    updateGeometry();
}

int FoldingBox::naturalHeight(int width) const
{
    if (!content_) return 0;
    const int minimum = std::max(content_->minimumSizeHint().height(), content_->minimumHeight());
    // Without a width yet, the height for it means nothing, so the plain size hint below is used
    // instead.
    if (content_->hasHeightForWidth() && width > 0) return std::max(content_->heightForWidth(width), minimum);
    return std::max(content_->sizeHint().height(), minimum);
}

int FoldingBox::shownHeight(int natural) const
{
    // Amounts outside 0 to 1 are held to no height or the natural one. In between the result is
    // rounded: 101 at 0.5 gives 51.
    const double amount = std::max(amount_.value(), 0.0);
    if (amount >= 1) return natural;
    return static_cast<int>(std::lround(natural * amount));
}

QSize FoldingBox::sizeHint() const
{
    return {content_ ? content_->sizeHint().width() : 0, shownHeight(naturalHeight(width()))};
}

QSize FoldingBox::minimumSizeHint() const
{
    return {content_ ? content_->minimumSizeHint().width() : 0, shownHeight(naturalHeight(width()))};
}

bool FoldingBox::hasHeightForWidth() const
{
    return content_ && content_->hasHeightForWidth();
}

int FoldingBox::heightForWidth(int width) const
{
    return shownHeight(naturalHeight(width));
}

void FoldingBox::placeContent()
{
    // Laid out at its full height from the top, whatever part of it shows.
    if (content_) content_->setGeometry(0, 0, width(), naturalHeight(width()));
}

bool FoldingBox::event(QEvent* event)
{
    // The view asked for another size: the box takes it on, scaled by how far it is open.
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        placeContent();
    }
    return QWidget::event(event);
}

void FoldingBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeContent();
}

} // namespace kit
