/*
 * Turns a change of symbol into at most two scaled, faded layers. show() records the incoming
 * symbol and, on a real change, keeps the outgoing one and runs progress_ from 0 to 1. layers()
 * derives both layers from that one value on each call, and paint() draws them in order, so no
 * drawing state is kept between frames.
 */
#include "ui/kit/SymbolReplacement.h"

#include "ui/kit/SystemColor.h"

#include <QtWidgets/QWidget>

#include <algorithm>

namespace kit {

namespace {

SymbolReplacement::Layer layer(const SymbolName& symbol, const SymbolStyle& style, double visible)
{
    // With kSmallestScale at 0.5, a `visible` of 0.4 gives scale 0.5 + 0.5 × 0.4 = 0.7: a 20-point
    // symbol is drawn at 14 points with 40 % of its style's opacity.
    const double share = std::clamp(visible, 0.0, 1.0);
    const double scale = SymbolReplacement::kSmallestScale + (1 - SymbolReplacement::kSmallestScale) * share;
    SymbolStyle drawn = style;
    drawn.pointSize = style.pointSize * scale;
    drawn.color = withOpacity(style.color, share);
    return {symbol, drawn, scale, share};
}

} // namespace

QRectF SymbolReplacement::Layer::frameIn(const QRectF& frame) const
{
    const QSizeF size = frame.size() * scale;
    return {frame.center().x() - size.width() / 2, frame.center().y() - size.height() / 2, size.width(), size.height()};
}

SymbolReplacement::SymbolReplacement(QWidget* owner) : QObject(owner), progress_(owner, 1)
{
    setObjectName(QStringLiteral("symbolReplacement"));
}

void SymbolReplacement::show(const SymbolName& symbol, const SymbolStyle& style, bool animated)
{
    // Decided before symbol_ and shown_ are overwritten below.
    const bool replaces = shown_ && symbol != symbol_;
    if (replaces) {
        leaving_ = symbol_;
        leavingStyle_ = style_;
    }
    symbol_ = symbol;
    style_ = style;
    shown_ = true;
    // The same symbol leaves progress_ alone, so a restyle in mid-effect neither restarts nor ends
    // it.
    if (!replaces) return;
    if (!animated) {
        progress_.set(1);
        return;
    }
    // A replacement cut short starts over from the symbol shown last: only two symbols are ever drawn.
    progress_.set(0);
    progress_.animateTo(1, curve());
}

std::vector<SymbolReplacement::Layer> SymbolReplacement::layers() const
{
    const double progress = progress_.value();
    if (progress >= 1 || !shown_) return {layer(symbol_, style_, 1)};
    return {layer(leaving_, leavingStyle_, 1 - progress), layer(symbol_, style_, progress)};
}

void SymbolReplacement::paint(QPainter& painter, const QRectF& frame, const Draw& draw) const
{
    for (const Layer& shown : layers()) {
        // At progress 0 the incoming layer is fully transparent and needs no drawing.
        if (shown.opacity <= 0) continue;
        if (draw) {
            draw(painter, shown.frameIn(frame), shown.symbol, shown.style);
        } else {
            SymbolProvider::shared().paint(painter, shown.frameIn(frame), shown.symbol, shown.style);
        }
    }
}

} // namespace kit
