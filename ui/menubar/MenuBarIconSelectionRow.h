#pragma once

#include "ui/menubar/MenuBarIconType.h"

#include <QtWidgets/QAbstractButton>

#include <functional>

namespace menubar {

// One row of a list of icon styles: the style's name and description on the left, a circular check mark on
// the right (filled green when selected). The whole padded row is the click target, the empty middle too;
// a click runs onSelect and nothing else: the owner keeps the selection and passes it back.
class MenuBarIconSelectionRow : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kHorizontalPadding = 12;
    static constexpr int kVerticalPadding = 10;
    static constexpr int kSpacing = 12;

    MenuBarIconSelectionRow(MenuBarIconType iconType, bool isSelected, bool isLast, std::function<void()> onSelect,
                            QWidget* parent = nullptr);

    MenuBarIconType iconType() const { return iconType_; }
    bool isSelected() const { return isSelected_; }
    void setSelected(bool selected);
    bool isLast() const { return isLast_; }
    // Top and bottom padding of the row: the last row of a list has none below.
    QMargins padding() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MenuBarIconType iconType_;
    bool isSelected_;
    bool isLast_;
    std::function<void()> onSelect_;
};

} // namespace menubar
