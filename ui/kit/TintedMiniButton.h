#pragma once

#include "ui/kit/SystemColor.h"

#include <QtWidgets/QAbstractButton>

namespace kit {

// A mini button: its title at 9 points in a tint, on a continuous rounded rectangle (radius 4) filled with the tint at
// 14 % (30 % while pressed). Fixed at its title's size plus 6 points each side and 2 above and below.
class TintedMiniButton final : public QAbstractButton {
public:
    TintedMiniButton(const QString& title, SystemColor tint, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SystemColor tint_;
};

} // namespace kit
