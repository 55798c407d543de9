#pragma once

#include "battery/BatteryAlert.h"
#include "devices/BluetoothDevice.h"
#include "ui/settings/devices/DeviceAlertCard.h"

#include <QtCore/QUuid>
#include <QtWidgets/QWidget>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class QAbstractButton;
class QLabel;
class QVBoxLayout;
namespace battery {
class AlertManager;
} // namespace battery

namespace devicespage {

// The alerts of one external device, edited in the device row's popover: a header with the device's name and a close
// button, the device's stored alerts as cards (or the empty state), an unsaved draft's card while one is being made,
// and, without a draft, the two add buttons. The alerts listed are those whose device identifier is one of the
// device's alias identifiers; a saved draft takes the device's `id` (which the device model keeps among the aliases).
//
// Every change goes straight into the alert manager: a saved draft is appended and the list saved, an edited alert
// goes through updateAlert, a deleted one is removed, saved and logged. The draft and which card is expanded live only
// here and go with the editor. It follows the manager's published changes. Main thread only; the manager and the
// services outlive the editor.
class DeviceAlertEditorCard final : public QWidget {
    Q_OBJECT
public:
    DeviceAlertEditorCard(devices::BluetoothDevice device, battery::AlertManager& alertManager,
                          DeviceAlertServices services, std::function<void()> onClose, QWidget* parent = nullptr);

    // The device's stored alerts, in stored order.
    std::vector<battery::BatteryAlert> deviceAlerts() const;
    const std::optional<QUuid>& expandedAlertID() const { return expandedAlertID_; }
    const std::optional<battery::BatteryAlert>& draftAlert() const { return draftAlert_; }

    void createDraft(battery::AlertType type);
    void setExpanded(const battery::BatteryAlert& alert, bool expanded);
    void saveDraft(const battery::BatteryAlert& edited);
    void discardDraft();
    void deleteAlert(const battery::BatteryAlert& alert);

    // The parts, for the row and tests.
    QLabel* title() const { return title_; }
    QWidget* emptyState() const { return empty_; }
    QWidget* addButtons() const { return addButtons_; }
    QAbstractButton* addLowBatteryButton() const { return addLow_; }
    QAbstractButton* addChargedButton() const { return addCharged_; }
    QAbstractButton* closeButton() const { return close_; }
    // The cards shown, stored alerts first, then the draft's.
    std::vector<DeviceAlertCard*> cards() const;
    DeviceAlertCard* draftCard() const { return draftCard_; }

Q_SIGNALS:
    // After the cards, the empty state or the add buttons changed: the popover may need another size.
    void contentChanged();

private:
    void sync();
    DeviceAlertCard* makeCard(const battery::BatteryAlert& alert, bool draft);
    void retire(DeviceAlertCard* card);

    devices::BluetoothDevice device_;
    battery::AlertManager& alertManager_;
    DeviceAlertServices services_;
    std::function<void()> onClose_;
    std::optional<QUuid> expandedAlertID_;
    std::optional<battery::BatteryAlert> draftAlert_;

    QLabel* title_ = nullptr;
    QAbstractButton* close_ = nullptr;
    QWidget* empty_ = nullptr;
    QWidget* list_ = nullptr;
    QVBoxLayout* listLayout_ = nullptr;
    QWidget* addButtons_ = nullptr;
    QAbstractButton* addLow_ = nullptr;
    QAbstractButton* addCharged_ = nullptr;
    std::map<QUuid, DeviceAlertCard*> cards_;
    std::vector<QUuid> order_;
    DeviceAlertCard* draftCard_ = nullptr;
};

} // namespace devicespage
