/*
 * Lays out a tree of Nodes, paints it, describes it as JSON and finds links in it. Builders and
 * modifiers make the tree; layout() runs an Engine in which a parent offers a size, the child
 * answers with its own, and place() then fixes the rectangles in a Placed tree. Painting, dump()
 * and linkAt() work from that Placed tree, which points back at the Nodes, so the Nodes must
 * outlive it. Tint, opacity and the accent mark flow from parent to child during painting, and
 * dump() carries opacity and the accent mark down the same way.
 */
#include "widgets/shared/WidgetDrawing.h"

#include "ui/kit/Canvas.h"
#include "ui/kit/ImageAssets.h"

#include <QtCore/QJsonArray>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_map>

namespace widgetdraw {

// ---- modifiers -------------------------------------------------------------------------------------------------

namespace {

// The child becomes the wrapper's first and only child; measuring, placing and painting rely on
// finding it at children.front().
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
    // The modifiers consume the node they are called on and return the new root, so the order of a
    // chain is the nesting from the inside out: padding followed by frame gives a frame around the
    // padded content.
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
    // An axis given no value takes the child's size, aligned or not.
    node.width = w;
    node.height = h;
    node.alignment = align;
    return node;
}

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
    // An endless maximum without a minimum makes the frame take the offer but not less than its
    // child: with a child 80 wide, an offer of 200 gives 200 and an offer of 50 gives 80.
    return std::move(*this).frame(std::nullopt, kInfinity, std::nullopt, std::nullopt, align);
}

Node Node::fill(Alignment align) &&
{
    return std::move(*this).frame(std::nullopt, kInfinity, std::nullopt, kInfinity, align);
}

Node Node::withOpacity(qreal value) &&
{
    // A fully opaque node is returned unwrapped, so the tree and its dump show no opacity node for
    // it.
    if (value >= 1) return std::move(*this);
    Node node = wrap(NodeType::opacity, std::move(*this));
    node.opacity = std::clamp<qreal>(value, 0, 1);
    return node;
}

Node Node::offsetBy(QPointF delta) &&
{
    Node node = wrap(NodeType::offset, std::move(*this));
    // Moves the content when it is placed; the measured size stays the child's, so neighbours do
    // not shift.
    node.offset = delta;
    return node;
}

Node Node::overlay(Node over, Alignment align) &&
{
    Node node;
    node.type = NodeType::overlay;
    node.alignment = align;
    // The order matters: the first child alone sets the size, and later children are laid over it
    // and painted on top.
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
    // Unlike the wrapping modifiers this changes the node itself, so a wrapper added afterwards
    // does not carry the name. The same goes for the accent, label, hidden, link, priority and
    // fixedSize modifiers below.
    name = std::move(viewName);
    return std::move(*this);
}

Node Node::accent(bool on) &&
{
    // Can switch the mark on but not off: accent(false) leaves an earlier mark standing.
    // Descendants inherit it when painted.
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
    // Within a stack, children of a higher value get their space first, while lower ones are held
    // to their least size until then.
    layoutPriority = value;
    return std::move(*this);
}

Node Node::fixedSize(bool horizontal, bool vertical) &&
{
    // Looked up by distribute along the stack's main axis: such a child gets its ideal length even
    // if the row is too short for it.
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
    // A column uses just the horizontal half of the alignment; hstack below sets just the vertical
    // half.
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
    // Order is preference: the first candidate whose height fits is shown, and the last one serves
    // when none does.
    node.children = std::move(candidates);
    return node;
}

Node empty()
{
    // A canvas without a drawer paints nothing, yet it still fills the size it is offered; with no
    // offer it measures 0.
    return canvas({});
}

Node text(QString content, TextFormat style)
{
    Node node;
    node.type = NodeType::text;
    node.text = std::move(content);
    node.textStyle = std::move(style);
    // Tracking goes into the font itself, so measuring and painting both include it without
    // further care.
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
    // The colour is captured by value, as the drawer runs later, during layout, with the final
    // size.
    return canvas([color](QSizeF size) {
        QPainterPath path;
        path.addRect(QRectF(QPointF(), size));
        return std::vector<ShapeOp>{fillOp(QStringLiteral("fill"), path, color)};
    });
}

// ---- layout ----------------------------------------------------------------------------------------------------

namespace {

// A parent's offer along each axis: none asks for the ideal size, kInfinity for the largest.
struct Proposal {
    std::optional<qreal> w, h;
    bool operator==(const Proposal&) const = default;
};

// One text set for an offer: the font after shrinking and the lines as drawn.
struct TextLayout {
    QFont font;
    QStringList lines;
    QSizeF size;
};

// False for no offer as well as for an endless one, so callers can treat both as having no limit.
bool isFinite(std::optional<qreal> v)
{
    return v && std::isfinite(*v);
}

// Works for one layout pass. Its caches are keyed by the addresses of nodes and of the formats
// inside them, so the tree must not move or change while the Engine lives.
class Engine {
public:
    Engine() : device_(makeCanvas(QSizeF(1, 1), 1)) {}

