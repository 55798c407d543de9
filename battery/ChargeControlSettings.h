#pragma once

#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace platform {
class NotificationCenter;
class UserDefaults;
} // namespace platform

// Posted with no object whenever charge management or the charge limit really changed.
inline constexpr const char* kChargeConfigDidChangeNotification = "io.tarnwick.ambrel.chargeConfigDidChange";

// The charge control's stored settings, read by key from the standard defaults at
// the moment of use, and the two writes the alert store makes for an alert linked
// to the charge limit. The charging service owns these keys; the alert store writes
// the two through here. Main thread only.
class ChargeControlSettings {
public:
    static constexpr const char* manageEnabledKey = "chargingManageEnabled";
    static constexpr const char* limitPercentKey = "chargingLimitPercent";
    static constexpr const char* limitOverrideActiveKey = "chargingLimitOverrideActive";
    static constexpr const char* sailingModeEnabledKey = "chargingSailingModeEnabled";
    static constexpr const char* sailingThresholdPercentKey = "chargingSailingThresholdPercent";
    static constexpr const char* capabilityModeDetectedKey = "chargingCapabilityModeDetected";

    static constexpr std::int64_t kDefaultLimitPercent = 80;
    static constexpr std::int64_t kDefaultSailingThresholdPercent = 5;

    // The limits the charge control accepts: 50 to 100 %, and 80 to 100 % with the
    // macOS native charge limit.
    struct LimitRange {
        std::int64_t lowest;
        std::int64_t highest;
        bool contains(std::int64_t percent) const { return percent >= lowest && percent <= highest; }
    };

    // The settings exactly as stored, as the alert rules read them: an absent key
    // is false or 0 (so an unwritten limit reads 0, not the default 80), and the
    // sailing settings count only when stored with their own type.
    struct Stored {
        std::optional<QString> capabilityModeDetected;
        bool manageEnabled = false;
        bool limitOverrideActive = false;
        std::int64_t limitPercent = 0;
        std::optional<bool> sailingModeEnabled;
        std::optional<std::int64_t> sailingThresholdPercent;
    };

    // The charging service, once it runs. It observes the two keys itself and posts the configuration
    // notification from its own change handling, so these settings then only store. Empty members mean
    // "the helper is not running", "cannot register" and "the mode as last stored".
    struct Controller {
        std::function<bool()> isHelperRunning;
        std::function<void()> registerHelper;
        std::function<bool()> isNativeLimitMode;
        bool postsConfigurationChanges = false;
    };

    ChargeControlSettings(platform::UserDefaults& userDefaults, platform::NotificationCenter& notificationCenter);
    ChargeControlSettings(const ChargeControlSettings&) = delete;
    ChargeControlSettings& operator=(const ChargeControlSettings&) = delete;

    Stored stored() const;

    // With the charge control's defaults applied.
    bool manageEnabled() const;
    std::int64_t limitPercent() const;
    bool isNativeLimitMode() const;
    LimitRange limitRange() const;

    // Stores the value, then posts the configuration notification when it differs
    // from the previous one (read with its default).
    void setLimitPercent(std::int64_t percent);
    void setManageEnabled(bool enabled);

    void setController(Controller controller) { controller_ = std::move(controller); }
    bool isHelperRunning() const { return controller_.isHelperRunning && controller_.isHelperRunning(); }
    void registerHelper() const;

private:
    void limitPercentDidChange(std::int64_t previous);
    void manageEnabledDidChange(bool previous);

    platform::UserDefaults& userDefaults_;
    platform::NotificationCenter& notificationCenter_;
    Controller controller_;
};
