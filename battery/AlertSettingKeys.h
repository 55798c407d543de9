#pragma once

#include "platform/Setting.h"

namespace battery {

// The battery alerts' keys of the standard defaults.
namespace alertsettings {

using platform::SettingKey;
namespace sr = platform::settingread;

// The alerts' master switch, AlertManager's published notificationsEnabled. Read as the Mac reads a Boolean; an
// absent key is on (and the alert store then stores true).
inline constexpr SettingKey<bool> kNotificationsEnabled{"notificationsEnabled", true, sr::macBool};

} // namespace alertsettings

} // namespace battery
