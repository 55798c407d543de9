/*
 * Walks a laid-out tree depth first and draws each node at the rect the layout gave it. Opacity
 * and accent membership travel down in a PaintState passed by value, so what a node changes
 * reaches its own subtree and not its siblings. Colours of texts, symbols, tinted images and
 * canvas steps go through one function that applies the host's tint and then the opacity. A layer
 * node has its subtree painted into a separate device layer, so its bounds are worked out first.
 */
#include "widgets/views/WidgetPaint.h"

#include "ui/kit/Canvas.h"
#include "ui/kit/ImageAssets.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

using namespace kit;

namespace widgetviews {

namespace {

struct PaintState {
    qreal opacity = 1;
    bool accentable = false;
};

// Tint first, opacity last. An accentable node under the accented tint takes the accent's hue but
// keeps its own alpha, so a faint track stays faint. Example for vibrant: a colour of alpha 0.5 in
// a subtree of opacity 0.5 ends at 0.5 * 0.9 * 0.5 = 0.225.
QColor ink(const QColor& color, const PaintState& state, const PaintOptions& options)
{
    QColor out = color;
    switch (options.tint) {
    case PaintOptions::Tint::none:
        break;
    case PaintOptions::Tint::accented:
        if (state.accentable) {
            out = options.accent;
            out.setAlphaF(color.alphaF());
            break;
        }
        // Under the accented tint a node outside the accent group drops into the grey branch,
        // where its factor is 1.0 and not the vibrant 0.9.
        [[fallthrough]];
    case PaintOptions::Tint::vibrant: {
        const int grey = qGray(color.rgb());
        out = QColor(grey, grey, grey);
        out.setAlphaF(float(color.alphaF() * (options.tint == PaintOptions::Tint::vibrant ? 0.9 : 1.0)));
        break;
    }
    }
    out.setAlphaF(float(out.alphaF() * state.opacity));
    return out;
}

// Declared ahead because paintNode and paintChildren call each other.
void paintNode(QPainter& painter, const Placed& placed, PaintState state, const PaintOptions& options);

void paintChildren(QPainter& painter, const Placed& placed, const PaintState& state, const PaintOptions& options)
{
    for (const Placed& child : placed.children)
        paintNode(painter, child, state, options);
}

void paintOps(QPainter& painter, const Placed& placed, const PaintState& state, const PaintOptions& options)
{
    // The save and restore pair keeps the translation and the last step's composition mode from
    // leaking into the nodes painted next.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(placed.rect.topLeft());
    for (const ShapeOp& op : placed.ops) {
        painter.setCompositionMode(op.destinationOut ? QPainter::CompositionMode_DestinationOut
                                                     : QPainter::CompositionMode_SourceOver);
        // Destination-out looks only at the source's alpha, so opaque black erases fully. Tint and
        // opacity are left out on purpose of the mode: a cutout in a half-transparent subtree
        // still cuts right through.
        const QColor color = op.destinationOut ? QColor(Qt::black) : ink(op.color, state, options);
        // The order of the cases decides: a custom step wins over the rest and gets the painter
        // already moved to the canvas's origin, and a gradient fills the path even when `stroke`
        // is set.
        if (op.custom) {
            op.custom(painter);
        } else if (op.gradient && !op.destinationOut) {
            QLinearGradient gradient = *op.gradient;
            QGradientStops stops = gradient.stops();
            // The stops are recoloured one by one on a copy, as the step itself is const.
            for (auto& stop : stops)
                stop.second = ink(stop.second, state, options);
            gradient.setStops(stops);
            painter.fillPath(op.path, gradient);
        } else if (op.stroke) {
            QPen pen(color, op.lineWidth, Qt::SolidLine, op.cap, Qt::MiterJoin);
            pen.setMiterLimit(10);
            painter.strokePath(op.path, pen);
        } else {
            painter.fillPath(op.path, color);
        }
    }
    painter.restore();
}

void paintText(QPainter& painter, const Placed& placed, const PaintState& state, const PaintOptions& options)
{
    const Node& node = *placed.node;
    const TextFormat& style = node.textStyle;
    painter.save();
    painter.setFont(placed.font);
    painter.setPen(ink(style.color, state, options));
    const QFontMetricsF metrics(placed.font, painter.device());
    // drawText takes the baseline, not the top. With a top of 10, an ascent of 12 and a height of
    // 15, the lines sit at 22, 37 and so on.
    qreal y = placed.rect.top() + metrics.ascent();
    // A leading line starts at the left edge whatever its width: only the others are measured (shaped) twice.
    const bool leading = style.multilineAlignment == HAlign::leading;
    for (const QString& line : placed.lines) {
        // Width has to come from the same digit handling that draws the line, or centred and
        // trailing lines would be misplaced.
        const qreal width = leading                  ? 0
                            : style.monospacedDigits ? monospacedDigitsWidth(placed.font, line)
                                                     : metrics.horizontalAdvance(line);
        const qreal x = placed.rect.left() + alignX(style.multilineAlignment, placed.rect.width(), width);
        if (style.monospacedDigits)
            drawMonospacedDigits(painter, QPointF(x, y), placed.font, line);
        else
            painter.drawText(QPointF(x, y), line);
        y += metrics.height();
    }
    painter.restore();
}

// Where a subtree draws: its rects and its canvas steps (with half their stroke), which may reach past the rects.
QRectF inkBounds(const Placed& placed)
{
    QRectF out = placed.rect;
    for (const ShapeOp& op : placed.ops) {
        const qreal grow = op.stroke ? op.lineWidth / 2 + 1 : 1;
        out |= op.path.boundingRect().translated(placed.rect.topLeft()).adjusted(-grow, -grow, grow, grow);
    }
    for (const Placed& child : placed.children)
        out |= inkBounds(child);
    return out;
}

void paintNode(QPainter& painter, const Placed& placed, PaintState state, const PaintOptions& options)
{
    const Node& node = *placed.node;
    // Once an ancestor is accentable the whole subtree is; a descendant can't opt out.
    state.accentable = state.accentable || node.accentable;
    switch (node.type) {
    case NodeType::text:
        paintText(painter, placed, state, options);
        break;
    case NodeType::symbol: {
        SymbolStyle style = node.symbolStyle;
        style.color = ink(style.color, state, options);
        SymbolProvider::shared().paint(painter, placed.rect, node.symbol, style);
        break;
    }
    case NodeType::image:
        paintImageAsset(painter, placed.rect, node.asset,
                        node.assetTint ? std::optional<QColor>(ink(*node.assetTint, state, options)) : std::nullopt);
        break;
    case NodeType::canvas:
        paintOps(painter, placed, state, options);
        break;
    case NodeType::opacity:
        // Multiplies with what the ancestors set: 0.5 inside 0.5 paints at 0.25.
        state.opacity *= node.opacity;
        paintChildren(painter, placed, state, options);
        break;
    case NodeType::layer: {
        // The ring's stroke reaches half its width past the frame, so the layer covers the ink, not the rect.
        const QRectF area = inkBounds(placed);
        // The layer lands with its top-left on a whole device pixel; draw into it from that same origin.
        const QTransform toDevice = painter.deviceTransform();
        const QPointF device = toDevice.map(area.topLeft());
        bool invertible = false;
        // Rounds the corner in device pixels and maps it back to points. At a scale of 2, x = 10.3
        // becomes 20.6, rounds to 21 and returns as 10.5. A transform that can't be inverted falls
        // back to the unrounded corner.
        const QPointF origin =
            toDevice.inverted(&invertible).map(QPointF(std::round(device.x()), std::round(device.y())));
        paintDeviceLayer(painter, area, [&](QPainter& layer, const QRectF&, qreal) {
            layer.translate(-(invertible ? origin : area.topLeft()));
            paintChildren(layer, placed, state, options);
        });
        break;
    }
    default:
        // Containers draw nothing themselves. Even an offset needs no translation here, because
        // the children's rects are already in the root's coordinates.
        paintChildren(painter, placed, state, options);
        break;
    }
}

} // namespace

void paint(QPainter& painter, const Placed& tree, const PaintOptions& options)
{
    paintNode(painter, tree, {}, options);
}

QImage render(const Node& root, QSizeF size, qreal ratio, const PaintOptions& options)
{
    // The placed tree points at nodes by raw pointer, so `root` has to stay alive until the
    // painting is done.
    const Placed tree = layout(root, size);
    return renderCanvas(size, ratio, [&](QPainter& painter, const QRectF&) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        paint(painter, tree, options);
    });
}

} // namespace widgetviews
