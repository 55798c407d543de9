#include "ui/overlays/OverlayWindow.h"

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

namespace {

constexpr std::int64_t kGlowBelowLevel = 5;
constexpr std::int64_t kCenterBelowLevel = 6;
constexpr const char* kCenterAtCriticalKey = "showCenteredToastAtCritical";

// The presenter's process-wide state; main thread only.
struct Presenter {
    bool isShowing = false;
    // Held strongly; closed panels that are no longer current are deleted once control returns to the loop.
    QPointer<ToastPanel> currentPanel;
    QPointer<ToastManager> currentManager;
    platform::TimerHandle autoDismissWorkItem;
    bool isExitRequested = false;
    std::vector<OverlayWindow::PendingToast> pendingToasts;
    std::int64_t pendingSequence = 0;
    // The 0.35 s follow-ups: not cancellable one by one, so every one scheduled is kept until it ran.
    std::vector<platform::TimerHandle> followUps;
    OverlayWindow::Views views;
};

Presenter& state()
{
    static Presenter presenter;
    return presenter;
}

OverlayWindow::Views realViews()
{
    OverlayWindow::Views views;
    views.makeToast = [](const ToastContent& content, ToastManager& manager, std::function<void()> onDismiss) {
        return static_cast<QWidget*>(new Toast(content, manager, std::move(onDismiss)));
    };
    views.makeDeviceToast = [](const DeviceToastContent& content, ToastManager& manager,
                               std::function<void()> onDismiss) {
        return static_cast<QWidget*>(new DeviceToast(content, manager, std::move(onDismiss)));
    };
    views.showScreenGlow = [](const QColor& color) { GlowWindow::showScreenGlow(color); };
    return views;
}

const OverlayWindow::Views& views()
{
    Presenter& s = state();
    if (!s.views.makeToast || !s.views.makeDeviceToast || !s.views.showScreenGlow) {
        const OverlayWindow::Views real = realViews();
        if (!s.views.makeToast) s.views.makeToast = real.makeToast;
        if (!s.views.makeDeviceToast) s.views.makeDeviceToast = real.makeDeviceToast;
        if (!s.views.showScreenGlow) s.views.showScreenGlow = real.showScreenGlow;
    }
    return s.views;
}

void closeAndRelease(ToastPanel* panel)
{
    if (!panel) return;
    panel->close();
    // The view may be inside one of its own callbacks (its dismissal) right now.
    panel->deleteLater();
}

// Marks the start of a presentation; false when no context is installed (nothing can be timed or shown).
bool beginPresentation()
{
    if (!OverlayContext::current()) return false;
    Presenter& s = state();
    s.isShowing = true;
    s.autoDismissWorkItem.cancel();
    return true;
}

// Shared by both kinds of toast once the panel's content is known: replaces the toast on screen, shows
// the new panel and arms the automatic exit.
void presentPanel(ToastPanel* panel, bool centered, bool keepUntilDismissed)
{
    Presenter& s = state();
    panel->place(QGuiApplication::primaryScreen(), centered);
    // New, and always on top, so it is mapped in front without raising (which would ask for activation).
    panel->show();
    s.currentPanel = panel;
    s.isExitRequested = false;
    if (!keepUntilDismissed)
        s.autoDismissWorkItem = OverlayContext::current()->scheduler.schedule(OverlayWindow::kAutoDismissDelay,
                                                                              [] { OverlayWindow::requestExit(); });
}

// A fresh panel and manager, after the toast on screen (if any) was told to leave.
std::pair<ToastPanel*, ToastManager*> freshPanel()
{
    Presenter& s = state();
    if (s.currentPanel) OverlayWindow::dismissCurrentToast();
    auto* panel = new ToastPanel();
    // The manager lives as long as the panel that shows its toast.
    auto* manager = new ToastManager(panel);
    s.currentManager = manager;
    return {panel, manager};
}

// The view's onDismiss: holds its panel weakly.
std::function<void()> dismissalCallback(ToastPanel* panel)
{
    return [weak = QPointer<ToastPanel>(panel)] { OverlayWindow::closeToastPanel(weak.data()); };
}

} // namespace

