#pragma once

#include "platform/Setting.h"

#include <cstdint>

// The charge control's own bookkeeping and the Low Power Mode switches, in the standard defaults: read as the Mac's
// typed reads have them (absent is false, 0 or no text). The General page writes the brightness switch, and the
// charging service reads the helper opt-in the Low Power Mode controller writes.
namespace charging::state {
using platform::SettingKey;
namespace sr = platform::settingread;

// Whether the one-time charge to 100 % has seen the adapter since it started.
inline constexpr SettingKey<bool> kOverrideSawAC{"chargingOverrideSawAC", false, sr::macBool};
// Helper calls that timed out in a row.
inline constexpr SettingKey<std::int64_t> kHelperWedgeStreak{"chargingHelperWedgeStreak", 0, sr::macInteger};

// The discharge safety latch: whether it holds, why (a DischargeSafetyReason raw value, removed when clear), the
// reboots counted against discharging, and when a discharge was last engaged (seconds since 1970; a value that is no
// number is left in place).
inline constexpr SettingKey<bool> kDischargeSafetyLatched{"chargingDischargeSafetyLatched", false, sr::macBool};
inline const SettingKey<QString> kDischargeSafetyReason{"chargingDischargeSafetyReason", QString(), sr::macString};
inline constexpr SettingKey<std::int64_t> kDischargeRebootStrikes{"chargingDischargeRebootStrikes", 0, sr::macInteger};
inline constexpr SettingKey<double> kLastDischargeApplyAt{"chargingLastDischargeApplyAt", 0.0, sr::macDouble};

// Low Power Mode: bring the brightness back when it is turned off from Ambrel's menu; the helper nudge shown once;
// the user's opt-in to the helper for Low Power Mode alone.
inline constexpr SettingKey<bool> kLowPowerRestoreBrightness{"lowPowerModeRestoreBrightness", false, sr::macBool};
inline constexpr SettingKey<bool> kLowPowerHelperNudgeShown{"lowPowerModeHelperNudgeShown", false, sr::macBool};
inline constexpr SettingKey<bool> kLowPowerHelperOptIn{"lowPowerModeHelperOptIn", false, sr::macBool};
} // namespace charging::state
