#pragma once

#include "battery/ChargeControlSettings.h"

#include "charging/ChargingRules.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>

namespace platform {
class UserDefaults;
}

// The user's charging settings, each bound to a key of the standard defaults: a read reads the key at that moment
// (its default when the key is absent or holds a value of another kind), a write stores the key at once and
// announces nothing itself. The charging service observes the keys, so its change handlers run for every writer
// alike: its own setters, the alert store and an outside "defaults write". Main thread only; defaults must outlive
// this object.
class ChargingSettings {
public:
    static constexpr const char* kManageEnabledKey = ChargeControlSettings::manageEnabledKey;
    static constexpr const char* kLimitPercentKey = ChargeControlSettings::limitPercentKey;
    static constexpr const char* kSailingModeEnabledKey = ChargeControlSettings::sailingModeEnabledKey;
    static constexpr const char* kSailingThresholdPercentKey = ChargeControlSettings::sailingThresholdPercentKey;
    static constexpr const char* kHeatProtectionEnabledKey = "chargingHeatProtectionEnabled";
    static constexpr const char* kHeatThresholdCelsiusKey = "chargingHeatThresholdCelsius";
    static constexpr const char* kSleepPreventionEnabledKey = "chargingSleepPreventionEnabled";
    static constexpr const char* kCableLEDEnabledKey = "chargingCableLEDEnabled";
    static constexpr const char* kAutoDischargeEnabledKey = "chargingAutoDischargeEnabled";
    static constexpr const char* kForceDischargeActiveKey = "chargingForceDischargeActive";
    static constexpr const char* kLimitOverrideActiveKey = ChargeControlSettings::limitOverrideActiveKey;

    explicit ChargingSettings(platform::UserDefaults& defaults) : defaults_(defaults) {}
    ChargingSettings(const ChargingSettings&) = delete;
    ChargingSettings& operator=(const ChargingSettings&) = delete;

    // The eleven keys above.
    static const QStringList& keys();

    bool manageEnabled() const;
    std::int64_t limitPercent() const; // percent
    bool sailingModeEnabled() const;
    std::int64_t sailingThresholdPercent() const; // percentage points below the limit
    bool heatProtectionEnabled() const;
    std::int64_t heatThresholdCelsius() const; // °C
    bool sleepPreventionEnabled() const;
    bool cableLEDEnabled() const;
    bool autoDischargeEnabled() const;
    bool forceDischargeActive() const;
    bool chargeLimitOverrideActive() const; // the one-time charge to 100 %

    void setManageEnabled(bool enabled);
    void setLimitPercent(std::int64_t percent);
    void setSailingModeEnabled(bool enabled);
    void setSailingThresholdPercent(std::int64_t points);
    void setHeatProtectionEnabled(bool enabled);
    void setHeatThresholdCelsius(std::int64_t celsius);
    void setSleepPreventionEnabled(bool enabled);
    void setCableLEDEnabled(bool enabled);
    void setAutoDischargeEnabled(bool enabled);
    void setForceDischargeActive(bool active);
    void setChargeLimitOverrideActive(bool active);

    // Everything the decision rules read, in one read.
    chargingrules::Inputs inputs() const;

private:
    bool readBool(const char* key, bool fallback) const;
    std::int64_t readInteger(const char* key, std::int64_t fallback) const;

    platform::UserDefaults& defaults_;
};
