/*
 * Decides, from plain values alone, what the devices section shows: whether it is open, how
 * devices are grouped, which parts the card holds and what the permission nudge says. The
 * functions keep no state, so a caller passes in current values and gets a fresh answer. The
 * content rules take the already resolved open state, and the nudge texts share the access-denied
 * test with the section's button handler.
 */
#include "ui/devices/ConnectedDevicesRules.h"

#include "foundation/Localized.h"

#include <algorithm>

using namespace foundation;
using namespace devices;

namespace devicesui {

ConnectedDevicesExpansion ConnectedDevicesExpansion::toggled() const
{
    ConnectedDevicesExpansion next = *this;
    next.userToggled = true;
    // While the desktop hint holds the section open, the stored isExpanded is ignored. Stored
    // false with the hint on shows open, so a plain flip would give true and the click would seem
    // to do nothing.
    next.isExpanded = (!userToggled && autoExpandOnDesktop) ? false : !isExpanded;
    return next;
}

ConnectedDevicesLists splitConnectedDevices(const std::vector<BluetoothDevice>& visible)
{
    ConnectedDevicesLists lists;
    // Both conditions must hold for the live list: a connected device without a live reading goes
    // to the stale one.
    for (const BluetoothDevice& device : visible)
        (device.isConnected && device.isReadingLive ? lists.live : lists.stale).push_back(device);
    std::stable_sort(lists.stale.begin(), lists.stale.end(),
                     [](const BluetoothDevice& a, const BluetoothDevice& b) { return a.lastSeen > b.lastSeen; });
    return lists;
}

bool bluetoothAccessDenied(BluetoothAuthorization authorization)
{
    return authorization == BluetoothAuthorization::restricted || authorization == BluetoothAuthorization::denied;
}

ConnectedDevicesContent connectedDevicesContent(bool showsExpanded, bool monitoringEnabled, bool anyVisibleDevice,
                                                BluetoothAuthorization authorization)
{
    ConnectedDevicesContent content;
    content.drawsCard = monitoringEnabled || anyVisibleDevice;
    content.isContentShown = content.drawsCard && showsExpanded;
    content.permissionNeeded = monitoringEnabled && authorization != BluetoothAuthorization::allowedAlways;
    // A missing permission counts as list content, so with no devices the nudge takes the place of
    // the empty state.
    content.showsList = anyVisibleDevice || content.permissionNeeded;
    content.dividerAboveNudge = content.permissionNeeded && anyVisibleDevice;
    content.refreshAvailable = content.isContentShown && monitoringEnabled;
    return content;
}

PermissionNudgeTexts permissionNudgeTexts(BluetoothAuthorization authorization)
{
    if (bluetoothAccessDenied(authorization))
        return {localized(QStringLiteral("Bluetooth permission needed"), "Devices section nudge title when denied"),
                localized(QStringLiteral("Enable Bluetooth access for Ambrel in System Settings to see your AirPods, "
                                         "iPhone, and other devices."),
                          "Devices section nudge text when denied"),
                localized(QStringLiteral("Open System Settings"), "Devices section nudge button when denied"), true};
    return {localized(QStringLiteral("See all your connected devices"), "Devices section nudge title"),
            localized(QStringLiteral("Enable Bluetooth to monitor your AirPods, iPhone, Beats, and more from the "
                                     "menu bar."),
                      "Devices section nudge text"),
            localized(QStringLiteral("Enable Bluetooth"), "Devices section nudge button"), false};
}

} // namespace devicesui
