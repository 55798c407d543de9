#pragma once

#include "ui/kit/SymbolName.h"
#include "ui/kit/SystemFont.h"

#include <QtCore/QHash>
#include <QtCore/QRectF>
#include <QtCore/QStringList>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QPixmap>

#include <memory>
#include <mutex>

class QPainter;
class QSvgRenderer;

namespace kit {

// How a symbol is drawn: its point size (as for text beside it), weight and tint.
struct SymbolStyle {
    double pointSize = 13;
    FontWeight weight = FontWeight::regular;
    QColor color = Qt::black;
};

// Draws system symbols by name. The names map through resources/symbols/map.json to icons of the Material
// Symbols Rounded set, embedded at build time; a ".fill" name maps to the icon's filled variant. Symbols the set
// lacks map to drawings of our own on the set's grid (resources/symbols/drawn), drawn the same way.
//
// Sizing follows the system's symbols: at point size p the symbol sits in a box 1.25 p high, about as tall
// as capitals of a p-point font plus a little, and as wide as the glyph itself plus a small side bearing.
// The set has one weight; heavier weights thicken the outline and lighter ones thin it by a stroke of
// matching width, which reads as the weight steps of a font.
//
// A name the map lacks draws a placeholder (a dashed rounded square with "?") in the symbol's box, so a
// missing mapping shows on screen instead of leaving a hole.
//
// The catalogue is immutable once loaded and guards its renderers with a mutex, so any thread may use it;
// widgets call it on the main thread.
class SymbolProvider {
public:
    // The catalogue of the embedded map, loaded on first use and kept for the process. It reads only the
    // program's own resources, so there is nothing to hand in or replace, and views draw with it before
    // any service exists (the icon gallery); hence a lazy constant, not an installed instance.
    static const SymbolProvider& shared();

    SymbolProvider(const SymbolProvider&) = delete;
    SymbolProvider& operator=(const SymbolProvider&) = delete;
    ~SymbolProvider();

    // True when the map names an icon for `name` and the icon loads: the system's "can this symbol be
    // drawn", which fallback lists ask.
    bool isAvailable(const SymbolName& name) const;
    // Every name the map holds, sorted.
    QStringList mappedNames() const;
    // The embedded icon file for `name`: one of the set ("bolt-fill.svg") or one of our drawings
    // ("drawn/bolt_shield_fill.svg"); empty when unmapped.
    QString iconFile(const SymbolName& name) const;

    // Side of the symbol box at `pointSize`.
    static double boxHeight(double pointSize) { return pointSize * 1.25; }
    // The symbol's natural size in points.
    QSizeF naturalSize(const SymbolName& name, const SymbolStyle& style) const;
    // The glyph's own bounds, in points, within its natural-size frame at the origin.
    QRectF glyphBounds(const SymbolName& name, const SymbolStyle& style) const;

    // Draws the symbol at its natural size, centred in `rect`.
    void paint(QPainter& painter, const QRectF& rect, const SymbolName& name, const SymbolStyle& style) const;
    // Draws the glyph stretched to fit `rect` with its aspect ratio kept, centred: a resizable symbol with
    // aspect-fit. `style.pointSize` only sets the stroke weight.
    void paintFitted(QPainter& painter, const QRectF& rect, const SymbolName& name, const SymbolStyle& style) const;
    // Draws the symbol as paint() places it, filled with standardGradient(style.color) running from `rect`'s top
    // to its bottom: the gradient fill of a template shape. It is drawn on a layer covering `rect`, so any part of
    // the glyph outside `rect` is cut off.
    void paintGradient(QPainter& painter, const QRectF& rect, const SymbolName& name, const SymbolStyle& style) const;

    // The symbol at its natural size as an image of `devicePixelRatio`.
    QImage image(const SymbolName& name, const SymbolStyle& style, qreal devicePixelRatio) const;
    QPixmap pixmap(const SymbolName& name, const SymbolStyle& style, qreal devicePixelRatio) const;

private:
    struct Glyph;

    SymbolProvider();
    // Null when `name` is unmapped or its icon fails to load.
    const Glyph* glyph(const SymbolName& name, FontWeight weight) const;
    void drawGlyph(QPainter& painter, const Glyph& glyph, const QRectF& viewBoxPart, const QRectF& target,
                   const QColor& color) const;

    QHash<QString, QString> files_; // symbol name → embedded file
    mutable std::mutex mutex_;
    mutable QHash<QString, std::shared_ptr<Glyph>> glyphs_; // "file@weight" → loaded renderers
};

} // namespace kit
