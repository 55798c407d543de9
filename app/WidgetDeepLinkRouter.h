#pragma once

#include "app/DelayedSteps.h"
#include "devices/BluetoothAuthorization.h"
#include "platform/NotificationCenter.h"
#include "platform/Setting.h"
#include "platform/SystemSettingsPanes.h"
#include "ui/settings/SettingsPage.h"
#include "widgets/model/WidgetShared.h"

#include <QtCore/QUrl>
#include <QtWidgets/QWidget>

#include <functional>

namespace foundation {
class LogManager;
} // namespace foundation
namespace platform {
class Scheduler;
class UserDefaults;
} // namespace platform

namespace app {

class AmbrelAppDelegate;

// Carries widget deep links out: open shows the panel by clicking the status item unless the panel is open
// already (a click would close it), bluetooth opens
// the system's Bluetooth settings or, without the permission, its privacy pane, and settings and
// devices show the settings window on their page. Main thread only; every reference must outlive it.
class WidgetDeepLinkRouter final {
public:
    static constexpr const char* kBluetoothSettingsURL = platform::settingspanes::kBluetooth;
    static constexpr const char* kBluetoothPrivacyURL = platform::settingspanes::kBluetoothPrivacy;
    static constexpr platform::Duration kNavigateDelay{350};

    struct Hooks {
        std::function<void()> clickStatusItem;
        // Whether the dropdown panel is open; empty counts as closed.
        std::function<bool()> isPanelOpen;
        std::function<devices::BluetoothAuthorization()> bluetoothAuthorization;
        // Opens a URL through the workspace.
        std::function<void(const QUrl&)> openURL;
        // Shows the settings window on its own, for a page, when none is visible.
        std::function<void()> showSettingsFallback;
        // The application's windows, front to back.
        std::function<QWidgetList()> windows;
    };

    WidgetDeepLinkRouter(platform::NotificationCenter& notifications, platform::Scheduler& scheduler,
                         platform::UserDefaults& defaults, foundation::LogManager& log, Hooks hooks);
    WidgetDeepLinkRouter(const WidgetDeepLinkRouter&) = delete;
    WidgetDeepLinkRouter& operator=(const WidgetDeepLinkRouter&) = delete;

    // The deep-link observer: clears the delegate's pending action, then routes the notification's
    // "action" when it names one. The token ends the observation.
    [[nodiscard]] platform::ObserverToken observe(AmbrelAppDelegate& delegate);
    void routeWidgetDeepLink(widgetmodel::WidgetShared::URLs::Action action);

    // The first visible window whose identifier (its object name), lower-cased, contains "settings" or
    // whose title is the settings window's; null when none is open.
    static QWidget* findOpenSettingsWindow(const QWidgetList& windows);

private:
    void openSettings(settings::SettingsPage page, const platform::SettingKey<bool>& oneShotFlag);

    platform::NotificationCenter& notifications_;
    platform::UserDefaults& defaults_;
    foundation::LogManager& log_;
    Hooks hooks_;
    DelayedSteps steps_;
};

} // namespace app
