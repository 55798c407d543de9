#pragma once

#include "battery/BatteryAlert.h"
#include "ui/kit/SymbolName.h"

#include "platform/Scheduler.h"

#include <QtCore/QUuid>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <optional>
#include <vector>

namespace settings {
class SettingsPlateButton;
}
class QVBoxLayout;

namespace alertspage {

class ModernAlertCard;
struct AlertsPageServices;

// The Mac's alerts of one type on the Alerts page: a header, an explanatory line, one card per alert and an
// "Add …" button. At most one of its cards is open. It turns the cards' callbacks into calls on the alert store:
// updateAlert, toggleUseAsChargeLimit, and in-place removal followed by saveAlerts and logState. A new alert's card
// opens 0.1 s after it was added (on the scheduler; never after the section is gone).
class CleanAlertSection final : public QWidget {
    Q_OBJECT

public:
    struct Fields {
        QString title; // localization keys
        QString subtitle;
        kit::SymbolName icon;
        QColor iconColor;
        battery::AlertType alertType;
    };

    CleanAlertSection(Fields fields, std::vector<battery::BatteryAlert> alerts, const AlertsPageServices& services,
                      QWidget* parent = nullptr);

    // The page's redraw with the store's current list for this section: cards are kept by id (so their editing
    // copies and unsaved flags survive), added and removed as needed, and put in the list's order.
    void setAlerts(std::vector<battery::BatteryAlert> alerts);

    const std::vector<battery::BatteryAlert>& alerts() const { return alerts_; }
    const std::optional<QUuid>& expandedAlertId() const { return expandedAlertId_; }
    QList<ModernAlertCard*> cards() const;
    ModernAlertCard* card(const QUuid& id) const;
    settings::SettingsPlateButton* addButton() const { return addButton_; }
    bool isAddButtonHovered() const;

    // The hooks.
    void setExpanded(bool expanded, const battery::BatteryAlert& alert);
    void deleteAlert(const battery::BatteryAlert& alert);
    void addAlert();

private:
    ModernAlertCard* makeCard(const battery::BatteryAlert& alert);
    // The alert of `id` as the section last drew it.
    std::optional<battery::BatteryAlert> drawnAlert(const QUuid& id) const;
    void expand(std::optional<QUuid> id);
    bool isCharging() const;

    Fields fields_;
    std::vector<battery::BatteryAlert> alerts_;
    const AlertsPageServices& services_;
    std::optional<QUuid> expandedAlertId_;
    QVBoxLayout* cardsLayout_ = nullptr;
    std::vector<std::pair<QUuid, ModernAlertCard*>> cards_; // in the order of alerts_
    settings::SettingsPlateButton* addButton_ = nullptr;
    std::vector<platform::TimerHandle> delayedOpens_;
};

} // namespace alertspage
