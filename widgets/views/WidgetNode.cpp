/*
 * Builds the node tree as plain values; nothing is measured or drawn here. Builders start a fresh
 * Node, set its type and fill only the fields that type uses. Modifiers work on an expiring node,
 * so a chain moves one value along: some wrap it in a new parent, others set a field and hand the
 * same node on. The order of a chain therefore matters: a name or link given after padding lands
 * on the padding node, one given before stays on the content.
 */
#include "widgets/views/WidgetNode.h"

using namespace kit;

namespace widgetviews {

// ---- modifiers -------------------------------------------------------------------------------------------------

namespace {

// Makes `child` the only child of a new node. The per-node facts (name, link, priority, fixed
// size) stay on the child and the wrapper starts with the defaults:
// text(...).priority(1).padding(4) gives a padding node of priority 0.
Node wrap(NodeType type, Node child)
{
    Node node;
    node.type = type;
    node.children.push_back(std::move(child));
    return node;
}

} // namespace

Node Node::padding(qreal all) &&
{
    return std::move(*this).padding(QMarginsF(all, all, all, all));
}

Node Node::padding(QMarginsF edges) &&
{
    Node node = wrap(NodeType::padding, std::move(*this));
    node.insets = edges;
    return node;
}

Node Node::frame(std::optional<qreal> w, std::optional<qreal> h, Alignment align) &&
{
    Node node = wrap(NodeType::frame, std::move(*this));
    node.width = w;
    node.height = h;
    node.alignment = align;
    return node;
}

// Shares NodeType::frame with the fixed form but leaves `width` and `height` unset, as that one
// leaves the bounds unset. Chaining both gives two nested frames, not one merged frame.
Node Node::frame(std::optional<qreal> minW, std::optional<qreal> maxW, std::optional<qreal> minH,
                 std::optional<qreal> maxH, Alignment align) &&
{
    Node node = wrap(NodeType::frame, std::move(*this));
    node.minWidth = minW;
    node.maxWidth = maxW;
    node.minHeight = minH;
    node.maxHeight = maxH;
    node.alignment = align;
    return node;
}

Node Node::fillWidth(Alignment align) &&
{
    return std::move(*this).frame(std::nullopt, kInfinity, std::nullopt, std::nullopt, align);
}

Node Node::fill(Alignment align) &&
{
    return std::move(*this).frame(std::nullopt, kInfinity, std::nullopt, kInfinity, align);
}

Node Node::withOpacity(qreal value) &&
{
    // A value of 1 or more adds no node at all; a negative one still wraps and is clamped to 0.
    // Nested wrappers multiply when painted.
    if (value >= 1) return std::move(*this);
    Node node = wrap(NodeType::opacity, std::move(*this));
    node.opacity = std::clamp<qreal>(value, 0, 1);
    return node;
}

Node Node::offsetBy(QPointF delta) &&
{
    Node node = wrap(NodeType::offset, std::move(*this));
    node.offset = delta;
    return node;
}

Node Node::overlay(Node over, Alignment align) &&
{
    Node node;
    node.type = NodeType::overlay;
    node.alignment = align;
    // The base goes first because children are painted in order, which puts `over` on top.
    node.children.push_back(std::move(*this));
    node.children.push_back(std::move(over));
    return node;
}

Node Node::compositingGroup() &&
{
    return wrap(NodeType::layer, std::move(*this));
}

Node Node::named(QString viewName) &&
{
    name = std::move(viewName);
    return std::move(*this);
}

Node Node::accent(bool on) &&
{
    // Only ever switches on: accent(false) after accent(true) keeps the node accentable.
    accentable = accentable || on;
    return std::move(*this);
}

Node Node::label(QString content) &&
{
    accessibilityLabel = std::move(content);
    return std::move(*this);
}

Node Node::hidden() &&
{
    accessibilityHidden = true;
    return std::move(*this);
}

Node Node::link(QString url) &&
{
    hitURL = std::move(url);
    return std::move(*this);
}

Node Node::priority(int value) &&
{
    layoutPriority = value;
    return std::move(*this);
}

Node Node::fixedSize(bool horizontal, bool vertical) &&
{
    // Both flags are overwritten, so fixedSize(true, false) followed by fixedSize(false, true)
    // leaves only the height fixed.
    fixedWidth = horizontal;
    fixedHeight = vertical;
    return std::move(*this);
}

ShapeOp fillOp(QString role, QPainterPath path, QColor color)
{
    ShapeOp op;
    op.role = std::move(role);
    op.path = std::move(path);
    op.color = color;
    return op;
}

// ---- builders --------------------------------------------------------------------------------------------------

Node vstack(std::vector<Node> children, qreal spacing, HAlign alignment)
{
    Node node;
    node.type = NodeType::vstack;
    node.children = std::move(children);
    node.spacing = spacing;
    // Only the horizontal half is set; the vertical one keeps its centre default, and hstack does
    // the reverse.
    node.alignment.h = alignment;
    return node;
}

Node hstack(std::vector<Node> children, qreal spacing, VAlign alignment)
{
    Node node;
    node.type = NodeType::hstack;
    node.children = std::move(children);
    node.spacing = spacing;
    node.alignment.v = alignment;
    return node;
}

Node zstack(std::vector<Node> children, Alignment alignment)
{
    Node node;
    node.type = NodeType::zstack;
    node.children = std::move(children);
    node.alignment = alignment;
    return node;
}

Node spacer(qreal minLength)
{
    Node node;
    node.type = NodeType::spacer;
    node.minLength = minLength;
    return node;
}

Node firstThatFits(std::vector<Node> candidates)
{
    Node node;
    node.type = NodeType::fits;
    node.children = std::move(candidates);
    return node;
}

Node empty()
{
    // The drawer is an empty std::function, which throws when called, so whoever runs `draw` has
    // to test it first.
    return canvas({});
}

Node text(QString content, TextFormat style)
{
    Node node;
    node.type = NodeType::text;
    node.text = std::move(content);
    node.textStyle = std::move(style);
    // The tracking goes into the font itself, so measuring and painting with that font both
    // include it. Changing `tracking` on the finished node would not reach the font.
    if (node.textStyle.tracking != 0)
        node.textStyle.font.setLetterSpacing(QFont::AbsoluteSpacing, node.textStyle.tracking);
    return node;
}

Node symbol(SymbolName name, SymbolStyle style)
{
    Node node;
    node.type = NodeType::symbol;
    node.symbol = std::move(name);
    node.symbolStyle = style;
    return node;
}

Node imageAsset(QString name, QSizeF size, std::optional<QColor> tint)
{
    Node node;
    node.type = NodeType::image;
    node.asset = std::move(name);
    node.assetSize = size;
    node.assetTint = tint;
    return node;
}

Node canvas(CanvasDrawer draw)
{
    Node node;
    node.type = NodeType::canvas;
    node.draw = std::move(draw);
    return node;
}

Node colorFill(QColor color)
{
    // Captures the colour by value, since the drawer runs later, once the size is known.
    return canvas([color](QSizeF size) {
        QPainterPath path;
        path.addRect(QRectF(QPointF(), size));
        return std::vector<ShapeOp>{fillOp(QStringLiteral("fill"), path, color)};
    });
}

} // namespace widgetviews
