/*
 * Paints a settings icon centred in a fixed square, over a tinted tile if one is wanted. The look
 * picks the route: a symbol goes straight to the shared SymbolProvider, while an asset is drawn
 * and coloured in an offscreen image first. A look with usesAsset set needs customAsset to hold a
 * name, because painting dereferences it.
 */
#include "ui/kit/SettingsIcon.h"

#include "ui/kit/ColorScheme.h"
#include "ui/kit/ImageAssets.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/kit/SystemColor.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>

namespace kit {

SettingsIcon::SettingsIcon(SymbolName symbol, QColor tint, std::optional<QString> customAsset, SettingsIconLook look,
                           bool withTile, QWidget* parent)
    : QWidget(parent), symbol_(std::move(symbol)), tint_(std::move(tint)), customAsset_(std::move(customAsset)),
      look_(look), withTile_(withTile)
{
    // Rounded up so that a fractional frame is not cut at the right and bottom edges.
    const int side = static_cast<int>(std::ceil(look_.frameSide));
    setFixedSize(side, side);
}

QSize SettingsIcon::sizeHint() const
{
    const int side = static_cast<int>(std::ceil(look_.frameSide));
    return {side, side};
}

void SettingsIcon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame(0, 0, look_.frameSide, look_.frameSide);
    if (withTile_) {
        QPainterPath tile;
        tile.addRoundedRect(frame, 6, 6);
        painter.fillPath(tile, withOpacity(tint_, 0.15));
    }

    if (!look_.usesAsset) {
        SymbolProvider::shared().paintGradient(painter, frame, symbol_, {look_.pointSize, look_.weight, tint_});
        return;
    }
    // The asset in white as a mask, then the tint's gradient through it: the gradient fill of a template image.
    const qreal dpr = devicePixelRatioF();
    // Sized in device pixels to stay sharp: a 20-point frame at a ratio of 1.5 needs 30 × 30
    // pixels.
    QImage mask(
        QSize(static_cast<int>(std::ceil(frame.width() * dpr)), static_cast<int>(std::ceil(frame.height() * dpr))),
        QImage::Format_ARGB32_Premultiplied);
    mask.setDevicePixelRatio(dpr);
    mask.fill(Qt::transparent);
    {
        QPainter glyph(&mask);
        glyph.setRenderHint(QPainter::Antialiasing);
        const QRectF box(frame.center() - QPointF(look_.side / 2, look_.side / 2), QSizeF(look_.side, look_.side));
        const double aspect = imageAssetAspectRatio(*customAsset_).value_or(1.0);
        // The longer side fills the box: with a side of 14, an asset twice as wide as tall becomes
        // 14 × 7.
        QSizeF fitted =
            aspect >= 1 ? QSizeF(box.width(), box.width() / aspect) : QSizeF(box.height() * aspect, box.height());
        const QRectF target(box.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
        paintImageAsset(glyph, target, *customAsset_, QColor(Qt::white));
        // SourceIn keeps the alpha already drawn and replaces its colour, so the asset must come
        // first. On the widget itself, the tile's alpha would take the gradient too.
        glyph.setCompositionMode(QPainter::CompositionMode_SourceIn);
        glyph.fillRect(frame, standardGradient(tint_, frame.topLeft(), frame.bottomLeft()));
    }
    painter.drawImage(frame, mask);
}

} // namespace kit
