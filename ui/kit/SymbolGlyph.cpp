/*
 * Shows one symbol in a widget sized to it, painted through the shared SymbolProvider. A system
 * colour, while set, takes precedence over the fixed colour in the style. Changing the symbol
 * refits the widget, while changing the colour only repaints, since the natural size does not
 * depend on colour.
 */
#include "ui/kit/SymbolGlyph.h"

#include "ui/kit/ColorScheme.h"

#include <QtGui/QPainter>

#include <cmath>

namespace kit {

SymbolGlyph::SymbolGlyph(SymbolName symbol, SymbolStyle style, Fill fill, QWidget* parent)
    : QWidget(parent), symbol_(std::move(symbol)), style_(style), fill_(fill)
{
    fitToSymbol();
}

SymbolGlyph::SymbolGlyph(SymbolName symbol, SymbolStyle style, SystemColor color, Fill fill, QWidget* parent)
    : QWidget(parent), symbol_(std::move(symbol)), style_(style), systemColor_(color), fill_(fill)
{
    fitToSymbol();
}

void SymbolGlyph::setSymbol(const SymbolName& symbol)
{
    if (symbol == symbol_) return;
    symbol_ = symbol;
    fitToSymbol();
    update();
}

void SymbolGlyph::setColor(const QColor& color)
{
    // An equal fixed colour is skipped only when no system colour is hiding it.
    if (!systemColor_ && style_.color == color) return;
    systemColor_.reset();
    style_.color = color;
    update();
}

void SymbolGlyph::setColor(SystemColor color)
{
    // An empty optional never equals a value, so switching from a fixed colour always goes
    // through.
    if (systemColor_ == color) return;
    systemColor_ = color;
    update();
}

QColor SymbolGlyph::color() const
{
    return systemColor_ ? systemColor(*systemColor_, colorSchemeOf(this)) : style_.color;
}

void SymbolGlyph::fitToSymbol()
{
    const QSizeF natural = SymbolProvider::shared().naturalSize(symbol_, style_);
    setFixedSize(static_cast<int>(std::ceil(natural.width())), static_cast<int>(std::ceil(natural.height())));
}

void SymbolGlyph::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A copy takes the resolved colour, leaving the stored style untouched.
    SymbolStyle style = style_;
    style.color = color();
    if (fill_ == Fill::gradient) {
        SymbolProvider::shared().paintGradient(painter, QRectF(rect()), symbol_, style);
    } else {
        SymbolProvider::shared().paint(painter, QRectF(rect()), symbol_, style);
    }
}

} // namespace kit
