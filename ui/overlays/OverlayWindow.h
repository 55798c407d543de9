#pragma once

#include "battery/BatteryAlert.h"
#include "devices/BluetoothDevice.h"
#include "platform/Scheduler.h"
#include "ui/kit/SymbolName.h"
#include "ui/overlays/ToastContent.h"

#include <QtCore/QString>
#include <QtGui/QColor>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QWidget;
class ToastManager;
class ToastPanel;

// The toast presenter: one toast on screen at a time, each in a fresh ToastPanel with a fresh ToastManager;
// requests that arrive meanwhile wait in a queue of at most five, by priority and then age, and are dropped
// when they waited more than 60 s. Battery toasts and device toasts share the state and the queue.
//
// A type without instances: its state is process-wide and touched on the main thread only. Time comes from
// the installed OverlayContext; with none installed nothing is shown or queued. It logs nothing and never
// reports a failure to its callers.
class OverlayWindow {
public:
    OverlayWindow() = delete;

    struct PendingToast {
        std::int64_t priority = 0;
        std::int64_t sequence = 0;
        platform::Duration enqueuedAt{0}; // the scheduler's monotonic clock
        std::function<void()> present;    // repeats the queued request
        // The request shows a battery alert: a full queue never drops it for a lesser notice.
        bool carriesAlert = false;
    };

    // How the presenter builds what it shows. The real views by default; replaceable so the queue and the
    // handshake can be exercised without the views' pixels.
    struct Views {
        std::function<QWidget*(const ToastContent&, ToastManager&, std::function<void()> onDismiss)> makeToast;
        std::function<QWidget*(const DeviceToastContent&, ToastManager&, std::function<void()> onDismiss)>
            makeDeviceToast;
        std::function<void(const QColor&)> showScreenGlow;
    };
    // Installs `views` (empty members fall back to the real ones) and answers what was installed before.
    static Views installViews(Views views);

    static constexpr std::int64_t kAlertPriority = 10;
    static constexpr std::int64_t kNoticePriority = 5;
    static constexpr std::size_t kQueueCapacity = 5;
    static constexpr platform::Duration kNextToastGap{350};
    static constexpr platform::Duration kAutoDismissDelay{3000};
    static constexpr platform::Duration kMaximumWait{60'000};

    // Shows the toast at once or queues it behind the one on screen. Priority 10, or 5 with a custom title.
    static void showToast(std::optional<BatteryAlert> alert, std::int64_t level, bool isCharging,
                          std::optional<AlertType> alertType, std::optional<QString> customTitle,
                          std::optional<QString> customSubtitle, std::optional<SymbolName> customIcon,
                          std::optional<QColor> customIconTint, bool useHollowBorder,
                          std::optional<QString> timeRemaining);
    // The same with the arguments in one value; its isCentered is decided here and ignored.
    static void showToast(const ToastContent& content);
    // A device's battery alert: always priority 10; glow and placement from the alert alone. The number shown
    // is displayPercent, else the device's lowest known percentage, else the alert's threshold.
    static void showDeviceToast(const BatteryAlert& alert, const BluetoothDevice& device,
                                std::optional<std::int64_t> displayPercent);

    // The queue and the end of a toast.
    static void enqueuePendingToast(std::int64_t priority, std::function<void()> present, bool carriesAlert = false);
    static void presentNextPendingToast();
    static void schedulePresentNext();
    // Asks the current toast's view to leave (once); the panel closes when the view calls back.
    static void requestExit();
    // Removes the current toast at once, telling its view to leave.
    static void dismissCurrentToast();
    // The end of a toast: `panel` is the one that ended, or null when it is already gone.
    static void closeToastPanel(ToastPanel* panel);
    static bool shouldCenterToast(const std::optional<BatteryAlert>& alert, std::int64_t level, bool isCharging,
                                  bool centerAtCritical);

    // The standard colour an alert colour is shown in.
    static QColor platformColor(AlertColor color);

    // Closes what is on screen and forgets the queue and every timer, as the process's end does. The sequence
    // counter keeps counting.
    static void closeAll();

    // The state, for the shell and for tests.
    static bool isShowing();
    static ToastPanel* currentPanel();
    static ToastManager* currentManager();
    static bool isExitRequested();
    static bool isAutoDismissPending();
    static const std::vector<PendingToast>& pendingToasts();
    static std::int64_t pendingSequence();
};
