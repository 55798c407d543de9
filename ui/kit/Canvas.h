#pragma once

#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtGui/QImage>

#include <functional>

class QPainter;

namespace kit {

// A transparent image `size` points large at `devicePixelRatio` (ARGB32 premultiplied), its pixel size
// rounded up. Its DPI makes one QFont point of systemFont() one of our points, as on screen. A size that
// is not finite or exceeds kMaxCanvasPixels on a side gives a null image instead of a huge allocation.
inline constexpr int kMaxCanvasPixels = 16384;
QImage makeCanvas(QSizeF size, qreal devicePixelRatio);

// A canvas of that size with `paint` run on it over the whole rectangle (in points); a null image when
// makeCanvas refuses the size.
QImage renderCanvas(QSizeF size, qreal devicePixelRatio, const std::function<void(QPainter&, const QRectF&)>& paint);

// Draws on a layer at the device pixels of `target`, then puts the layer onto `target` in one step. The
// layer covers `rect` (logical coordinates of `target`) moved so its top-left lies on a whole device pixel,
// which keeps edges the drawing fits to the pixel grid sharp; a composition mode used on the layer (a
// tint, a cut-out) affects only what was drawn there. `paint` gets a painter in points with its origin at
// the layer's top-left and antialiased drawing on, the layer's bounds in points, and the device pixels per
// point. Returns false, drawing nothing, when `rect` has no area or the layer would be refused by
// makeCanvas.
using LayerPainter = std::function<void(QPainter& layer, const QRectF& bounds, qreal scale)>;
bool paintDeviceLayer(QPainter& target, const QRectF& rect, const LayerPainter& paint);

// Snaps logical coordinates to the device pixels of a painter whose transform only scales and translates,
// so edges and hairlines land on whole pixels instead of smearing across two. With any other transform it
// leaves coordinates unchanged.
class PixelGrid {
public:
    explicit PixelGrid(const QPainter& painter);
    PixelGrid(qreal scale, QPointF deviceOffset);

    // Device pixels per logical unit.
    qreal scale() const { return scale_; }
    // A coordinate moved to the nearest pixel boundary.
    qreal snapX(qreal x) const;
    qreal snapY(qreal y) const;
    QPointF snap(QPointF point) const { return {snapX(point.x()), snapY(point.y())}; }
    // The rectangle with every edge on a pixel boundary.
    QRectF snap(const QRectF& rect) const;
    // A stroke width of whole device pixels, at least one.
    qreal strokeWidth(qreal width) const;
    // The path rectangle for a stroke of `width` (already snapped) centred on `rect`'s edges: on the
    // boundaries for an even pixel count, on pixel centres (half a pixel inside) for an odd one.
    QRectF strokeRect(const QRectF& rect, qreal width) const;

private:
    qreal scale_ = 1;
    QPointF offset_;
    bool active_ = true;
};

} // namespace kit
