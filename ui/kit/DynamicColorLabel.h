#pragma once

#include "ui/kit/SystemColor.h"

#include <QtWidgets/QLabel>

namespace kit {

// A plain-text label whose text colour is a light/dark pair, resolved in the scheme the label is drawn in: it follows
// a change of appearance (palette or parent) and is resolved again each time it is shown.
class DynamicColorLabel : public QLabel {
public:
    DynamicColorLabel(const QString& text, const QFont& font, DynamicColor color, QWidget* parent = nullptr);

    void setColor(DynamicColor color);

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void apply();

    DynamicColor color_;
};

} // namespace kit
