#pragma once

#include "ui/kit/ColorScheme.h"
#include "ui/kit/SymbolName.h"
#include "ui/kit/SymbolProvider.h"

#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFont>

#include <optional>
#include <vector>

class QPainter;

// The small box a hovered chart shows its selection in: rows of text (the first may lead with a symbol) on the
// ultra-thin material inside a rounded rectangle outlined in the series colour. Drawn by the view's own paint
// event, so it never takes the pointer.

namespace charts {

struct ReadoutRow {
    QString text;
    QFont font;
    QColor color;
    std::optional<kit::SymbolName> symbol; // before the text, 4 points from it, centred on the row
    kit::SymbolStyle symbolStyle;
};

struct Readout {
    std::vector<ReadoutRow> rows;
    QColor stroke; // the outline, 1 point wide
    double horizontalPadding = 8;
    double verticalPadding = 5;
    double rowSpacing = 1;
    // Side by side instead: the rows as one line, centred on each other vertically, columnSpacing apart.
    bool sideBySide = false;
    double columnSpacing = 5;
    double cornerRadius = 7;
};

// The box's size: its widest row and its rows' heights, with the padding.
QSizeF readoutSize(const Readout& readout);
// The box at the top of `area`, `topInset` below its top: centred, or at its leading edge.
QRectF readoutRect(const Readout& readout, const QRectF& area, bool centred, double topInset = 4);
void paintReadout(QPainter& painter, const Readout& readout, const QRectF& box, kit::ColorScheme scheme);

} // namespace charts
