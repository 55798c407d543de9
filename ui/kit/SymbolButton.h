#pragma once

#include "ui/kit/SymbolProvider.h"
#include "ui/kit/SystemColor.h"

#include <QtWidgets/QAbstractButton>

namespace kit {

// A plain-style button that is just a symbol: dimmed while disabled, lighter while pressed, a little stronger under
// the pointer. Its colour has a light and a dark member and is resolved for the scheme the button is drawn in at
// every paint, so it follows a change of appearance (an icon rendered once would keep the scheme it was made in).
// The "shownSymbol" property names the symbol it shows.
class SymbolButton : public QAbstractButton {
    Q_OBJECT

public:
    // `pad`: points around the symbol's box that still take the click.
    SymbolButton(SymbolName symbol, double pointSize, FontWeight weight, DynamicColor color, QWidget* parent = nullptr,
                 qreal pad = 3);

    const SymbolName& symbol() const { return symbol_; }
    void setSymbol(SymbolName symbol, DynamicColor color);
    // The colour it draws in now, before the pressed and hover changes.
    QColor color() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SymbolName symbol_;
    double pointSize_;
    FontWeight weight_;
    DynamicColor color_;
};

} // namespace kit
