/*
 * Makes transparent images sized in logical units, paints into them, and aligns geometry to device
 * pixels. makeCanvas() allocates for both renderCanvas() and paintDeviceLayer(), and its null
 * image is the failure both check before painting. PixelGrid works from a scale and an offset: it
 * rounds in device space and maps the result back to logical units.
 */
#include "ui/kit/Canvas.h"

#include "ui/kit/SystemFont.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

namespace kit {

QImage makeCanvas(QSizeF size, qreal devicePixelRatio)
{
    const qreal dpr = devicePixelRatio > 0 && std::isfinite(devicePixelRatio) ? devicePixelRatio : 1;
    // The small subtraction keeps floating-point noise from adding a pixel: a product of
    // 30.0000000001 gives 30, while 30.2 still gives 31.
    const double width = std::ceil(size.width() * dpr - 1e-9);
    const double height = std::ceil(size.height() * dpr - 1e-9);
    // Checked while the sizes are still doubles, since casting a value outside int's range is
    // undefined.
    if (!std::isfinite(width) || !std::isfinite(height) || width > kMaxCanvasPixels || height > kMaxCanvasPixels) {
        return {};
    }
    const QSize pixels(std::max(1, static_cast<int>(width)), std::max(1, static_cast<int>(height)));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        return image;
    }
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(dpr);
    // An inch is 0.0254 m, so 72 dpi would give 2835 dots per metre. Fonts set in points take
    // their pixel size from this.
    const int dotsPerMeter = static_cast<int>(std::lround(referenceDpi() / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    return image;
}

PixelGrid::PixelGrid(const QPainter& painter)
{
    const QTransform t = painter.deviceTransform();
    // Rotation, shear, mirroring or unequal scales leave no single positive scale to round by, so
    // the grid turns off and the snapping methods return their input.
    if (t.type() > QTransform::TxScale || t.m11() <= 0 || !qFuzzyCompare(t.m11(), t.m22())) {
        active_ = false;
        return;
    }
    scale_ = t.m11();
    offset_ = QPointF(t.dx(), t.dy());
}

PixelGrid::PixelGrid(qreal scale, QPointF deviceOffset) : scale_(scale > 0 ? scale : 1), offset_(deviceOffset) {}

qreal PixelGrid::snapX(qreal x) const
{
    // The offset joins before rounding because the pixel grid belongs to the device: at scale 2
    // and offset 0, 10.3 becomes 20.6, rounds to 21 and returns as 10.5.
    return active_ ? (std::round(x * scale_ + offset_.x()) - offset_.x()) / scale_ : x;
}

qreal PixelGrid::snapY(qreal y) const
{
    return active_ ? (std::round(y * scale_ + offset_.y()) - offset_.y()) / scale_ : y;
}

QRectF PixelGrid::snap(const QRectF& rect) const
{
    return QRectF(QPointF(snapX(rect.left()), snapY(rect.top())), QPointF(snapX(rect.right()), snapY(rect.bottom())));
}

qreal PixelGrid::strokeWidth(qreal width) const
{
    if (!active_) {
        return width;
    }
    // Never thinner than one device pixel: at scale 2, a width of 0.2 rounds to 0 pixels, is
    // raised to 1 and returns as 0.5.
    return std::max<qreal>(1, std::round(width * scale_)) / scale_;
}

QRectF PixelGrid::strokeRect(const QRectF& rect, qreal width) const
{
    const QRectF snapped = snap(rect);
    if (!active_) {
        return snapped;
    }
    const long pixels = std::lround(width * scale_);
    if (pixels % 2 == 0) {
        return snapped;
    }
    // A stroke an odd number of pixels wide, centred on a pixel boundary, would half cover the
    // pixels at its edges. Moving the rectangle in by half a device pixel puts its centre line
    // mid-pixel: at scale 1, edges 0 and 10 become 0.5 and 9.5.
    const qreal half = 0.5 / scale_;
    return snapped.adjusted(half, half, -half, -half);
}

QImage renderCanvas(QSizeF size, qreal devicePixelRatio, const std::function<void(QPainter&, const QRectF&)>& paint)
{
    QImage canvas = makeCanvas(size, devicePixelRatio);
    if (canvas.isNull()) return canvas;
    QPainter painter(&canvas);
    paint(painter, QRectF(QPointF(0, 0), size));
    painter.end();
    return canvas;
}

namespace {

// Device pixels per logical unit: the length of the transform's x axis, at least 0.01.
qreal deviceScale(const QPainter& painter)
{
    const QTransform t = painter.deviceTransform();
    return std::max<qreal>(std::hypot(t.m11(), t.m12()), 0.01);
}

} // namespace

bool paintDeviceLayer(QPainter& target, const QRectF& rect, const LayerPainter& paint)
{
    const qreal scale = deviceScale(target);
    // Phrased as a negation so that a NaN width or height is turned away too.
    if (!(rect.width() > 0 && rect.height() > 0) || !std::isfinite(scale)) {
        return false;
    }
    QImage layer = makeCanvas(rect.size(), scale);
    if (layer.isNull()) {
        return false;
    }
    // Can be larger than `rect`, as the pixel count is rounded up: 10.2 units at scale 2 take 21
    // pixels, which is 10.5 units. Drawing at this size below avoids squeezing the layer.
    const QRectF bounds(QPointF(0, 0), layer.deviceIndependentSize());
    {
        // The inner scope ends this painter before the layer is drawn onto the target.
        QPainter painter(&layer);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        paint(painter, bounds, scale);
    }

    const QTransform toDevice = target.deviceTransform();
    const QPointF deviceOrigin = toDevice.map(rect.topLeft());
    // The origin is rounded in device space and mapped back, so that without rotation the layer's
    // pixels land on the target's instead of being blurred between them.
    const QPointF snapped(std::round(deviceOrigin.x()), std::round(deviceOrigin.y()));
    bool invertible = false;
    const QTransform fromDevice = toDevice.inverted(&invertible);
    const QPointF origin = invertible ? fromDevice.map(snapped) : rect.topLeft();
    target.save();
    target.setRenderHint(QPainter::SmoothPixmapTransform);
    target.drawImage(QRectF(origin, bounds.size()), layer);
    target.restore();
    return true;
}

} // namespace kit
