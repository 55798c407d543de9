#pragma once

#include "ui/kit/Animation.h"
#include "ui/kit/SymbolName.h"
#include "ui/kit/SymbolProvider.h"

#include <QtCore/QObject>
#include <QtCore/QRectF>

#include <functional>
#include <vector>

class QPainter;
class QWidget;

namespace kit {

// The replace effect of a symbol that changes to another, as the system runs it by default: the old symbol shrinks
// to half its size while it fades out, and the new one grows from half its size while it fades in, both about the
// centre of the symbol's frame. A widget keeps one per symbol it swaps, shows each new symbol through it and draws
// what layers() gives; a child of its owner (found by objectName "symbolReplacement"). Main thread only.
class SymbolReplacement final : public QObject {
    Q_OBJECT

public:
    // The share of its size a symbol has when it has just come in or is about to go.
    static constexpr double kSmallestScale = 0.5;
    static AnimationCurve curve() { return AnimationCurve::easeInOut(0.25); }

    // One symbol to draw: its style already carries the layer's opacity and size.
    struct Layer {
        SymbolName symbol;
        SymbolStyle style;
        // The share of the frame's size the symbol takes, about its centre.
        double scale = 1;
        double opacity = 1;
        // The frame scaled about its centre.
        QRectF frameIn(const QRectF& frame) const;
    };

    explicit SymbolReplacement(QWidget* owner);

    // Shows `symbol` in `style`. A different symbol than the one shown replaces it with the effect, unless
    // `animated` is false or nothing was shown yet; the same symbol only takes the new style.
    void show(const SymbolName& symbol, const SymbolStyle& style, bool animated = true);
    const SymbolName& symbol() const { return symbol_; }
    bool isReplacing() const { return progress_.isMoving(); }

    // What to draw now, back to front: the leaving symbol, if any, then the shown one.
    std::vector<Layer> layers() const;
    // Draws layers() into `frame` with `draw` (SymbolProvider::paint by default, or its gradient variant).
    using Draw = std::function<void(QPainter&, const QRectF&, const SymbolName&, const SymbolStyle&)>;
    void paint(QPainter& painter, const QRectF& frame, const Draw& draw = {}) const;

private:
    SymbolName symbol_;
    SymbolStyle style_;
    SymbolName leaving_;
    SymbolStyle leavingStyle_;
    bool shown_ = false;
    AnimatedValue progress_;
};

} // namespace kit
