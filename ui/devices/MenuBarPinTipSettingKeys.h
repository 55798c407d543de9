#pragma once

#include "platform/Setting.h"

namespace devicesui {

// Whether the one-time tip about the menu-bar strip has been used up: the Devices page shows it for a pin made
// there while this is false; every pin made from the Menu Bar page's Add Device menu sets it.
inline constexpr platform::SettingKey<bool> kHasSeenMenuBarPinTip{"hasSeenMenuBarPinTip", false,
                                                                  platform::settingread::macBool};

} // namespace devicesui
