#pragma once

#include "ui/kit/SymbolName.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/kit/SystemColor.h"

#include <QtWidgets/QWidget>

#include <functional>

namespace kit {

// One system symbol at its natural size (or centred in a box of a fixed width), tinted with a light/dark pair resolved
// in the scheme it is drawn in. It takes no clicks. `opacity`, when set, is read at every paint (a pulsing symbol).
class TintedSymbolView final : public QWidget {
public:
    TintedSymbolView(SymbolName name, SymbolStyle style, DynamicColor color, QWidget* parent = nullptr,
                     qreal width = 0);

    std::function<qreal()> opacity;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SymbolName name_;
    SymbolStyle style_;
    DynamicColor color_;
};

} // namespace kit
