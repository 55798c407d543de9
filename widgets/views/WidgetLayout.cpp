/*
 * Turns a tree of nodes and a size into a tree of rectangles with the cut text lines and drawing
 * operations that go in them. A parent offers its child a width and height, the child answers with
 * the size it takes, and the parent then positions it; size() handles the first half and place()
 * the second, asking the same questions again and mostly meeting cached answers. layout() runs
 * both with an Engine that lives for one call, while shaped text widths outlive it in a table per
 * thread. Nodes are identified by address throughout and the result points back at them, so the
 * tree must not change or move during a layout and must outlive what it returns.
 */
#include "widgets/views/WidgetLayout.h"

#include "ui/kit/Canvas.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QImage>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_map>

using namespace kit;

namespace widgetviews {

namespace {

// A parent's offer along each axis: none asks for the ideal size, kInfinity for the largest.
struct Proposal {
    std::optional<qreal> w, h;
    // Compares exactly, which the size cache relies on: no offer equals no offer and infinity
    // equals infinity, but no offer differs from an offer of 0.
    bool operator==(const Proposal&) const = default;
};

// One text set for an offer: the font after shrinking and the lines as drawn.
struct TextLayout {
    QFont font;
    QStringList lines;
    QSizeF size;
};

// False both for no offer and for an infinite one, so callers treat the two alike as "no limit on
// this axis".
bool isFinite(std::optional<qreal> v)
{
    return v && std::isfinite(*v);
}

class Engine {
public:
    Engine() : device_(makeCanvas(QSizeF(1, 1), 1)) {}

    QSizeF size(const Node& node, Proposal p);
    void place(const Node& node, const QRectF& rect, Placed& out);

private:
    QSizeF measure(const Node& node, Proposal p);
    // The child of a `fits` node to show for an offer, or null when it has none.
    const Node* chosen(const Node& fits, Proposal p);
    qreal textWidth(const TextFormat& style, const QFont& font, const QString& content);
    // `lines` false: the size only, without cutting the text (measuring asks at many offers).
    TextLayout layoutText(const Node& node, Proposal p);
    QString elided(const QFont& font, const QString& content, qreal width);
    QStringList wrap(const TextFormat& style, const QFont& font, const QString& content, qreal width, int maxLines);
    // The length of each child along the stack's main axis, in child order, spacing not included.
    std::vector<qreal> distribute(const Node& stack, Proposal p);
    Proposal childProposal(const Node& frame, Proposal p) const;
    // Distance from the node's top edge to its first text baseline, given the size it was laid out
    // at.
    qreal baseline(const Node& node, QSizeF size);

    QImage device_; // fonts measure at the DPI they are painted at
    // The answers given so far per node, searched linearly by offer. The key is an address, so
    // entries mean nothing beyond the layout of one tree.
    std::unordered_map<const Node*, std::vector<std::pair<Proposal, QSizeF>>> cache_;
};

// Shaping dominates layout: one text is measured at many offers, and a widget laid out again (every reload, every
// step of its timeline) shows mostly the texts it showed before. So each thread keeps the widths and the cut lines it
// shaped, by font and text, across layouts; every layout measures at the same DPI. Bounded: a full table starts over.
class TextMeasures {
public:
    // One table per thread, so lookups need no lock and the references used inside never cross
    // threads.
    static TextMeasures& current()
    {
        thread_local TextMeasures measures;
        return measures;
    }

    // `shape` runs on a miss. The digit style is part of the key because the same font and text
    // have another width when the digits are set to equal widths.
    template <typename Shape> qreal width(const QFont& font, bool monospacedDigits, const QString& content, Shape shape)
    {
        return cached(widths_, WidthKey{font, monospacedDigits, content}, shape);
    }

    template <typename Shape> QString elided(const QFont& font, const QString& content, qreal width, Shape shape)
    {
        return cached(elided_, ElidedKey{font, content, width}, shape);
    }

private:
    static constexpr std::size_t kCapacity = 4096;

