#pragma once

#include "ui/kit/SystemColor.h"

#include <QtWidgets/QLabel>

// A small badge ("ACTIVE", "SAMPLE DATA"): white bold 8-point text on a continuous rounded rectangle (radius 4)
// filled with a system colour, 6 points in at the sides and 2 above and below.
class CapsuleBadge final : public QLabel {
public:
    CapsuleBadge(const QString& text, SystemColor fill, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SystemColor fill_;
};
