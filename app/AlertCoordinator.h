#pragma once

#include "battery/AlertSound.h"
#include "battery/BatteryAlert.h"
#include "charging/ChargingTypes.h"
#include "devices/BluetoothDevice.h"

#include <QtCore/QObject>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace devices {
class BluetoothDeviceService;
class MenuBarDevicePinsManager;
} // namespace devices
namespace battery {
class AlertManager;
class BatteryService;
class SoundPlayer;
class SoundRegistry;
} // namespace battery
namespace charging {
class ChargingService;
} // namespace charging
namespace foundation {
class LogManager;
} // namespace foundation
namespace platform {
class UserDefaults;
} // namespace platform

namespace app {

class AlertPresentation;
struct SystemNotificationRequest;

// The application's reaction to changes of the Mac's battery, its power source and the external
// devices: it asks the alert manager whether an alert is due and carries it out in a fixed order (log
// line, fired-threshold bookkeeping, sound, toast with glow, system notification, dismissal of the
// system's own notification). Main thread only; every reference must outlive it.
class AlertCoordinator final : public QObject {
    Q_OBJECT
public:
    // Shown on a toast while the remaining time is not known.
    static QString calculatingText() { return QStringLiteral("Calculating…"); }

    struct Services {
        battery::BatteryService& battery;
        battery::AlertManager& alertManager;
        devices::BluetoothDeviceService& bluetoothService;
        devices::MenuBarDevicePinsManager& devicePins;
        charging::ChargingService& charging;
        const battery::SoundRegistry& sounds;
        battery::SoundPlayer& soundPlayer;
        platform::UserDefaults& defaults;
        foundation::LogManager& log;
        AlertPresentation& presentation;
        // Refreshes the status-item image.
        std::function<void()> updateMenuBarIcon;
    };

    explicit AlertCoordinator(Services services, QObject* parent = nullptr);

    // The plugged-in state last seen; copied from the battery service when the menu-bar label appears.
    bool wasCharging() const { return wasCharging_; }
    void setWasCharging(bool charging) { wasCharging_ = charging; }

    void handleBatteryChange(std::int64_t level);
    void handlePowerSourceChange(bool isPluggedIn);
    void handleTimeRemainingChange(bool showTimeInMenuBar, bool showTimeAndPercentInMenuBar);
    void checkDeviceAlerts(const std::vector<devices::BluetoothDevice>& devices);
    // Fires the one low-battery alert whose threshold the level passed while nothing watched.
    void wakeCatchUpAlerts(const QString& reason);

    // actualLevel: the level to show and to mark thresholds from, for a catch-up; none for a crossing.
    void triggerAlert(const battery::BatteryAlert& alert, std::optional<std::int64_t> actualLevel = std::nullopt);
    void triggerPowerSourceAlert(bool isPluggedIn);
    void triggerDeviceAlert(const battery::BatteryAlert& alert, const devices::BluetoothDevice& device);
    // The toast of a charge-control notice, unless the user switched the alerts off.
    void showChargingNotification(charging::NotificationKind kind);

    // The system notifications of the alerts, as pure functions of their inputs.
    static SystemNotificationRequest alertNotification(const battery::BatteryAlert& alert,
                                                       std::optional<std::int64_t> actualLevel);
    static SystemNotificationRequest powerSourceNotification(bool isPluggedIn);
    static SystemNotificationRequest deviceAlertNotification(const battery::BatteryAlert& alert,
                                                             const devices::BluetoothDevice& device);

private:
    battery::AlertSound resolveSound(const QString& filename) const;

    Services services_;
    bool wasCharging_ = false;
};

} // namespace app
