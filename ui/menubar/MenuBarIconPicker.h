#pragma once

#include "ui/menubar/MenuBarIconType.h"

#include <QtWidgets/QWidget>

namespace kit {
class PopUpButton;
} // namespace kit

namespace menubar {

// A compact menu-style picker of the icon style, labelled "Appearance", in a softly filled rounded frame.
// It lists every style in declaration order (battery, minimal, logo), each with its name and description.
// Choosing an option updates value() and emits valueChanged at once; setValue() from the owner does not emit.
// Stores nothing itself.
class MenuBarIconPicker : public QWidget {
    Q_OBJECT
public:
    explicit MenuBarIconPicker(MenuBarIconType value, QWidget* parent = nullptr);

    MenuBarIconType value() const { return value_; }
    void setValue(MenuBarIconType value);

    // The picker's menu button; tests and the review shots open it.
    kit::PopUpButton* comboBox() const { return combo_; }

Q_SIGNALS:
    void valueChanged(MenuBarIconType value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    MenuBarIconType value_;
    kit::PopUpButton* combo_ = nullptr;
};

} // namespace menubar