    QSizeF size(const Node& node, Proposal p);
    void place(const Node& node, const QRectF& rect, Placed& out);

private:
    QSizeF measure(const Node& node, Proposal p);
    const Node* chosen(const Node& fits, Proposal p);
    qreal textWidth(const TextFormat& style, const QFont& font, const QString& content);
    // `lines` false: the size only, without cutting the text (measuring asks at many offers).
    TextLayout layoutText(const Node& node, Proposal p);
    QStringList wrap(const TextFormat& style, const QFont& font, const QString& content, qreal width, int maxLines);
    std::vector<qreal> distribute(const Node& stack, Proposal p);
    Proposal childProposal(const Node& frame, Proposal p) const;
    qreal baseline(const Node& node, QSizeF size);

    QImage device_; // fonts measure at the DPI they are painted at
    std::unordered_map<const Node*, std::vector<std::pair<Proposal, QSizeF>>> cache_;
    // Shaping dominates layout, and one text is measured at many offers: each width is shaped once. A text's
    // fonts differ only in size (shrinking), so its format and the size name the font.
    struct WidthKey {
        // Compared by address, not by content: two texts with equal formats keep separate entries.
        const TextFormat* style;
        qreal size;
        QString content;
        bool operator==(const WidthKey&) const = default;
    };
    struct WidthKeyHash {
        std::size_t operator()(const WidthKey& k) const
        {
            return qHashMulti(0, reinterpret_cast<quintptr>(k.style), k.size, k.content);
        }
    };
    std::unordered_map<WidthKey, qreal, WidthKeyHash> widths_;
};

QSizeF Engine::size(const Node& node, Proposal p)
{
    // This reference stays valid through the nested measure calls, although they add nodes to the
    // map: an unordered_map may rehash without moving its elements. Without this cache a deep tree
    // would be measured again and again, as stacks ask each child at several offers.
    auto& entries = cache_[&node];
    for (const auto& [proposal, result] : entries)
        if (proposal == p) return result;
    const QSizeF result = measure(node, p);
    entries.emplace_back(p, result);
    return result;
}

qreal Engine::textWidth(const TextFormat& style, const QFont& font, const QString& content)
{
    WidthKey key{&style, font.pointSizeF(), content};
    if (const auto found = widths_.find(key); found != widths_.end()) return found->second;
    // Text with equal-width digits needs its own measure here and its own drawing in paintText;
    // the two must go together, or the drawn line would not match its rectangle.
    const qreal width = style.monospacedDigits ? monospacedDigitsWidth(font, content)
                                               : QFontMetricsF(font, &device_).horizontalAdvance(content);
    widths_.emplace(std::move(key), width);
    return width;
}

QStringList Engine::wrap(const TextFormat& style, const QFont& font, const QString& content, qreal width, int maxLines)
{
    const QFontMetricsF metrics(font, &device_);
    QStringList lines;
    QString current;
    // Runs of spaces collapse to one, because empty parts are dropped and the words are joined
    // again with a single space.
    const QStringList words = content.split(u' ', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString candidate = current.isEmpty() ? words[i] : current + u' ' + words[i];
        // A word is accepted on an empty line even if it is wider than the line, or the loop would
        // emit empty lines; the pass at the end cuts such a word. The 0.01 absorbs rounding.
        if (current.isEmpty() || textWidth(style, font, candidate) <= width + 0.01) {
            current = candidate;
            continue;
        }
        lines << current;
        current = words[i];
        // Reached with word i still unplaced, so the limit is full while text is left. With a
        // limit of 2, the second line is taken back, joined with word i and all that follow, and
        // cut to the width.
        if (maxLines > 0 && lines.size() == maxLines) {
            // The rest does not fit: the last line shown ends in an ellipsis.
            QString rest = lines.takeLast() + u' ' + words.mid(i).join(u' ');
            lines << metrics.elidedText(rest, Qt::ElideRight, width);
            return lines;
        }
    }
    // The limit still holds after this line, as the loop returns as soon as the lines reach it
    // with a word left over.
    if (!current.isEmpty()) lines << current;
    for (QString& line : lines)
        if (textWidth(style, font, line) > width + 0.01) line = metrics.elidedText(line, Qt::ElideRight, width);
    return lines;
}

TextLayout Engine::layoutText(const Node& node, Proposal p)
{
    const TextFormat& style = node.textStyle;
    // Capitals are put in before measuring, since they take a different width from the text as
    // written.
    const QString content = style.uppercase ? node.text.toUpper() : node.text;
    TextLayout out;
    out.font = style.font;
    // The width on one line at full size. If the offer covers it, or there is no offer, the text
    // stays on one line; otherwise a single-line text shrinks and a longer one wraps.
    const qreal ideal = textWidth(style, out.font, content);
    const qreal lineHeight = QFontMetricsF(out.font, &device_).height();
    // A parent that hands back the width it measured may have lost a rounding error on the way.
    if (!p.w || *p.w >= ideal - 0.01 || content.isEmpty()) {
        out.lines = QStringList{content};
        out.size = QSizeF(ideal, lineHeight);
        return out;
    }
    const qreal width = std::max<qreal>(*p.w, 0);
    if (style.lineLimit == 1) {
        if (style.minimumScaleFactor < 1 && ideal > 0) {
            // Shrinks just as far as needed and not below the minimum. With an ideal of 120, a
            // width of 108 gives 0.9 and the text fits; a width of 90 asks for 0.75, is held at a
            // minimum of 0.8, comes out near 96 and is cut with an ellipsis.
            const qreal scale = std::max(style.minimumScaleFactor, width / ideal);
            out.font.setPointSizeF(style.font.pointSizeF() * scale);
        }
        // Measured again rather than computed, as glyph widths need not scale exactly with the
        // font size.
        const qreal shrunk = textWidth(style, out.font, content);
        out.lines = QStringList{shrunk <= width + 0.01
                                    ? content
                                    : QFontMetricsF(out.font, &device_).elidedText(content, Qt::ElideRight, width)};
        out.size = QSizeF(std::min(shrunk, width), QFontMetricsF(out.font, &device_).height());
        return out;
    }
    int maxLines = style.lineLimit;
    // A text offered less height than its lines need shows as many as fit, the last one cut.
    if (isFinite(p.h) && lineHeight > 0) {
        const int fitting = std::max(1, int(std::floor(*p.h / lineHeight + 0.01)));
        // A line limit of 0 or less means no limit, so then the height alone decides.
        maxLines = maxLines > 0 ? std::min(maxLines, fitting) : fitting;
    }
    out.lines = wrap(style, out.font, content, width, maxLines);
    qreal widest = 0;
    for (const QString& line : out.lines)
        widest = std::max(widest, textWidth(style, out.font, line));
    // The width is that of the widest line, which may be less than the offer, so the parent can
    // align the block.
    out.size = QSizeF(std::min(widest, width), lineHeight * qreal(out.lines.size()));
    return out;
}

Proposal Engine::childProposal(const Node& frame, Proposal p) const
{
    auto axis = [](std::optional<qreal> fixed, std::optional<qreal> lo, std::optional<qreal> hi,
                   std::optional<qreal> offer) -> std::optional<qreal> {
        if (fixed) return fixed;
        // With no offer the bounds are not applied, and the child is asked for its ideal size.
        if (!offer) return std::nullopt;
        qreal v = *offer;
        if (hi) v = std::min(v, *hi);
        // The minimum is applied last and wins over a smaller maximum. An offer of 200 with a
        // maximum of 120 passes on 120; an offer of 40 with a minimum of 60 passes on 60.
        if (lo) v = std::max(v, *lo);
        return v;
    };
    return {axis(frame.width, frame.minWidth, frame.maxWidth, p.w),
            axis(frame.height, frame.minHeight, frame.maxHeight, p.h)};
}

std::vector<qreal> Engine::distribute(const Node& stack, Proposal p)
{
    const bool horizontal = stack.type == NodeType::hstack;
    const auto main = [horizontal](QSizeF s) { return horizontal ? s.width() : s.height(); };
    // The length along the stack varies from question to question, while the offer across it is
    // passed on unchanged.
    const auto offer = [&](std::optional<qreal> m) { return horizontal ? Proposal{m, p.h} : Proposal{p.w, m}; };
    const std::size_t n = stack.children.size();
    std::vector<qreal> sizes(n, 0);
    // An early return is needed here: n - 1 further down is unsigned and would wrap around for an
    // empty stack.
    if (n == 0) return sizes;
    const std::optional<qreal> available = horizontal ? p.w : p.h;
    const auto fixedOf = [horizontal](const Node& c) { return horizontal ? c.fixedWidth : c.fixedHeight; };

    // With nothing to divide, children get their ideal length and spacers their least.
    if (!isFinite(available)) {
        for (std::size_t i = 0; i < n; ++i) {
            const Node& child = stack.children[i];
            sizes[i] = child.type == NodeType::spacer ? child.minLength : main(size(child, offer(std::nullopt)));
        }
        return sizes;
    }

    std::vector<qreal> least(n), flexibility(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Node& child = stack.children[i];
        if (child.type == NodeType::spacer) {
            least[i] = child.minLength;
            flexibility[i] = kInfinity;
        } else if (fixedOf(child)) {
            least[i] = main(size(child, offer(std::nullopt)));
            flexibility[i] = 0;
        } else {
            // Two extreme offers show how far a child can give: a one-line text answers 0 and then
            // its ideal width, a symbol the same size twice and so a flexibility of 0.
            least[i] = main(size(child, offer(0)));
            flexibility[i] = main(size(child, offer(kInfinity))) - least[i];
        }
    }
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    // Higher priority goes first, and among equals the least flexible, so what rigid children
    // leave over can go to those able to use it. The stable sort keeps child order for ties, which
    // makes the result repeatable.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const int pa = stack.children[a].layoutPriority, pb = stack.children[b].layoutPriority;
        if (pa != pb) return pa > pb;
        return flexibility[a] < flexibility[b];
    });

    // Spacers take their least length while the other children are offered their shares, then split what is
    // left: a text beside a spacer keeps its width as long as the row has room for it.
    qreal remaining = *available - stack.spacing * qreal(n - 1);
    std::size_t spacers = 0;
    for (std::size_t i = 0; i < n; ++i)
        if (stack.children[i].type == NodeType::spacer) {
            // A row of 200 with spacing 10 holds a text of ideal width 60, a spacer of at least 8
            // and a symbol of 20. The gaps and the spacer leave 172, the symbol takes 20 and the
            // text 60, and the spacer ends at 8 + 92 = 100.
            sizes[i] = least[i];
            remaining -= least[i];
            ++spacers;
        }
    std::vector<std::size_t> others;
    for (std::size_t i : order)
        if (stack.children[i].type != NodeType::spacer) others.push_back(i);
    // Takes the children one priority group at a time; others is sorted by priority, so each group
    // is a run from start to end.
    for (std::size_t start = 0; start < others.size();) {
        const int priority = stack.children[others[start]].layoutPriority;
        std::size_t end = start;
        while (end < others.size() && stack.children[others[end]].layoutPriority == priority)
            ++end;
        // Holds back the least lengths of all lower groups, so a high priority cannot squeeze them
        // below that while there is room.
        qreal reserved = 0;
        for (std::size_t k = end; k < others.size(); ++k)
            reserved += least[others[k]];
        qreal groupRemaining = remaining - reserved;
        for (std::size_t k = start; k < end; ++k) {
            const std::size_t i = others[k];
            const Node& child = stack.children[i];
            // An even share among those still waiting in the group, worked out anew for each. With
            // 100 for two children the first is offered 50; if it takes 30, the second is offered
            // 70. An overfull row offers 0 and not a negative length.
            const qreal share = std::max<qreal>(0, groupRemaining / qreal(end - k));
            const qreal taken = fixedOf(child) ? least[i] : main(size(child, offer(share)));
            sizes[i] = taken;
            groupRemaining -= taken;
            remaining -= taken;
        }
        start = end;
    }
    // What is left is split evenly among the spacers. In an overfull stack they stay at their
    // least length and the content runs past the end.
    if (spacers > 0 && remaining > 0)
        for (std::size_t i = 0; i < n; ++i)
            if (stack.children[i].type == NodeType::spacer) sizes[i] += remaining / qreal(spacers);
    return sizes;
}