    struct WidthKey {
        QFont font;
        bool monospacedDigits;
        QString content;
        bool operator==(const WidthKey&) const = default;
    };
    struct ElidedKey {
        QFont font;
        QString content;
        qreal width;
        bool operator==(const ElidedKey&) const = default;
    };
    // The hashes cover the same fields that the keys' equality compares; a field added to a key
    // belongs in both.
    struct KeyHash {
        std::size_t operator()(const WidthKey& k) const { return qHashMulti(0, k.font, k.monospacedDigits, k.content); }
        std::size_t operator()(const ElidedKey& k) const { return qHashMulti(0, k.font, k.content, k.width); }
    };

    // Returns a copy, so a later clear cannot pull the result from under a caller. The limit holds
    // for each table separately: with 4096 entries the next miss empties that table and then
    // stores its own value as the first entry.
    template <typename Map, typename Key, typename Shape> static auto cached(Map& map, Key&& key, Shape shape)
    {
        if (const auto found = map.find(key); found != map.end()) return found->second;
        auto value = shape();
        if (map.size() >= kCapacity) map.clear();
        map.emplace(std::forward<Key>(key), value);
        return value;
    }

    std::unordered_map<WidthKey, qreal, KeyHash> widths_;
    std::unordered_map<ElidedKey, QString, KeyHash> elided_;
};

QSizeF Engine::size(const Node& node, Proposal p)
{
    // This reference stays valid while measure() recurses and adds other nodes to the map, since
    // an unordered_map keeps its elements in place when it rehashes. Iterators would not survive
    // that.
    auto& entries = cache_[&node];
    for (const auto& [proposal, result] : entries)
        if (proposal == p) return result;
    const QSizeF result = measure(node, p);
    entries.emplace_back(p, result);
    return result;
}

qreal Engine::textWidth(const TextFormat& style, const QFont& font, const QString& content)
{
    return TextMeasures::current().width(font, style.monospacedDigits, content, [&] {
        return style.monospacedDigits ? monospacedDigitsWidth(font, content)
                                      : QFontMetricsF(font, &device_).horizontalAdvance(content);
    });
}

QString Engine::elided(const QFont& font, const QString& content, qreal width)
{
    return TextMeasures::current().elided(
        font, content, width, [&] { return QFontMetricsF(font, &device_).elidedText(content, Qt::ElideRight, width); });
}

// Fills lines greedily, word by word; `maxLines` of 0 means no limit. Runs of spaces collapse to
// one, and text made of spaces alone gives no lines.
QStringList Engine::wrap(const TextFormat& style, const QFont& font, const QString& content, qreal width, int maxLines)
{
    QStringList lines;
    QString current;
    const QStringList words = content.split(u' ', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString candidate = current.isEmpty() ? words[i] : current + u' ' + words[i];
        // A word that starts a line is taken even when it is too wide, otherwise the loop would
        // emit empty lines in front of it. The 0.01 absorbs rounding in widths that were measured
        // earlier and handed back.
        if (current.isEmpty() || textWidth(style, font, candidate) <= width + 0.01) {
            current = candidate;
            continue;
        }
        lines << current;
        current = words[i];
        // Example: three words 20 wide, spaces 5 wide, width 50 and one line allowed. The first
        // two words take 45, the third would make 70, so the line is rejoined with all the
        // remaining words and elided to 50. Joining first makes the ellipsis fall where the text
        // really stops fitting.
        if (maxLines > 0 && lines.size() == maxLines) {
            // The rest does not fit: the last line shown ends in an ellipsis.
            QString rest = lines.takeLast() + u' ' + words.mid(i).join(u' ');
            lines << elided(font, rest, width);
            return lines;
        }
    }
    if (!current.isEmpty()) lines << current;
    for (QString& line : lines)
        if (textWidth(style, font, line) > width + 0.01) line = elided(font, line, width);
    return lines;
}

// Has three outcomes: the whole text on one line when the width allows it or is not limited, one
// line shrunk and then elided when the line limit is 1, and wrapped lines otherwise. Both
// measuring and placing come through here, so the lines drawn are cut by the same rules as the
// size reported.
TextLayout Engine::layoutText(const Node& node, Proposal p)
{
    const TextFormat& style = node.textStyle;
    const QString content = style.uppercase ? node.text.toUpper() : node.text;
    TextLayout out;
    out.font = style.font;
    const qreal ideal = textWidth(style, out.font, content);
    const qreal lineHeight = QFontMetricsF(out.font, &device_).height();
    // A parent that hands back the width it measured may have lost a rounding error on the way.
    if (!p.w || *p.w >= ideal - 0.01 || content.isEmpty()) {
        out.lines = QStringList{content};
        out.size = QSizeF(ideal, lineHeight);
        return out;
    }
    // A negative offer counts as 0, so the reported width cannot go below zero.
    const qreal width = std::max<qreal>(*p.w, 0);
    if (style.lineLimit == 1) {
        if (style.minimumScaleFactor < 1 && ideal > 0) {
            // Shrinks just as far as needed, but not below the minimum. With an ideal width of
            // 120, a minimum factor of 0.5 and 90 offered, the scale is 0.75 and a 12-point font
            // becomes 9; with 30 offered it stops at 0.5, 6 points, and the text is elided. The
            // font must be sized in points, as pointSizeF() is -1 for one sized in pixels.
            const qreal scale = std::max(style.minimumScaleFactor, width / ideal);
            out.font.setPointSizeF(style.font.pointSizeF() * scale);
        }
        // Measured again instead of multiplying the ideal width by the scale, because glyph widths
        // need not shrink in exact proportion to the font size.
        const qreal shrunk = textWidth(style, out.font, content);
        out.lines = QStringList{shrunk <= width + 0.01 ? content : elided(out.font, content, width)};
        out.size = QSizeF(std::min(shrunk, width), QFontMetricsF(out.font, &device_).height());
        return out;
    }
    int maxLines = style.lineLimit;
    // A text offered less height than its lines need shows as many as fit, the last one cut.
    if (isFinite(p.h) && lineHeight > 0) {
        // The 0.01 keeps a line that rounding would drop: 44.9 offered for lines of 15 gives
        // 2.993, which counts as 3. At least one line remains however little height is offered,
        // and a line limit of 0 leaves the height alone to decide.
        const int fitting = std::max(1, int(std::floor(*p.h / lineHeight + 0.01)));
        maxLines = maxLines > 0 ? std::min(maxLines, fitting) : fitting;
    }
    out.lines = wrap(style, out.font, content, width, maxLines);
    qreal widest = 0;
    for (const QString& line : out.lines)
        widest = std::max(widest, textWidth(style, out.font, line));
    out.size = QSizeF(std::min(widest, width), lineHeight * qreal(out.lines.size()));
    return out;
}

// What a frame offers its child. A fixed length replaces the offer, and no offer stays no offer
// even when bounds are set. Otherwise the offer is clamped, with the minimum applied last so that
// it wins over a smaller maximum: an infinite offer under a maximum of 200 becomes 200, and 50
// over a minimum of 80 becomes 80.
Proposal Engine::childProposal(const Node& frame, Proposal p) const
{
    auto axis = [](std::optional<qreal> fixed, std::optional<qreal> lo, std::optional<qreal> hi,
                   std::optional<qreal> offer) -> std::optional<qreal> {
        if (fixed) return fixed;
        if (!offer) return std::nullopt;
        qreal v = *offer;
        if (hi) v = std::min(v, *hi);
        if (lo) v = std::max(v, *lo);
        return v;
    };
    return {axis(frame.width, frame.minWidth, frame.maxWidth, p.w),
            axis(frame.height, frame.minHeight, frame.maxHeight, p.h)};
}

// Shares out a stack's length: measure how far each child can stretch, serve the children by
// priority and then from the least to the most flexible, and give what is left to the spacers. The
// sum can exceed the offer when children refuse to go below their least size, and falls short of
// it when nothing wants the rest.
std::vector<qreal> Engine::distribute(const Node& stack, Proposal p)
{
    const bool horizontal = stack.type == NodeType::hstack;
    const auto main = [horizontal](QSizeF s) { return horizontal ? s.width() : s.height(); };
    // Replaces the offer along the stack and passes the one across it on unchanged.
    const auto offer = [&](std::optional<qreal> m) { return horizontal ? Proposal{m, p.h} : Proposal{p.w, m}; };
    const std::size_t n = stack.children.size();
    std::vector<qreal> sizes(n, 0);
    if (n == 0) return sizes;
    const std::optional<qreal> available = horizontal ? p.w : p.h;
    const auto fixedOf = [horizontal](const Node& c) { return horizontal ? c.fixedWidth : c.fixedHeight; };

    // With no finite length there is nothing to share, so children take their ideal length and
    // spacers their minimum. An infinite offer is handled the same way, which keeps infinity out
    // of the arithmetic below.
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
            // Offers of 0 and infinity give the two ends of a child's range. A canvas answers with
            // the offer itself, so its flexibility is infinite and it comes after the rigid
            // children of its priority.
            least[i] = main(size(child, offer(0)));
            flexibility[i] = main(size(child, offer(kInfinity))) - least[i];
        }
    }
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    // Rigid children go first so that whatever they leave of their share passes on to those that
    // can use it. The stable sort keeps child order among equals.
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
            sizes[i] = least[i];
            remaining -= least[i];
            ++spacers;
        }
    std::vector<std::size_t> others;
    for (std::size_t i : order)
        if (stack.children[i].type != NodeType::spacer) others.push_back(i);
    // One round per priority, highest first.
    for (std::size_t start = 0; start < others.size();) {
        const int priority = stack.children[others[start]].layoutPriority;
        std::size_t end = start;
        while (end < others.size() && stack.children[others[end]].layoutPriority == priority)
            ++end;
        // Holds back the least lengths of the lower priorities, so a high priority cannot starve
        // them: with 100 left and a lower-priority child needing at least 30, the current group
        // shares 70.
        qreal reserved = 0;
        for (std::size_t k = end; k < others.size(); ++k)
            reserved += least[others[k]];
        qreal groupRemaining = remaining - reserved;
        for (std::size_t k = start; k < end; ++k) {
            const std::size_t i = others[k];
            const Node& child = stack.children[i];
            // An equal share of what is left among the children not yet served. With 100 for a
            // text 20 wide and a canvas, the text is offered 50 and takes 20, and the canvas is
            // then offered 80. In an overfull stack the share stops at 0, though a child may still
            // take more than that.
            const qreal share = std::max<qreal>(0, groupRemaining / qreal(end - k));
            const qreal taken = fixedOf(child) ? least[i] : main(size(child, offer(share)));
            sizes[i] = taken;
            groupRemaining -= taken;
            remaining -= taken;
        }
        start = end;
    }
    // Example: spacer, text, spacer in 200, with spacing 4, spacer minimum 8 and a text 60 wide.
    // 200 less 8 of spacing, 16 of minimums and 60 of text leaves 116, so each spacer gets 8 + 58
    // = 66. When the children overran the offer, `remaining` is negative and spacers keep their
    // minimum.
    if (spacers > 0 && remaining > 0)
        for (std::size_t i = 0; i < n; ++i)
            if (stack.children[i].type == NodeType::spacer) sizes[i] += remaining / qreal(spacers);
    return sizes;
}

