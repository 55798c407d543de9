#pragma once

#include "devices/BluetoothDevice.h"
#include "ui/kit/AnchoredPopover.h"
#include "ui/settings/devices/DeviceAlertCard.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>

class QLabel;
namespace battery {
class AlertManager;
} // namespace battery

namespace devicespage {

class DeviceAlertEditorCard;
class MenuBarPinTipCard;
class RoundSymbolButton;
class SymbolGlyphView;

// One row of the Devices page's detected-devices list: the kind symbol, the name and the detail line (levels and
// enabled alerts), then the bell, pin and eye buttons. It keeps no state: the page hands it its flags (setState) and
// every button calls the page's action. While the page says so, the alert editor shows in a popover at the bell
// (520 pt wide, padded 18) and the pin tip in a popover at the pin; when the user closes either popover, the row
// reports it through closeAlertEditor or dismissPinTip, and a popover the page closes reports nothing. Main thread
// only; the alert manager and the services outlive the row.
class DeviceSettingsRow final : public QWidget {
    Q_OBJECT
public:
    struct State {
        bool isHidden = false;
        bool isPinned = false;
        bool hasEnabledAlerts = false;
        bool isAlertEditorOpen = false;
        bool isPinTipVisible = false;
        bool operator==(const State&) const = default;
    };
    struct Actions {
        std::function<void()> togglePinned;
        std::function<void()> toggleHidden;
        std::function<void()> toggleAlertEditor;
        std::function<void()> closeAlertEditor;
        std::function<void()> dismissPinTip;
        std::function<void()> openMenuBarSettings;
    };

    DeviceSettingsRow(devices::BluetoothDevice device, State state, battery::AlertManager& alertManager,
                      DeviceAlertServices services, Actions actions, QWidget* parent = nullptr);
    ~DeviceSettingsRow() override;

    // The page's redraw.
    void setDevice(const devices::BluetoothDevice& device);
    void setState(const State& state);

    const devices::BluetoothDevice& device() const { return device_; }
    const State& state() const { return state_; }
    QString detailLine() const;

    QLabel* nameLabel() const { return name_; }
    QLabel* detailLabel() const { return detail_; }
    RoundSymbolButton* bellButton() const { return bell_; }
    RoundSymbolButton* pinButton() const { return pin_; }
    RoundSymbolButton* eyeButton() const { return eye_; }
    // Null while not presented.
    kit::AnchoredPopover* alertEditorPopover() const { return editorPopover_; }
    DeviceAlertEditorCard* alertEditor() const;
    kit::AnchoredPopover* pinTipPopover() const { return tipPopover_; }
    MenuBarPinTipCard* pinTip() const;
    double iconOpacity() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void followPopovers();

    devices::BluetoothDevice device_;
    State state_;
    battery::AlertManager& alertManager_;
    DeviceAlertServices services_;
    Actions actions_;
    SymbolGlyphView* icon_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* detail_ = nullptr;
    RoundSymbolButton* bell_ = nullptr;
    RoundSymbolButton* pin_ = nullptr;
    RoundSymbolButton* eye_ = nullptr;
    QPointer<kit::AnchoredPopover> editorPopover_;
    QPointer<kit::AnchoredPopover> tipPopover_;
};

} // namespace devicespage
