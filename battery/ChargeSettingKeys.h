#pragma once

#include "platform/Setting.h"

#include <cstdint>

// The charge control's keys of the standard defaults. The charging service owns them; they are declared here, in the
// lowest library that reads them, because the alert rules read them too (an alert can be the charge limit).
namespace chargesettings {

using platform::SettingKey;
using platform::SettingRange;
namespace sr = platform::settingread;

// As the charge control reads them: an absent key, or a value of another kind, is the default; a number written by
// hand ("defaults write … -int 1") counts as the Mac reads it.
inline constexpr SettingKey<bool> kManageEnabled{"chargingManageEnabled", false, sr::boolOrInteger};
// percent; 80 to 100 % in the macOS charge-limit mode (ChargeControlSettings::limitRange)
inline constexpr SettingKey<std::int64_t> kLimitPercent{"chargingLimitPercent", 80, sr::integerOrReal,
                                                        SettingRange<std::int64_t>{50, 100}};
// The one-time charge to 100 %.
inline constexpr SettingKey<bool> kLimitOverrideActive{"chargingLimitOverrideActive", false, sr::boolOrInteger};
inline constexpr SettingKey<bool> kSailingModeEnabled{"chargingSailingModeEnabled", true, sr::boolOrInteger};
// percentage points below the limit
inline constexpr SettingKey<std::int64_t> kSailingThresholdPercent{
    "chargingSailingThresholdPercent", 5, sr::integerOrReal, SettingRange<std::int64_t>{1, 20}};
inline constexpr SettingKey<bool> kHeatProtectionEnabled{"chargingHeatProtectionEnabled", false, sr::boolOrInteger};
// °C
inline constexpr SettingKey<std::int64_t> kHeatThresholdCelsius{"chargingHeatThresholdCelsius", 38, sr::integerOrReal,
                                                                SettingRange<std::int64_t>{30, 50}};
inline constexpr SettingKey<bool> kSleepPreventionEnabled{"chargingSleepPreventionEnabled", false, sr::boolOrInteger};
inline constexpr SettingKey<bool> kCableLEDEnabled{"chargingCableLEDEnabled", true, sr::boolOrInteger};
inline constexpr SettingKey<bool> kAutoDischargeEnabled{"chargingAutoDischargeEnabled", false, sr::boolOrInteger};
inline constexpr SettingKey<bool> kForceDischargeActive{"chargingForceDischargeActive", false, sr::boolOrInteger};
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

// The same keys as the alert rules and the diagnostics read them: exactly as stored, with the Mac's typed reads, so an
// unwritten limit is 0 (not the charge control's 80) and an unwritten switch is false.
inline constexpr SettingKey<bool> kManageEnabledAsStored{kManageEnabled.name, false, sr::macBool};
inline constexpr SettingKey<std::int64_t> kLimitPercentAsStored{kLimitPercent.name, 0, sr::macInteger};
inline constexpr SettingKey<bool> kLimitOverrideActiveAsStored{kLimitOverrideActive.name, false, sr::macBool};
inline constexpr SettingKey<bool> kSailingModeEnabledAsStored{kSailingModeEnabled.name, false, sr::macBool};
inline constexpr SettingKey<std::int64_t> kSailingThresholdPercentAsStored{kSailingThresholdPercent.name, 0,
                                                                           sr::macInteger};
inline constexpr SettingKey<bool> kAutoDischargeEnabledAsStored{kAutoDischargeEnabled.name, false, sr::macBool};
inline constexpr SettingKey<bool> kForceDischargeActiveAsStored{kForceDischargeActive.name, false, sr::macBool};
inline constexpr SettingKey<bool> kHeatProtectionEnabledAsStored{kHeatProtectionEnabled.name, false, sr::macBool};
// The sailing settings count for the alert rules only when stored with their own type (storedIn gives none else).
inline constexpr SettingKey<bool> kSailingModeEnabledOwnType{kSailingModeEnabled.name, false, sr::boolOnly};
inline constexpr SettingKey<std::int64_t> kSailingThresholdPercentOwnType{kSailingThresholdPercent.name, 0,
                                                                          sr::integerOnly};

} // namespace chargesettings
