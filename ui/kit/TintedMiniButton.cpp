/*
 * Draws a small tinted button whose size follows from its title. The constructor stores the font
 * on the widget, and sizeHint and paintEvent both read it back, so the title is measured in the
 * font it is drawn in. Pressing changes only the fill's opacity.
 */
#include "ui/kit/TintedMiniButton.h"

#include "ui/kit/ColorScheme.h"
#include "ui/kit/ShapeEffects.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SystemFont.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <cmath>

namespace kit {

TintedMiniButton::TintedMiniButton(const QString& title, SystemColor tint, QWidget* parent)
    : QAbstractButton(parent), tint_(tint)
{
    setText(title);
    setFocusPolicy(Qt::NoFocus);
    setFont(systemFont(9));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize TintedMiniButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // The text is rounded up before the padding is added, so a fractional width is not clipped:
    // 30.2 gives 31 + 12 = 43.
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text()))) + 12,
            static_cast<int>(std::ceil(metrics.height())) + 4};
}

void TintedMiniButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor tint = systemColor(tint_, colorSchemeOf(this));
    const QPainterPath shape = continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4);
    painter.fillPath(shape, withOpacity(tint, isDown() ? 0.3 : 0.14));
    painter.setFont(font());
    painter.setPen(tint);
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
}

} // namespace kit
