#pragma once

#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"

#include <QtCore/QString>
#include <QtWidgets/QAbstractButton>

#include <vector>

namespace kit {

// A plain-style tile button: a tinted continuous rounded rectangle (radius 4) behind lines of centred content (a
// symbol, a text or a dot of the tint), 4 points inset above and below and 1 point apart. It grows to share its
// row's width with its neighbours; a press deepens the fill. Its text (for accessibility and tests) is its text
// lines joined by spaces.
class TileButton final : public QAbstractButton {
public:
    struct Line {
        enum class Kind { symbol, text, dot } kind;
        QString text; // the symbol's name for a symbol
        double pointSize;
        FontWeight weight = FontWeight::regular;
    };

    // fill and strokeOpacity are the tint's opacities; strokeWidth is in points.
    TileButton(std::vector<Line> lines, SystemColor color, double fill, double strokeOpacity, double strokeWidth,
               QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {10, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static QSizeF lineSize(const Line& line);

    std::vector<Line> lines_;
    SystemColor color_;
    double fill_;
    double strokeOpacity_;
    double strokeWidth_;
};

} // namespace kit
