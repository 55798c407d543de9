#pragma once

#include "platform/Setting.h"

// The menu-bar and appearance switches of the standard defaults, declared once: a key without a value, or a value of
// another kind, reads as the default (which matches the registered one where the key is registered); numbers count
// as Booleans, as the defaults' own Boolean read has them. The icon's enumerations (type, size, logo colour, the two
// appearances) are declared beside their types.
namespace menubarsettings {
using platform::SettingKey;
namespace sr = platform::settingread;
inline constexpr SettingKey<bool> kShowTimeInMenuBar{"showTimeInMenuBar", false, sr::boolOrNumber};
inline constexpr SettingKey<bool> kShowTimeAndPercentInMenuBar{"showTimeAndPercentInMenuBar", false, sr::boolOrNumber};
inline constexpr SettingKey<bool> kMinimalStatusColors{"minimalStatusColors", true, sr::boolOrNumber};
inline constexpr SettingKey<bool> kBatteryIndicatorStatusColors{"batteryIndicatorStatusColors", true, sr::boolOrNumber};
inline constexpr SettingKey<bool> kHideMenuBarText{"hideMenuBarText", false, sr::boolOrNumber};
inline constexpr SettingKey<bool> kShowAmbrelIconInMenuBar{"showAmbrelIconInMenuBar", true, sr::boolOrNumber};
inline constexpr SettingKey<bool> kMenuBarDevicePinBars{"menuBarDevicePinBars", false, sr::boolOrNumber};
// The same keys as the diagnostics report reads them: the icon is off only for a stored false Boolean, and the pins'
// bars as the Mac reads a Boolean.
inline constexpr SettingKey<bool> kShowAmbrelIconInMenuBarOwnType{kShowAmbrelIconInMenuBar.name, true, sr::boolOnly};
inline constexpr SettingKey<bool> kMenuBarDevicePinBarsAsMacReads{kMenuBarDevicePinBars.name, false, sr::macBool};
inline constexpr SettingKey<bool> kMenuBarIconInserted{"menuBarIconInserted", true, sr::boolOrNumber};
// The same key as the reopen check reads it: as the Mac reads a Boolean, text too.
inline constexpr SettingKey<bool> kMenuBarIconInsertedAsMacReads{kMenuBarIconInserted.name, true, sr::macBool};
inline constexpr SettingKey<bool> kShowAboutOnLaunch{"showAboutOnLaunch", false, sr::boolOrNumber};
} // namespace menubarsettings
