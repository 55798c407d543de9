#pragma once

#include "platform/Setting.h"

namespace overlays {

// The low-battery overlays' switches in the standard defaults, read as the Mac reads them at each showing.
using platform::SettingKey;
namespace sr = platform::settingread;
// Hide macOS's own low-battery notifications; read as the Mac reads a Boolean, off while never written. The General
// page writes it; the battery-notification monitor follows it.
inline constexpr SettingKey<bool> kDismissSystemBatteryNotifications{"dismissSystemBatteryNotifications", false,
                                                                     sr::macBool};
inline constexpr SettingKey<bool> kShowCenteredToastAtCritical{"showCenteredToastAtCritical", false, sr::macBool};
inline constexpr SettingKey<bool> kShowLowBatteryScreenGlow{"showLowBatteryScreenGlow", true, sr::macBool};
// A ScreenGlowIntensity raw value; absent or naming no case reads as the default strength.
inline const SettingKey<QString> kScreenGlowIntensity{"screenGlowIntensity", QStringLiteral("Default"), sr::macString};

} // namespace overlays
