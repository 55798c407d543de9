#pragma once

#include "platform/Setting.h"

// Switches of the developer tools that views in several libraries read: declared here, below all of them.
namespace developersettings {
// "Preview iPhone panel as Intel": the settings window dims for it and the iPhone page shows its Intel notice; read
// as the Mac reads a Boolean.
inline constexpr platform::SettingKey<bool> kForceIntelIOSView{"debugForceIntelIOSView", false,
                                                               platform::settingread::macBool};
// The hidden developer mode, switched on the About page: the dropdown's developer section, the App Usage page's
// full list of tracked apps and the Battery page's charger history; read as the Mac reads a Boolean, off while never
// written.
inline constexpr platform::SettingKey<bool> kDeveloperModeVisible{"developerModeVisible", false,
                                                                  platform::settingread::macBool};
} // namespace developersettings
