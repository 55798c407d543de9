#pragma once

#include "ui/kit/SymbolProvider.h"
#include "ui/kit/SystemColor.h"

#include <QtWidgets/QWidget>

#include <optional>

namespace kit {

// One system symbol at its natural size, rounded up to whole points, and nothing else. Its colour is either fixed
// or a system colour of the scheme the widget is drawn in (read at every paint, so it follows a change of
// appearance); the symbol is drawn plain in that colour or filled with the colour's standard gradient.
class SymbolGlyph final : public QWidget {
    Q_OBJECT

public:
    enum class Fill { plain, gradient };

    // Coloured by `style.color`.
    SymbolGlyph(SymbolName symbol, SymbolStyle style, Fill fill = Fill::plain, QWidget* parent = nullptr);
    // Coloured by `color` of the widget's scheme; `style.color` is not used.
    SymbolGlyph(SymbolName symbol, SymbolStyle style, SystemColor color, Fill fill = Fill::plain,
                QWidget* parent = nullptr);

    const SymbolName& symbol() const { return symbol_; }
    // Takes the new symbol's natural size.
    void setSymbol(const SymbolName& symbol);
    void setColor(const QColor& color);
    void setColor(SystemColor color);
    // The colour it draws in now.
    QColor color() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void fitToSymbol();

    SymbolName symbol_;
    SymbolStyle style_;
    std::optional<SystemColor> systemColor_;
    Fill fill_;
};

} // namespace kit
