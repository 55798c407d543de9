/*
 * Paints a symbol as a fixed-size button through the shared SymbolProvider. The constructor fixes
 * the size from point size and padding; changing the symbol or colour later only schedules a
 * repaint, and the paint handler reads the enabled, pressed and hover states afresh.
 */
#include "ui/kit/SymbolButton.h"

#include "ui/kit/ColorScheme.h"

#include <QtGui/QPainter>

#include <cmath>

namespace kit {

SymbolButton::SymbolButton(SymbolName symbol, double pointSize, FontWeight weight, DynamicColor color, QWidget* parent,
                           qreal pad)
    : QAbstractButton(parent), symbol_(std::move(symbol)), pointSize_(pointSize), weight_(weight), color_(color)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    setProperty("shownSymbol", symbol_.toString());
    // With point size 13 and pad 3 this is 16.25 + 6 = 22.25, so the button is 23 by 23.
    const qreal side = SymbolProvider::boxHeight(pointSize_) + 2 * pad;
    setFixedSize(static_cast<int>(std::ceil(side)), static_cast<int>(std::ceil(side)));
}

void SymbolButton::setSymbol(SymbolName symbol, DynamicColor color)
{
    symbol_ = std::move(symbol);
    color_ = color;
    setProperty("shownSymbol", symbol_.toString());
    update();
}

QColor SymbolButton::color() const
{
    return color_.resolve(colorSchemeOf(this));
}

void SymbolButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Disabled is tested first, so it wins over pressed.
    if (!isEnabled())
        painter.setOpacity(0.35);
    else if (isDown())
        painter.setOpacity(0.6);
    const QColor resolved = color();
    SymbolProvider::shared().paint(
        painter, QRectF(rect()), symbol_,
        {pointSize_, weight_, underMouse() && isEnabled() ? resolved.darker(115) : resolved});
}

} // namespace kit
