#pragma once

#include "ui/kit/SystemColor.h"

#include <QtWidgets/QAbstractButton>

#include <optional>

namespace kit {

// A checkable colour swatch, 18 points square: no colour ("Auto") is an outlined circle, a colour a circle filled with
// its standard gradient; while checked it wears a white ring.
class ColorSwatch final : public QAbstractButton {
public:
    explicit ColorSwatch(std::optional<SystemColor> color, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<SystemColor> color_;
};

} // namespace kit
