#include "ui/kit/Card.h"

#include "ui/kit/ShapePath.h"

#include <QtCore/QEvent>
#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>

namespace kit {

// The outline lies over the card's children, so it is a child of its own, kept on top and transparent to
// the pointer.
class Card::Outline : public QWidget {
public:
    explicit Outline(Card* card) : QWidget(card), card_(card)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        const Style& style = card_->style_;
        if (style.strokeWidth <= 0) {
            return;
        }
        QPainter painter(this);
        const qreal inset = style.shadow ? style.shadowMargin : 0;
        // Every repaint of a child repaints the outline above it: the stroke is drawn once and copied after.
        outline_.paint(painter, event->region(), QRectF(rect()).adjusted(inset, inset, -inset, -inset),
                       style.cornerRadius, style.stroke.resolve(colorSchemeOf(this)), style.strokeWidth,
                       StrokePlacement::inside);
    }
    // Hidden with its card or its window: an image of the whole card's outline is not kept for a later showing.
    void hideEvent(QHideEvent*) override { outline_.release(); }

private:
    Card* card_;
    CachedRoundedOutline outline_;
};

Card::Card(QWidget* parent) : Card(Style(), parent) {}

Card::Card(const Style& style, QWidget* parent) : QWidget(parent), style_(style)
{
    layout_ = new QVBoxLayout(this);
    outline_ = new Outline(this);
    setAttribute(Qt::WA_TranslucentBackground);
    layout_->setSpacing(0);
    setStyle(style);
}

void Card::setStyle(const Style& style)
{
    style_ = style;
    const int m = style.shadow ? static_cast<int>(std::ceil(style.shadowMargin)) : 0;
    layout_->setContentsMargins(style.padding + QMargins(m, m, m, m));
    update();
    outline_->update();
}

QPainterPath Card::shape() const
{
    const qreal inset = style_.shadow ? style_.shadowMargin : 0;
    return continuousRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), style_.cornerRadius);
}

void Card::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath path = shape();
    const ColorScheme scheme = colorSchemeOf(this);
    if (style_.shadow) {
        paintShadow(painter, path, *style_.shadow);
    }
    if (style_.material) {
        paintMaterial(painter, path, *style_.material, VisualEffectBlendingMode::withinWindow, scheme);
    }
    const QColor fill = style_.fill.resolve(scheme);
    if (fill.alpha() > 0) {
        painter.fillPath(path, fill);
    }
}

void Card::resizeEvent(QResizeEvent* event)
{
    outline_->setGeometry(rect());
    outline_->raise();
    QWidget::resizeEvent(event);
}

void Card::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange) {
        update();
        outline_->update();
    }
    QWidget::changeEvent(event);
}

void Card::childEvent(QChildEvent* event)
{
    QWidget::childEvent(event);
    if (event->added() && event->child()->isWidgetType() && outline_ != nullptr && event->child() != outline_) {
        outline_->raise();
    }
}

} // namespace kit
