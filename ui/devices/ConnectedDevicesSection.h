#pragma once

#include "devices/BluetoothAuthorization.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/Setting.h"
#include "ui/devices/ConnectedDevicesRules.h"
#include "ui/kit/CollapsibleSectionCard.h"
#include "ui/kit/WhileShown.h"

#include <QtCore/QUrl>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
namespace devices {
class BluetoothDeviceService;
} // namespace devices
namespace kit {
class HoverTracker;
} // namespace kit
namespace platform {
class UserDefaults;
} // namespace platform

namespace devicesui {

// The dropdown's "Connected Devices" section: a collapsible card listing the device service's visible devices, those
// with a live reading first and the rest under "Last seen", each as a DeviceRowView; below them a nudge for the
// Bluetooth permission while monitoring is on without it, or the empty state. With monitoring off and no visible
// device it draws nothing at all. Its expansion lives in the stored settings "showConnectedDevicesSection" (true
// when absent) and "connectedDevicesSectionUserToggled" (false when absent); the header (not while a section is
// dragged) and ambrelShortcutToggleDevices toggle it. The body springs open and closes at once. Hovering the header
// of an open section with monitoring on shows a refresh button that asks the service to look again at once.
//
// The permission is asked for when the section is made, each time it is shown and after a permission request;
// nothing else updates it. The two delayed resets of the refresh button run on the scheduler, never cancelled by a
// later click, and do nothing once the section is gone. Main thread; everything handed in outlives the view.
class ConnectedDevicesSection : public kit::CollapsibleSectionCard {
    Q_OBJECT

public:
    // Read as the Mac reads a Boolean.
    static constexpr platform::SettingKey<bool> kExpanded{"showConnectedDevicesSection", true,
                                                          platform::settingread::macBool};
    static constexpr platform::SettingKey<bool> kUserToggled{"connectedDevicesSectionUserToggled", false,
                                                             platform::settingread::macBool};
    // The refresh symbol's pressed look and its highlight last this long after a click.
    static constexpr double kPressedResetSeconds = 0.12;
    static constexpr double kHighlightResetSeconds = 0.9;

    struct Dependencies {
        devices::BluetoothDeviceService& service;
        platform::UserDefaults& defaults; // the standard domain
        platform::NotificationCenter& notifications;
        platform::Scheduler& scheduler;
        // The application's Bluetooth permission now; empty: allowed always.
        std::function<devices::BluetoothAuthorization()> authorization = {};
        // Opens an address with the workspace; its outcome is not awaited. Empty: nothing opens.
        std::function<void(const QUrl&)> openURL = {};
    };

    ConnectedDevicesSection(Dependencies dependencies, bool autoExpandOnDesktop, QWidget* parent = nullptr);
    ~ConnectedDevicesSection() override;

    // The dropdown reads the Mac's battery when it builds the section and again when that changes.
    void setAutoExpandOnDesktop(bool autoExpand);

    ConnectedDevicesExpansion expansion() const;
    devices::BluetoothAuthorization bluetoothAuthorization() const { return authorization_; }
    // What the card shows now.
    ConnectedDevicesContent content() const;

    // The header's action and the shortcut's.
    void toggleSection();
    // The refresh button's action.
    void refresh();
    // The nudge's primary button: System Settings when denied, else the Bluetooth readers are started and the
    // permission read again.
    void requestBluetoothAccess();
    // The nudge's "Hide": monitoring off.
    void hideSection();

    bool isHeaderHovered() const { return headerHovered_; }
    bool refreshPressed() const { return refreshPressed_; }
    bool refreshHighlighted() const { return refreshHighlighted_; }
    // The refresh button of the header (shown only while hovered, open and monitoring).
    QAbstractButton* refreshButton() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    class RefreshButton;

    void readAuthorization();
    void follow(bool animated);
    void rebuildBody();
    void addRows(const std::vector<devices::BluetoothDevice>& devices);
    QWidget* makeNudge();
    void updateRefreshButton();
    void setRefreshPressed(bool pressed);
    void setRefreshHighlighted(bool highlighted, double fadeSeconds);

    Dependencies deps_;
    platform::Setting<bool> expanded_;
    platform::Setting<bool> userToggled_;
    bool autoExpandOnDesktop_;
    devices::BluetoothAuthorization authorization_ = devices::BluetoothAuthorization::allowedAlways;
    bool headerHovered_ = false;
    bool refreshPressed_ = false;
    bool refreshHighlighted_ = false;
    QWidget* list_ = nullptr;
    QWidget* empty_ = nullptr;
    QLabel* emptyTitle_ = nullptr;
    QLabel* emptyText_ = nullptr;
    RefreshButton* refresh_ = nullptr;
    kit::HoverTracker* headerHover_ = nullptr;
    // The refresh clicks' pending resets; dropped with the section, so none reaches a closed dropdown.
    std::vector<platform::TimerHandle> resets_;
    platform::ObserverToken expandedObserver_;
    platform::ObserverToken userToggledObserver_;
    platform::ObserverToken toggleObserver_;
    // What the body shows now, so a publish that changes nothing on screen rebuilds nothing.
    struct ShownBody {
        ConnectedDevicesContent content;
        devices::BluetoothAuthorization authorization = devices::BluetoothAuthorization::allowedAlways;
        // The rows in order, each device without its last-seen time, which a row shows only as its label.
        std::vector<std::pair<devices::BluetoothDevice, std::optional<QString>>> rows;
        bool operator==(const ShownBody&) const = default;
    };
    std::optional<ShownBody> shownBody_;
    kit::WhileShown* whileShown_ = nullptr;
};

} // namespace devicesui
