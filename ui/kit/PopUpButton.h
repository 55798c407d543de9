#pragma once

#include "ui/kit/ControlBezel.h"
#include "ui/kit/PopUpMenu.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <optional>
#include <vector>

namespace kit {

// The Mac's pop-up button: the chosen item's title (and symbol) in a bezel, with the double chevron at its right,
// opening its menu over itself so that the chosen item sits over the title. The bordered style is the standard
// bezel with the chevrons on the accent colour's rounded square; the borderless style is the title and chevrons
// alone. Items, headings and separators share one index space; -1 is no choice and shows an empty
// title. A click, Space, Return, Up or Down opens the menu (PopUpMenu, never modal); the user's choice sets the
// current index and emits activated, while setCurrentIndex emits only currentIndexChanged. Colours follow the scheme
// it is drawn in (colorSchemeOf) at every paint; its menu takes the scheme it was opened in. The widget keeps
// kControlMargin around its bezel for the focus ring, shown only while focus came from the keyboard. Main thread only.
class PopUpButton : public QWidget {
    Q_OBJECT
public:
    enum class Style { bordered, borderless };

    explicit PopUpButton(QWidget* parent = nullptr);
    PopUpButton(Style style, ControlSize size, QWidget* parent = nullptr);
    ~PopUpButton() override;

    Style style() const { return style_; }
    void setStyle(Style style);
    ControlSize controlSize() const { return size_; }
    // Also sets the font to the size's system font.
    void setControlSize(ControlSize size);

    void addItem(const QString& text, const QVariant& data = {}, const QString& description = {},
                 const SymbolName& symbol = {});
    // A disabled title over the items that follow it, and a separator line; neither can be chosen.
    void addHeading(const QString& text);
    void addSeparator();
    // Removes every row; the current index becomes -1.
    void clear();
    int count() const { return static_cast<int>(items_.size()); }
    const PopUpItem& item(int index) const;
    QString itemText(int index) const;
    void setItemText(int index, const QString& text);
    QVariant itemData(int index) const;
    QString itemDescription(int index) const;
    void setItemDescription(int index, const QString& description);
    void setItemEnabled(int index, bool enabled);
    // A colour swatch before the item's title, in the menu and on the button; none removes it.
    void setItemSwatch(int index, std::optional<QColor> swatch);
    // The first row holding `data` (or titled `text`), or -1.
    int findData(const QVariant& data) const;
    int findText(const QString& text) const;

    int currentIndex() const { return current_; }
    // An index out of range, or a heading or separator, means none (-1).
    void setCurrentIndex(int index);
    QVariant currentData() const;
    QString currentText() const;

    // Opens the menu as a click does; nothing when it is open, disabled or has no rows.
    void showMenu();
    void hideMenu();
    // The open menu, or null.
    PopUpMenu* menu() const { return menu_; }

    bool showsFocusRing() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // The user chose `index` in the menu (even the one already current).
    void activated(int index);
    // The current index changed, by the user or by setCurrentIndex.
    void currentIndexChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QRectF bezelRect() const;
    QRectF indicatorRect() const;
    // The left end of the title, in the widget's coordinates.
    qreal titleLeft() const;
    void openMenu(std::optional<QPoint> pressAt);
    void itemsChanged();

    Style style_ = Style::bordered;
    ControlSize size_ = ControlSize::regular;
    std::vector<PopUpItem> items_;
    int current_ = -1;
    QPointer<PopUpMenu> menu_;
    bool keyboardFocus_ = false;
};

} // namespace kit
