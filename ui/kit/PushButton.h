#pragma once

#include "ui/kit/ControlBezel.h"
#include "ui/kit/SymbolName.h"
#include "ui/kit/SystemColor.h"

#include <QtWidgets/QAbstractButton>

#include <optional>

class QShortcut;

namespace kit {

// The Mac's push button: a title, an optional symbol before it, in one of the system's button styles at a control
// size. Its colours come from the scheme it is drawn in (colorSchemeOf) at every paint, symbol included, so it reads
// in light and dark alike. Clicks, auto-repeat and keyboard activation (Space) are QAbstractButton's. The widget
// keeps kControlMargin around its bezel for the focus ring, shown only while focus came from the keyboard.
class PushButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Style {
        // The standard push button: a white (light) or grey (dark) bezel with a hairline and a shadow.
        bordered,
        // Filled with the tint (the accent colour unless set), a white title.
        borderedProminent,
        // No bezel; the title in the tint, a subtle fill while pressed.
        borderless,
        // Just the title and symbol in the label colour (or the tint), dimmed while pressed.
        plain,
    };

    explicit PushButton(const QString& title = {}, QWidget* parent = nullptr);
    PushButton(const QString& title, Style style, ControlSize size = ControlSize::regular, QWidget* parent = nullptr);

    Style style() const { return style_; }
    void setStyle(Style style);
    ControlSize controlSize() const { return size_; }
    // Also sets the font to the size's system font.
    void setControlSize(ControlSize size);
    const SymbolName& symbol() const { return symbol_; }
    // Drawn before the title at the title's size; an empty name shows none.
    void setSymbol(const SymbolName& symbol);
    // The colour a prominent button fills with and borderless and plain buttons draw in; nullopt: the style's own.
    void setTint(std::optional<SystemColor> tint);
    std::optional<SystemColor> tint() const { return tint_; }
    // The window's default button: Return and Enter anywhere in its window click it.
    void setDefault(bool isDefault);
    bool isDefault() const { return defaultShortcuts_[0] != nullptr; }

    // Whether the focus ring shows: focused, and focus came from the keyboard.
    bool showsFocusRing() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // The bezel's rectangle: the widget less kControlMargin, its height the control size's, centred vertically.
    QRectF bezelRect() const;
    // The title and symbol colour in the current scheme and state.
    QColor contentColor() const;

    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QColor tintColor() const;

    Style style_ = Style::bordered;
    ControlSize size_ = ControlSize::regular;
    SymbolName symbol_;
    std::optional<SystemColor> tint_;
    bool keyboardFocus_ = false;
    QShortcut* defaultShortcuts_[2] = {nullptr, nullptr};
};

} // namespace kit
