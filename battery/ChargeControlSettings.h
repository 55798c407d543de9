#pragma once

#include "battery/ChargeSettingKeys.h"
#include "platform/NotificationCenter.h"
#include "platform/Setting.h"

#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace platform {
class UserDefaults;
} // namespace platform

namespace battery {

// Posted with no object whenever charge management or the charge limit really changed, by whichever writer: the
// alert rules listen to it. ChargeControlSettings posts it, and nothing else does.
inline constexpr const char* kChargeConfigDidChangeNotification = "io.tarnwick.ambrel.chargeConfigDidChange";

// The charge control's settings (battery/ChargeSettingKeys.h), one Setting each over the standard defaults: a read
// reads the key at that moment, a write stores it at once, and each setting's change handlers run with the old and
// the new value for every writer alike (the charging page through the service, the alert store, an outside
// "defaults write" reaching the process through UserDefaults::reload). The charging service owns one and connects
// its change handling to it; the alert store is handed the same object. Main thread only; defaults and
// notificationCenter must outlive this object.
class ChargeControlSettings {
public:
    static constexpr std::int64_t kDefaultLimitPercent = chargesettings::kLimitPercent.defaultValue;
    static constexpr std::int64_t kDefaultSailingThresholdPercent =
        chargesettings::kSailingThresholdPercent.defaultValue;

    // The limits the charge control accepts: 50 to 100 %, and 80 to 100 % with the macOS native charge limit.
    struct LimitRange {
        std::int64_t lowest;
        std::int64_t highest;
        bool contains(std::int64_t percent) const { return percent >= lowest && percent <= highest; }
    };

    // The settings as the alert rules read them: the values the charge control reads, so both agree on every value.
    struct Stored {
        std::optional<QString> capabilityModeDetected;
        bool manageEnabled = false;
        bool limitOverrideActive = false;
        std::int64_t limitPercent = 0;
        std::optional<bool> sailingModeEnabled;
        std::optional<std::int64_t> sailingThresholdPercent;
    };

    // What the alert store asks of the charge control beyond the settings; the charging service fills it in. Empty
    // members mean "the helper is not running", "cannot register" and "the mode as last stored".
    struct Controller {
        std::function<bool()> isHelperRunning;
        std::function<void()> registerHelper;
        std::function<bool()> isNativeLimitMode;
    };

    ChargeControlSettings(platform::UserDefaults& defaults, platform::NotificationCenter& notificationCenter);
    ChargeControlSettings(const ChargeControlSettings&) = delete;
    ChargeControlSettings& operator=(const ChargeControlSettings&) = delete;

    platform::Setting<bool> manageEnabled;
    platform::Setting<std::int64_t> limitPercent;
    platform::Setting<bool> limitOverrideActive;
    platform::Setting<bool> sailingModeEnabled;
    platform::Setting<std::int64_t> sailingThresholdPercent;
    platform::Setting<bool> heatProtectionEnabled;
    platform::Setting<std::int64_t> heatThresholdCelsius;
    platform::Setting<bool> sleepPreventionEnabled;
    platform::Setting<bool> cableLEDEnabled;
    platform::Setting<bool> autoDischargeEnabled;
    platform::Setting<bool> forceDischargeActive;
    platform::Setting<QString> capabilityModeDetected;

    Stored stored() const;

    bool isNativeLimitMode() const;
    LimitRange limitRange() const;

    void setController(Controller controller) { controller_ = std::move(controller); }
    bool isHelperRunning() const { return controller_.isHelperRunning && controller_.isHelperRunning(); }
    void registerHelper() const;

private:
    platform::UserDefaults& defaults_;
    platform::NotificationCenter& notificationCenter_;
    Controller controller_;
    platform::ObserverToken manageObserver_;
    platform::ObserverToken limitObserver_;
};

} // namespace battery