OverlayWindow::Views OverlayWindow::installViews(Views installed)
{
    return std::exchange(state().views, std::move(installed));
}

QColor OverlayWindow::platformColor(AlertColor color)
{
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
    Presenter& s = state();
    if (s.isShowing) {
        enqueuePendingToast(
            request.customTitle ? kNoticePriority : kAlertPriority, [request] { OverlayWindow::showToast(request); },
            request.alert.has_value());
        return;
    }
    if (!beginPresentation()) return;
    const OverlayContext& context = *OverlayContext::current();
    const bool centerAtCritical = context.defaults.boolForKey(QString::fromLatin1(kCenterAtCriticalKey));

    if (request.alert && request.alert->showGlow)
        views().showScreenGlow(platformColor(request.alert->color));
    else if (!request.alert && request.level < kGlowBelowLevel && !request.isCharging)
        views().showScreenGlow(systemColor(SystemColor::red, ColorScheme::dark));

    auto [panel, manager] = freshPanel();
    ToastContent content = request;
    content.isCentered = shouldCenterToast(request.alert, request.level, request.isCharging, centerAtCritical);
    QWidget* view = views().makeToast(content, *manager, dismissalCallback(panel));
    if (view && context.locale) view->setLocale(context.locale());
    // The battery toast carries the room for its motion itself.
    panel->setView(view, QMargins());
    presentPanel(panel, content.isCentered, request.alert && request.alert->keepUntilDismissed);
}

void OverlayWindow::showDeviceToast(const BatteryAlert& alert, const BluetoothDevice& device,
                                    std::optional<std::int64_t> displayPercent)
{
    Presenter& s = state();
    if (s.isShowing) {
        enqueuePendingToast(
            kAlertPriority,
            [alert, device, displayPercent] { OverlayWindow::showDeviceToast(alert, device, displayPercent); }, true);
        return;
    }
    if (!beginPresentation()) return;
    if (alert.showGlow) views().showScreenGlow(platformColor(alert.color));

    auto [panel, manager] = freshPanel();
    DeviceToastContent content;
    content.device = device;
    content.displayPercent = displayPercent.value_or(device.lowestPercent().value_or(alert.percentage));
    content.alertType = alert.type;
    content.alertColor = platformColor(alert.color);
    content.isCentered = alert.position == AlertPosition::center;
    // Unlike the battery toast, the device toast follows the application's locale.
    panel->setView(views().makeDeviceToast(content, *manager, dismissalCallback(panel)), ToastPanel::kViewMargins);
    presentPanel(panel, content.isCentered, alert.keepUntilDismissed);
}

void OverlayWindow::enqueuePendingToast(std::int64_t priority, std::function<void()> present, bool carriesAlert)
{
    const OverlayContext* context = OverlayContext::current();
    if (!context) return;
    Presenter& s = state();
    auto& queue = s.pendingToasts;
    if (queue.size() >= kQueueCapacity) {
        // The lowest priority, the newest of those on a tie.
        const auto victim = std::min_element(queue.begin(), queue.end(), [](const auto& a, const auto& b) {
            return a.priority != b.priority ? a.priority < b.priority : a.sequence > b.sequence;
        });
        // A battery alert is never pushed out for a lesser notice; the notice is the one that goes.
        if (victim->carriesAlert && !carriesAlert) return;
        queue.erase(victim);
    }
    ++s.pendingSequence;
    queue.push_back(
        PendingToast{priority, s.pendingSequence, context->scheduler.elapsed(), std::move(present), carriesAlert});
    std::stable_sort(queue.begin(), queue.end(), [](const PendingToast& a, const PendingToast& b) {
        return a.priority != b.priority ? a.priority > b.priority : a.sequence < b.sequence;
    });
}

