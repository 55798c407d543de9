#pragma once

#include "ui/kit/SymbolProvider.h"

#include <QtCore/QMarginsF>
#include <QtCore/QPointF>
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainterPath>

#include <functional>
#include <limits>
#include <optional>
#include <vector>

class QPainter;

namespace widgetviews {

// The nodes of the widgets' drawing tree and the builders and modifiers the widget views make them with: stacks,
// frames, padding, texts, symbols, images, canvases and the per-node facts (name, accent, label, link, priority).
// A node is a plain value; it holds what to lay out and draw, never where.

inline constexpr qreal kInfinity = std::numeric_limits<qreal>::infinity();

enum class NodeType {
    vstack,
    hstack,
    zstack,
    overlay,
    spacer,
    frame,
    padding,
    text,
    symbol,
    image,
    canvas,
    opacity,
    layer,
    offset,
    fits
};

enum class HAlign { leading, center, trailing };
enum class VAlign { top, center, bottom, firstBaseline };
struct Alignment {
    HAlign h = HAlign::center;
    VAlign v = VAlign::center;
};
inline constexpr Alignment kCenter{};
inline constexpr Alignment kLeading{HAlign::leading, VAlign::center};
inline constexpr Alignment kTrailing{HAlign::trailing, VAlign::center};
inline constexpr Alignment kTop{HAlign::center, VAlign::top};
inline constexpr Alignment kTopLeading{HAlign::leading, VAlign::top};
inline constexpr Alignment kTopTrailing{HAlign::trailing, VAlign::top};
inline constexpr Alignment kBottom{HAlign::center, VAlign::bottom};

// One drawing step of a canvas, in the canvas's own coordinates: a path filled or stroked in a colour, or
// punched out of what the enclosing layer holds so far (destination-out). `role` names the step in the dump
// ("track", "fill", "gap", "tick", "dot", "cutout").
struct ShapeOp {
    QString role;
    QPainterPath path;
    QColor color;
    bool stroke = false;
    qreal lineWidth = 1;
    Qt::PenCapStyle cap = Qt::FlatCap;
    bool destinationOut = false;
    // Filled with this gradient (in the canvas's coordinates) in place of `color`.
    std::optional<QLinearGradient> gradient;
    // Paints the step itself (a material), in the canvas's coordinates.
    std::function<void(QPainter&)> custom;
};

// A step that fills `path` with `color`.
ShapeOp fillOp(QString role, QPainterPath path, QColor color);

// What a canvas draws at the size it is given.
using CanvasDrawer = std::function<std::vector<ShapeOp>(QSizeF size)>;

struct TextFormat {
    QFont font;
    QColor color = Qt::black;
    // 0: as many lines as fit.
    int lineLimit = 0;
    // The font may shrink to this fraction of its size before a one-line text is cut at its tail.
    qreal minimumScaleFactor = 1;
    HAlign multilineAlignment = HAlign::leading;
    bool monospacedDigits = false;
    bool uppercase = false;
    // Extra space after every character, in points.
    qreal tracking = 0;
};

struct Node {
    NodeType type = NodeType::zstack;
    std::vector<Node> children;

    // stacks and frames
    qreal spacing = 0;
    Alignment alignment;
    // spacer: its least length along its stack
    qreal minLength = 0;
    // frame: a fixed size, or bounds (kInfinity for "as large as offered")
    std::optional<qreal> width, height, minWidth, maxWidth, minHeight, maxHeight;
    // padding
    QMarginsF insets;
    // text
    QString text;
    TextFormat textStyle;
    // symbol
    kit::SymbolName symbol;
    kit::SymbolStyle symbolStyle;
    // image asset ("AmbrelLogo"), drawn at this size and tint
    QString asset;
    QSizeF assetSize;
    std::optional<QColor> assetTint;
    // canvas
    CanvasDrawer draw;
    // opacity
    qreal opacity = 1;
    // offset (moves the drawing, not the layout)
    QPointF offset;

    // Per node, whatever the type.
    QString name;               // a view's name for the dump ("BatteryRingView")
    bool accentable = false;    // joins the widget's accent group
    QString accessibilityLabel; // a combined element's label
    bool accessibilityHidden = false;
    QString hitURL; // a tap on this node's rect opens this link
    int layoutPriority = 0;
    bool fixedWidth = false; // takes its ideal width whatever it is offered
    bool fixedHeight = false;

    // Modifiers, each returning the node itself or the node wrapped in a new one.
    Node padding(qreal all) &&;
    Node padding(QMarginsF insets) &&;
    Node frame(std::optional<qreal> width, std::optional<qreal> height, Alignment alignment = kCenter) &&;
    // Bounds; kInfinity as a maximum fills what is offered.
    Node frame(std::optional<qreal> minWidth, std::optional<qreal> maxWidth, std::optional<qreal> minHeight,
               std::optional<qreal> maxHeight, Alignment alignment) &&;
    Node fillWidth(Alignment alignment = kCenter) &&;
    Node fill(Alignment alignment = kCenter) &&;
    Node withOpacity(qreal value) &&;
    Node offsetBy(QPointF delta) &&;
    Node overlay(Node over, Alignment alignment = kCenter) &&;
    // Draws the subtree on its own layer, so its destination-out steps erase only what the layer holds.
    Node compositingGroup() &&;
    Node named(QString viewName) &&;
    Node accent(bool on) &&;
    Node label(QString text) &&;
    Node hidden() &&;
    Node link(QString url) &&;
    Node priority(int value) &&;
    Node fixedSize(bool horizontal, bool vertical) &&;
};

Node vstack(std::vector<Node> children, qreal spacing = 0, HAlign alignment = HAlign::center);
Node hstack(std::vector<Node> children, qreal spacing = 0, VAlign alignment = VAlign::center);
Node zstack(std::vector<Node> children, Alignment alignment = kCenter);
Node spacer(qreal minLength = 0);
// The first of `candidates` whose ideal height fits the height offered, else the last: the same content in
// tighter forms, so a widget never grows past its family.
Node firstThatFits(std::vector<Node> candidates);
// A clear cell that grows like a spacer in both directions (an empty view).
Node empty();
Node text(QString content, TextFormat style);
Node symbol(kit::SymbolName name, kit::SymbolStyle style);
Node imageAsset(QString name, QSizeF size, std::optional<QColor> tint);
// A canvas that fills the size offered.
Node canvas(CanvasDrawer draw);
// A rectangle of `color` that fills the size offered.
Node colorFill(QColor color);

} // namespace widgetviews
