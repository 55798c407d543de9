#pragma once

#include "widgets/views/WidgetLayout.h"

#include <QtGui/QColor>
#include <QtGui/QImage>

class QPainter;

namespace widgetviews {

// Painting a laid-out tree, with the host's treatment of the accent groups.

// How the host renders the accent groups. accented: accentable nodes in `accent`, every other node in grey;
// vibrant: everything in grey at 90 % opacity; none: as built.
struct PaintOptions {
    enum class Tint { none, accented, vibrant };
    Tint tint = Tint::none;
    QColor accent = QColor(0x0A, 0x84, 0xFF);
};

void paint(QPainter& painter, const Placed& tree, const PaintOptions& options = {});
// The tree painted on a transparent image of `size` points at `ratio` device pixels per point.
QImage render(const Node& root, QSizeF size, qreal ratio = 2, const PaintOptions& options = {});

} // namespace widgetviews
