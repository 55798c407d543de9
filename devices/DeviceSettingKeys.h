#pragma once

#include "platform/Setting.h"

namespace devices {

// The device service's switches in the standard defaults, read as the Mac reads a Boolean.
namespace devicesettings {

using platform::SettingKey;
namespace sr = platform::settingread;

// Bluetooth device monitoring; on while never written.
inline constexpr SettingKey<bool> kMonitoringEnabled{"bluetoothMonitoringEnabled", true, sr::macBool};
inline constexpr SettingKey<bool> kAppleWatchRelayEnabled{"appleWatchRelayEnabled", false, sr::macBool};

} // namespace devicesettings

} // namespace devices
