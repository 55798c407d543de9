#pragma once

#include "ui/settings/charging/InfoPopover.h"

#include "ui/kit/SymbolName.h"

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;
namespace kit {
class SettingsIcon;
class SettingsSwitch;
} // namespace kit

namespace chargingpage {

// The card of one charge-control feature: a header row (icon tile, title with an optional "BETA" badge, subtitle,
// optional info button, the feature's switch) and under it the caller's expanded content, shown whatever the
// switch says. Holds no state: the switch writes the caller's binding and then shows what the binding reads back,
// so a binding that refuses or changes the value wins. No hover, no animation of its own.
//
// Texts arrive localized and are shown verbatim.
class ChargingFeatureCard final : public QWidget {
    Q_OBJECT

public:
    struct Fields {
        QString title;
        kit::SymbolName icon;
        QColor iconColor;
        bool beta = false;
        QString subtitle;
        std::optional<InfoPopoverContent> info;
    };
    // The switch's binding; `set` receives the user's new value.
    struct Binding {
        std::function<bool()> get;
        std::function<void(bool)> set;
    };

    // Takes ownership of `expanded` (may be null: the header row alone).
    ChargingFeatureCard(Fields fields, Binding isOn, QWidget* expanded = nullptr, QWidget* parent = nullptr);

    // Replaces the expanded content (deleting the old one); null leaves the header row alone.
    void setExpanded(QWidget* expanded);
    QWidget* expanded() const { return expanded_; }
    // Shows the binding's current value on the switch without writing it.
    void refresh();

    const Fields& fields() const { return fields_; }
    QWidget* headerRow() const { return header_; }
    kit::SettingsIcon* iconTile() const { return icon_; }
    QLabel* titleLabel() const { return titleLabel_; }
    QLabel* subtitleLabel() const { return subtitleLabel_; }
    QLabel* betaBadge() const { return betaBadge_; }        // null without `beta`
    InfoPopoverButton* infoButton() const { return info_; } // null without `info`
    kit::SettingsSwitch* toggle() const { return switch_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Fields fields_;
    Binding isOn_;
    QVBoxLayout* column_ = nullptr;
    QWidget* header_ = nullptr;
    kit::SettingsIcon* icon_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    QLabel* subtitleLabel_ = nullptr;
    QLabel* betaBadge_ = nullptr;
    InfoPopoverButton* info_ = nullptr;
    kit::SettingsSwitch* switch_ = nullptr;
    QWidget* expanded_ = nullptr;
};

} // namespace chargingpage
