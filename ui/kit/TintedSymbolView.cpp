/*
 * Measures a symbol once, at construction, to fix the widget's size, and picks its colour afresh
 * at every paint.
 */
#include "ui/kit/TintedSymbolView.h"

#include "ui/kit/ColorScheme.h"

#include <QtGui/QPainter>

#include <cmath>

namespace kit {

TintedSymbolView::TintedSymbolView(SymbolName name, SymbolStyle style, DynamicColor color, QWidget* parent, qreal width)
    : QWidget(parent), name_(std::move(name)), style_(style), color_(color)
{
    // Reads the member because the name parameter has been moved from.
    const QSizeF natural = SymbolProvider::shared().naturalSize(name_, style_);
    setFixedSize(static_cast<int>(std::ceil(width > 0 ? width : natural.width())),
                 static_cast<int>(std::ceil(natural.height())));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TintedSymbolView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The function is only read here, so a changing opacity shows only when something calls
    // update().
    if (opacity) painter.setOpacity(opacity());
    SymbolStyle style = style_;
    style.color = color_.resolve(colorSchemeOf(this));
    SymbolProvider::shared().paint(painter, QRectF(rect()), name_, style);
}

} // namespace kit
