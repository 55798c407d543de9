/*
 * Draws a tinted shape behind a label's text. The short constructor delegates to the general one,
 * which hands the look's font and insets to QLabel, so text layout and size hints stay the label's
 * own work. The rest of the look is read at paint time. Both setTint() overloads replace what the
 * variant holds and schedule a repaint, and the paint resolves a system colour against the scheme
 * in force at that moment.
 */
#include "ui/kit/CapsuleBadge.h"

#include "ui/kit/ColorScheme.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SystemFont.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <utility>

namespace kit {

CapsuleBadge::CapsuleBadge(const QString& text, SystemColor fill, QWidget* parent)
    : CapsuleBadge(text, Look{systemFont(8, FontWeight::bold), QMargins(6, 2, 6, 2), Corners::continuous, 4}, fill,
                   parent)
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, Qt::white);
    setPalette(p);
}

CapsuleBadge::CapsuleBadge(const QString& text, Look look, SystemColor tint, QWidget* parent)
    : QLabel(text, parent), look_(std::move(look)), tint_(tint)
{
    setFont(look_.font);
    setContentsMargins(look_.insets);
}

void CapsuleBadge::setTint(SystemColor tint)
{
    tint_ = tint;
    update();
}

void CapsuleBadge::setTint(const QColor& tint)
{
    tint_ = tint;
    update();
}

void CapsuleBadge::paintEvent(QPaintEvent* event)
{
    {
        const QColor tint = std::holds_alternative<SystemColor>(tint_)
                                ? systemColor(std::get<SystemColor>(tint_), colorSchemeOf(this))
                                : std::get<QColor>(tint_);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A stroke is centred on its path, so half of it falls outside: with width 1, a 40 × 16
        // badge gets a 39 × 15 shape.
        const qreal inset = look_.strokeWidth / 2;
        const QRectF shape = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
        QPainterPath path;
        switch (look_.corners) {
        case Corners::continuous:
            path = continuousRoundedRect(shape, look_.radius);
            break;
        case Corners::circular:
            path.addRoundedRect(shape, look_.radius, look_.radius);
            break;
        case Corners::capsule:
            path.addRoundedRect(shape, shape.height() / 2, shape.height() / 2);
            break;
        }
        painter.fillPath(path, withOpacity(tint, look_.fillOpacity));
        if (look_.strokeWidth > 0)
            painter.strokePath(path, QPen(withOpacity(tint, look_.strokeOpacity), look_.strokeWidth));
    }
    // The inner block has ended the painter by now. A widget takes one active painter at a time,
    // and QLabel opens its own here to put the text over the shape.
    QLabel::paintEvent(event);
}

} // namespace kit
