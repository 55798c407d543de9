#pragma once

#include "app/AlertPresentation.h"
#include "ui/overlays/OverlayContext.h"
#include "ui/overlays/OverlayWindow.h"
#include "ui/overlays/ToastContent.h"

#include <functional>
#include <memory>

namespace overlays {
class BatteryNotificationMonitor;
} // namespace overlays
namespace foundation {
class LocalizationManager;
class LogManager;
} // namespace foundation
namespace platform {
class Platform;
} // namespace platform

namespace app {

// The shell's presentation of fired alerts on this machine: toasts and the glow through the toast presenter,
// the monitor that closes the system's own battery notifications, and system notifications through the
// platform's notification centre (without sound; a later one with the same identifier replaces the earlier).
//
// It owns the overlays' context (time, the standard defaults, the log, the in-app language's locale) and the toast
// presenter made over it, which closes what it shows when it goes. One per process; main thread only; the references
// outlive it.
class OverlayAlertPresentation final : public AlertPresentation {
public:
    // `views` builds what the presenter shows; empty members take the real views.
    OverlayAlertPresentation(platform::Platform& platform, foundation::LogManager& log,
                             const foundation::LocalizationManager* localization,
                             overlays::OverlayWindow::Views views = {});
    ~OverlayAlertPresentation() override;
    OverlayAlertPresentation(const OverlayAlertPresentation&) = delete;
    OverlayAlertPresentation& operator=(const OverlayAlertPresentation&) = delete;

    // The presenter's arguments for a request.
    static overlays::ToastContent toastContent(const ToastRequest& request);

    overlays::BatteryNotificationMonitor& monitor() { return *monitor_; }
    // The toast presenter, also for the settings' previews.
    overlays::OverlayWindow& overlays() { return *overlays_; }
    const overlays::OverlayContext& overlayContext() const { return context_; }

    // Interface: AlertPresentation
    void showToast(const ToastRequest& toast) override;
    void showDeviceToast(const battery::BatteryAlert& alert, const devices::BluetoothDevice& device,
                         std::optional<std::int64_t> displayPercent) override;
    void startBatteryNotificationMonitor(std::int64_t level, bool isCharging) override;
    void scanAndDismissBatteryAlert(const QString& reason, bool detail) override;
    void debugDismissBatteryNotification() override;
    void dismissAllNotifications(const QString& reason) override;
    void postNotification(const SystemNotificationRequest& notification) override;

private:
    platform::Platform& platform_;
    overlays::OverlayContext context_;
    std::unique_ptr<overlays::OverlayWindow> overlays_;
    std::unique_ptr<overlays::BatteryNotificationMonitor> monitor_;
};

} // namespace app
