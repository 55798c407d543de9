#pragma once

#include "widgets/views/WidgetNode.h"

#include <QtCore/QRectF>
#include <QtCore/QStringList>

#include <vector>

namespace widgetviews {

// The layout of a node tree, the way the Mac's declarative views lay out: a parent proposes a size, the child
// answers with its own, the parent places it. Text is measured, wrapped, shrunk and cut here, at the resolution it is
// painted at, so painting draws what the layout decided.

// The laid-out tree: every node with its rect in the root's coordinates (points) and what it draws.
struct Placed {
    const Node* node = nullptr;
    QRectF rect;
    std::vector<Placed> children;
    std::vector<ShapeOp> ops; // a canvas's steps, in its own coordinates
    QFont font;               // a text's font after shrinking
    QStringList lines;        // a text's lines as drawn (elided, wrapped)
};

// Lays `root` out in a space of `size` (the root is proposed that size and centred in it).
Placed layout(const Node& root, QSizeF size);

// Where a child `inner` long starts in a space `outer` long, by alignment (a first-baseline alignment starts at the
// top); the layout places children so, and painting aligns the lines of a multiline text so.
qreal alignX(HAlign align, qreal outer, qreal inner);
qreal alignY(VAlign align, qreal outer, qreal inner);

} // namespace widgetviews
