/*
 * Turns fired alerts into what the user sees, by handing each call to one of three collaborators.
 * Toasts go to the overlay presenter, a plain toast first being mapped field by field into the
 * presenter's own content type, while a device toast passes its arguments through unchanged.
 * Starting, scanning and dismissing go to the battery notification monitor, and posted
 * notifications go to the platform's notification centre. No alert state is kept here between
 * calls.
 */
#include "app/OverlayAlertPresentation.h"

#include "foundation/LocalizationManager.h"
#include "platform/Platform.h"
#include "platform/UserNotificationCenter.h"
#include "ui/overlays/BatteryNotificationMonitor.h"
#include "ui/overlays/OverlayWindow.h"

namespace app {

using namespace devices;
using namespace foundation;
using namespace battery;
using namespace overlays;
using namespace kit;

// Members are built in the order the header declares them, so context_ must stay declared before
// overlays_, whose constructor receives it. The locale is a callback, so the language is looked up
// at each call instead of being fixed here; with a null localization it yields the default
// QLocale.
OverlayAlertPresentation::OverlayAlertPresentation(platform::Platform& platform, LogManager& log,
                                                   const LocalizationManager* localization, OverlayWindow::Views views)
    : platform_(platform), context_{platform.scheduler(), platform.standardUserDefaults(), log,
                                    [localization] { return localization ? localization->locale() : QLocale(); }},
      overlays_(std::make_unique<OverlayWindow>(context_, std::move(views))),
      monitor_(std::make_unique<BatteryNotificationMonitor>(platform.accessibility(), platform.workspace(),
                                                            platform.standardUserDefaults(), platform.scheduler(), log))
{
}

// The presenter's panels are widgets: they go with it, before the application object does.
OverlayAlertPresentation::~OverlayAlertPresentation() = default;

// Static and free of member state, so a request can be mapped without a presenter.
ToastContent OverlayAlertPresentation::toastContent(const ToastRequest& request)
{
    ToastContent content;
    content.alert = request.alert;
    content.level = request.level;
    content.isCharging = request.isCharging;
    content.alertType = request.alertType;
    content.customTitle = request.customTitle;
    content.customSubtitle = request.customSubtitle;
    // The symbol arrives as an optional name and is converted only when present; without one,
    // customIcon keeps its default value.
    if (request.customSymbolName) content.customIcon = SymbolName::fromString(*request.customSymbolName);
    content.customIconTint = request.customSymbolTint;
    content.useHollowBorder = request.hollowBorder;
    content.timeRemaining = request.timeText;
    return content;
}

void OverlayAlertPresentation::showToast(const ToastRequest& toast)
{
    overlays_->showToast(toastContent(toast));
}

void OverlayAlertPresentation::showDeviceToast(const BatteryAlert& alert, const BluetoothDevice& device,
                                               std::optional<std::int64_t> displayPercent)
{
    overlays_->showDeviceToast(alert, device, displayPercent);
}

void OverlayAlertPresentation::startBatteryNotificationMonitor(std::int64_t level, bool isCharging)
{
    monitor_->startBatteryNotificationMonitor(level, isCharging);
}

void OverlayAlertPresentation::scanAndDismissBatteryAlert(const QString& reason, bool detail)
{
    monitor_->scanAndDismissBatteryAlert(reason, detail);
}

void OverlayAlertPresentation::debugDismissBatteryNotification()
{
    monitor_->debugDismissBatteryNotification();
}

void OverlayAlertPresentation::dismissAllNotifications(const QString& reason)
{
    monitor_->dismissAllNotifications(reason);
}

void OverlayAlertPresentation::postNotification(const SystemNotificationRequest& notification)
{
    platform::UserNotificationRequest request;
    request.identifier = notification.identifier;
    request.title = notification.title;
    request.body = notification.body;
    request.defaultSound = false;
    platform_.userNotifications().add(request);
}

} // namespace app
