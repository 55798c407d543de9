#pragma once

#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtGui/QBrush>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainterPath>
#include <QtGui/QRegion>

#include <functional>

class QPainter;

namespace kit {

// Effects views layer on shapes: gradients between unit points, strokes, shadows, glows and blur.
// Radii and widths are in points; a blur radius is twice the Gaussian's standard deviation, as the
// system's blur and shadow radii are.

// A point in a rectangle's unit space: (0, 0) top leading, (1, 1) bottom trailing.
struct UnitPoint {
    qreal x = 0;
    qreal y = 0;

    static constexpr UnitPoint top() { return {0.5, 0}; }
    static constexpr UnitPoint bottom() { return {0.5, 1}; }
    static constexpr UnitPoint leading() { return {0, 0.5}; }
    static constexpr UnitPoint trailing() { return {1, 0.5}; }
    static constexpr UnitPoint center() { return {0.5, 0.5}; }
    static constexpr UnitPoint topLeading() { return {0, 0}; }
    static constexpr UnitPoint topTrailing() { return {1, 0}; }
    static constexpr UnitPoint bottomLeading() { return {0, 1}; }
    static constexpr UnitPoint bottomTrailing() { return {1, 1}; }
};

// A linear gradient over `rect` from `start` to `end` through evenly spaced `colors`.
QLinearGradient linearGradient(const QRectF& rect, const QList<QColor>& colors, UnitPoint start, UnitPoint end);

// The leading-to-trailing gradient of `rect` as a texture brush, its end colours carried `overhang` points beyond
// either side (where a stroke of the rectangle's outline reaches). For what is drawn at a painter opacity that
// changes from frame to frame: Qt's raster engine keeps a 12 KB colour table for every gradient and opacity it has
// drawn, up to sixty of them for the life of the process, while an image is blended at any opacity as it is.
QBrush horizontalGradientTexture(const QRectF& rect, const QList<QColor>& colors, qreal overhang);

// Where a stroke of a shape lies: centred on its outline (a shape's stroke) or just inside it (a stroke
// of its border).
enum class StrokePlacement { centered, inside };

// Strokes `path` with `brush`. For `inside`, the path is first shrunk by half the width; that needs the
// shape's rectangle and corner radius, so it is offered for rounded rectangles only (strokeRoundedRect).
void strokePath(QPainter& painter, const QPainterPath& path, const QBrush& brush, qreal width);
void strokeRoundedRect(QPainter& painter, const QRectF& rect, qreal radius, const QBrush& brush, qreal width,
                       StrokePlacement placement = StrokePlacement::inside);

// strokeRoundedRect's outline, stroked once into an image per rectangle, scale, radius, colour, width and placement,
// and copied on every later paint. Qt's raster engine hands any blend of 96 scan-line spans or more to its thread
// pool, so stroking a card's tall outline wakes that pool on each repaint; an image copied under a rectangular clip
// blends row by row on the painting thread. `exposed` (the paint event's region, in the painter's coordinates) is
// copied one rectangle at a time for that reason; an empty region copies the whole image. At a whole scale the
// image is a tile of the outline with its straight middle cut out: the corners copied as they are and one row and
// one column of each edge stretched along it, which is what the whole stroke holds there, so a window-sized outline
// keeps a few kilobytes instead of four bytes a pixel and is never stroked tall. Main thread.
class CachedRoundedOutline {
public:
    void paint(QPainter& painter, const QRegion& exposed, const QRectF& rect, qreal radius, const QColor& color,
               qreal width, StrokePlacement placement = StrokePlacement::inside);
    // Drops a kept image of the whole outline (a widget that is hidden has no use for it; the next paint strokes it
    // again). A tile stays: it is small, and a later showing then strokes nothing.
    void release()
    {
        if (!tiled_) image_ = QImage();
    }
    // The image kept now (null before the first paint and after release() of a whole outline), for tests.
    const QImage& image() const { return image_; }

private:
    struct Key {
        QRectF rect;
        qreal radius = 0;
        QColor color;
        qreal width = 0;
        StrokePlacement placement = StrokePlacement::inside;
        qreal scale = 0;
        bool operator==(const Key&) const = default;
    };
    void stroke(const Key& key, const QRect& bounds);
    Key key_;
    QImage image_;
    bool tiled_ = false;
    // Where the tile's middle row and column lie, in points from its top-left corner (tiled only).
    QPoint middle_;
};

// A copy of `image` blurred with a Gaussian of standard deviation radius / 2 pixels of the image (three box
// passes), grown by the blur's reach on every side so nothing is cut; premultiplied alpha throughout.
QImage blurredImage(const QImage& image, qreal radiusInPixels);

// Draws what `draw` paints, blurred by `radius`, through an offscreen layer at the painter's resolution.
// `bounds` must cover the drawing before the blur.
void paintBlurred(QPainter& painter, const QRectF& bounds, qreal radius, const std::function<void(QPainter&)>& draw);

// A drop shadow: the shape's silhouette in `color`, blurred by `radius` and moved by `offset`.
struct ShadowStyle {
    QColor color = QColor(0, 0, 0, 51);
    qreal radius = 10;
    QPointF offset;
};
void paintShadow(QPainter& painter, const QPainterPath& shape, const ShadowStyle& shadow);

// A glow: the shape filled with `color`, blurred by `radius`, in place.
void paintGlow(QPainter& painter, const QPainterPath& shape, const QColor& color, qreal radius);

} // namespace kit
