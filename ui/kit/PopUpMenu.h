#pragma once

#include "ui/kit/ColorScheme.h"
#include "ui/kit/ControlBezel.h"
#include "ui/kit/SymbolName.h"

#include <QtCore/QVariant>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <optional>
#include <vector>

class QPainter;

namespace kit {

// One row of a pop-up button's menu: a choosable item (a title, an optional second line describing it and an
// optional symbol or colour swatch before the title), a disabled heading, or a separator line.
struct PopUpItem {
    enum class Kind { item, heading, separator };

    Kind kind = Kind::item;
    QString text;
    QVariant data;
    QString description;
    SymbolName symbol;
    bool enabled = true;
    // A small filled circle before the title (a colour option's sample), drawn in place of a symbol.
    std::optional<QColor> swatch;

    // Only enabled items can be highlighted and chosen.
    bool isChoosable() const { return kind == Kind::item && enabled; }
};

// The swatch of a colour option: a circle of kPopUpSwatchSide points outlined in gray at 30 %, kPopUpSwatchSpacing
// before the title. `left` and `centreY` place it; it returns the title's new left end.
inline constexpr qreal kPopUpSwatchSide = 10;
inline constexpr qreal kPopUpSwatchSpacing = 6;
qreal paintPopUpSwatch(QPainter& painter, const QColor& color, qreal left, qreal centreY);

// The menu a pop-up button opens: a window of its own in the menu material with rounded corners, the checked
// item marked by a check mark and the highlighted one filled with the accent colour, its text white. It never
// blocks: popUp() shows it and returns, and the user's choice arrives as chosen(); it closes after a choice, on
// Escape or on a click elsewhere (closed() follows in every case). Up and Down move the highlight over the
// choosable items, Return and Space choose the highlighted one, a letter highlights the next item starting with
// it. A mouse release on an item chooses it, but the release of the very press that opened the menu (without
// moving) leaves it open, so a click opens the menu and a press, drag and release chooses in one gesture.
// Room for the shadow (kShadowMargin) lies around the body, inside the window. Main thread only.
class PopUpMenu final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kShadowMargin = 12;
    // Between the body's edge and the highlight, and above the first and below the last row.
    static constexpr qreal kInset = 5;
    static constexpr qreal kCornerRadius = 7;

    // `checked` (-1: none) is marked and first highlighted. Draws in `scheme`, at the text size of `size`.
    PopUpMenu(std::vector<PopUpItem> items, int checked, ControlSize size, ColorScheme scheme,
              QWidget* parent = nullptr);

    int count() const { return static_cast<int>(items_.size()); }
    const std::vector<PopUpItem>& items() const { return items_; }
    int checkedIndex() const { return checked_; }
    // The highlighted item, or -1.
    int highlightedIndex() const { return highlighted_; }
    void setHighlightedIndex(int index);

    // The row's rectangle in the window's coordinates; empty for an index out of range.
    QRectF rowRect(int index) const;
    // The left end of a row's title (after its symbol column) in the window's coordinates.
    qreal titleLeft() const;
    // The window size that fits every row, at least `minimumBodyWidth` wide (shadow margins included).
    QSize sizeFor(qreal minimumBodyWidth) const;

    // Places the menu so that `anchor` row's title starts at `titleStart` (global) with its row centred on that
    // point's y, as the Mac opens a pop-up's menu over its title, then moves it onto the screen's available area,
    // and shows it. `anchor` -1 puts the first row there. `bodyRight` (global x) is where the body must reach at
    // least, the right edge of the button.
    void popUp(int anchor, QPointF titleStart, qreal bodyRight);
    // Shows the menu as a pull-down's: its body's top-left corner at `bodyTopLeft` (global), at least
    // `minimumBodyWidth` wide, moved onto the screen's available area as popUp() does.
    void pullDown(QPointF bodyTopLeft, qreal minimumBodyWidth);
    // The release of the press at `globalPos` opened the menu; it does not choose unless the pointer moved.
    void setOpeningPress(QPoint globalPos);

    // Chooses `index` as a click on it would: emits chosen and closes. Ignored for a row that is not choosable.
    void choose(int index);

Q_SIGNALS:
    void chosen(int index);
    // Once, when the menu closes for whatever reason.
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Moves the window to `topLeft`, kept on the available area of the screen at `screenPoint`, and shows it.
    void showAt(QPoint topLeft, QPoint screenPoint);
    qreal rowHeight(const PopUpItem& item) const;
    int rowAt(QPointF position) const;
    // The next choosable row from `from` in `step` direction, or `from` when there is none.
    int nextChoosable(int from, int step) const;
    QFont titleFont() const;
    QFont descriptionFont() const;

    std::vector<PopUpItem> items_;
    int checked_;
    int highlighted_ = -1;
    ControlSize size_;
    ColorScheme scheme_;
    bool openingPress_ = false;
    QPoint openingPressAt_;
    bool closedSent_ = false;
};

} // namespace kit
