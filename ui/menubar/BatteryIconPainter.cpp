/*
 * Turns a laid-out battery glyph into pixels. Painting opens a layer at the device's resolution,
 * switches to pixel units, rounds the outline to whole pixels and places the other shapes from
 * that fitted outline. The order is fixed: side bolt, track, fill, outline, nub and last the text,
 * which in cut-out mode erases what is already on the layer.
 */
#include "ui/menubar/BatteryIconPainter.h"

#include "ui/kit/Canvas.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SymbolProvider.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

using namespace kit;

namespace menubar {

namespace {

void fillShape(QPainter& p, const QRectF& rect, qreal radius, const QColor& color)
{
    // Rounded insets can use up a very small rect or turn it inside out; such a shape is skipped.
    if (rect.width() <= 0 || rect.height() <= 0) {
        return;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(continuousRoundedRect(rect, radius));
}

} // namespace

BatteryIconPainter::BatteryIconPainter(const BatteryIconGeometry& geometry, const BatteryIconColors& colors,
                                       bool cutsOutText)
    : geometry_(geometry), colors_(colors), cutsOutText_(cutsOutText)
{
}

void BatteryIconPainter::paint(QPainter& painter, QPointF iconOrigin, const QMarginsF& margins) const
{
    const BatteryIconGeometry& g = geometry_;
    // A scale of zero, below zero or not a number lays out no area; such a glyph draws nothing rather than
    // a broken one.
    if (!(g.iconWidth > 0 && g.iconHeight > 0)) {
        return;
    }
    const QRectF layer(
        iconOrigin - QPointF(margins.left(), margins.top()),
        QSizeF(g.iconWidth + margins.left() + margins.right(), g.iconHeight + margins.top() + margins.bottom()));
    paintDeviceLayer(painter, layer, [&](QPainter& p, const QRectF&, qreal k) {
        // The glyph is fitted in device pixels, its frame starting on a whole one.
        p.scale(1 / k, 1 / k);
        paintGlyph(p, k, QPointF(std::round(margins.left() * k), std::round(margins.top() * k)));
    });
}

void BatteryIconPainter::paintGlyph(QPainter& p, qreal k, QPointF origin) const
{
    const BatteryIconGeometry& g = geometry_;
    const auto px = [k](qreal points) { return std::round(points * k); };
    const QRectF& outline = g.outlineRect;
    // The size is rounded apart from the position, so it does not depend on where the glyph
    // starts: at k = 2 a width of 21.4 becomes 43 pixels whatever x is.
    const QRectF body(origin.x() + px(outline.x()), origin.y() + px(outline.y()), px(outline.width()),
                      px(outline.height()));
    // A rect of the layout placed in the fitted outline at its insets from the outline.
    const auto inBody = [&](const QRectF& rect) {
        // Equal insets stay equal after rounding: 1.3 points on both sides become 3 pixels each at
        // k = 2. Right and bottom are negated because adjusted() adds to those edges.
        return body.adjusted(px(rect.left() - outline.left()), px(rect.top() - outline.top()),
                             -px(outline.right() - rect.right()), -px(outline.bottom() - rect.bottom()));
    };

    if (g.showsSideBolt) {
        const QRectF& bolt = g.sideBoltFrame;
        const qreal left = origin.x() + px(bolt.left());
        const qreal right = body.left() - px(g.spacing);
        const qreal height = bolt.height() * k;
        SymbolProvider::shared().paintFitted(p, QRectF(left, body.center().y() - height / 2, right - left, height),
                                             "bolt.fill"_sym, {g.iconHeight, FontWeight::regular, colors_.fill});
    }

    fillShape(p, inBody(g.trackRect), g.trackCornerRadius * k, colors_.track);

    if (!g.fillRect.isEmpty()) {
        // Only the fill's left, top and bottom come from its insets; its width follows the level.
        // With an outline 21.4 wide, insets of 2 and k = 2, the inner width is 34.8 pixels laid
        // out and 35 fitted, so a half-full 8.7 points become 17.5 pixels, still half.
        const qreal innerLayout = outline.width() - 2 * g.horizontalInset;
        const qreal innerPixels = body.width() - 2 * px(g.horizontalInset);
        const qreal stretch = innerLayout > 0 ? innerPixels / (innerLayout * k) : 1;
        QRectF fill = inBody(g.fillRect);
        fill.setWidth(g.fillRect.width() * k * stretch);
        fillShape(p, fill, g.fillCornerRadius * k, colors_.fill);
    }

    const qreal line = std::max<qreal>(1, std::round(g.outlineWidth * k));
    // An odd stroke centred on a pixel edge would blur over half pixels, so its path moves in by
    // 0.5. The corner radius shrinks by the same amount to keep the curve parallel.
    const qreal inset = static_cast<long>(line) % 2 == 1 ? 0.5 : 0;
    QPen pen(colors_.outline, line, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(continuousRoundedRect(body.adjusted(inset, inset, -inset, -inset), g.outlineCornerRadius * k - inset));

    const QRectF nub = g.terminalPath.boundingRect();
    if (nub.height() > 0) {
        const qreal nubHeight = std::max<qreal>(1, std::round(nub.height() / outline.height() * body.height()));
        const qreal nubX = body.right() + px(g.terminalGap);
        const qreal nubTop = body.top() + std::round((body.height() - nubHeight) / 2);
        // The last call applies first: the path moves to its own origin, is scaled, then lands
        // beside the outline. Only the height is stretched to whole pixels; the bulge keeps the
        // plain scale k.
        QTransform toPixels;
        toPixels.translate(nubX, nubTop);
        toPixels.scale(k, nubHeight / nub.height());
        toPixels.translate(-nub.left(), -nub.top());
        p.setPen(Qt::NoPen);
        p.setBrush(colors_.outline);
        p.drawPath(toPixels.map(g.terminalPath));
    }

    if (g.showsText) {
        paintText(p, k, inBody(g.textFrame));
    }
}

void BatteryIconPainter::paintText(QPainter& p, qreal k, const QRectF& frame) const
{
    const BatteryIconText& t = geometry_.text;
    const QFont font = t.font(k);
    const QFontMetricsF metrics(font, p.device());
    const QColor& color = colors_.text;
    p.save();
    // DestinationOut uses only the alpha of what is drawn, so the text colour's opacity sets how
    // much is removed and its hue does not matter.
    p.setCompositionMode(cutsOutText_ ? QPainter::CompositionMode_DestinationOut
                                      : QPainter::CompositionMode_SourceOver);
    p.setFont(font);
    p.setPen(color);

    const qreal textWidth = metrics.horizontalAdvance(t.text);
    const qreal lineHeight = metrics.ascent() + metrics.descent();
    // Text and bolt are centred as one run, without the layout's offsets: around centre 20, a text
    // 14 wide starts at 10 and a bolt 6 wide follows at 24.
    if (t.inlineBoltPointSize > 0) {
        const SymbolStyle boltStyle{t.inlineBoltPointSize * k, FontWeight::bold, color};
        const QSizeF bolt = SymbolProvider::shared().naturalSize("bolt.fill"_sym, boltStyle);
        const qreal left = frame.center().x() - (textWidth + bolt.width()) / 2;
        const qreal baseline = std::round(frame.center().y() - lineHeight / 2 + metrics.ascent());
        p.drawText(QPointF(left, baseline), t.text);
        SymbolProvider::shared().paint(
            p, QRectF(left + textWidth, frame.center().y() - bolt.height() / 2, bolt.width(), bolt.height()),
            "bolt.fill"_sym, boltStyle);
    } else {
        const qreal left = frame.center().x() - textWidth / 2 + t.offsetX * k;
        // The offset is added before rounding: centre 12, ascent 11, descent 3 and an offset of
        // 0.98 pixels give 16.98, drawn at 17.
        const qreal baseline = std::round(frame.center().y() - lineHeight / 2 + metrics.ascent() + t.offsetY * k);
        p.drawText(QPointF(left, baseline), t.text);
    }
    p.restore();
}

} // namespace menubar
