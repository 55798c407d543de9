#pragma once

#include "app/DelayedSteps.h"
#include "app/StatusItemImage.h"
#include "platform/NotificationCenter.h"
#include "ui/kit/TemplateImage.h"

#include <QtCore/QObject>

#include <cstdint>
#include <functional>
#include <optional>

namespace devices {
class BluetoothDeviceService;
} // namespace devices
namespace foundation {
class LogManager;
} // namespace foundation
namespace battery {
class BatteryService;
} // namespace battery
namespace platform {
class Scheduler;
class SystemInfo;
class UserDefaults;
} // namespace platform

namespace app {

class AlertCoordinator;
class AmbrelAppDelegate;
class MenuBarPreferences;
class OnboardingManager;
class ProcessServices;
class WidgetDeepLinkRouter;

// What starts once the menu-bar label is on screen: the first status-item image, onboarding on a first
// run, the global hot key, tracking of the status item's window, the observers that keep the image
// current and answer reopen events, widget deep links and wake, and the timed steps of a launch. Also
// keeps the status-item image current. Main thread only; every reference must outlive it.
class MenuBarServices final : public QObject {
    Q_OBJECT
public:
    static constexpr platform::Duration kAboutCheckDelay{300};
    static constexpr platform::Duration kWidgetLinkReplayDelay{400};
    static constexpr platform::Duration kCelebrationDelay{1000};
    static constexpr platform::Duration kWhatsNewDelay{1000};
    static constexpr platform::Duration kIconVisibilityCheckDelay{2000};
    static constexpr platform::Duration kUpdaterDelay{5000};
    static constexpr platform::Duration kLaunchCatchUpDelay{5000};
    static constexpr platform::Duration kAppearanceRefreshDelay{300};
    static constexpr platform::Duration kReviewRequestDelay{1000};
    static constexpr platform::Duration kWakeCatchUpDelay{3000};
    static constexpr platform::Duration kCelebrationRetryDelay{1000};
    // A relaunch older than this is not celebrated.
    static constexpr double kCelebrationWindowSeconds = 30;
    // Below this system uptime the launch offers no help for a hidden icon.
    static constexpr double kMinimumUptimeSeconds = 180;

    struct Services {
        platform::Scheduler& scheduler;
        platform::NotificationCenter& notifications;
        platform::UserDefaults& defaults;
        foundation::LogManager& log;
        battery::BatteryService& battery;
        OnboardingManager& onboarding;
        devices::BluetoothDeviceService& bluetoothService;
        MenuBarPreferences& preferences;
        ProcessServices& shared;
        AmbrelAppDelegate& delegate;
        WidgetDeepLinkRouter& router;
        AlertCoordinator& alerts;
        StatusItemImageRenderer& renderer;
    };

    explicit MenuBarServices(Services services, QObject* parent = nullptr);

    // The label's appear action. The first run starts everything; a later appearance of the label only
    // updates the pins, redraws the image and captures the status window again.
    void startMenuBarServices();
    bool hasStarted() const { return started_; }

    void updateMenuBarIcon();
    void handleAppearanceChange();
    void startSoftwareUpdater();
    void handleUserRequestedOpen(bool explicitReopen);
    void openSettingsToAbout();
    void showWhatsNewAtLaunch();
    void handleWhatsNewDismissed();
    void requestReviewAfterWhatsNew();
    void handleWake();

    // The status-item image last drawn; none before the first drawing or after one that failed.
    const std::optional<kit::TemplateImage>& menuBarIconImage() const { return menuBarIconImage_; }
    // What the next image is drawn from, as read now.
    StatusItemImageInput imageInput() const;
    // Pixels per point of the images: the status bar screen's scale, else the primary screen's.
    qreal imageDevicePixelRatio() const;

Q_SIGNALS:
    void menuBarIconImageChanged(const std::optional<kit::TemplateImage>& image);

private:
    // The launch's celebration of a relaunch that restored the icon: within 30 s of the relaunch, once the icon
    // is on screen, with one retry a second later.
    void celebrateRelaunchIfPending(bool retry);
    // The help card after a manual launch with a hidden icon.
    void checkIconVisibilityAtLaunch();

    Services services_;
    DelayedSteps steps_;
    bool started_ = false;
    bool hasPresentedStartupSurfaceThisSession_ = false;
    std::optional<kit::TemplateImage> menuBarIconImage_;
    platform::ObserverToken startupOpenObserver_;
    platform::ObserverToken themeChangeObserver_;
    platform::ObserverToken widgetLinkObserver_;
    platform::ObserverToken wakeObserver_;
    platform::ObserverToken dischargeObserver_;
};

} // namespace app
