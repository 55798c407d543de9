#pragma once

#include "battery/BatteryAlert.h"
#include "devices/BluetoothDevice.h"

#include <QtCore/QString>
#include <QtGui/QColor>

#include <cstdint>
#include <optional>

namespace app {

// One on-screen toast: the alert it shows (none for a power-source change) and what it says.
struct ToastRequest {
    std::optional<battery::BatteryAlert> alert;
    std::int64_t level = 0;
    bool isCharging = false;
    std::optional<battery::AlertType> alertType;
    std::optional<QString> customTitle;
    std::optional<QString> customSubtitle;
    std::optional<QString> customSymbolName;
    std::optional<QColor> customSymbolTint;
    bool hollowBorder = false;
    std::optional<QString> timeText;

    bool operator==(const ToastRequest&) const = default;
};

// One system notification, shown at once and without sound; a later one with the same identifier
// replaces it.
struct SystemNotificationRequest {
    QString identifier;
    QString title;
    QString body;

    bool operator==(const SystemNotificationRequest&) const = default;
};

// Where a fired alert becomes visible: the toasts and glow, the monitor that closes the system's own
// battery notifications, and the system's notification centre. Main thread only.
class AlertPresentation {
public:
    virtual ~AlertPresentation() = default;

    // Shows the toast at once, or queues it behind one that is showing.
    virtual void showToast(const ToastRequest& toast) = 0;
    virtual void showDeviceToast(const battery::BatteryAlert& alert, const devices::BluetoothDevice& device,
                                 std::optional<std::int64_t> displayPercent) = 0;
    // Runs the monitor while the user asked for it, the level is below 13 % and the Mac is on battery;
    // stops it otherwise.
    virtual void startBatteryNotificationMonitor(std::int64_t level, bool isCharging) = 0;
    // One scan that closes a system battery notification it finds.
    virtual void scanAndDismissBatteryAlert(const QString& reason, bool detail) = 0;
    virtual void postNotification(const SystemNotificationRequest& notification) = 0;
    // The developer tools' Accessibility tools: the verbose battery scan, and closing every notification shown
    // (after the user confirmed it). A presentation without Notification Center does nothing.
    virtual void debugDismissBatteryNotification() {}
    virtual void dismissAllNotifications(const QString& reason) { static_cast<void>(reason); }
};

// For an application built without a presentation of its own (headless runs, tests of the services): fired alerts
// are heard (their sound) and logged, and shown nowhere.
class SilentAlertPresentation final : public AlertPresentation {
public:
    void showToast(const ToastRequest&) override {}
    void showDeviceToast(const battery::BatteryAlert&, const devices::BluetoothDevice&,
                         std::optional<std::int64_t>) override
    {
    }
    void startBatteryNotificationMonitor(std::int64_t, bool) override {}
    void scanAndDismissBatteryAlert(const QString&, bool) override {}
    void postNotification(const SystemNotificationRequest&) override {}
};

} // namespace app
