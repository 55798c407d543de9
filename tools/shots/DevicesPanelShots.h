#pragma once

#include "platform/Value.h"

namespace devices {
class BluetoothDeviceService;
} // namespace devices
class QWidget;

namespace platform {
class UserDefaults;
}

namespace shots {

// The open dropdown's Connected Devices section, for "panel-devices-light.png" and "-dark.png": the device
// service's mock AirPods, Magic Mouse and MX mouse as live rows (earbud slots, orange and red levels) above the nudge
// of a simulated Mac whose Bluetooth permission is denied.
//
// Opens the section through its stored setting and turns the mocks on; returns what the setting held before (null
// when absent), for restoreDevicesForReview, which turns the mocks off again so the shots after it find the
// dropdown as the user left it.
platform::Value showMockDevicesForReview(devices::BluetoothDeviceService& service, platform::UserDefaults& defaults);
void restoreDevicesForReview(devices::BluetoothDeviceService& service, platform::UserDefaults& defaults,
                             const platform::Value& before);
// The panel's devices section is open on at least `rows` devices, with the permission nudge under them.
bool devicesListedForReview(const QWidget& panel, int rows);
// Scrolls the dropdown as little as it takes to show the whole devices section.
void showDevicesSectionForReview(QWidget& panel);

} // namespace shots