const Node* Engine::chosen(const Node& fits, Proposal p)
{
    if (fits.children.empty()) return nullptr;
    // Each candidate is asked for its free height at the offered width. With 60 offered, one of 72
    // is passed over and one of 60.4 is taken, as half a point is allowed. Without a finite height
    // the first candidate is taken at once.
    for (const Node& candidate : fits.children)
        if (!isFinite(p.h) || size(candidate, {p.w, std::nullopt}).height() <= *p.h + 0.5) return &candidate;
    return &fits.children.back();
}

// Answers what size a node takes for an offer. The offer is not binding: a symbol or an image
// answers its own size whatever it is offered. Call size() instead of this, so that the answer is
// cached.
QSizeF Engine::measure(const Node& node, Proposal p)
{
    switch (node.type) {
    case NodeType::fits: {
        const Node* pick = chosen(node, p);
        return pick ? size(*pick, p) : QSizeF();
    }
    case NodeType::text:
        return layoutText(node, p).size;
    case NodeType::symbol:
        return SymbolProvider::shared().naturalSize(node.symbol, node.symbolStyle);
    case NodeType::image:
        return node.assetSize;
    case NodeType::spacer:
        return QSizeF(p.w.value_or(node.minLength), p.h.value_or(node.minLength));
    case NodeType::canvas:
        // A canvas has no size of its own and takes all it is offered, so without an offer it
        // vanishes.
        return QSizeF(p.w.value_or(0), p.h.value_or(0));
    case NodeType::frame: {
        const QSizeF child = node.children.empty() ? QSizeF() : size(node.children.front(), childProposal(node, p));
        auto axis = [](std::optional<qreal> fixed, std::optional<qreal> lo, std::optional<qreal> hi,
                       std::optional<qreal> offer, qreal childSize) {
            if (fixed) return *fixed;
            if (!lo && !hi) return childSize;
            // A missing bound is replaced by the child's size. With a maximum of 120 alone and a
            // child of 80, an offer of 200 gives 120 and an offer of 50 gives 80. With a minimum
            // of 60 alone and a child of 40, an offer of 200 gives 60.
            const qreal low = lo.value_or(childSize), high = hi.value_or(childSize);
            return std::max(low, std::min(high, offer.value_or(childSize)));
        };
        return QSizeF(axis(node.width, node.minWidth, node.maxWidth, p.w, child.width()),
                      axis(node.height, node.minHeight, node.maxHeight, p.h, child.height()));
    }
    case NodeType::padding: {
        const qreal dx = node.insets.left() + node.insets.right(), dy = node.insets.top() + node.insets.bottom();
        // An offer of 100 with insets of 8 on both sides becomes 84 for the child. No offer stays
        // no offer, so the child can still answer its ideal size, and insets larger than the offer
        // give 0.
        Proposal inner{p.w ? std::optional<qreal>(std::max<qreal>(0, *p.w - dx)) : std::nullopt,
                       p.h ? std::optional<qreal>(std::max<qreal>(0, *p.h - dy)) : std::nullopt};
        const QSizeF child = size(node.children.front(), inner);
        return QSizeF(child.width() + dx, child.height() + dy);
    }
    case NodeType::opacity:
    case NodeType::layer:
    case NodeType::offset:
        return size(node.children.front(), p);
    case NodeType::overlay:
        // What lies on top does not count, so an overlay cannot make its base grow.
        return size(node.children.front(), p);
    case NodeType::zstack: {
        QSizeF out;
        for (const Node& child : node.children)
            out = out.expandedTo(size(child, p));
        return out;
    }
    case NodeType::vstack:
    case NodeType::hstack: {
        const bool horizontal = node.type == NodeType::hstack;
        const std::vector<qreal> sizes = distribute(node, p);
        // The empty case is split off because size() - 1 would wrap around at 0.
        qreal mainTotal = node.children.empty() ? 0 : node.spacing * qreal(node.children.size() - 1);
        qreal cross = 0;
        for (std::size_t i = 0; i < node.children.size(); ++i) {
            const Node& child = node.children[i];
            mainTotal += sizes[i];
            if (child.type == NodeType::spacer) continue;
            // Asked again at the length it was allotted, since the cross size can depend on it: a
            // text that wraps in a narrow row gets taller.
            const QSizeF s = size(child, horizontal ? Proposal{sizes[i], p.h} : Proposal{p.w, sizes[i]});
            cross = std::max(cross, horizontal ? s.height() : s.width());
        }
        return horizontal ? QSizeF(mainTotal, cross) : QSizeF(cross, mainTotal);
    }
    }
    return {};
}

