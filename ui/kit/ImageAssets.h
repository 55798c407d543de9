#pragma once

#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include <optional>

class QPainter;

namespace kit {

// The application's own image assets (resources/images), embedded at build time and named as in the
// bundle: "AmbrelLogo".

// Makes the kit's embedded resources (symbols, their map, images) reachable under ":/ambrel/". The kit
// calls it itself; calling it again does nothing.
void initKitResources();

bool hasImageAsset(const QString& name);
// The asset's own aspect ratio (width / height); nullopt when it does not exist.
std::optional<double> imageAssetAspectRatio(const QString& name);
// Draws the asset stretched to `rect` ("resizable"). With a tint, the asset's shape is filled with that
// colour, as a template image is; without, it keeps its own colours. Returns false when it does not exist.
bool paintImageAsset(QPainter& painter, const QRectF& rect, const QString& name,
                     std::optional<QColor> tint = std::nullopt);
// The asset as an image `size` points large; a null image when it does not exist.
QImage renderImageAsset(const QString& name, QSizeF size, qreal devicePixelRatio,
                        std::optional<QColor> tint = std::nullopt);

// The application's icon drawn into the square `rect`. The "AmbrelLogo" mark is one colour, meant to be tinted, so the
// icon is composed the way the system's app icons are: a continuous rounded tile on the icon grid (824 of 1024,
// corner radius 22.37 % of the tile) in the brand's green, lit from above, with a thin light rim, the mark in white
// and a soft drop shadow that scales with the icon.
void paintApplicationIcon(QPainter& painter, const QRectF& rect);

} // namespace kit
