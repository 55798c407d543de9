/*
 * Paints a checkable button as a disc or an empty circle in the current scheme's colours, one
 * point in from the edge to leave room for the checked ring.
 */
#include "ui/kit/ColorSwatch.h"

#include "ui/kit/ColorScheme.h"
#include "ui/kit/ShapeEffects.h"

#include <QtGui/QPainter>

namespace kit {

ColorSwatch::ColorSwatch(std::optional<SystemColor> color, QWidget* parent) : QAbstractButton(parent), color_(color)
{
    setFocusPolicy(Qt::NoFocus);
    setCheckable(true);
    setFixedSize(18, 18);
}

void ColorSwatch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = colorSchemeOf(this);
    const QRectF swatch(1, 1, 16, 16);
    if (!color_) {
        painter.setPen(QPen(withOpacity(systemColor(SystemColor::secondaryLabel, scheme), 0.6), 1.5));
        painter.setBrush(Qt::NoBrush);
        // Moving the path in by half the pen width keeps the outline within the 16-point circle:
        // 14.5 across plus 1.5 of pen makes 16.
        painter.drawEllipse(swatch.adjusted(0.75, 0.75, -0.75, -0.75));
    } else {
        const QColor color = systemColor(*color_, scheme);
        painter.setPen(Qt::NoPen);
        painter.setBrush(standardGradient(color, swatch.topLeft(), swatch.bottomLeft()));
        painter.drawEllipse(swatch);
    }
    if (isChecked()) {
        painter.setPen(QPen(Qt::white, 1.5));
        painter.setBrush(Qt::NoBrush);
        // The ring covers the outer 1.5 points of the widget, so it overlaps the swatch's rim by
        // half a point.
        painter.drawEllipse(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75));
    }
}

} // namespace kit
