#pragma once

#include "battery/BatteryAlert.h"
#include "devices/BluetoothDevice.h"
#include "platform/Scheduler.h"
#include "ui/kit/SymbolName.h"
#include "ui/overlays/GlowWindow.h"
#include "ui/overlays/ToastContent.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtGui/QColor>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace overlays {

struct OverlayContext;
class ToastManager;
class ToastPanel;

// The toast presenter: one toast on screen at a time, each in a fresh ToastPanel with a fresh ToastManager;
// requests that arrive meanwhile wait in a queue of at most five, by priority and then age, and are dropped
// when they waited more than 60 s. Battery toasts and device toasts share the state and the queue.
//
// The application has one, made by its alert presentation and handed to what shows toasts; it owns the screen-edge
// glow its toasts flash. Main thread only; time and settings come from the context, which outlives the presenter.
// What it shows goes with it. It logs nothing and never reports a failure to its callers.
class OverlayWindow {
public:
    struct PendingToast {
        std::int64_t priority = 0;
        std::int64_t sequence = 0;
        platform::Duration enqueuedAt{0}; // the scheduler's monotonic clock
        std::function<void()> present;    // repeats the queued request
        // The request shows a battery alert: a full queue never drops it for a lesser notice.
        bool carriesAlert = false;
    };

    // How the presenter builds what it shows. The real views by default (empty members); replaceable so the queue
    // and the handshake can be exercised without the views' pixels.
    struct Views {
        std::function<QWidget*(const ToastContent&, ToastManager&, std::function<void()> onDismiss)> makeToast;
        std::function<QWidget*(const DeviceToastContent&, ToastManager&, std::function<void()> onDismiss)>
            makeDeviceToast;
        std::function<void(const QColor&)> showScreenGlow;
    };

    explicit OverlayWindow(const OverlayContext& context, Views views = {});
    // Closes what is on screen, as closeAll() does.
    ~OverlayWindow();
    OverlayWindow(const OverlayWindow&) = delete;
    OverlayWindow& operator=(const OverlayWindow&) = delete;

    static constexpr std::int64_t kAlertPriority = 10;
    static constexpr std::int64_t kNoticePriority = 5;
    static constexpr std::size_t kQueueCapacity = 5;
    static constexpr platform::Duration kNextToastGap{350};
    static constexpr platform::Duration kAutoDismissDelay{3000};
    static constexpr platform::Duration kMaximumWait{60'000};

    // Shows the toast at once or queues it behind the one on screen. Priority 10, or 5 with a custom title.
    void showToast(std::optional<battery::BatteryAlert> alert, std::int64_t level, bool isCharging,
                   std::optional<battery::AlertType> alertType, std::optional<QString> customTitle,
                   std::optional<QString> customSubtitle, std::optional<kit::SymbolName> customIcon,
                   std::optional<QColor> customIconTint, bool useHollowBorder, std::optional<QString> timeRemaining);
    // The same with the arguments in one value; its isCentered is decided here and ignored.
    void showToast(const ToastContent& content);
    // A device's battery alert: always priority 10; glow and placement from the alert alone. The number shown
    // is displayPercent, else the device's lowest known percentage, else the alert's threshold.
    void showDeviceToast(const battery::BatteryAlert& alert, const devices::BluetoothDevice& device,
                         std::optional<std::int64_t> displayPercent);

    // The queue and the end of a toast.
    void enqueuePendingToast(std::int64_t priority, std::function<void()> present, bool carriesAlert = false);
    void presentNextPendingToast();
    void schedulePresentNext();
    // Asks the current toast's view to leave (once); the panel closes when the view calls back.
    void requestExit();
    // Removes the current toast at once, telling its view to leave.
    void dismissCurrentToast();
    // The end of a toast: `panel` is the one that ended, or null when it is already gone.
    void closeToastPanel(ToastPanel* panel);
    static bool shouldCenterToast(const std::optional<battery::BatteryAlert>& alert, std::int64_t level,
                                  bool isCharging, bool centerAtCritical);

    // The standard colour an alert colour is shown in.
    static QColor platformColor(battery::AlertColor color);

    // Closes what is on screen and forgets the queue and every timer, as the process's end does. The sequence
    // counter keeps counting.
    void closeAll();

    // The glow the real views flash (also for the settings' previews).
    GlowWindow& glow() { return glow_; }

    // The state, for the shell and for tests.
    bool isShowing() const { return isShowing_; }
    ToastPanel* currentPanel() const;
    ToastManager* currentManager() const;
    bool isExitRequested() const { return isExitRequested_; }
    bool isAutoDismissPending() const { return autoDismissWorkItem_.isActive(); }
    const std::vector<PendingToast>& pendingToasts() const { return pendingToasts_; }
    std::int64_t pendingSequence() const { return pendingSequence_; }

private:
    void beginPresentation();
    void presentPanel(ToastPanel* panel, bool centered, bool keepUntilDismissed);
    std::pair<ToastPanel*, ToastManager*> freshPanel();
    std::function<void()> dismissalCallback(ToastPanel* panel);

    const OverlayContext& context_;
    GlowWindow glow_;
    Views views_;
    bool isShowing_ = false;
    // Held strongly; closed panels that are no longer current are deleted once control returns to the loop.
    QPointer<ToastPanel> currentPanel_;
    QPointer<ToastManager> currentManager_;
    platform::TimerHandle autoDismissWorkItem_;
    bool isExitRequested_ = false;
    std::vector<PendingToast> pendingToasts_;
    std::int64_t pendingSequence_ = 0;
    // The 0.35 s follow-ups: not cancellable one by one, so every one scheduled is kept until it ran.
    std::vector<platform::TimerHandle> followUps_;
    // Lets the views' dismissals, which may come after the presenter went, find it gone.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace overlays
