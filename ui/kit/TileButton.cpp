/*
 * Draws a button from a stack of lines that is fixed at construction. lineSize measures one line,
 * and both sizeHint and paintEvent build on it, so the space asked for and the space drawn agree.
 * The spacing is written out in both places, and a change to one needs the same change in the
 * other. Colours are resolved at each paint from the widget's current scheme.
 */
#include "ui/kit/TileButton.h"

#include "ui/kit/ColorScheme.h"
#include "ui/kit/ShapeEffects.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SymbolProvider.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

namespace kit {

TileButton::TileButton(std::vector<Line> lines, SystemColor color, double fill, double strokeOpacity,
                       double strokeWidth, QWidget* parent)
    : QAbstractButton(parent), lines_(std::move(lines)), color_(color), fill_(fill), strokeOpacity_(strokeOpacity),
      strokeWidth_(strokeWidth)
{
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QStringList texts;
    // The lines parameter has been moved from by now, so the loop has to read the member.
    for (const Line& line : lines_)
        if (line.kind == Line::Kind::text) texts << line.text;
    setText(texts.join(QLatin1Char(' ')));
}

QSize TileButton::sizeHint() const
{
    // Starts with the 4 points above and 4 below. Two lines of 12 and 14 points give 8 + 26 + 1
    // for the gap, or 35.
    double height = 8;
    double width = 0;
    for (const Line& line : lines_) {
        const QSizeF size = lineSize(line);
        height += size.height();
        width = std::max(width, size.width());
    }
    // One point for each gap between lines. The size is unsigned, so the floor of 1 keeps an empty
    // list from wrapping round to a huge height.
    height += static_cast<double>(std::max<std::size_t>(lines_.size(), 1) - 1);
    return {static_cast<int>(std::ceil(width)) + 4, static_cast<int>(std::ceil(height))};
}

void TileButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = colorSchemeOf(this);
    const QColor color = systemColor(color_, scheme);
    const QPainterPath shape = continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4);
    // A press doubles the fill, capped at opaque: 0.15 becomes 0.3, and 0.6 becomes 1.
    painter.fillPath(shape, withOpacity(color, isDown() ? std::min(1.0, fill_ * 2) : fill_));
    strokePath(painter, shape, withOpacity(color, strokeOpacity_), strokeWidth_);
    double y = 4;
    const QColor label = systemColor(SystemColor::label, scheme);
    for (const Line& line : lines_) {
        const QSizeF size = lineSize(line);
        // The box spans the full width whatever the line's own width, which is what centres the
        // content.
        const QRectF box(0, y, width(), size.height());
        switch (line.kind) {
        case Line::Kind::symbol:
            SymbolProvider::shared().paint(painter, box, SymbolName::fromString(line.text),
                                           {line.pointSize, line.weight, label});
            break;
        case Line::Kind::dot: {
            const QRectF dot(box.center().x() - line.pointSize / 2, box.top(), line.pointSize, line.pointSize);
            painter.setPen(Qt::NoPen);
            painter.setBrush(color);
            painter.drawEllipse(dot);
            break;
        }
        case Line::Kind::text:
            painter.setFont(systemFont(line.pointSize, line.weight));
            painter.setPen(label);
            painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, line.text);
            break;
        }
        // The same 1 point gap that sizeHint counts.
        y += size.height() + 1;
    }
}

QSizeF TileButton::lineSize(const Line& line)
{
    switch (line.kind) {
    case Line::Kind::symbol:
        return SymbolProvider::shared().naturalSize(SymbolName::fromString(line.text), {line.pointSize, line.weight});
    case Line::Kind::dot:
        return {line.pointSize, line.pointSize};
    case Line::Kind::text: {
        const QFontMetricsF metrics(systemFont(line.pointSize, line.weight));
        return {metrics.horizontalAdvance(line.text), metrics.height()};
    }
    }
    // Reached only if kind holds a value outside the enumeration.
    return {};
}

} // namespace kit