qreal alignX(HAlign align, qreal outer, qreal inner)
{
    switch (align) {
    case HAlign::leading:
        return 0;
    case HAlign::center:
        // Goes negative when the inner size is the larger: 120 in 100 starts at -10 and overhangs
        // both sides equally.
        return (outer - inner) / 2;
    case HAlign::trailing:
        return outer - inner;
    }
    return 0;
}

qreal alignY(VAlign align, qreal outer, qreal inner)
{
    switch (align) {
    case VAlign::top:
    // A baseline cannot be found from two heights, so here it counts as top; place() does the real
    // baseline alignment for rows.
    case VAlign::firstBaseline:
        return 0;
    case VAlign::center:
        return (outer - inner) / 2;
    case VAlign::bottom:
        return outer - inner;
    }
    return 0;
}

// Distance from the node's top to the baseline of its first text, found by walking down through
// the wrappers. A node without text answers its full height, so a symbol stands on the line with
// its bottom edge.
qreal Engine::baseline(const Node& node, QSizeF s)
{
    switch (node.type) {
    case NodeType::text: {
        // Laid out again at the final size because a shrunken font has a smaller ascent.
        const TextLayout t = layoutText(node, {s.width(), s.height()});
        return QFontMetricsF(t.font, &device_).ascent();
    }
    case NodeType::padding:
        return node.insets.top() + baseline(node.children.front(), s.shrunkBy(node.insets));
    case NodeType::frame: {
        const Node& child = node.children.front();
        const QSizeF c = size(child, childProposal(node, {s.width(), s.height()}));
        return alignY(node.alignment.v, s.height(), c.height()) + baseline(child, c);
    }
    case NodeType::opacity:
    case NodeType::layer:
    case NodeType::offset:
    case NodeType::overlay:
        return baseline(node.children.front(), s);
    case NodeType::vstack:
    case NodeType::hstack:
        for (std::size_t i = 0; i < node.children.size(); ++i) {
            const Node& child = node.children[i];
            if (child.type == NodeType::spacer) continue;
            const std::vector<qreal> sizes = distribute(node, {s.width(), s.height()});
            const bool horizontal = node.type == NodeType::hstack;
            qreal before = 0;
            // In a column the lengths and gaps above the child lie between the top and its
            // baseline; in a row there is nothing above it.
            if (!horizontal)
                for (std::size_t k = 0; k < i; ++k)
                    before += sizes[k] + node.spacing;
            const QSizeF c = size(child, horizontal ? Proposal{sizes[i], s.height()} : Proposal{s.width(), sizes[i]});
            return before + baseline(child, c);
        }
        return s.height();
    default:
        // Reached by symbols, images, canvases and the other types without a case of their own.
        return s.height();
    }
}

