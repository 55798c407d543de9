#pragma once

#include "platform/Setting.h"

namespace menubar {

// The menu-bar and appearance switches of the standard defaults, declared once and read as the Mac reads a Boolean
// (numbers and "YES" texts too) by every reader; a key without a value reads as the default (which matches the
// registered one where the key is registered). The icon's enumerations (type, size, logo colour, the two
// appearances) are declared beside their types.
using platform::SettingKey;
namespace sr = platform::settingread;
inline constexpr SettingKey<bool> kShowTimeInMenuBar{"showTimeInMenuBar", false, sr::macBool};
inline constexpr SettingKey<bool> kShowTimeAndPercentInMenuBar{"showTimeAndPercentInMenuBar", false, sr::macBool};
inline constexpr SettingKey<bool> kMinimalStatusColors{"minimalStatusColors", true, sr::macBool};
inline constexpr SettingKey<bool> kBatteryIndicatorStatusColors{"batteryIndicatorStatusColors", true, sr::macBool};
inline constexpr SettingKey<bool> kHideMenuBarText{"hideMenuBarText", false, sr::macBool};
inline constexpr SettingKey<bool> kShowAmbrelIconInMenuBar{"showAmbrelIconInMenuBar", true, sr::macBool};
inline constexpr SettingKey<bool> kMenuBarDevicePinBars{"menuBarDevicePinBars", false, sr::macBool};
inline constexpr SettingKey<bool> kMenuBarIconInserted{"menuBarIconInserted", true, sr::macBool};
// An older name of the same declaration, still used by the reopen check.
inline constexpr const SettingKey<bool>& kMenuBarIconInsertedAsMacReads = kMenuBarIconInserted;
inline constexpr SettingKey<bool> kShowAboutOnLaunch{"showAboutOnLaunch", false, sr::macBool};

} // namespace menubar
