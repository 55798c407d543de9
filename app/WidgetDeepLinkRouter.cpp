/*
 * Turns a widget deep-link notification into one action of the app. The observer reads the action
 * text from the notification, parses it and passes the result to the routing switch, which works
 * through the hooks; an empty hook skips its step. The settings and devices actions share one
 * path: an open settings window is raised and navigated at once, otherwise a one-shot default is
 * set, the fallback hook is called and navigation follows after a delay.
 */
#include "app/WidgetDeepLinkRouter.h"

#include "app/AmbrelAppDelegate.h"
#include "app/AppNotifications.h"
#include "foundation/Localized.h"
#include "foundation/LogManager.h"
#include "platform/UserDefaults.h"
#include "ui/settings/SettingsWindowView.h"

namespace app {

using namespace devices;
using namespace foundation;
using namespace settings;
using namespace kit;

WidgetDeepLinkRouter::WidgetDeepLinkRouter(platform::NotificationCenter& notifications, platform::Scheduler& scheduler,
                                           platform::UserDefaults& defaults, LogManager& log, Hooks hooks)
    : notifications_(notifications), defaults_(defaults), log_(log), hooks_(std::move(hooks)), steps_(scheduler)
{
}

platform::ObserverToken WidgetDeepLinkRouter::observe(AmbrelAppDelegate& delegate)
{
    return notifications_.addObserver(QString::fromLatin1(kAmbrelWidgetDeepLink), nullptr,
                                      [this, &delegate](const platform::Notification& n) {
                                          // Cleared before any check, so a notification without a
                                          // usable action still drops the pending one.
                                          delegate.setPendingWidgetAction(std::nullopt);
                                          const auto it = n.userInfo.find(QString::fromLatin1(kWidgetActionKey));
                                          if (it == n.userInfo.end()) return;
                                          const auto raw = it->second.asString();
                                          if (!raw) return;
                                          if (const auto action = widgetmodel::WidgetShared::URLs::action(*raw))
                                              routeWidgetDeepLink(*action);
                                      });
}

void WidgetDeepLinkRouter::routeWidgetDeepLink(widgetmodel::WidgetShared::URLs::Action action)
{
    using Action = widgetmodel::WidgetShared::URLs::Action;
    log_.log(QStringLiteral("🧩 Widgets: deep link → ") + widgetmodel::WidgetShared::URLs::rawValue(action));
    switch (action) {
    case Action::open:
        // The status item's click toggles the panel: a second link must not close what the first one opened.
        if (hooks_.isPanelOpen && hooks_.isPanelOpen()) return;
        if (hooks_.clickStatusItem) hooks_.clickStatusItem();
        return;
    case Action::bluetooth: {
        // With an empty hook the state counts as notDetermined, and any state but allowedAlways
        // leads to the privacy pane.
        const BluetoothAuthorization authorization =
            hooks_.bluetoothAuthorization ? hooks_.bluetoothAuthorization() : BluetoothAuthorization::notDetermined;
        const QUrl url(QString::fromLatin1(
            authorization == BluetoothAuthorization::allowedAlways ? kBluetoothSettingsURL : kBluetoothPrivacyURL));
        if (url.isValid() && hooks_.openURL) hooks_.openURL(url);
        return;
    }
    case Action::settings:
        openSettings(SettingsPage::widgets, opensettingsonce::kWidgets);
        return;
    case Action::devices:
        openSettings(SettingsPage::devices, opensettingsonce::kDevices);
        return;
    }
}

void WidgetDeepLinkRouter::openSettings(SettingsPage page, const platform::SettingKey<bool>& oneShotFlag)
{
    // With an empty windows hook the list is empty, so the search gives null and the fallback path
    // runs.
    if (QWidget* window = findOpenSettingsWindow(hooks_.windows ? hooks_.windows() : QWidgetList())) {
        window->raise();
        window->activateWindow();
        SettingsWindowView::navigate(notifications_, page);
        return;
    }
    // Written before the fallback runs, so whatever it shows can already find the flag set.
    oneShotFlag.writeTo(defaults_, true);
    if (hooks_.showSettingsFallback) hooks_.showSettingsFallback();
    // The page is captured by value because this call returns before the 350 ms step runs.
    steps_.after(kNavigateDelay, [this, page] { SettingsWindowView::navigate(notifications_, page); });
}

QWidget* WidgetDeepLinkRouter::findOpenSettingsWindow(const QWidgetList& windows)
{
    const QString title = localized(QStringLiteral("Ambrel Settings"), "Settings window title");
    for (QWidget* window : windows) {
        if (!window || !window->isVisible()) continue;
        // The object name matches in any letter case, "AppSettings" as "appsettings"; the title
        // must equal the localized one exactly.
        if (window->objectName().toLower().contains(QStringLiteral("settings")) || window->windowTitle() == title)
            return window;
    }
    return nullptr;
}

} // namespace app
