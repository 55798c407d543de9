#include "ui/kit/ShapeEffects.h"

#include "ui/kit/Canvas.h"
#include "ui/kit/ShapePath.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kit {

namespace {

qreal deviceScale(const QPainter& painter)
{
    const QTransform t = painter.deviceTransform();
    return std::max<qreal>(std::hypot(t.m11(), t.m12()), 0.01);
}

// One pass of a box blur of odd width 2r + 1 along rows (horizontal) or columns, on premultiplied ARGB.
void boxBlur(QImage& image, int r, bool horizontal)
{
    if (r <= 0) {
        return;
    }
    const int w = image.width();
    const int h = image.height();
    const int lines = horizontal ? h : w;
    const int length = horizontal ? w : h;
    const int window = 2 * r + 1;
    std::vector<QRgb> line(static_cast<std::size_t>(length));
    for (int l = 0; l < lines; ++l) {
        for (int i = 0; i < length; ++i) {
            const int x = horizontal ? i : l;
            const int y = horizontal ? l : i;
            line[static_cast<std::size_t>(i)] = reinterpret_cast<const QRgb*>(image.constScanLine(y))[x];
        }
        int sum[4] = {0, 0, 0, 0};
        const auto add = [&](int index, int sign) {
            if (index < 0 || index >= length) {
                return;
            }
            const QRgb p = line[static_cast<std::size_t>(index)];
            sum[0] += sign * qAlpha(p);
            sum[1] += sign * qRed(p);
            sum[2] += sign * qGreen(p);
            sum[3] += sign * qBlue(p);
        };
        for (int i = -r; i <= r; ++i) {
            add(i, 1);
        }
        for (int i = 0; i < length; ++i) {
            const int x = horizontal ? i : l;
            const int y = horizontal ? l : i;
            reinterpret_cast<QRgb*>(image.scanLine(y))[x] =
                qRgba(sum[1] / window, sum[2] / window, sum[3] / window, sum[0] / window);
            add(i - r, -1);
            add(i + r + 1, 1);
        }
    }
}

} // namespace

QLinearGradient linearGradient(const QRectF& rect, const QList<QColor>& colors, UnitPoint start, UnitPoint end)
{
    QLinearGradient gradient(rect.left() + start.x * rect.width(), rect.top() + start.y * rect.height(),
                             rect.left() + end.x * rect.width(), rect.top() + end.y * rect.height());
    if (colors.size() == 1) {
        gradient.setColorAt(0, colors.front());
        gradient.setColorAt(1, colors.front());
    }
    for (qsizetype i = 0; colors.size() > 1 && i < colors.size(); ++i) {
        gradient.setColorAt(static_cast<qreal>(i) / static_cast<qreal>(colors.size() - 1), colors[i]);
    }
    return gradient;
}

QBrush horizontalGradientTexture(const QRectF& rect, const QList<QColor>& colors, qreal overhang)
{
    if (colors.isEmpty()) return {};
    if (colors.size() == 1 || !(rect.width() > 0)) return colors.front();
    // The texture repeats, and a filtered texel at either end takes some of the other end's colour: the strip reaches
    // a little beyond the overhang.
    const qreal pad = std::max<qreal>(overhang, 0) + 2;
    const qreal span = rect.width() + 2 * pad;
    // Finer than the eye tells apart across a toast's width; a strip of 2 KB.
    constexpr int kTexels = 512;
    QImage strip(kTexels, 1, QImage::Format_ARGB32_Premultiplied);
    strip.fill(Qt::transparent);
    {
        QPainter painter(&strip);
        const qreal scale = kTexels / span;
        const QRectF inStrip(pad * scale, 0, rect.width() * scale, 1);
        painter.fillRect(strip.rect(), linearGradient(inStrip, colors, UnitPoint::leading(), UnitPoint::trailing()));
    }
    QBrush brush(strip);
    QTransform toRect = QTransform::fromTranslate(rect.left() - pad, rect.top());
    toRect.scale(span / kTexels, 1);
    brush.setTransform(toRect);
    return brush;
}

