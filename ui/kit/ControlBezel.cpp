/*
 * Supplies the measurements and painting that bordered controls have in common. The metrics feed
 * the font, while the two painters take their corner radius from the caller and do not read the
 * metrics themselves. Both painters work between save and restore, so the caller's pen, brush,
 * render hints and clip come back unchanged. The focus rule holds no state: the caller keeps the
 * flag and passes its last value back in.
 */
#include "ui/kit/ControlBezel.h"

#include "ui/kit/ShapeEffects.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"

#include <QtGui/QPainter>

namespace kit {

ControlMetrics controlMetrics(ControlSize size)
{
    switch (size) {
    case ControlSize::small:
        // In the field order of ControlMetrics: bezel height, font size, corner radius, horizontal
        // padding, symbol spacing.
        return {19, 11, 5, 9, 4};
    case ControlSize::regular:
        break;
    }
    return {22, 13, 6, 12, 5};
}

QFont controlFont(ControlSize size)
{
    return systemFont(controlMetrics(size).fontSize);
}

void paintBorderedBezel(QPainter& painter, const QRectF& bezel, qreal radius, ColorScheme scheme, BezelState state)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = continuousRoundedRect(bezel, radius);
    if (scheme == ColorScheme::light) {
        if (state.enabled) {
            // The Mac's push button lifts off the window by a half-point shadow and a faint wider one.
            paintShadow(painter, shape, {QColor(0, 0, 0, 26), 2, QPointF(0, 0.5)});
            painter.fillPath(shape.translated(0, 0.5), QColor(0, 0, 0, 20));
        }
        QColor fill = state.pressed ? QColor(0xe3, 0xe3, 0xe3) : QColor(Qt::white);
        // Disabled wins over pressed: the translucent white replaces whichever fill was picked
        // above.
        if (!state.enabled) fill = QColor(255, 255, 255, 150);
        painter.fillPath(shape, fill);
        strokeRoundedRect(painter, bezel, radius, QColor(0, 0, 0, state.enabled ? 34 : 20), 0.5);
    } else {
        // Disabled is tested first here too, so a pressed but disabled bezel gets 0.1.
        const double alpha = !state.enabled ? 0.1 : state.pressed ? 0.36 : 0.22;
        if (state.enabled) painter.fillPath(shape.translated(0, 0.5), QColor(0, 0, 0, 60));
        painter.fillPath(shape, withOpacity(Qt::white, alpha));
        // The lit top edge of the dark bezel.
        painter.setClipRect(QRectF(bezel.left(), bezel.top(), bezel.width(), radius));
        // The clip leaves only the top `radius` points of the outline, so the highlight fades out
        // of view below the corners.
        strokeRoundedRect(painter, bezel, radius, withOpacity(Qt::white, state.enabled ? 0.14 : 0.06), 0.5);
    }
    painter.restore();
}

bool keyboardFocusAfter(Qt::FocusReason reason, bool gainingFocus, bool before)
{
    switch (reason) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
        return gainingFocus || before;
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
        return before;
    default:
        return false;
    }
}

void paintFocusRing(QPainter& painter, const QRectF& bezel, qreal radius, ColorScheme scheme)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal width = 3;
    // A pen is centred on its path, so the path moves out by half the width: the 3 pt stroke then
    // covers 0 to 3 pt outside the bezel. The radius grows by the same 1.5 to keep both outlines
    // parallel round the corners.
    const QRectF ring = bezel.adjusted(-width / 2, -width / 2, width / 2, width / 2);
    painter.setPen(QPen(withOpacity(systemColor(SystemColor::controlAccent, scheme), 0.5), width));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(continuousRoundedRect(ring, radius + width / 2));
    painter.restore();
}

} // namespace kit
