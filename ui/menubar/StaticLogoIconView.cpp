/*
 * Draws the logo into a centred square, tinted by the chosen colour, or a fixed mark when the
 * asset cannot be painted. render() goes through paint(), so a raster and a direct drawing look
 * alike.
 */
#include "ui/menubar/StaticLogoIconView.h"

#include "foundation/Localized.h"
#include "ui/kit/Canvas.h"
#include "ui/kit/ImageAssets.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"

#include <QtGui/QPainter>

using namespace kit;

namespace menubar {

void StaticLogoIconView::paint(QPainter& painter, const QRectF& frame) const
{
    // An 18-point icon in a 22 by 22 frame at the origin covers 2 to 20 on both axes.
    const QRectF square(frame.center().x() - iconSize / 2, frame.center().y() - iconSize / 2, iconSize, iconSize);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (!paintImageAsset(painter, square, kLogoAsset, foregroundColor())) {
        paintFallback(painter, square);
    }
    painter.restore();
}

void StaticLogoIconView::paintFallback(QPainter& painter, const QRectF& square)
{
    // Saves the painter's state itself, because callers may use this without paint().
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colorFromHex(u"04BB66"));
    painter.drawEllipse(square);
    painter.setPen(Qt::white);
    painter.setFont(systemFont(square.height() * 0.6, FontWeight::bold, FontDesign::rounded));
    painter.drawText(square, Qt::AlignCenter, QStringLiteral("A"));
    painter.restore();
}

QImage StaticLogoIconView::render(QSizeF rasterSize, qreal devicePixelRatio) const
{
    return renderCanvas(rasterSize, devicePixelRatio,
                        [this](QPainter& painter, const QRectF& frame) { paint(painter, frame); });
}

} // namespace menubar
