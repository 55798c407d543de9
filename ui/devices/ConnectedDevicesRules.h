#pragma once

#include "devices/BluetoothAuthorization.h"
#include "devices/BluetoothDevice.h"
#include "platform/SystemSettingsPanes.h"

#include <QtCore/QString>

#include <vector>

namespace devicesui {

// What the dropdown's devices section shows, decided from the device service's values, its two stored flags and the
// Bluetooth permission. Plain values and pure functions, recomputed on every render.

// The section's two stored flags and the desktop hint, as its expansion rules read them.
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

// The visible devices split into those with a live reading (the service's order) and the rest, most recently seen
// first; equal times keep the service's order.
struct ConnectedDevicesLists {
    std::vector<devices::BluetoothDevice> live;
    std::vector<devices::BluetoothDevice> stale;
};
ConnectedDevicesLists splitConnectedDevices(const std::vector<devices::BluetoothDevice>& visible);

// What the card holds below its header.
struct ConnectedDevicesContent {
    // Nothing at all: monitoring off and no visible device.
    bool drawsCard = false;
    // The body is open.
    bool isContentShown = false;
    // Monitoring on and the permission anything but allowed always.
    bool permissionNeeded = false;
    // The list part (rows and/or the nudge) rather than the empty state.
    bool showsList = false;
    // A divider above the nudge: only with rows above it.
    bool dividerAboveNudge = false;
    // The refresh button may show while the header is hovered.
    bool refreshAvailable = false;

    bool operator==(const ConnectedDevicesContent&) const = default;
};
ConnectedDevicesContent connectedDevicesContent(bool showsExpanded, bool monitoringEnabled, bool anyVisibleDevice,
                                                devices::BluetoothAuthorization authorization);

// Restricted or denied: the nudge sends the user to System Settings.
bool bluetoothAccessDenied(devices::BluetoothAuthorization authorization);

// The permission nudge's texts for an authorization.
struct PermissionNudgeTexts {
    QString title;
    QString subtitle;
    QString button;
    // The button carries the "gear" symbol.
    bool showsGear = false;

    bool operator==(const PermissionNudgeTexts&) const = default;
};
PermissionNudgeTexts permissionNudgeTexts(devices::BluetoothAuthorization authorization);

// The Bluetooth page of the system's privacy settings.
inline constexpr const char* kBluetoothPrivacySettingsURL = platform::settingspanes::kBluetoothPrivacy;

} // namespace devicesui