// Takes the first child that fits the offered height, so children belong in order of preference;
// the last is the fallback even if it does not fit. Width is not tested.
const Node* Engine::chosen(const Node& fits, Proposal p)
{
    if (fits.children.empty()) return nullptr;
    // The candidate is measured without a height limit because a text given one drops lines to fit
    // it and would hide that it is too tall. The half point forgives rounding.
    for (const Node& candidate : fits.children)
        if (!isFinite(p.h) || size(candidate, {p.w, std::nullopt}).height() <= *p.h + 0.5) return &candidate;
    return &fits.children.back();
}

// Computes a size without looking it up for this node; callers go through size(), which remembers
// the answer.
QSizeF Engine::measure(const Node& node, Proposal p)
{
    switch (node.type) {
    case NodeType::fits: {
        const Node* pick = chosen(node, p);
        return pick ? size(*pick, p) : QSizeF();
    }
    case NodeType::text:
        return layoutText(node, p).size;
    // Symbols and images keep their own size whatever is offered.
    case NodeType::symbol:
        return SymbolProvider::shared().naturalSize(node.symbol, node.symbolStyle);
    case NodeType::image:
        return node.assetSize;
    case NodeType::spacer:
        return QSizeF(p.w.value_or(node.minLength), p.h.value_or(node.minLength));
    // A canvas has no size of its own: it takes the whole offer, even an infinite one, and 0 where
    // there is none.
    case NodeType::canvas:
        return QSizeF(p.w.value_or(0), p.h.value_or(0));
    case NodeType::frame: {
        const QSizeF child = node.children.empty() ? QSizeF() : size(node.children.front(), childProposal(node, p));
        // A missing bound is replaced by the child's own size. With a child of 80 and 300 offered,
        // a frame with only an infinite maximum grows to 300, while one with only a minimum of 50
        // stays at 80. Without an offer the child's size is the starting point.
        auto axis = [](std::optional<qreal> fixed, std::optional<qreal> lo, std::optional<qreal> hi,
                       std::optional<qreal> offer, qreal childSize) {
            if (fixed) return *fixed;
            if (!lo && !hi) return childSize;
            const qreal low = lo.value_or(childSize), high = hi.value_or(childSize);
            return std::max(low, std::min(high, offer.value_or(childSize)));
        };
        return QSizeF(axis(node.width, node.minWidth, node.maxWidth, p.w, child.width()),
                      axis(node.height, node.minHeight, node.maxHeight, p.h, child.height()));
    }
    case NodeType::padding: {
        // The insets come off the offer, down to 0 at the least, and are added back to the child's
        // answer. No offer is passed on as no offer. A padding must have a child, as must the
        // wrappers below.
        const qreal dx = node.insets.left() + node.insets.right(), dy = node.insets.top() + node.insets.bottom();
        Proposal inner{p.w ? std::optional<qreal>(std::max<qreal>(0, *p.w - dx)) : std::nullopt,
                       p.h ? std::optional<qreal>(std::max<qreal>(0, *p.h - dy)) : std::nullopt};
        const QSizeF child = size(node.children.front(), inner);
        return QSizeF(child.width() + dx, child.height() + dy);
    }
    case NodeType::opacity:
    case NodeType::layer:
    // An offset reports its child's size unchanged; the shift is applied in place() and does not
    // push neighbours away.
    case NodeType::offset:
        return size(node.children.front(), p);
    // The first child alone decides the size; the layers on top of it do not enlarge it.
    case NodeType::overlay:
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
        // Lengths along the stack come from distribute(); each child is then asked once more at
        // its final length, because its extent across the stack, such as the height of a wrapped
        // text, depends on it.
        const std::vector<qreal> sizes = distribute(node, p);
        qreal mainTotal = node.children.empty() ? 0 : node.spacing * qreal(node.children.size() - 1);
        qreal cross = 0;
        for (std::size_t i = 0; i < node.children.size(); ++i) {
            const Node& child = node.children[i];
            mainTotal += sizes[i];
            // A spacer adds length but no thickness. Measured like other nodes it would take the
            // whole offer across the stack.
            if (child.type == NodeType::spacer) continue;
            const QSizeF s = size(child, horizontal ? Proposal{sizes[i], p.h} : Proposal{p.w, sizes[i]});
            cross = std::max(cross, horizontal ? s.height() : s.width());
        }
        return horizontal ? QSizeF(mainTotal, cross) : QSizeF(cross, mainTotal);
    }
    }
    return {};
}

