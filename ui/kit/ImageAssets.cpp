/*
 * Loads embedded SVG files by name, paints them plain or tinted, and composes the application
 * icon. The asset functions rest on loadAsset(), which registers the resources first and parses
 * the file afresh on each call, as nothing is cached. Its null result reaches callers as false,
 * nullopt or a null image.
 */
#include "ui/kit/ImageAssets.h"

#include "ui/kit/Canvas.h"
#include "ui/kit/ShapeEffects.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SystemColor.h"

#include <QtCore/QFile>
#include <QtGui/QPainter>
#include <QtSvg/QSvgRenderer>

#include <cmath>
#include <memory>
#include <mutex>

// Q_INIT_RESOURCE declares the resource's initialiser in the enclosing namespace, so it must run from a
// function in the global one.
static void initKitResourceData()
{
    Q_INIT_RESOURCE(ambrel_kit_resources);
}

namespace kit {

void initKitResources()
{
    static std::once_flag once;
    // Threads arriving together wait here until the first has finished registering.
    std::call_once(once, [] { initKitResourceData(); });
}

namespace {

QString assetPath(const QString& name)
{
    return QStringLiteral(":/ambrel/images/") + name + QStringLiteral(".svg");
}

std::unique_ptr<QSvgRenderer> loadAsset(const QString& name)
{
    initKitResources();
    // A slash would reach into another directory, so only names directly under the images
    // directory are accepted.
    if (name.isEmpty() || name.contains(u'/') || !QFile::exists(assetPath(name))) {
        return nullptr;
    }
    auto renderer = std::make_unique<QSvgRenderer>(assetPath(name));
    // A file that exists but does not parse as SVG counts as absent.
    return renderer->isValid() ? std::move(renderer) : nullptr;
}

} // namespace

bool hasImageAsset(const QString& name)
{
    return loadAsset(name) != nullptr;
}

std::optional<double> imageAssetAspectRatio(const QString& name)
{
    const auto renderer = loadAsset(name);
    if (!renderer) {
        return std::nullopt;
    }
    const QRectF box = renderer->viewBoxF();
    // A view box without height has no ratio, which avoids a division by zero; 30 by 20 gives 1.5.
    return box.height() > 0 ? std::optional<double>(box.width() / box.height()) : std::nullopt;
}

bool paintImageAsset(QPainter& painter, const QRectF& rect, const QString& name, std::optional<QColor> tint)
{
    const auto renderer = loadAsset(name);
    if (!renderer) {
        return false;
    }
    if (!tint) {
        renderer->render(&painter, rect);
        return true;
    }
    // Tinting needs the asset's coverage on its own layer, at the device's resolution.
    const QTransform t = painter.deviceTransform();
    // The length of the transformed x unit vector gives the scale under rotation too: doubled and
    // turned by 90°, m11 is 0 and m12 is 2, so the result is 2. The lower bound keeps a collapsed
    // transform from giving a scale of zero.
    const qreal scale = std::max<qreal>(std::hypot(t.m11(), t.m12()), 0.01);
    QImage layer = makeCanvas(rect.size(), scale);
    if (layer.isNull()) {
        return false;
    }
    {
        // Lives in its own scope so that painting on the layer has ended before the layer is
        // drawn.
        QPainter layerPainter(&layer);
        layerPainter.setRenderHint(QPainter::Antialiasing);
        renderer->render(&layerPainter, QRectF(QPointF(0, 0), rect.size()));
        // SourceIn keeps the layer's coverage and replaces its colour. The alphas multiply: a
        // half-covered pixel under a half-transparent tint ends at a quarter.
        layerPainter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        layerPainter.fillRect(QRectF(QPointF(0, 0), rect.size()), *tint);
    }
    // Uses the layer's own size, which whole pixels may make differ slightly from the rectangle's,
    // so the picture is not stretched.
    painter.drawImage(QRectF(rect.topLeft(), layer.deviceIndependentSize()), layer);
    return true;
}

QImage renderImageAsset(const QString& name, QSizeF size, qreal devicePixelRatio, std::optional<QColor> tint)
{
    // Checked first so that a missing asset gives a null image instead of a blank canvas.
    if (!hasImageAsset(name)) {
        return {};
    }
    QImage canvas = makeCanvas(size, devicePixelRatio);
    if (canvas.isNull()) {
        return canvas;
    }
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    paintImageAsset(painter, QRectF(QPointF(0, 0), size), name, tint);
    painter.end();
    return canvas;
}

void paintApplicationIcon(QPainter& painter, const QRectF& rect)
{
    // All parts derive from the width: for 1024 the tile is 824, its radius about 184.3 and the
    // mark about 527.4.
    const qreal tileSide = rect.width() * 824.0 / 1024.0;
    const QRectF tile(rect.center() - QPointF(tileSide / 2, tileSide / 2), QSizeF(tileSide, tileSide));
    const qreal radius = tileSide * 0.2237;
    const QPainterPath shape = continuousRoundedRect(tile, radius);
    paintShadow(painter, shape, {QColor(0, 0, 0, 90), rect.width() * 0.045, QPointF(0, rect.width() * 0.018)});
    QLinearGradient fill(tile.topLeft(), tile.bottomLeft());
    fill.setColorAt(0, colorFromHex(u"3DDC8E"));
    fill.setColorAt(1, colorFromHex(u"04A35A"));
    painter.fillPath(shape, fill);
    painter.save();
    painter.setClipPath(shape);
    painter.setPen(QPen(withOpacity(Qt::white, 0.25), 1));
    // Inset by half the pen's width, so the whole line falls inside the tile.
    painter.drawPath(continuousRoundedRect(tile.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5));
    painter.restore();
    const qreal markSide = tileSide * 0.64;
    const QRectF mark(tile.center() - QPointF(markSide / 2, markSide / 2), QSizeF(markSide, markSide));
    paintImageAsset(painter, mark, QStringLiteral("AmbrelLogo"), QColor(Qt::white));
}

} // namespace kit
