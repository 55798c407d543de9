#pragma once

#include "platform/Setting.h"

namespace kit {

// Switches of the developer tools that views in several libraries read: declared here, below all of them.
namespace developersettings {
// Whether this program was built with the developer tools (the AMBREL_DEVELOPER_TOOLS build option). Without them
// nothing unlocks developer mode: the flag below reads false whatever is stored, and refuses to be set.
#ifdef AMBREL_DEVELOPER_TOOLS
inline constexpr bool kDeveloperToolsBuiltIn = true;
#else
inline constexpr bool kDeveloperToolsBuiltIn = false;
#endif

// The developer-mode flag as a program built with (or without) the tools declares it: without them only false is in
// range, so a stored true reads as the default, off.
constexpr platform::SettingKey<bool> developerModeDeclaration(bool builtIn)
{
    return {"developerModeVisible", false, platform::settingread::macBool,
            builtIn ? std::optional<platform::SettingRange<bool>>()
                    : std::optional<platform::SettingRange<bool>>(platform::SettingRange<bool>{false, false})};
}

// "Preview iPhone panel as Intel": the settings window dims for it and the iPhone page shows its Intel notice; read
// as the Mac reads a Boolean.
inline constexpr platform::SettingKey<bool> kForceIntelIOSView{"debugForceIntelIOSView", false,
                                                               platform::settingread::macBool};
// The hidden developer mode, switched on the About page: the dropdown's developer section, the App Usage page's
// full list of tracked apps and the Battery page's charger history; read as the Mac reads a Boolean, off while never
// written. In a build without the tools it is always off and only false may be written.
inline constexpr platform::SettingKey<bool> kDeveloperModeVisible = developerModeDeclaration(kDeveloperToolsBuiltIn);
// Seconds before a developer test alert fires; read as the Mac reads a number (a numeric string counts), 0 while
// never written. Kept across launches in a developer build.
inline constexpr platform::SettingKey<double> kTestAlertDelay{"testAlertDelay", 0.0, platform::settingread::macDouble};
} // namespace developersettings

} // namespace kit
