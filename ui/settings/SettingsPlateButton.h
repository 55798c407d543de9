#pragma once

#include "ui/kit/Animation.h"
#include "ui/kit/SymbolName.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"

#include <QtWidgets/QAbstractButton>

namespace kit {
class HoverTracker;
} // namespace kit

namespace settings {

// The plain buttons of the settings pages ("Add …", "Reset All Alerts", "Import"): a symbol and a text side by side,
// centred, on a rounded plate of the secondary colour at 10 %, 20 % while the pointer is over it, fading between the
// two over 0.1 s.
class SettingsPlateButton final : public QAbstractButton {
    Q_OBJECT

public:
    struct Look {
        kit::SymbolName symbol;
        kit::SystemColor contentColor = kit::SystemColor::secondaryLabel; // the symbol and the text
        double fontSize = 13;                                             // medium weight, for both
        double paddingX = 14;
        double paddingY = 8;
        double cornerRadius = 8;
        double spacing = 6;
    };

    SettingsPlateButton(const QString& text, Look look, QWidget* parent = nullptr);

    bool isHovered() const;
    // How far the plate has faded towards its hovered fill: 0 at rest, 1 under the pointer.
    double hoverAmount() const { return hoverFade_.value(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    kit::SymbolStyle symbolStyle(const QColor& color) const;

    Look look_;
    kit::HoverTracker* hover_ = nullptr;
    kit::AnimatedValue hoverFade_{this};
};

} // namespace settings
