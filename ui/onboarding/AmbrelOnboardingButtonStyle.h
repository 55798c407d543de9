#pragma once

#include "ui/kit/Animation.h"
#include "ui/kit/SymbolName.h"

#include <QtGui/QColor>
#include <QtWidgets/QAbstractButton>

#include <optional>

namespace onboarding {

// The capsule look of the onboarding pager's buttons: primary (Next, Finish) black on opaque white, secondary (Back)
// white on white at 0.1 with a white outline at 0.2. Pressed, a button shrinks to 0.95 over 0.1 s and grows back
// over 0.1 s on release, whether or not the press ends in a click. No hover, focus or disabled look.
struct AmbrelOnboardingButtonStyle {
    enum class Style { primary, secondary };

    struct Look {
        QColor foreground;
        QColor fill;
        QColor stroke;
        bool operator==(const Look&) const = default;
    };
    static Look look(Style style);
    static double pressedScale(bool pressed) { return pressed ? 0.95 : 1.0; }
    static kit::AnimationCurve pressCurve() { return kit::AnimationCurve::easeInOut(0.1); }
};

// A button drawn in that style: its title (system 16 semibold) and an optional symbol after it, 8 pt apart, inset
// 24 pt across and 12 pt down.
class AmbrelOnboardingButton final : public QAbstractButton {
    Q_OBJECT

public:
    using Style = AmbrelOnboardingButtonStyle::Style;

    AmbrelOnboardingButton(const QString& title, Style style, QWidget* parent = nullptr);

    Style style() const { return style_; }
    void setTitle(const QString& title);
    // The symbol after the title, drawn at 14 pt semibold; none shows the title alone.
    void setTrailingSymbol(std::optional<kit::SymbolName> symbol);
    const std::optional<kit::SymbolName>& trailingSymbol() const { return symbol_; }
    // The scale the button is drawn at now.
    double drawnScale() const { return scale_.value(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Style style_;
    std::optional<kit::SymbolName> symbol_;
    kit::AnimatedValue scale_;
};

} // namespace onboarding