void Engine::place(const Node& node, const QRectF& rect, Placed& out)
{
    // The result points at the node rather than copying it, and painting, dump() and linkAt() all
    // read through this pointer.
    out.node = &node;
    out.rect = rect;
    // From here on the offer is the size actually granted, so texts and stacks are worked out for
    // their final rectangle.
    const Proposal p{rect.width(), rect.height()};
    auto placeChild = [&](const Node& child, const QRectF& r) {
        // The entry is added first and then filled through back(). The nested call adds to the
        // child's own list, not to this one, so the reference holds.
        out.children.emplace_back();
        place(child, r, out.children.back());
    };
    switch (node.type) {
    case NodeType::text: {
        const TextLayout t = layoutText(node, p);
        out.font = t.font;
        out.lines = t.lines;
        break;
    }
    case NodeType::canvas:
        // The drawer learns its size but not its position: its paths start at 0, 0, and the
        // painter moves them into place.
        if (node.draw) out.ops = node.draw(rect.size());
        break;
    case NodeType::symbol:
    case NodeType::image:
    case NodeType::spacer:
        break;
    case NodeType::frame: {
        if (node.children.empty()) break;
        const Node& child = node.children.front();
        const QSizeF c = size(child, childProposal(node, p));
        placeChild(child,
                   QRectF(rect.left() + alignX(node.alignment.h, rect.width(), c.width()),
                          rect.top() + alignY(node.alignment.v, rect.height(), c.height()), c.width(), c.height()));
        break;
    }
    case NodeType::padding:
        placeChild(node.children.front(), rect.marginsRemoved(node.insets));
        break;
    case NodeType::opacity:
    case NodeType::layer:
        placeChild(node.children.front(), rect);
        break;
    case NodeType::fits:
        if (const Node* pick = chosen(node, p)) placeChild(*pick, rect);
        break;
    case NodeType::offset:
        placeChild(node.children.front(), rect.translated(node.offset));
        break;
    case NodeType::overlay: {
        placeChild(node.children.front(), rect);
        for (std::size_t i = 1; i < node.children.size(); ++i) {
            // Each overlay is offered the size of the base, so one that fills covers the base
            // exactly.
            const QSizeF c = size(node.children[i], p);
            placeChild(node.children[i],
                       QRectF(rect.left() + alignX(node.alignment.h, rect.width(), c.width()),
                              rect.top() + alignY(node.alignment.v, rect.height(), c.height()), c.width(), c.height()));
        }
        break;
    }
    case NodeType::zstack:
        for (const Node& child : node.children) {
            const QSizeF c = size(child, p);
            placeChild(child,
                       QRectF(rect.left() + alignX(node.alignment.h, rect.width(), c.width()),
                              rect.top() + alignY(node.alignment.v, rect.height(), c.height()), c.width(), c.height()));
        }
        break;
    case NodeType::vstack:
    case NodeType::hstack: {
        const bool horizontal = node.type == NodeType::hstack;
        const std::vector<qreal> sizes = distribute(node, p);
        std::vector<QSizeF> childSizes;
        std::vector<qreal> baselines;
        qreal topBaseline = 0;
        for (std::size_t i = 0; i < node.children.size(); ++i) {
            const Node& child = node.children[i];
            // A spacer has length along the stack and no extent across it, and it is not asked for
            // a size.
            QSizeF c = child.type == NodeType::spacer
                           ? (horizontal ? QSizeF(sizes[i], 0) : QSizeF(0, sizes[i]))
                           : size(child, horizontal ? Proposal{sizes[i], p.h} : Proposal{p.w, sizes[i]});
            // The allotted length replaces the child's own answer, so that the positions add up to
            // what distribute worked out.
            if (horizontal)
                c.setWidth(sizes[i]);
            else
                c.setHeight(sizes[i]);
            childSizes.push_back(c);
            const bool byBaseline =
                horizontal && node.alignment.v == VAlign::firstBaseline && child.type != NodeType::spacer;
            baselines.push_back(byBaseline ? baseline(child, c) : 0);
            // The lowest baseline sets the line. With baselines at 20 and 12 the first child is
            // placed at 0 and the second 8 further down, so both texts stand at 20.
            topBaseline = std::max(topBaseline, baselines.back());
        }
        qreal cursor = horizontal ? rect.left() : rect.top();
        for (std::size_t i = 0; i < node.children.size(); ++i) {
            const QSizeF c = childSizes[i];
            QRectF r;
            if (horizontal) {
                const qreal y = node.alignment.v == VAlign::firstBaseline
                                    ? topBaseline - baselines[i]
                                    : alignY(node.alignment.v, rect.height(), c.height());
                r = QRectF(cursor, rect.top() + y, c.width(), c.height());
                // The gap is added after the last child too, but the cursor is not read again
                // after that.
                cursor += c.width() + node.spacing;
            } else {
                r = QRectF(rect.left() + alignX(node.alignment.h, rect.width(), c.width()), cursor, c.width(),
                           c.height());
                cursor += c.height() + node.spacing;
            }
            placeChild(node.children[i], r);
        }
        break;
    }
    }
}

} // namespace

