/*
 * Turns symbol names into tinted drawings of embedded SVG icons. The constructor reads the map
 * from names to files; glyph() then loads a file on first request for a given weight and caches
 * the result. The painting methods work out which part of the icon's viewBox goes to which target
 * rectangle, and drawGlyph() renders that on a layer and tints it. Sizes, bounds and painting
 * share the same cached glyph bounds, so they agree with one another. One mutex guards both the
 * cache and the rendering; the file map is written only during construction and is read without
 * it.
 */
#include "ui/kit/SymbolProvider.h"

#include "foundation/LogManager.h"
#include "foundation/ProcessWide.h"
#include "ui/kit/Canvas.h"
#include "ui/kit/ImageAssets.h"
#include "ui/kit/SystemColor.h"

#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtSvg/QSvgRenderer>

#include <algorithm>
#include <cmath>

using namespace foundation;

namespace kit {

namespace {

constexpr const char* kMapResource = ":/ambrel/symbols/map.json";
constexpr const char* kIconFolder = ":/ambrel/symbols/";
// Every icon of the set is drawn on this viewBox (a 24 dp grid at 40 units per dp).
const QRectF kViewBox(0, -960, 960, 960);
// Side bearing beside the glyph, one dp of the grid.
constexpr double kBearingUnits = 40;
// Outline change per 100 of weight: regular to bold adds about one dp, the step between the set's own
// weight masters.
constexpr double kUnitsPerWeightStep = 13;

// Inserts the attributes just after "<svg " (5 characters), where child shapes inherit them unless
// they set their own. Without a match the data comes back unchanged.
QByteArray withRootAttributes(const QByteArray& svg, const QByteArray& attributes)
{
    QByteArray result = svg;
    const qsizetype at = result.indexOf("<svg ");
    if (at >= 0) {
        result.insert(at + 5, attributes + ' ');
    }
    return result;
}

// Tags the first path only, so that glyph() can ask the renderer for that element's bounds.
QByteArray withGlyphId(const QByteArray& svg)
{
    QByteArray result = svg;
    const qsizetype at = result.indexOf("<path ");
    if (at >= 0) {
        result.insert(at + 6, "id=\"glyph\" ");
    }
    return result;
}

void paintPlaceholder(QPainter& painter, const QRectF& box, const QColor& color)
{
    const qreal side = std::min(box.width(), box.height());
    // The square covers the middle 80% of the shorter side: in a box 20 points high and wider than
    // that, it is 16 by 16.
    const QRectF square(box.center().x() - side * 0.4, box.center().y() - side * 0.4, side * 0.8, side * 0.8);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, std::max<qreal>(side / 14, 0.5));
    // Dash lengths are multiples of the pen width, so the pattern scales with the placeholder.
    pen.setDashPattern({2.0, 1.5});
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(square, side * 0.18, side * 0.18);
    painter.setFont(systemFont(side * 0.5, FontWeight::bold));
    painter.drawText(square, Qt::AlignCenter, QStringLiteral("?"));
    painter.restore();
}

} // namespace

struct SymbolProvider::Glyph {
    std::unique_ptr<QSvgRenderer> shape;  // the filled outline, thickened for heavier weights
    std::unique_ptr<QSvgRenderer> eraser; // for lighter weights: the outline stroke to take away
    QRectF bounds;                        // in viewBox units, after the weight change
};

const SymbolProvider& SymbolProvider::shared()
{
    // The language guarantees that a local static is initialised once, even when several threads
    // make the first call together.
    static const SymbolProvider provider;
    return provider;
}

SymbolProvider::SymbolProvider()
{
    initKitResources();
    QFile file(QString::fromLatin1(kMapResource));
    if (!file.open(QIODevice::ReadOnly)) {
        if (LogManager* log = ProcessWide<LogManager>::get())
            log->log(QStringLiteral("⚠️ Symbols: the embedded symbol map is missing"));
        // The map stays empty, so every name counts as unmapped and draws the placeholder.
        return;
    }
    const QJsonObject symbols = QJsonDocument::fromJson(file.readAll()).object().value(u"symbols").toObject();
    for (auto it = symbols.begin(); it != symbols.end(); ++it) {
        // A "drawn" value takes precedence over "icon", and an entry with neither is left out. For
        // example, icon "bolt" with fill true gives "bolt-fill.svg".
        const QJsonObject entry = it.value().toObject();
        // The configure step has checked the map: each entry names a drawing of ours or an icon of the set.
        if (const QString drawn = entry.value(u"drawn").toString(); !drawn.isEmpty()) {
            files_.insert(it.key(), QStringLiteral("drawn/") + drawn + QStringLiteral(".svg"));
            continue;
        }
        const QString icon = entry.value(u"icon").toString();
        if (icon.isEmpty()) {
            continue;
        }
        files_.insert(it.key(),
                      icon + (entry.value(u"fill").toBool() ? QStringLiteral("-fill.svg") : QStringLiteral(".svg")));
    }
}

SymbolProvider::~SymbolProvider() = default;

