#pragma once

#include "ui/kit/SymbolName.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"
#include "ui/settings/devices/DevicesSettingsRules.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>

namespace devicespage {

// The small drawn pieces of the Devices page and its popovers. Each resolves its colours for the scheme it is
// drawn in at every paint, so it follows the window into dark mode.

// A symbol centred on a filled circle: the device row's bell, pin and eye, the editor's close button and the alert
// card's expand and delete buttons. Plain style: no hover effect, a little dimmer while pressed.
class RoundSymbolButton final : public QAbstractButton {
    Q_OBJECT
public:
    RoundSymbolButton(RowButtonLook look, double diameter, double pointSize, kit::FontWeight weight,
                      QWidget* parent = nullptr);

    const RowButtonLook& look() const { return look_; }
    // Also sets the tooltip.
    void setLook(const RowButtonLook& look);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    RowButtonLook look_;
    double diameter_;
    double pointSize_;
    kit::FontWeight weight_;
};

// A capsule filled with a colour's gradient holding a white symbol and text side by side: "Open System Settings",
// "Contact Support" and the preview's "Test".
class CapsuleButton final : public QAbstractButton {
    Q_OBJECT
public:
    struct Look {
        kit::SymbolName symbol;
        double symbolSize = 11;
        double textSize = 12;
        double paddingX = 14;
        double paddingY = 7;
        double spacing = 6;
    };
    CapsuleButton(const QString& text, Look look, QColor fill, QWidget* parent = nullptr);

    QColor fill() const { return fill_; }
    void setFill(const QColor& fill);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look look_;
    QColor fill_;
};

// A symbol alone, in a fixed frame, filled with a colour or with its standard gradient.
class SymbolGlyphView final : public QWidget {
    Q_OBJECT
public:
    SymbolGlyphView(kit::SymbolName symbol, double pointSize, kit::FontWeight weight, kit::DynamicColor color,
                    QSizeF frame, bool gradient, QWidget* parent = nullptr);

    const kit::SymbolName& symbol() const { return symbol_; }
    void setSymbol(const kit::SymbolName& symbol, kit::DynamicColor color);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    kit::SymbolName symbol_;
    double pointSize_;
    kit::FontWeight weight_;
    kit::DynamicColor color_;
    QSizeF frame_;
    bool gradient_;
};

// A one-line plain-text label cut at its end with "…" when it is narrower than its text; text() stays whole.
class TailTruncatedLabel final : public QLabel {
    Q_OBJECT
public:
    TailTruncatedLabel(const QFont& font, kit::SystemColor color, QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A plain-text label that wraps onto as many lines as it needs.
QLabel* wrappingLabel(const QString& text, const QFont& font, kit::SystemColor color, double opacity = 1.0,
                      QWidget* parent = nullptr);

} // namespace devicespage
