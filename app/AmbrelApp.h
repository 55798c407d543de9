#pragma once

#include "battery/AlertManager.h"
#include "battery/AlertSound.h"
#include "battery/BatteryService.h"
#include "battery/ChargeControlSettings.h"
#include "foundation/LocalizationManager.h"
#include "foundation/LogManager.h"
#include "foundation/SMCService.h"

#include <QtCore/QObject>

#include <optional>

namespace platform {
class Platform;
}

// The application object: owns the long-lived services for the life of the
// process and carries out the alerts the alert manager decides on. Main thread only.
class AmbrelApp final : public QObject {
    Q_OBJECT
public:
    AmbrelApp(platform::Platform& platform, LogManager& log, QObject* parent = nullptr);
    ~AmbrelApp() override;

    BatteryService& battery() { return battery_; }
    AlertManager& alertManager() { return alertManager_; }
    LocalizationManager& localization() { return localization_; }

    // Reactions to the battery service's published changes.
    void handleBatteryChange(std::int64_t level);
    void handlePowerSourceChange(bool isPluggedIn);
    // Carries one battery alert out; actualLevel is set for a wake catch-up.
    void triggerAlert(const BatteryAlert& alert, std::optional<std::int64_t> actualLevel = std::nullopt);
    void triggerPowerSourceAlert(bool isPluggedIn);

private:
    AlertSound resolveSound(const QString& filename) const;

    platform::Platform& platform_;
    LogManager& log_;
    LocalizationManager localization_;
    SMCService smc_;
    BatteryService battery_;
    ChargeControlSettings chargeControl_;
    AlertManager alertManager_;
    // The plugged-in state seen at the last power-source change.
    bool wasCharging_ = false;
};