qreal Engine::baseline(const Node& node, QSizeF s)
{
    switch (node.type) {
    case NodeType::text: {
        // Laid out again at the given size because the text may have been shrunk, and the ascent
        // has to come from the font actually drawn.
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
            // The first child that is not a spacer supplies the baseline. In a column, the lengths
            // and spacing of the spacers above it are added.
            if (child.type == NodeType::spacer) continue;
            const std::vector<qreal> sizes = distribute(node, {s.width(), s.height()});
            const bool horizontal = node.type == NodeType::hstack;
            qreal before = 0;
            if (!horizontal)
                for (std::size_t k = 0; k < i; ++k)
                    before += sizes[k] + node.spacing;
            const QSizeF c = size(child, horizontal ? Proposal{sizes[i], s.height()} : Proposal{s.width(), sizes[i]});
            return before + baseline(child, c);
        }
        return s.height();
    // Nodes without a text baseline, such as symbols and images, answer with their height, so in a
    // baseline-aligned row their bottom edge rests on the line of text.
    default:
        return s.height();
    }
}

void Engine::place(const Node& node, const QRectF& rect, Placed& out)
{
    out.node = &node;
    out.rect = rect;
    // The final rectangle becomes the offer for everything below, so both axes always carry a
    // value here, unlike during measuring.
    const Proposal p{rect.width(), rect.height()};
    auto placeChild = [&](const Node& child, const QRectF& r) {
        // The new element's reference stays valid through the recursion, which adds to that
        // element's own children and not to this list.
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
        // The drawing callback runs here and not while measuring, since only now is the size
        // final. A canvas without one simply has no operations.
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
        // Chosen anew from the rectangle's size; the pick made while measuring is not stored.
        if (const Node* pick = chosen(node, p)) placeChild(*pick, rect);
        break;
    case NodeType::offset:
        placeChild(node.children.front(), rect.translated(node.offset));
        break;
    case NodeType::overlay: {
        // The first child fills the rectangle. The others are measured against it and aligned
        // inside it, in child order.
        placeChild(node.children.front(), rect);
        for (std::size_t i = 1; i < node.children.size(); ++i) {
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
            // Spacers are given no thickness instead of being measured, as in the stack's own
            // size.
            QSizeF c = child.type == NodeType::spacer
                           ? (horizontal ? QSizeF(sizes[i], 0) : QSizeF(0, sizes[i]))
                           : size(child, horizontal ? Proposal{sizes[i], p.h} : Proposal{p.w, sizes[i]});
            // The length handed out by distribute() wins over the child's answer, so the cursor
            // advances by exactly the lengths that were shared out.
            if (horizontal)
                c.setWidth(sizes[i]);
            else
                c.setHeight(sizes[i]);
            childSizes.push_back(c);
            const bool byBaseline =
                horizontal && node.alignment.v == VAlign::firstBaseline && child.type != NodeType::spacer;
            baselines.push_back(byBaseline ? baseline(child, c) : 0);
            // The deepest baseline becomes the common line of the row.
            topBaseline = std::max(topBaseline, baselines.back());
        }
        qreal cursor = horizontal ? rect.left() : rect.top();
        for (std::size_t i = 0; i < node.children.size(); ++i) {
            const QSizeF c = childSizes[i];
            QRectF r;
            if (horizontal) {
                // Lowers each child until its baseline meets the common one: with baselines at 20
                // and 12 the children start at 0 and 8.
                const qreal y = node.alignment.v == VAlign::firstBaseline
                                    ? topBaseline - baselines[i]
                                    : alignY(node.alignment.v, rect.height(), c.height());
                r = QRectF(cursor, rect.top() + y, c.width(), c.height());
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

// Offset of the inner extent from the leading edge. For 40 inside 100 it is 0, 30 or 60. An inner
// extent larger than the outer gives a negative offset, so centred content of 140 inside 100
// starts at -20 and overhangs both sides equally.
qreal alignX(HAlign align, qreal outer, qreal inner)
{
    switch (align) {
    case HAlign::leading:
        return 0;
    case HAlign::center:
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
    // Counts as top here; rows that align by baseline compute their offsets in place() and do not
    // ask this function.
    case VAlign::firstBaseline:
        return 0;
    case VAlign::center:
        return (outer - inner) / 2;
    case VAlign::bottom:
        return outer - inner;
    }
    return 0;
}

// `size` is an offer, not a demand: the root takes the size it wants and is centred in it. A root
// 300 wide in 364×170 starts at x = 32, and one larger than the offer gets a negative origin.
Placed layout(const Node& root, QSizeF size)
{
    Engine engine;
    const QSizeF own = engine.size(root, {size.width(), size.height()});
    Placed out;
    engine.place(
        root, QRectF((size.width() - own.width()) / 2, (size.height() - own.height()) / 2, own.width(), own.height()),
        out);
    return out;
}

} // namespace widgetviews
