/*
 * Turns a laid-out tree into JSON and finds the link under a point. Both walk the placed nodes
 * recursively: dump() hands opacity and accent down to the children, while linkAt() asks the
 * children before it falls back on the node's own link. Rects are in the coordinates of the whole
 * tree, so neither adds up offsets on its way. Many keys are left out where a value is absent or
 * has its default, and a reader must take a missing key as that.
 */
#include "widgets/views/WidgetTreeDump.h"

#include <QtCore/QJsonArray>

#include <cmath>

using namespace kit;

namespace widgetviews {

// Alpha comes first, so black at alpha 128 reads #80000000.
QString colorText(const QColor& color)
{
    return color.name(QColor::HexArgb).toUpper();
}

namespace {

QString typeName(NodeType type)
{
    switch (type) {
    case NodeType::vstack:
        return QStringLiteral("vstack");
    case NodeType::hstack:
        return QStringLiteral("hstack");
    case NodeType::zstack:
        return QStringLiteral("zstack");
    case NodeType::overlay:
        return QStringLiteral("overlay");
    case NodeType::spacer:
        return QStringLiteral("spacer");
    case NodeType::frame:
        return QStringLiteral("frame");
    case NodeType::padding:
        return QStringLiteral("padding");
    case NodeType::text:
        return QStringLiteral("text");
    case NodeType::symbol:
        return QStringLiteral("symbol");
    case NodeType::image:
        return QStringLiteral("image");
    case NodeType::canvas:
        return QStringLiteral("canvas");
    case NodeType::opacity:
        return QStringLiteral("opacity");
    case NodeType::layer:
        return QStringLiteral("layer");
    case NodeType::offset:
        return QStringLiteral("offset");
    case NodeType::fits:
        return QStringLiteral("fits");
    }
    return {};
}

// Two decimals: 12.3456 becomes 12.35. This keeps tiny floating-point differences of the layout
// out of comparisons between dumps.
double rounded(qreal v)
{
    return std::round(v * 100) / 100;
}

QJsonArray rectJson(const QRectF& r)
{
    return QJsonArray{rounded(r.x()), rounded(r.y()), rounded(r.width()), rounded(r.height())};
}

// opacity and accentable come from the ancestors and are passed by value, so a change reaches a
// node's descendants but not its siblings. Opacities multiply: 0.5 inside 0.8 is dumped as 0.4.
QJsonObject dumpNode(const Placed& placed, qreal opacity, bool accentable)
{
    const Node& node = *placed.node;
    if (node.type == NodeType::opacity) opacity *= node.opacity;
    accentable = accentable || node.accentable;
    QJsonObject out{{QStringLiteral("type"), typeName(node.type)}, {QStringLiteral("rect"), rectJson(placed.rect)}};
    if (!node.name.isEmpty()) out.insert(QStringLiteral("name"), node.name);
    if (opacity < 1) out.insert(QStringLiteral("opacity"), rounded(opacity));
    if (accentable) out.insert(QStringLiteral("accentable"), true);
    if (!node.accessibilityLabel.isEmpty()) out.insert(QStringLiteral("label"), node.accessibilityLabel);
    if (node.accessibilityHidden) out.insert(QStringLiteral("hidden"), true);
    if (!node.hitURL.isEmpty()) out.insert(QStringLiteral("url"), node.hitURL);
    switch (node.type) {
    case NodeType::text:
        // The lines as the layout broke them; fullText below keeps what the view asked for, so the
        // two can differ when a text wraps.
        out.insert(QStringLiteral("text"), placed.lines.join(u'\n'));
        out.insert(QStringLiteral("fullText"), node.text);
        // In our points, as the view asked for it (QFont carries it at the reference DPI).
        out.insert(QStringLiteral("fontSize"), rounded(placed.font.pointSizeF() * referenceDpi() / 72.0));
        out.insert(QStringLiteral("color"), colorText(node.textStyle.color));
        break;
    case NodeType::symbol:
        out.insert(QStringLiteral("symbol"), node.symbol.toString());
        out.insert(QStringLiteral("pointSize"), rounded(node.symbolStyle.pointSize));
        out.insert(QStringLiteral("color"), colorText(node.symbolStyle.color));
        break;
    case NodeType::image:
        out.insert(QStringLiteral("asset"), node.asset);
        if (node.assetTint) out.insert(QStringLiteral("color"), colorText(*node.assetTint));
        break;
    default:
        break;
    }
    if (node.type == NodeType::vstack || node.type == NodeType::hstack)
        out.insert(QStringLiteral("spacing"), rounded(node.spacing));
    if (!placed.ops.empty()) {
        QJsonArray ops;
        for (const ShapeOp& op : placed.ops) {
            // An op's path is relative to its node, so its box is moved by the node's corner: a
            // path at the origin in a node at (10, 20) is dumped from (10, 20).
            QJsonObject o{{QStringLiteral("role"), op.role},
                          {QStringLiteral("rect"), rectJson(op.path.boundingRect().translated(placed.rect.topLeft()))},
                          {QStringLiteral("color"), colorText(op.color)}};
            if (op.stroke) o.insert(QStringLiteral("lineWidth"), rounded(op.lineWidth));
            if (op.destinationOut) o.insert(QStringLiteral("blend"), QStringLiteral("destinationOut"));
            ops.append(o);
        }
        out.insert(QStringLiteral("ops"), ops);
    }
    if (!placed.children.empty()) {
        QJsonArray children;
        for (const Placed& child : placed.children)
            children.append(dumpNode(child, opacity, accentable));
        out.insert(QStringLiteral("children"), children);
    }
    return out;
}

} // namespace

QJsonObject dump(const Placed& tree)
{
    return dumpNode(tree, 1, false);
}

QString linkAt(const Placed& tree, QPointF point)
{
    // A miss here skips the whole subtree, even children that reach outside this rect. A rect
    // without width or height holds no point.
    if (!tree.rect.contains(point)) return {};
    // Goes from the last child back, so the later of two overlapping siblings wins. One without a
    // link does not block: the search goes on to the earlier siblings, then to this node.
    for (auto it = tree.children.rbegin(); it != tree.children.rend(); ++it) {
        const QString inner = linkAt(*it, point);
        if (!inner.isEmpty()) return inner;
    }
    return tree.node->hitURL;
}

} // namespace widgetviews
