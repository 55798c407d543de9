#pragma once

#include <QtWidgets/QWidget>

class QLabel;

namespace settings {

// One numbered step of the Accessibility guide: a round badge with the number (through the key "%lld"), and the
// step's text, already translated by the caller, wrapping beside it; top-aligned, so the badge stays at the top.
class AccessibilityStepRow final : public QWidget {
    Q_OBJECT

public:
    AccessibilityStepRow(int number, const QString& text, QWidget* parent = nullptr);

    int number() const { return number_; }
    QLabel* badge() const { return badge_; }
    QLabel* textLabel() const { return text_; }

private:
    int number_;
    QLabel* badge_ = nullptr;
    QLabel* text_ = nullptr;
};

} // namespace settings
