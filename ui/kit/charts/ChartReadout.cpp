/*
 * Measures, places and paints the box that shows a chart's selection. Measuring and painting both
 * take row sizes from one helper, so each row is drawn in the room that was counted for it. A
 * caller gets the rectangle first and passes it to the painting function, which lays the rows out
 * from that box's edges without measuring the whole again. Nothing is kept between calls, so a
 * changed readout needs a new rectangle before it is painted.
 */
#include "ui/kit/charts/ChartReadout.h"

#include "ui/kit/ShapePath.h"
#include "ui/kit/VisualEffectView.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <algorithm>

using namespace kit;

namespace charts {

namespace {

constexpr double kSymbolSpacing = 4;

QSizeF rowSize(const ReadoutRow& row)
{
    const QFontMetricsF metrics(row.font);
    double width = metrics.horizontalAdvance(row.text);
    double height = metrics.height();
    if (row.symbol) {
        // The gap is counted only together with a symbol, and painting advances by the same sum,
        // so the two must change together.
        const QSizeF symbol = SymbolProvider::shared().naturalSize(*row.symbol, row.symbolStyle);
        width += symbol.width() + kSymbolSpacing;
        height = std::max(height, symbol.height());
    }
    return {width, height};
}

} // namespace

// With the default spacing, rows of 40 × 12 and 30 × 10 stack to 56 × 33; side by side they take
// 91 × 22. Without rows only the padding is left.
QSizeF readoutSize(const Readout& readout)
{
    double width = 0;
    double height = 0;
    for (std::size_t i = 0; i < readout.rows.size(); ++i) {
        const QSizeF size = rowSize(readout.rows[i]);
        if (readout.sideBySide) {
            width += size.width() + (i > 0 ? readout.columnSpacing : 0);
            height = std::max(height, size.height());
        } else {
            width = std::max(width, size.width());
            height += size.height() + (i > 0 ? readout.rowSpacing : 0);
        }
    }
    return {width + 2 * readout.horizontalPadding, height + 2 * readout.verticalPadding};
}

QRectF readoutRect(const Readout& readout, const QRectF& area, bool centred, double topInset)
{
    const QSizeF size = readoutSize(readout);
    // The box is not clamped to the area: a centred box wider than it sticks out equally on both
    // sides.
    const double left = centred ? area.center().x() - size.width() / 2 : area.left();
    return {QPointF(left, area.top() + topInset), size};
}

void paintReadout(QPainter& painter, const Readout& readout, const QRectF& box, ColorScheme scheme)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = continuousRoundedRect(box, readout.cornerRadius);
    paintMaterial(painter, shape, VisualEffectMaterial::ultraThin, VisualEffectBlendingMode::withinWindow, scheme);
    // The outline sits half a point inside the box, so all of it shows.
    painter.strokePath(continuousRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), readout.cornerRadius),
                       QPen(readout.stroke, 1));

    double top = box.top() + readout.verticalPadding;
    double start = box.left() + readout.horizontalPadding;
    const double lineHeight = box.height() - 2 * readout.verticalPadding;
    for (const ReadoutRow& row : readout.rows) {
        const QSizeF size = rowSize(row);
        // Each row is centred anew against the full line, so a short row sits level with a taller
        // neighbour.
        if (readout.sideBySide) top = box.top() + readout.verticalPadding + (lineHeight - size.height()) / 2;
        double left = start;
        if (row.symbol) {
            const QSizeF symbol = SymbolProvider::shared().naturalSize(*row.symbol, row.symbolStyle);
            SymbolProvider::shared().paint(painter,
                                           QRectF(QPointF(left, top + (size.height() - symbol.height()) / 2), symbol),
                                           *row.symbol, row.symbolStyle);
            left += symbol.width() + kSymbolSpacing;
        }
        const QFontMetricsF metrics(row.font);
        painter.setFont(row.font);
        painter.setPen(row.color);
        // drawText places the baseline, not the top, hence the added ascent.
        painter.drawText(QPointF(left, top + (size.height() - metrics.height()) / 2 + metrics.ascent()), row.text);
        if (readout.sideBySide)
            start += size.width() + readout.columnSpacing;
        else
            top += size.height() + readout.rowSpacing;
    }
    painter.restore();
}

} // namespace charts
