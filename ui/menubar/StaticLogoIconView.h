#pragma once

#include "ui/menubar/StaticLogoColor.h"

#include <QtCore/QRectF>
#include <QtGui/QImage>

class QPainter;

namespace menubar {

// The menu-bar icon in its logo style: the "AmbrelLogo" asset stretched to an iconSize square, tinted with
// the logo colour. Should the asset fail to load, a brand-green disc with a white "A" stands in, whatever
// the colour. Needs a QGuiApplication (fonts).
struct StaticLogoIconView {
    double iconSize = 18;
    StaticLogoColor logoColor = StaticLogoColor::automatic;

    inline static const QString kLogoAsset = QStringLiteral("AmbrelLogo");

    // The tint of the logo (StaticLogoColor's colour rule).
    QColor foregroundColor() const { return color(logoColor); }
    // Draws the icon centred in `frame`.
    void paint(QPainter& painter, const QRectF& frame) const;
    // The icon centred in a transparent raster of `rasterSize` points.
    QImage render(QSizeF rasterSize, qreal devicePixelRatio) const;

    // The stand-in mark, also drawn when the asset is missing.
    static void paintFallback(QPainter& painter, const QRectF& square);
};

} // namespace menubar
