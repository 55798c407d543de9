#pragma once

#include "battery/AlertSettingKeys.h"
#include "battery/BatteryAlert.h"
#include "battery/DeviceBatteryReading.h"
#include "platform/NotificationCenter.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QUuid>

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

namespace foundation {
class LogManager;
} // namespace foundation

namespace platform {
class Scheduler;
class UserDefaults;
} // namespace platform

namespace battery {

class ChargeControlSettings;
class SoundRegistry;

// The one store of the user's alerts (battery alerts, the power-source alert, the
// master switch) with the rules that decide when they fire. Owned by the
// application object; main thread only. It keeps a charged Mac alert linked to the
// charge limit in step with the charge control.
class AlertManager final : public QObject {
    Q_OBJECT

public:
    static constexpr const char* alertsKey = "flexibleBatteryAlerts";
    static constexpr const char* powerSourceKey = "powerSourceAlerts";
    static constexpr const char* notificationsKey = alertsettings::kNotificationsEnabled.name;
    static constexpr const char* firedThresholdsKey = "lowBatteryAlertFiredThresholds";
    static constexpr const char* didMigrateKeepUntilDismissedKey = "didMigrateKeepUntilDismissedPerAlert";
    static constexpr const char* legacyKeepUntilDismissedKey = "keepAlertsUntilDismissed";

    // Loads, fills in defaults, migrates and reconciles the charge-limit link, all
    // before returning. Every reference must outlive the manager.
    AlertManager(platform::UserDefaults& userDefaults, platform::NotificationCenter& notificationCenter,
                 platform::Scheduler& scheduler, foundation::LogManager& log, ChargeControlSettings& chargeControl,
                 const SoundRegistry& sounds, QObject* parent = nullptr);
    ~AlertManager() override;

    // Published state. Writers of the setters (bindings, deletion, onboarding) call
    // saveAlerts afterwards.
    const std::vector<BatteryAlert>& batteryAlerts() const { return batteryAlerts_; }
    void setBatteryAlerts(std::vector<BatteryAlert> alerts);
    const PowerSourceAlert& powerSourceAlert() const { return powerSourceAlert_; }
    void setPowerSourceAlert(const PowerSourceAlert& alert);
    bool notificationsEnabled() const { return notificationsEnabled_; }
    void setNotificationsEnabled(bool enabled);

    // Low-battery thresholds announced and not yet re-armed, read from the defaults;
    // anything but an array of integers reads as empty.
    std::set<std::int64_t> firedLowBatteryThresholds() const;

    // The store.
    void migrateKeepUntilDismissed();
    void installDefaultAlerts(bool loadedPowerSourceAlert);
    QUuid addAlert(AlertType type);
    void reconcileChargeLimitLinks();
    void updateAlert(const BatteryAlert& edited);
    void toggleUseAsChargeLimit(const QUuid& id, bool link);
    bool hasEnabledDeviceAlerts() const;
    void saveAlerts();
    // Whether a power-source alert was loaded.
    bool loadAlerts();

    // The firing rules.
    std::optional<BatteryAlert> checkAlerts(std::int64_t currentLevel, std::int64_t previousLevel, bool isCharging,
                                            bool wasCharging, bool isDrainingOnAC);
    void rearmFiredThresholds(std::int64_t level);
    void markThresholdFired(std::int64_t percentage);
    std::optional<BatteryAlert> wakeCatchUpAlerts(std::int64_t level, bool isCharging);
    bool shouldNotifyPowerSourceChange(bool isPluggedIn, bool wasPluggedIn) const;
    bool isInsideSailingBand(std::int64_t threshold) const;
    std::optional<BatteryAlert> checkDeviceAlerts(const DeviceBatteryReading& device);
    // Forgets the remembered percentage of every device not in `listedIds`: its next reading counts as a first.
    void keepDeviceLevelsOnlyFor(const QSet<QString>& listedIds);

    void resetToDefaults();
    void logState(const QString& reason);

    std::vector<BatteryAlert> defaultAlerts() const;
    PowerSourceAlert defaultPowerSourceAlert() const;

Q_SIGNALS:
    void batteryAlertsChanged(const std::vector<BatteryAlert>& alerts);
    void powerSourceAlertChanged(const PowerSourceAlert& alert);
    void notificationsEnabledChanged(bool enabled);
    // After any published change.
    void changed();

private:
    void log(const QString& message);
    void log(const QStringList& lines);
    void storeFiredThresholds(const std::set<std::int64_t>& fired);
    // True when the link may move the limit; logs the refusal otherwise.
    bool limitAcceptsLinkedAlert(const BatteryAlert& alert);
    void moveChargeLimit(std::int64_t percent, bool switchManagementOn);

    platform::UserDefaults& userDefaults_;
    platform::Scheduler& scheduler_;
    foundation::LogManager& log_;
    ChargeControlSettings& chargeControl_;
    const SoundRegistry& sounds_;

    std::vector<BatteryAlert> batteryAlerts_;
    PowerSourceAlert powerSourceAlert_;
    bool notificationsEnabled_ = true;
    // Last percentage per device id, for the device rules; never stored.
    QHash<QString, std::int64_t> lastKnownDevicePercent_;
    // The stored list held entries that could not be decoded. The automatic saves
    // of construction then leave it as it is; the user's first change replaces it.
    bool storedListUnreadable_ = false;
    bool constructing_ = true;
    platform::ObserverToken chargeConfigObserver_;
    platform::Setting<bool> notificationsSetting_;
    platform::ObserverToken notificationsObserver_;
};

} // namespace battery
