#pragma once

#include <QtCore/QRectF>
#include <QtGui/QPainterPath>

namespace iconhelp {

// The outline of a card hanging from the menu bar: a rounded rectangle whose top edge carries a small pointer
// that points up at the status item. Lengths in points; y grows downwards.
struct PopoverCardShape {
    double cornerRadius = 16;
    // Width of the pointer's base.
    double arrowWidth = 24;
    // Height of the pointer: the body starts this far below the top of the rectangle.
    double arrowHeight = 10;
    // Distance of the pointer's tip from the rectangle's right edge.
    double arrowTrailingOffset = 103;

    // The tip's x in `rect`: measured from the right edge, but never closer to the left corner than the corner
    // radius plus half the pointer.
    double tipX(const QRectF& rect) const;
    // The outline: the body, with the pointer's tip on the rectangle's top edge, as one closed path.
    QPainterPath path(const QRectF& rect) const;

    bool operator==(const PopoverCardShape&) const = default;
};

} // namespace iconhelp