Placed layout(const Node& root, QSizeF size)
{
    Engine engine;
    // The root may take less than the canvas or more, and is centred in either case: 80 in a
    // canvas of 100 starts at 10, and 120 starts at -10.
    const QSizeF own = engine.size(root, {size.width(), size.height()});
    Placed out;
    engine.place(
        root, QRectF((size.width() - own.width()) / 2, (size.height() - own.height()) / 2, own.width(), own.height()),
        out);
    return out;
}

// ---- painting --------------------------------------------------------------------------------------------------

namespace {

struct PaintState {
    // Passed on by value from paintNode, so what a subtree changes does not reach its siblings.
    qreal opacity = 1;
    bool accentable = false;
};

QColor ink(const QColor& color, const PaintState& state, const PaintOptions& options)
{
    QColor out = color;
    switch (options.tint) {
    case PaintOptions::Tint::none:
        break;
    case PaintOptions::Tint::accented:
        if (state.accentable) {
            out = options.accent;
            // The accent replaces the hue but keeps the strength, so a faint track still differs
            // from the full ring drawn over it.
            out.setAlphaF(color.alphaF());
            break;
        }
        // In accented mode the parts outside the accent turn grey as well, with their alpha
        // unchanged.
        [[fallthrough]];
    case PaintOptions::Tint::vibrant: {
        const int grey = qGray(color.rgb());
        out = QColor(grey, grey, grey);
        // A colour built from three channels is opaque, so the original alpha has to be put back.
        // In vibrant mode it is lowered by a tenth: 0.5 becomes 0.45, and an inherited opacity of
        // 0.5 then makes it 0.225.
        out.setAlphaF(float(color.alphaF() * (options.tint == PaintOptions::Tint::vibrant ? 0.9 : 1.0)));
        break;
    }
    }
    out.setAlphaF(float(out.alphaF() * state.opacity));
    return out;
}

// Declared ahead because painting children and painting a node call each other.
void paintNode(QPainter& painter, const Placed& placed, PaintState state, const PaintOptions& options);

void paintChildren(QPainter& painter, const Placed& placed, const PaintState& state, const PaintOptions& options)
{
    for (const Placed& child : placed.children)
        paintNode(painter, child, state, options);
}

void paintOps(QPainter& painter, const Placed& placed, const PaintState& state, const PaintOptions& options)
{
    // Saved because the loop changes the blend mode and the origin, which must not carry over to
    // the next node.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(placed.rect.topLeft());
    for (const ShapeOp& op : placed.ops) {
        // Set anew for each op, so an op that erases does not affect the one after it. Erasing
        // works on whatever the painter has drawn so far, so inside a layer node it cuts that
        // layer and not the background.
        painter.setCompositionMode(op.destinationOut ? QPainter::CompositionMode_DestinationOut
                                                     : QPainter::CompositionMode_SourceOver);
        // When erasing, only the alpha counts, so an opaque colour removes the shape fully,
        // whatever the tint or opacity.
        const QColor color = op.destinationOut ? QColor(Qt::black) : ink(op.color, state, options);
        if (op.custom) {
            // A custom op draws for itself, with the origin already at the canvas's corner and the
            // blend mode set.
            op.custom(painter);
        } else if (op.gradient && !op.destinationOut) {
            // Works on a copy, as the ops belong to the Placed tree and the same tree may be
            // painted again with other options.
            QLinearGradient gradient = *op.gradient;
            QGradientStops stops = gradient.stops();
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
    // The placed font, not the one in the format: it carries the shrinking that layout settled on.
    painter.setFont(placed.font);
    painter.setPen(ink(style.color, state, options));
    const QFontMetricsF metrics(placed.font, painter.device());
    // Text is drawn from its baseline, so the first line starts one ascent below the top of the
    // rectangle and each further one a line height lower.
    qreal y = placed.rect.top() + metrics.ascent();
    for (const QString& line : placed.lines) {
        const qreal width =
            style.monospacedDigits ? monospacedDigitsWidth(placed.font, line) : metrics.horizontalAdvance(line);
        // Each line is aligned by its own width within the block, which shows only when lines
        // differ in length.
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
        // A stroke of width 6 grows the bounds by 6 / 2 + 1 = 4 on each side, a fill by 1, which
        // leaves room for soft edges. A custom op counts by its path alone, so its path should
        // cover what it draws.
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
    // The mark is passed down, so marking a stack tints everything inside it.
    state.accentable = state.accentable || node.accentable;
    switch (node.type) {
    case NodeType::text:
        paintText(painter, placed, state, options);
        break;
    case NodeType::symbol: {
        // The tint goes into a copy, leaving the node's own style unchanged.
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
        // Opacity is multiplied into each ink below instead of fading a finished picture: 0.5
        // inside 0.5 paints at 0.25, and where two faded children overlap, both show through.
        state.opacity *= node.opacity;
        paintChildren(painter, placed, state, options);
        break;
    case NodeType::layer: {
        // The ring's stroke reaches half its width past the frame, so the layer covers the ink, not the rect.
        const QRectF area = inkBounds(placed);
        // The layer lands with its top-left on a whole device pixel; draw into it from that same origin.
        const QTransform toDevice = painter.deviceTransform();
        // A corner at device position 10.4, 7.6 is rounded to 10, 8 and mapped back to painter
        // units. Drawing from the unrounded corner would shift the content by a fraction of a
        // pixel against its surroundings.
        const QPointF device = toDevice.map(area.topLeft());
        bool invertible = false;
        const QPointF origin =
            toDevice.inverted(&invertible).map(QPointF(std::round(device.x()), std::round(device.y())));
        paintDeviceLayer(painter, area, [&](QPainter& layer, const QRectF&, qreal) {
            // A transform that cannot be inverted, such as a scale of 0, has no way back from
            // device pixels, so the plain corner is used.
            layer.translate(-(invertible ? origin : area.topLeft()));
            // Opacity and tint are applied inside the layer, by the same state, so the layer
            // itself needs no fading.
            paintChildren(layer, placed, state, options);
        });
        break;
    }
    default:
        paintChildren(painter, placed, state, options);
        break;
    }
}

} // namespace

void paint(QPainter& painter, const Placed& tree, const PaintOptions& options)
{
    // Starts with full opacity and no accent mark, the defaults of PaintState.
    paintNode(painter, tree, {}, options);
}

QImage render(const Node& root, QSizeF size, qreal ratio, const PaintOptions& options)
{
    // Layout depends on the size alone. The ratio goes to the canvas, so the same positions are
    // kept at each pixel density.
    const Placed tree = layout(root, size);
    return renderCanvas(size, ratio, [&](QPainter& painter, const QRectF&) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        paint(painter, tree, options);
    });
}

// ---- dump ------------------------------------------------------------------------------------------------------

QString colorText(const QColor& color)
{
    // Eight hex digits with the alpha first: opaque red is #FFFF0000.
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

double rounded(qreal v)
{
    // Two decimals, so 12.3456 becomes 12.35; this keeps tiny floating-point differences out of
    // the dump.
    return std::round(v * 100) / 100;
}

QJsonArray rectJson(const QRectF& r)
{
    return QJsonArray{rounded(r.x()), rounded(r.y()), rounded(r.width()), rounded(r.height())};
}

QJsonObject dumpNode(const Placed& placed, qreal opacity, bool accentable)
{
    const Node& node = *placed.node;
    // Opacity and the accent mark are gathered on the way down as in paintNode, so a node shows
    // the value in force for it and not just its own.
    if (node.type == NodeType::opacity) opacity *= node.opacity;
    accentable = accentable || node.accentable;
    QJsonObject out{{QStringLiteral("type"), typeName(node.type)}, {QStringLiteral("rect"), rectJson(placed.rect)}};
    // Properties at their default are left out, so a missing key means no name, full opacity, no
    // mark and so on.
    if (!node.name.isEmpty()) out.insert(QStringLiteral("name"), node.name);
    if (opacity < 1) out.insert(QStringLiteral("opacity"), rounded(opacity));
    if (accentable) out.insert(QStringLiteral("accentable"), true);
    if (!node.accessibilityLabel.isEmpty()) out.insert(QStringLiteral("label"), node.accessibilityLabel);
    if (node.accessibilityHidden) out.insert(QStringLiteral("hidden"), true);
    if (!node.hitURL.isEmpty()) out.insert(QStringLiteral("url"), node.hitURL);
    switch (node.type) {
    case NodeType::text:
        // The lines as drawn, capitals, breaks and ellipsis included, while fullText is the
        // content as the view gave it; comparing the two shows whether a text was cut.
        out.insert(QStringLiteral("text"), placed.lines.join(u'\n'));
        out.insert(QStringLiteral("fullText"), node.text);
        // In our points, as the view asked for it (QFont carries it at the reference DPI).
        out.insert(QStringLiteral("fontSize"), rounded(placed.font.pointSizeF() * referenceDpi() / 72.0));
        // Colours here are those the view asked for, before any tint or opacity.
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
        // Children appear in the order they are painted, the topmost last.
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
    // A point outside a node ends the search there, so a child that reaches past its parent cannot
    // be hit in the part that sticks out.
    if (!tree.rect.contains(point)) return {};
    // Goes backwards because later children are painted on top. The deepest link under the point
    // wins, and a child without one lets the search go on to those beneath it.
    for (auto it = tree.children.rbegin(); it != tree.children.rend(); ++it) {
        const QString inner = linkAt(*it, point);
        if (!inner.isEmpty()) return inner;
    }
    // The node's own link serves when nothing inside has one. It may be empty, which tells the
    // caller to keep looking or that there is no link here.
    return tree.node->hitURL;
}

} // namespace widgetdraw
