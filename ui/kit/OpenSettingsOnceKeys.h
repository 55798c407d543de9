#pragma once

#include "platform/Setting.h"

namespace kit {

// The settings window's open-once flags of the standard defaults: a caller sets one before the window opens, and the
// window goes to that page once and clears it. Read as the Mac reads a Boolean (absent is false). The window owns them;
// they are declared here because the dropdown, below the settings library, sets the Charging one.
namespace opensettingsonce {
using platform::SettingKey;
namespace sr = platform::settingread;
inline constexpr SettingKey<bool> kAbout{"ambrel_openSettingsToAboutOnce", false, sr::macBool};
inline constexpr SettingKey<bool> kWidgets{"ambrel_openSettingsToWidgetsOnce", false, sr::macBool};
inline constexpr SettingKey<bool> kDevices{"ambrel_openSettingsToDevicesOnce", false, sr::macBool};
inline constexpr SettingKey<bool> kCharging{"ambrel_openSettingsToChargingOnce", false, sr::macBool};
inline constexpr SettingKey<bool> kEnergy{"ambrel_openSettingsToEnergyOnce", false, sr::macBool};
inline constexpr SettingKey<bool> kBattery{"ambrel_openSettingsToBatteryOnce", false, sr::macBool};
} // namespace opensettingsonce

} // namespace kit
