#pragma once

#include "devices/BluetoothAuthorization.h"
#include "platform/NotificationCenter.h"
#include "platform/Setting.h"
#include "ui/kit/CollapsibleSectionCard.h"

class BluetoothDeviceService;
class QLabel;

namespace platform {
class UserDefaults;
}

// The devices section's two stored flags and the desktop hint, as its expansion rules read them.
struct ConnectedDevicesExpansion {
    bool isExpanded = true;   // "showConnectedDevicesSection"
    bool userToggled = false; // "connectedDevicesSectionUserToggled"
    bool autoExpandOnDesktop = false;

    // A Mac without a battery shows the section open until the user first toggles it.
    bool showsExpanded() const { return (!userToggled && autoExpandOnDesktop) || isExpanded; }
    // The state a toggle leaves: always user-toggled; the first toggle of an auto-expanded section collapses, any
    // other flips isExpanded.
    ConnectedDevicesExpansion toggled() const;

    friend bool operator==(const ConnectedDevicesExpansion&, const ConnectedDevicesExpansion&) = default;
};

// The dropdown's "Connected Devices" section: a collapsible card listing each device of the device service with
// its lowest battery percent, or the empty state. Its expansion lives in the stored settings
// "showConnectedDevicesSection" (true when absent) and "connectedDevicesSectionUserToggled" (false when absent);
// the header (not while a section is dragged) and ambrelShortcutToggleDevices toggle it. The body shows while the
// section shows expanded and monitoring is on or a device is listed; it springs open and closes at once.
// Main thread; the service, the defaults and the centre must outlive the view.
class ConnectedDevicesSection : public CollapsibleSectionCard {
    Q_OBJECT

public:
    // Read as the Mac reads a Boolean.
    static constexpr platform::SettingKey<bool> kExpanded{"showConnectedDevicesSection", true,
                                                          platform::settingread::macBool};
    static constexpr platform::SettingKey<bool> kUserToggled{"connectedDevicesSectionUserToggled", false,
                                                             platform::settingread::macBool};

    ConnectedDevicesSection(BluetoothDeviceService& service, platform::UserDefaults& defaults,
                            platform::NotificationCenter& notifications, bool autoExpandOnDesktop,
                            BluetoothAuthorization authorization, QWidget* parent = nullptr);

    // The dropdown reads the Mac's battery when it builds the section and again when that changes.
    void setAutoExpandOnDesktop(bool autoExpand);

    ConnectedDevicesExpansion expansion() const;
    BluetoothAuthorization bluetoothAuthorization() const { return authorization_; }
    // The header's action and the shortcut's.
    void toggleSection();

protected:
    void changeEvent(QEvent* event) override;

private:
    void follow(bool animated);
    void rebuildRows();
    void render();

    BluetoothDeviceService& service_;
    platform::Setting<bool> expanded_;
    platform::Setting<bool> userToggled_;
    bool autoExpandOnDesktop_;
    BluetoothAuthorization authorization_;
    QWidget* rows_ = nullptr;
    QWidget* empty_ = nullptr;
    QLabel* emptyTitle_ = nullptr;
    QLabel* emptyText_ = nullptr;
    platform::ObserverToken expandedObserver_;
    platform::ObserverToken userToggledObserver_;
    platform::ObserverToken toggleObserver_;
};