QStringList SymbolProvider::mappedNames() const
{
    QStringList names = files_.keys();
    // QHash keeps no useful order, so the names are sorted here.
    names.sort();
    return names;
}

QString SymbolProvider::iconFile(const SymbolName& name) const
{
    return files_.value(name.toString());
}

// Loads the regular weight and leaves it in the cache, so a later regular-weight draw reuses it.
bool SymbolProvider::isAvailable(const SymbolName& name) const
{
    return glyph(name, FontWeight::regular) != nullptr;
}

// Finds or loads the renderers for one file at one weight. The returned pointer stays valid for
// the provider's lifetime: entries are never removed, and a rehash moves the shared pointers but
// not the glyphs they own.
const SymbolProvider::Glyph* SymbolProvider::glyph(const SymbolName& name, FontWeight weight) const
{
    const auto file = files_.constFind(name.toString());
    if (file == files_.constEnd()) {
        return nullptr;
    }
    const QString key = *file + u'@' + QString::number(numericWeight(weight));
    // Held through loading, so two threads cannot load the same key twice. The mutex is not
    // recursive: glyph() must not be called while it is held.
    std::lock_guard lock(mutex_);
    if (const auto found = glyphs_.constFind(key); found != glyphs_.constEnd()) {
        return found->get();
    }

    QFile source(QString::fromLatin1(kIconFolder) + *file);
    std::shared_ptr<Glyph> loaded;
    if (source.open(QIODevice::ReadOnly)) {
        const QByteArray svg = withGlyphId(source.readAll());
        // Weight 400 gives 0 and uses the icon as it is; 700 gives 3 × 13 = 39 units of thickening
        // stroke, and 300 gives -13, a 13-unit stroke to erase.
        const double delta = (numericWeight(weight) - 400) / 100.0 * kUnitsPerWeightStep;
        const QByteArray stroke = QByteArray("stroke=\"#000\" stroke-linejoin=\"round\" stroke-width=\"") +
                                  QByteArray::number(std::abs(delta)) + '"';
        auto glyph = std::make_shared<Glyph>();
        glyph->shape = std::make_unique<QSvgRenderer>(delta > 0 ? withRootAttributes(svg, stroke) : svg);
        // A thinner glyph needs two renderers: the normal fill, and the same outline as a bare
        // stroke to subtract from it.
        if (delta < 0) {
            glyph->eraser = std::make_unique<QSvgRenderer>(withRootAttributes(svg, "fill=\"none\" " + stroke));
        }
        if (glyph->shape->isValid() && (!glyph->eraser || glyph->eraser->isValid())) {
            const QRectF path = glyph->shape->boundsOnElement(QStringLiteral("glyph"));
            // A stroke is centred on the outline, so only half its width moves each edge: 39 units
            // grow the bounds by 19.5 per side, and -13 shrinks them by 6.5. Empty bounds fall
            // back to the whole viewBox.
            const double grow = delta / 2;
            glyph->bounds = path.isEmpty() ? kViewBox : path.adjusted(-grow, -grow, grow, grow);
            loaded = std::move(glyph);
        }
    }
    if (!loaded) {
        if (LogManager* log = ProcessWide<LogManager>::get())
            log->log(QStringLiteral("⚠️ Symbols: cannot load %1 for %2").arg(*file, name.toString()));
    }
    // A failure is cached as null too, so a broken icon is read and logged once per weight, not at
    // every paint.
    glyphs_.insert(key, loaded);
    return loaded.get();
}

// The height is always the box; only the width follows the glyph. At point size 13 the box is
// 16.25, so a glyph 640 units wide gives (640 + 80) × 16.25 / 960 ≈ 12.19 points. An unmapped name
// gets a square box.
QSizeF SymbolProvider::naturalSize(const SymbolName& name, const SymbolStyle& style) const
{
    const double box = boxHeight(style.pointSize);
    const Glyph* g = glyph(name, style.weight);
    if (g == nullptr) {
        return {box, box};
    }
    const double k = box / kViewBox.height();
    return {(g->bounds.width() + 2 * kBearingUnits) * k, box};
}

QRectF SymbolProvider::glyphBounds(const SymbolName& name, const SymbolStyle& style) const
{
    const double box = boxHeight(style.pointSize);
    const Glyph* g = glyph(name, style.weight);
    if (g == nullptr) {
        return {box * 0.1, box * 0.1, box * 0.8, box * 0.8};
    }
    const double k = box / kViewBox.height();
    // The natural frame starts one bearing left of the glyph, so x is just the bearing. The
    // viewBox top is -960, so a glyph top at -880 lies 80 units below the frame's top.
    return {kBearingUnits * k, (g->bounds.top() - kViewBox.top()) * k, g->bounds.width() * k, g->bounds.height() * k};
}

