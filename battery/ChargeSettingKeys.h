#pragma once

#include "platform/Setting.h"

#include <cstdint>

namespace battery {

// The charge control's keys of the standard defaults. The charging service owns them; they are declared here, in the
// lowest library that reads them, because the alert rules read them too (an alert can be the charge limit).
namespace chargesettings {

using platform::SettingKey;
using platform::SettingRange;
namespace sr = platform::settingread;

// Every reader (the charge control, the alert rules, the diagnostics) reads these declarations, so they agree on a
// value written by hand ("defaults write … -string YES", "-int 0"): the Mac's typed read, and the default for a value
// that is not of the key's type or lies outside its range.
inline constexpr SettingKey<bool> kManageEnabled{"chargingManageEnabled", false, sr::macBool};
// percent; 80 to 100 % in the macOS charge-limit mode (ChargeControlSettings::limitRange)
inline constexpr SettingKey<std::int64_t> kLimitPercent{"chargingLimitPercent", 80, sr::macInteger,
                                                        SettingRange<std::int64_t>{50, 100}};
// The one-time charge to 100 %.
inline constexpr SettingKey<bool> kLimitOverrideActive{"chargingLimitOverrideActive", false, sr::macBool};
inline constexpr SettingKey<bool> kSailingModeEnabled{"chargingSailingModeEnabled", true, sr::macBool};
// percentage points below the limit
inline constexpr SettingKey<std::int64_t> kSailingThresholdPercent{"chargingSailingThresholdPercent", 5, sr::macInteger,
                                                                   SettingRange<std::int64_t>{1, 20}};
inline constexpr SettingKey<bool> kHeatProtectionEnabled{"chargingHeatProtectionEnabled", false, sr::macBool};
// °C
inline constexpr SettingKey<std::int64_t> kHeatThresholdCelsius{"chargingHeatThresholdCelsius", 38, sr::macInteger,
                                                                SettingRange<std::int64_t>{30, 50}};
inline constexpr SettingKey<bool> kSleepPreventionEnabled{"chargingSleepPreventionEnabled", false, sr::macBool};
inline constexpr SettingKey<bool> kCableLEDEnabled{"chargingCableLEDEnabled", true, sr::macBool};
inline constexpr SettingKey<bool> kAutoDischargeEnabled{"chargingAutoDischargeEnabled", false, sr::macBool};
inline constexpr SettingKey<bool> kForceDischargeActive{"chargingForceDischargeActive", false, sr::macBool};
// The capability probe's finding, a ChargingCapabilityMode raw value; empty when never probed.
inline const SettingKey<QString> kCapabilityModeDetected{"chargingCapabilityModeDetected", QString(), sr::macString};
// When the mode was last settled, and what the probe and macOS's own limit reported, for the diagnostics report;
// absent (null, empty) until then.
inline const SettingKey<QDateTime> kCapabilityProbedAt{"chargingCapabilityProbedAt", QDateTime(), sr::dateOnly};
inline const SettingKey<QString> kCapabilityProbeSummary{"chargingCapabilityProbeSummary", QString(), sr::macString};
inline const SettingKey<QString> kNativeLimitInfo{"chargingNativeLimitInfo", QString(), sr::macString};
// macOS's own charge limit: whether Ambrel set the one in force, and whether Ambrel lifted it once (the one-time
// charge to 100 %); read as the Mac reads a Boolean.
inline constexpr SettingKey<bool> kNativeLimitArmedByAmbrel{"chargingNativeLimitArmedByAmbrel", false, sr::macBool};
inline constexpr SettingKey<bool> kNativeLimitTemporarilyDisabled{"chargingNativeLimitTemporarilyDisabled", false,
                                                                  sr::macBool};
// The last sync's reading of macOS's limit, for the diagnostics report.
inline const SettingKey<QString> kNativeLimitLastState{"chargingNativeLimitLastState", QString(), sr::macString};

} // namespace chargesettings

} // namespace battery