void strokePath(QPainter& painter, const QPainterPath& path, const QBrush& brush, qreal width)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(brush, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.restore();
}

void strokeRoundedRect(QPainter& painter, const QRectF& rect, qreal radius, const QBrush& brush, qreal width,
                       StrokePlacement placement)
{
    if (placement == StrokePlacement::inside) {
        const qreal half = width / 2;
        strokePath(painter,
                   continuousRoundedRect(rect.adjusted(half, half, -half, -half), std::max<qreal>(0, radius - half)),
                   brush, width);
    } else {
        strokePath(painter, continuousRoundedRect(rect, radius), brush, width);
    }
}

void CachedRoundedOutline::stroke(const Key& key, const QRect& bounds)
{
    key_ = key;
    // Past a continuous corner's curve (1.6 radii, ShapePath's smoothing) and the stroke's width, an edge's pixels
    // repeat along it; a point more keeps the antialiased fringe of the curve out of the middle.
    const int steady = static_cast<int>(std::ceil(key.radius * 1.6 + key.width)) + 2;
    const int tileSide = 2 * steady + 1;
    const qreal scale = key.scale;
    tiled_ = std::floor(scale) == scale && (bounds.width() > tileSide || bounds.height() > tileSide);
    QSize logical = bounds.size();
    if (tiled_) {
        middle_ = QPoint(bounds.width() > tileSide ? steady : -1, bounds.height() > tileSide ? steady : -1);
        if (middle_.x() >= 0) logical.setWidth(tileSide);
        if (middle_.y() >= 0) logical.setHeight(tileSide);
    }
    // The outline's rectangle less what the tile cuts from its middle, at the same fractions of a pixel.
    QRectF shape = key.rect.translated(-QPointF(bounds.topLeft()));
    shape.setWidth(shape.width() - (bounds.width() - logical.width()));
    shape.setHeight(shape.height() - (bounds.height() - logical.height()));
    image_ = QImage((QSizeF(logical) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image_.setDevicePixelRatio(scale);
    image_.fill(Qt::transparent);
    QPainter painter(&image_);
    strokeRoundedRect(painter, shape, key.radius, key.color, key.width, key.placement);
}

void CachedRoundedOutline::paint(QPainter& painter, const QRegion& exposed, const QRectF& rect, qreal radius,
                                 const QColor& color, qreal width, StrokePlacement placement)
{
    if (rect.isEmpty() || width <= 0 || color.alpha() == 0) return;
    const qreal scale = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1;
    // Whole points around the outline, so that at a whole scale the image lands on whole pixels and is blitted.
    const QRect bounds = rect.toAlignedRect();
    const Key key{rect, radius, color, width, placement, scale};
    if (image_.isNull() || !(key == key_)) stroke(key, bounds);
    if (image_.isNull()) return;
    // Slices along each axis, as (target start, target end, source start, source end) in points: the whole image,
    // or the tile's leading part, its middle line stretched, and its trailing part.
    struct Slice {
        int from, to, sourceFrom, sourceTo;
    };
    const auto slices = [&](int start, int length, int tileLength, int middle) {
        if (!tiled_ || middle < 0) return std::vector<Slice>{{start, start + length, 0, tileLength}};
        return std::vector<Slice>{{start, start + middle, 0, middle},
                                  {start + middle, start + length - (tileLength - middle - 1), middle, middle + 1},
                                  {start + length - (tileLength - middle - 1), start + length, middle + 1, tileLength}};
    };
    const QSize tile = (QSizeF(image_.size()) / scale).toSize();
    const std::vector<Slice> columns = slices(bounds.left(), bounds.width(), tile.width(), middle_.x());
    const std::vector<Slice> rows = slices(bounds.top(), bounds.height(), tile.height(), middle_.y());
    QRegion parts = exposed.isEmpty() ? QRegion(bounds) : exposed.intersected(bounds);
    if (painter.hasClipping()) parts = parts.intersected(painter.clipRegion());
    painter.save();
    for (const QRect& part : parts) {
        // A replaced clip still meets the system clip (the repainted region): one rectangle of it stays a rectangle.
        painter.setClipRect(part);
        for (std::size_t r = 0; r < rows.size(); ++r) {
            for (std::size_t c = 0; c < columns.size(); ++c) {
                const Slice& row = rows[r];
                const Slice& column = columns[c];
                const QRect target(column.from, row.from, column.to - column.from, row.to - row.from);
                // The middle of a tile cut on both axes is inside the outline, where it draws nothing.
                const bool inside = r == 1 && c == 1;
                if (inside || target.isEmpty() || !target.intersects(part)) continue;
                const QRectF source(QPointF(column.sourceFrom, row.sourceFrom) * scale,
                                    QPointF(column.sourceTo, row.sourceTo) * scale);
                painter.drawImage(QRectF(target), image_, source);
            }
        }
    }
    painter.restore();
}

QImage blurredImage(const QImage& image, qreal radiusInPixels)
{
    const int reach = std::max(0, static_cast<int>(std::ceil(radiusInPixels * 1.5)));
    QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Copied pixel for pixel: drawn with its own ratio, a 2× image would land at half its size.
    source.setDevicePixelRatio(1);
    QImage grown(source.width() + 2 * reach, source.height() + 2 * reach, QImage::Format_ARGB32_Premultiplied);
    if (grown.isNull()) {
        return source;
    }
    grown.fill(Qt::transparent);
    {
        QPainter painter(&grown);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(reach, reach, source);
    }
    // A box of width w has variance (w² − 1) / 12, so three passes approximate a Gaussian of variance
    // (w² − 1) / 4; for σ = radius / 2 that gives w = √(4σ² + 1).
    const double sigma = radiusInPixels / 2;
    const int r = static_cast<int>(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2));
    for (int pass = 0; pass < 3; ++pass) {
        boxBlur(grown, r, true);
        boxBlur(grown, r, false);
    }
    grown.setDevicePixelRatio(image.devicePixelRatio());
    return grown;
}

void paintBlurred(QPainter& painter, const QRectF& bounds, qreal radius, const std::function<void(QPainter&)>& draw)
{
    if (bounds.isEmpty()) {
        return;
    }
    const qreal scale = deviceScale(painter);
    QImage layer = makeCanvas(bounds.size(), scale);
    if (layer.isNull()) {
        return;
    }
    // The layer is scaled here rather than through its pixel ratio: QPainter never applies a ratio below 1 (it takes
    // the larger of 1 and the device's), so under a shrinking painter (a scaled toast, a small preview) the shape
    // would be drawn too large and the blur would land beside it.
    layer.setDevicePixelRatio(1);
    {
        QPainter layerPainter(&layer);
        layerPainter.setRenderHint(QPainter::Antialiasing);
        layerPainter.scale(scale, scale);
        layerPainter.translate(-bounds.topLeft());
        draw(layerPainter);
    }
    const QImage blurred = blurredImage(layer, radius * scale);
    const qreal reach = (blurred.width() - layer.width()) / 2.0 / scale;
    painter.drawImage(QRectF(bounds.topLeft() - QPointF(reach, reach), QSizeF(blurred.size()) / scale), blurred);
}

void paintShadow(QPainter& painter, const QPainterPath& shape, const ShadowStyle& shadow)
{
    const QRectF bounds = shape.boundingRect().translated(shadow.offset);
    paintBlurred(painter, bounds, shadow.radius, [&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(shadow.color);
        p.drawPath(shape.translated(shadow.offset));
    });
}

void paintGlow(QPainter& painter, const QPainterPath& shape, const QColor& color, qreal radius)
{
    paintShadow(painter, shape, {color, radius, QPointF()});
}

} // namespace kit