void OverlayWindow::presentNextPendingToast()
{
    Presenter& s = state();
    const OverlayContext* context = OverlayContext::current();
    if (s.isShowing || !context) return;
    const platform::Duration cutoff = context->scheduler.elapsed() - kMaximumWait;
    std::erase_if(s.pendingToasts, [cutoff](const PendingToast& entry) { return entry.enqueuedAt < cutoff; });
    if (s.pendingToasts.empty()) return;
    PendingToast next = std::move(s.pendingToasts.front());
    s.pendingToasts.erase(s.pendingToasts.begin());
    next.present();
}

void OverlayWindow::schedulePresentNext()
{
    Presenter& s = state();
    const OverlayContext* context = OverlayContext::current();
    if (s.pendingToasts.empty() || !context) return;
    std::erase_if(s.followUps, [](const platform::TimerHandle& handle) { return !handle.isActive(); });
    s.followUps.push_back(context->scheduler.schedule(kNextToastGap, [] { OverlayWindow::presentNextPendingToast(); }));
}

void OverlayWindow::requestExit()
{
    Presenter& s = state();
    if (s.isExitRequested || !s.currentManager) return;
    s.isExitRequested = true;
    s.autoDismissWorkItem.cancel();
    ToastManager& manager = *s.currentManager;
    if (manager.hasTriggeredExit) return;
    manager.hasTriggeredExit = true;
    manager.setShouldExit(true);
}

void OverlayWindow::dismissCurrentToast()
{
    Presenter& s = state();
    s.autoDismissWorkItem.cancel();
    QPointer<ToastPanel> panel = std::exchange(s.currentPanel, nullptr);
    QPointer<ToastManager> manager = std::exchange(s.currentManager, nullptr);
    s.isExitRequested = false;
    if (manager && !manager->hasTriggeredExit) {
        manager->hasTriggeredExit = true;
        manager->setShouldExit(true);
    }
    closeAndRelease(panel.data());
}

void OverlayWindow::closeToastPanel(ToastPanel* panel)
{
    Presenter& s = state();
    if (panel && panel != s.currentPanel.data()) {
        closeAndRelease(panel);
        return;
    }
    closeAndRelease(s.currentPanel.data());
    s.currentPanel = nullptr;
    s.currentManager = nullptr;
    s.isExitRequested = false;
    s.isShowing = false;
    // A task left behind would find no manager and do nothing; cancelling it keeps the idle presenter
    // without a timer.
    s.autoDismissWorkItem.cancel();
    schedulePresentNext();
}

bool OverlayWindow::shouldCenterToast(const std::optional<BatteryAlert>& alert, std::int64_t level, bool isCharging,
                                      bool centerAtCritical)
{
    if (alert) return alert->position == AlertPosition::center;
    return centerAtCritical && !isCharging && level < kCenterBelowLevel;
}

void OverlayWindow::closeAll()
{
    Presenter& s = state();
    s.autoDismissWorkItem.cancel();
    s.followUps.clear();
    s.pendingToasts.clear();
    delete s.currentPanel.data();
    s.currentPanel = nullptr;
    s.currentManager = nullptr;
    s.isExitRequested = false;
    s.isShowing = false;
}

bool OverlayWindow::isShowing()
{
    return state().isShowing;
}

ToastPanel* OverlayWindow::currentPanel()
{
    return state().currentPanel.data();
}

ToastManager* OverlayWindow::currentManager()
{
    return state().currentManager.data();
}

bool OverlayWindow::isExitRequested()
{
    return state().isExitRequested;
}

bool OverlayWindow::isAutoDismissPending()
{
    return state().autoDismissWorkItem.isActive();
}

const std::vector<OverlayWindow::PendingToast>& OverlayWindow::pendingToasts()
{
    return state().pendingToasts;
}

std::int64_t OverlayWindow::pendingSequence()
{
    return state().pendingSequence;
}
