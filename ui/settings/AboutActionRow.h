#pragma once

#include "ui/kit/SymbolName.h"
#include "ui/kit/SystemColor.h"

#include <QtWidgets/QWidget>

class QLabel;

namespace settings {

// One row of the About page's action card: a symbol 24 pt wide in its colour, the title (a localization key,
// looked up when built) in the subheadline font at medium weight, and the caller's control at the trailing edge,
// 16 pt in from every side. Takes ownership of `control`.
class AboutActionRow final : public QWidget {
    Q_OBJECT

public:
    AboutActionRow(kit::SymbolName icon, kit::SystemColor iconColor, const QString& title, QWidget* control,
                   QWidget* parent = nullptr);

    QLabel* titleLabel() const { return title_; }
    QWidget* control() const { return control_; }

private:
    QLabel* title_ = nullptr;
    QWidget* control_ = nullptr;
};

} // namespace settings