void SymbolProvider::paint(QPainter& painter, const QRectF& rect, const SymbolName& name,
                           const SymbolStyle& style) const
{
    const QSizeF size = naturalSize(name, style);
    // Centred but never scaled, so a symbol larger than the rectangle extends past it.
    const QRectF frame(rect.center().x() - size.width() / 2, rect.center().y() - size.height() / 2, size.width(),
                       size.height());
    const Glyph* g = glyph(name, style.weight);
    if (g == nullptr) {
        paintPlaceholder(painter, frame, style.color);
        return;
    }
    // This part has the same proportions as the natural frame, so both axes scale equally. It must
    // keep using the bearing that naturalSize() adds, or the glyph would be distorted.
    const QRectF part(g->bounds.left() - kBearingUnits, kViewBox.top(), g->bounds.width() + 2 * kBearingUnits,
                      kViewBox.height());
    drawGlyph(painter, *g, part, frame, style.color);
}

void SymbolProvider::paintFitted(QPainter& painter, const QRectF& rect, const SymbolName& name,
                                 const SymbolStyle& style) const
{
    const Glyph* g = glyph(name, style.weight);
    if (g == nullptr) {
        paintPlaceholder(painter, rect, style.color);
        return;
    }
    // Fits the glyph's bounds alone, without bearings or the empty space above and below, so the
    // glyph touches the rectangle on at least one axis.
    const QSizeF fitted = g->bounds.size().scaled(rect.size(), Qt::KeepAspectRatio);
    const QRectF target(rect.center().x() - fitted.width() / 2, rect.center().y() - fitted.height() / 2, fitted.width(),
                        fitted.height());
    drawGlyph(painter, *g, g->bounds, target, style.color);
}

void SymbolProvider::paintGradient(QPainter& painter, const QRectF& rect, const SymbolName& name,
                                   const SymbolStyle& style) const
{
    // The glyph in white as a mask, then the gradient through it. The layer may reach a fraction of a pixel past
    // `rect` (it is whole device pixels), so the fill covers all of it while the gradient spans `rect` alone.
    paintDeviceLayer(painter, rect, [&](QPainter& layer, const QRectF& bounds, qreal) {
        // Layer coordinates start at the rectangle's top left corner, hence the origin here.
        const QRectF frame(QPointF(0, 0), rect.size());
        paint(layer, frame, name, {style.pointSize, style.weight, Qt::white});
        // SourceIn keeps only the alpha already on the layer and replaces the white with the
        // gradient.
        layer.setCompositionMode(QPainter::CompositionMode_SourceIn);
        layer.fillRect(bounds, standardGradient(style.color, frame.topLeft(), frame.bottomLeft()));
    });
}

void SymbolProvider::drawGlyph(QPainter& painter, const Glyph& glyph, const QRectF& viewBoxPart, const QRectF& target,
                               const QColor& color) const
{
    // Written as a negated test so that NaN sizes are rejected too.
    if (!(target.width() > 0 && target.height() > 0) || viewBoxPart.isEmpty()) {
        return;
    }
    // Rasterise at the device's own resolution, starting on a whole device pixel, so small symbols stay
    // sharp, then tint the coverage with the colour in one step (translucent colours stay even where the
    // thickening stroke overlaps the fill).
    paintDeviceLayer(painter, target, [&](QPainter& layer, const QRectF& bounds, qreal) {
        // Place the whole viewBox so that `viewBoxPart` lands on the layer.
        const qreal sx = target.width() / viewBoxPart.width();
        const qreal sy = target.height() / viewBoxPart.height();
        // A part starting at x = 120 with a scale of 0.02 puts the viewBox's left edge at -2.4,
        // which brings x = 120 to the layer's left edge.
        const QRectF whole((kViewBox.left() - viewBoxPart.left()) * sx, (kViewBox.top() - viewBoxPart.top()) * sy,
                           kViewBox.width() * sx, kViewBox.height() * sy);
        // The renderers are shared by all callers, so rendering is serialised. glyph() has
        // released the mutex by now, so taking it again does not deadlock.
        std::lock_guard lock(mutex_);
        glyph.shape->render(&layer, whole);
        if (glyph.eraser) {
            // Clears the coverage under the stroke. Its inner half thins the glyph, while the
            // outer half falls where there is nothing to remove.
            layer.setCompositionMode(QPainter::CompositionMode_DestinationOut);
            glyph.eraser->render(&layer, whole);
        }
        // The icon's own colours are dropped here; only its coverage reaches the result.
        layer.setCompositionMode(QPainter::CompositionMode_SourceIn);
        layer.fillRect(bounds, color);
    });
}

QImage SymbolProvider::image(const SymbolName& name, const SymbolStyle& style, qreal devicePixelRatio) const
{
    QImage canvas = makeCanvas(naturalSize(name, style), devicePixelRatio);
    // A null canvas is returned as it is, since it cannot be painted on.
    if (canvas.isNull()) {
        return canvas;
    }
    QPainter painter(&canvas);
    paint(painter, QRectF(QPointF(0, 0), canvas.deviceIndependentSize()), name, style);
    // Ends painting before the image is returned, so no painter is still active on it.
    painter.end();
    return canvas;
}

QPixmap SymbolProvider::pixmap(const SymbolName& name, const SymbolStyle& style, qreal devicePixelRatio) const
{
    return QPixmap::fromImage(image(name, style, devicePixelRatio));
}

} // namespace kit
