/*
 * Presents battery and device toasts one at a time. A request made while isShowing_ is set is
 * stored as a closure that repeats it; otherwise it may flash the glow, then gets a fresh panel,
 * manager and view. The automatic exit goes out through the manager and comes back as the view's
 * dismissal callback, which reaches closeToastPanel(). That clears the state and, after a short
 * gap, lets the first waiting request run again. A toast that ended without clearing isShowing_
 * would leave later requests waiting in the queue.
 */
#include "ui/overlays/OverlayWindow.h"

#include "ui/overlays/OverlaySettingKeys.h"

#include "platform/UserDefaults.h"
#include "ui/kit/SystemColor.h"
#include "ui/overlays/DeviceToast.h"
#include "ui/overlays/GlowWindow.h"
#include "ui/overlays/OverlayContext.h"
#include "ui/overlays/Toast.h"
#include "ui/overlays/ToastManager.h"
#include "ui/overlays/ToastPanel.h"

#include <QtCore/QPointer>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

#include <algorithm>
#include <memory>

using namespace kit;
using namespace battery;
using namespace devices;

namespace overlays {

namespace {

// Both limits are exclusive: without an alert and off the charger, level 5 can be centred but does
// not glow, while level 4 can do both.
constexpr std::int64_t kGlowBelowLevel = 5;
constexpr std::int64_t kCenterBelowLevel = 6;

// Accepts null, because callers pass on what a QPointer still holds, and the panel may already be
// gone.
void closeAndRelease(ToastPanel* panel)
{
    if (!panel) return;
    panel->close();
    // The view may be inside one of its own callbacks (its dismissal) right now.
    panel->deleteLater();
}

} // namespace

OverlayWindow::OverlayWindow(const OverlayContext& context, Views views)
    : context_(context), glow_(context), views_(std::move(views))
{
    // Only empty factories are filled, so a caller can replace one and keep the others. The
    // defaults capture this, which stays valid because the class cannot be copied.
    if (!views_.makeToast)
        views_.makeToast = [this](const ToastContent& content, ToastManager& manager, std::function<void()> onDismiss) {
            return static_cast<QWidget*>(new Toast(context_, content, manager, std::move(onDismiss)));
        };
    if (!views_.makeDeviceToast)
        views_.makeDeviceToast = [this](const DeviceToastContent& content, ToastManager& manager,
                                        std::function<void()> onDismiss) {
            return static_cast<QWidget*>(new DeviceToast(context_, content, manager, std::move(onDismiss)));
        };
    if (!views_.showScreenGlow) views_.showScreenGlow = [this](const QColor& color) { glow_.showScreenGlow(color); };
}

OverlayWindow::~OverlayWindow()
{
    closeAll();
}

// Marks the start of a presentation.
void OverlayWindow::beginPresentation()
{
    // Set before the panel and view are made, so a request arriving while they are being built is
    // queued instead of starting a second toast.
    isShowing_ = true;
    autoDismissWorkItem_.cancel();
}

// Shared by both kinds of toast once the panel's content is known: replaces the toast on screen, shows
// the new panel and arms the automatic exit.
void OverlayWindow::presentPanel(ToastPanel* panel, bool centered, bool keepUntilDismissed)
{
    panel->place(QGuiApplication::primaryScreen(), centered);
    // New, and always on top, so it is mapped in front without raising (which would ask for activation).
    panel->show();
    currentPanel_ = panel;
    isExitRequested_ = false;
    // The delay counts from the showing, not from the request. With keepUntilDismissed no timer is
    // armed: the toast stays, and the queue waits behind it, until something else ends it.
    if (!keepUntilDismissed)
        autoDismissWorkItem_ = context_.scheduler.schedule(kAutoDismissDelay, [this] { requestExit(); });
}

// A fresh panel and manager, after the toast on screen (if any) was told to leave.
std::pair<ToastPanel*, ToastManager*> OverlayWindow::freshPanel()
{
    if (currentPanel_) dismissCurrentToast();
    auto* panel = new ToastPanel();
    // The manager lives as long as the panel that shows its toast.
    auto* manager = new ToastManager(panel);
    currentManager_ = manager;
    return {panel, manager};
}

// The view's onDismiss: holds its panel and the presenter weakly.
std::function<void()> OverlayWindow::dismissalCallback(ToastPanel* panel)
{
    // The expiry test has to come first: once the presenter is gone, this dangles, and only the
    // panel, tracked by its own QPointer, may still be touched.
    return [this, alive = std::weak_ptr<int>(alive_), weak = QPointer<ToastPanel>(panel)] {
        if (alive.expired()) {
            closeAndRelease(weak.data());
            return;
        }
        closeToastPanel(weak.data());
    };
}

QColor OverlayWindow::platformColor(AlertColor color)
{
    // The dark variants are used whatever the system's appearance. A value outside the enumerators
    // falls out of the switch and gives red.
    switch (color) {
    case AlertColor::red:
        return systemColor(SystemColor::red, ColorScheme::dark);
    case AlertColor::orange:
        return systemColor(SystemColor::orange, ColorScheme::dark);
    case AlertColor::yellow:
        return systemColor(SystemColor::yellow, ColorScheme::dark);
    case AlertColor::green:
        return systemColor(SystemColor::green, ColorScheme::dark);
    }
    return systemColor(SystemColor::red, ColorScheme::dark);
}

void OverlayWindow::showToast(std::optional<BatteryAlert> alert, std::int64_t level, bool isCharging,
                              std::optional<AlertType> alertType, std::optional<QString> customTitle,
                              std::optional<QString> customSubtitle, std::optional<SymbolName> customIcon,
                              std::optional<QColor> customIconTint, bool useHollowBorder,
                              std::optional<QString> timeRemaining)
{
    ToastContent content;
    content.alert = std::move(alert);
    content.level = level;
    content.isCharging = isCharging;
    content.alertType = alertType;
    content.customTitle = std::move(customTitle);
    content.customSubtitle = std::move(customSubtitle);
    content.customIcon = std::move(customIcon);
    content.customIconTint = customIconTint;
    content.useHollowBorder = useHollowBorder;
    content.timeRemaining = std::move(timeRemaining);
    showToast(content);
}

void OverlayWindow::showToast(const ToastContent& request)
{
    // The closure holds its own copy of the request and calls this method again, so the centring
    // setting and the locale are read when the toast is finally shown, not when it was asked for.
    if (isShowing_) {
        enqueuePendingToast(
            request.customTitle ? kNoticePriority : kAlertPriority, [this, request] { showToast(request); },
            request.alert.has_value());
        return;
    }
    beginPresentation();
    const bool centerAtCritical = kShowCenteredToastAtCritical.readFrom(context_.defaults);

    // An alert alone decides about its glow: with showGlow off there is no flash, even at level 2.
    // The level rule applies only to requests without an alert.
    if (request.alert && request.alert->showGlow)
        views_.showScreenGlow(platformColor(request.alert->color));
    else if (!request.alert && request.level < kGlowBelowLevel && !request.isCharging)
        views_.showScreenGlow(systemColor(SystemColor::red, ColorScheme::dark));

    auto [panel, manager] = freshPanel();
    ToastContent content = request;
    content.isCentered = shouldCenterToast(request.alert, request.level, request.isCharging, centerAtCritical);
    // The panel is made before its view because the dismissal callback has to name the panel it
    // will close.
    QWidget* view = views_.makeToast(content, *manager, dismissalCallback(panel));
    if (view && context_.locale) view->setLocale(context_.locale());
    // The battery toast carries the room for its motion itself.
    panel->setView(view, QMargins());
    presentPanel(panel, content.isCentered, request.alert && request.alert->keepUntilDismissed);
}

void OverlayWindow::showDeviceToast(const BatteryAlert& alert, const BluetoothDevice& device,
                                    std::optional<std::int64_t> displayPercent)
{
    // The closure copies the alert and the device, since the caller's references may be gone by
    // the time it runs.
    if (isShowing_) {
        enqueuePendingToast(
            kAlertPriority, [this, alert, device, displayPercent] { showDeviceToast(alert, device, displayPercent); },
            true);
        return;
    }
    beginPresentation();
    if (alert.showGlow) views_.showScreenGlow(platformColor(alert.color));

    auto [panel, manager] = freshPanel();
    DeviceToastContent content;
    content.device = device;
    // With no displayPercent and a lowest known percentage of 12, the toast shows 12.
    content.displayPercent = displayPercent.value_or(device.lowestPercent().value_or(alert.percentage));
    content.alertType = alert.type;
    content.alertColor = platformColor(alert.color);
    content.isCentered = alert.position == AlertPosition::center;
    // Unlike the battery toast, the device toast follows the application's locale.
    panel->setView(views_.makeDeviceToast(content, *manager, dismissalCallback(panel)), ToastPanel::kViewMargins);
    presentPanel(panel, content.isCentered, alert.keepUntilDismissed);
}

void OverlayWindow::enqueuePendingToast(std::int64_t priority, std::function<void()> present, bool carriesAlert)
{
    auto& queue = pendingToasts_;
    if (queue.size() >= kQueueCapacity) {
        // The lowest priority, the newest of those on a tie.
        const auto victim = std::min_element(queue.begin(), queue.end(), [](const auto& a, const auto& b) {
            return a.priority != b.priority ? a.priority < b.priority : a.sequence > b.sequence;
        });
        // A battery alert is never pushed out for a lesser notice; the notice is the one that goes.
        if (victim->carriesAlert && !carriesAlert) return;
        // With queued priorities 10, 10, 10, 5, 5 the later 5 goes, even if the newcomer is a 5
        // too. When all five carry alerts at priority 10, a new alert takes the place of the
        // latest one.
        queue.erase(victim);
    }
    ++pendingSequence_;
    queue.push_back(
        PendingToast{priority, pendingSequence_, context_.scheduler.elapsed(), std::move(present), carriesAlert});
    // Keeps the next toast at the front. Entries with priority 5 (sequence 1), 10 (sequence 2) and
    // 10 (sequence 3) end up in the sequence order 2, 3, 1.
    std::stable_sort(queue.begin(), queue.end(), [](const PendingToast& a, const PendingToast& b) {
        return a.priority != b.priority ? a.priority > b.priority : a.sequence < b.sequence;
    });
}

void OverlayWindow::presentNextPendingToast()
{
    // Another toast may have started during the gap. The queue then stays untouched, and closing
    // that toast schedules a new try.
    if (isShowing_) return;
    // At 100 s the cutoff is 40 s: an entry queued at 40 s is kept, one queued at 39 s is dropped.
    // Age is checked only here, so a stale entry holds one of the five places until then.
    const platform::Duration cutoff = context_.scheduler.elapsed() - kMaximumWait;
    std::erase_if(pendingToasts_, [cutoff](const PendingToast& entry) { return entry.enqueuedAt < cutoff; });
    if (pendingToasts_.empty()) return;
    // Moved out and erased before it runs, because present() may queue a toast itself, which would
    // invalidate a reference into the vector.
    PendingToast next = std::move(pendingToasts_.front());
    pendingToasts_.erase(pendingToasts_.begin());
    next.present();
}

void OverlayWindow::schedulePresentNext()
{
    if (pendingToasts_.empty()) return;
    // Dropping the handles that have run keeps the list from growing with every toast shown.
    std::erase_if(followUps_, [](const platform::TimerHandle& handle) { return !handle.isActive(); });
    followUps_.push_back(context_.scheduler.schedule(kNextToastGap, [this] { presentNextPendingToast(); }));
}

// Leaves the panel current: the toast ends only when the view's callback reaches
// closeToastPanel().
void OverlayWindow::requestExit()
{
    if (isExitRequested_ || !currentManager_) return;
    isExitRequested_ = true;
    autoDismissWorkItem_.cancel();
    ToastManager& manager = *currentManager_;
    if (manager.hasTriggeredExit) return;
    // Set before setShouldExit(), so code reacting to that call at once already sees the exit as
    // triggered.
    manager.hasTriggeredExit = true;
    manager.setShouldExit(true);
}

void OverlayWindow::dismissCurrentToast()
{
    autoDismissWorkItem_.cancel();
    // Both pointers are emptied before the view is told to leave. A dismissal callback that runs
    // at once then finds its panel no longer current, and closeToastPanel() closes just that panel
    // without ending the presentation in progress.
    QPointer<ToastPanel> panel = std::exchange(currentPanel_, nullptr);
    QPointer<ToastManager> manager = std::exchange(currentManager_, nullptr);
    isExitRequested_ = false;
    if (manager && !manager->hasTriggeredExit) {
        manager->hasTriggeredExit = true;
        manager->setShouldExit(true);
    }
    closeAndRelease(panel.data());
}

void OverlayWindow::closeToastPanel(ToastPanel* panel)
{
    // A late callback from a replaced toast may close only its own panel; going further would end
    // the toast now on screen. Null does go further and counts as the current toast.
    if (panel && panel != currentPanel_.data()) {
        closeAndRelease(panel);
        return;
    }
    closeAndRelease(currentPanel_.data());
    currentPanel_ = nullptr;
    currentManager_ = nullptr;
    isExitRequested_ = false;
    isShowing_ = false;
    // A task left behind would find no manager and do nothing; cancelling it keeps the idle presenter
    // without a timer.
    autoDismissWorkItem_.cancel();
    schedulePresentNext();
}

bool OverlayWindow::shouldCenterToast(const std::optional<BatteryAlert>& alert, std::int64_t level, bool isCharging,
                                      bool centerAtCritical)
{
    // An alert's own position overrides the setting and the level: one placed elsewhere is not
    // centred at level 2, even with the setting on.
    if (alert) return alert->position == AlertPosition::center;
    return centerAtCritical && !isCharging && level < kCenterBelowLevel;
}

void OverlayWindow::closeAll()
{
    autoDismissWorkItem_.cancel();
    followUps_.clear();
    pendingToasts_.clear();
    // Deleted directly, because deleteLater() needs a further turn of the event loop, which may
    // not come at the process's end. The manager goes with its panel.
    delete currentPanel_.data();
    currentPanel_ = nullptr;
    currentManager_ = nullptr;
    isExitRequested_ = false;
    isShowing_ = false;
}

ToastPanel* OverlayWindow::currentPanel() const
{
    return currentPanel_.data();
}

ToastManager* OverlayWindow::currentManager() const
{
    return currentManager_.data();
}

} // namespace overlays
