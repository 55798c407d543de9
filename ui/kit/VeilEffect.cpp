/*
 * Takes the widget's rendered picture, desaturates it, blurs it and draws it back at reduced
 * opacity. All of this happens in device pixels, so the radius is scaled and the painter's
 * transform is set aside while drawing.
 */
#include "ui/kit/VeilEffect.h"

#include "ui/kit/ShapeEffects.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

namespace kit {

VeilEffect::VeilEffect(double blurRadius, double saturation, double opacity, QObject* parent)
    : QGraphicsEffect(parent), blurRadius_(blurRadius), saturation_(saturation), opacity_(opacity)
{
}

QRectF VeilEffect::boundingRectFor(const QRectF& rect) const
{
    // A radius of 10 widens the rectangle by 20 on every side, so the blur's soft edge falls
    // inside the area Qt repaints.
    const qreal reach = 2 * blurRadius_;
    return rect.adjusted(-reach, -reach, reach, reach);
}

void VeilEffect::draw(QPainter* painter)
{
    QPoint offset;
    const QPixmap source = sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::NoPad);
    if (source.isNull()) return;
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    QImage image = source.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    desaturate(image);
    const QImage blurred = blurredImage(image, blurRadius_ * ratio);
    // The blurred image may be larger than its source. Half the difference is the shift that keeps
    // them concentric: 140 pixels from 100 moves the origin back by 20.
    const QPoint grown((blurred.width() - image.width()) / 2, (blurred.height() - image.height()) / 2);
    const QTransform transform = painter->worldTransform();
    // The offset is already in device coordinates, and the world transform would be applied a
    // second time.
    painter->setWorldTransform(QTransform());
    painter->setOpacity(painter->opacity() * opacity_);
    painter->drawImage(offset - grown, blurred);
    painter->setWorldTransform(transform);
}

// Each pixel moved towards its luminance by the saturation; premultiplied values mix linearly.
void VeilEffect::desaturate(QImage& image) const
{
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            const double luma = 0.2126 * qRed(p) + 0.7152 * qGreen(p) + 0.0722 * qBlue(p);
            const auto mix = [this, luma](int c) {
                return std::clamp(static_cast<int>(std::lround(luma + saturation_ * (c - luma))), 0, 255);
            };
            // A saturation above 1 can push a channel past alpha, which premultiplied pixels do
            // not allow, hence the cap. At saturation 0.5, an opaque (200, 0, 0) has luma 42.52
            // and becomes (121, 21, 21).
            line[x] = qRgba(std::min(mix(qRed(p)), qAlpha(p)), std::min(mix(qGreen(p)), qAlpha(p)),
                            std::min(mix(qBlue(p)), qAlpha(p)), qAlpha(p));
        }
    }
}

} // namespace kit
