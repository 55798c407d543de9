/*
 * Runs the menu bar's launch work, draws its icon and answers later events such as a wake, a theme
 * change or the user reopening the app. startMenuBarServices() is the entry: its first call
 * registers the observers and queues the delayed launch steps on steps_, while later calls only
 * refresh the device pins, the icon and the captured status window. Every redraw goes through
 * updateMenuBarIcon(), which takes a fresh snapshot from imageInput(), renders it, keeps the
 * result and emits it. The About and What's New windows are held back until onboarding is
 * completed.
 */
#include "app/MenuBarServices.h"

#include "app/AlertCoordinator.h"
#include "app/AmbrelAppDelegate.h"
#include "app/AppNotifications.h"
#include "app/MenuBarPreferences.h"
#include "app/OnboardingManager.h"
#include "app/ProcessServices.h"
#include "app/RegisteredDefaults.h"
#include "app/ShortcutManager.h"
#include "app/SoftwareUpdateManager.h"
#include "app/WidgetDeepLinkRouter.h"
#include "battery/BatteryService.h"
#include "charging/ChargingService.h"
#include "devices/BluetoothDeviceService.h"
#include "devices/MenuBarDevicePinsManager.h"
#include "foundation/LogManager.h"
#include "platform/Platform.h"
#include "platform/Scheduler.h"
#include "platform/SystemInfo.h"
#include "platform/UserDefaults.h"
#include "ui/iconhelp/MenuBarIconHelpManager.h"
#include "ui/settings/SettingsWindowView.h"
#include "ui/settings/StartupSettingsFallbackWindowManager.h"
#include "ui/whatsnew/WhatsNewManager.h"
#include "ui/whatsnew/WhatsNewWindowManager.h"

#include <QtCore/QPointer>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

#include <cstring>

using namespace foundation;
using namespace battery;
using namespace whatsnew;
using namespace settings;
using namespace menubar;
using namespace kit;
using namespace charging;
using namespace iconhelp;

namespace app {

// Steps queued on the member steps_ capture this directly. Callbacks given straight to the
// scheduler or to the What's New window hold a QPointer instead, as they can run after this object
// is gone.
MenuBarServices::MenuBarServices(Services services, QObject* parent)
    : QObject(parent), services_(services), steps_(services.scheduler)
{
}

void MenuBarServices::startMenuBarServices()
{
    ProcessServices& shared = services_.shared;
    MenuBarIconVisibility& visibility = shared.menuBarIconVisibility();
    // Must precede the icon update, because imageInput() reads its segments and pins from this
    // manager.
    shared.devicePins().update(services_.bluetoothService.devices(), services_.bluetoothService.isEnabled());
    updateMenuBarIcon();
    if (started_) {
        // Everything else runs once per process: a second set of observers would answer every wake,
        // discharge change and launch step twice.
        visibility.captureStatusWindow();
        return;
    }
    // Set before the steps below, so that a call arriving while one of them runs takes the short
    // path above.
    started_ = true;

    OnboardingManager& onboarding = services_.onboarding;
    if (!onboarding.isOnboardingCompleted() && !onboarding.onboardingWindow()) onboarding.showOnboarding();
    shared.shortcutManager().registerHotKey();
    visibility.captureStatusWindow();
    visibility.setOnAppearanceChange([this] { updateMenuBarIcon(); });
    // true allows one retry, for a status window that is not visible yet.
    steps_.after(kCelebrationDelay, [this] { celebrateRelaunchIfPending(true); });
    steps_.after(kIconVisibilityCheckDelay, [this] { checkIconVisibilityAtLaunch(); });

    platform::NotificationCenter& center = services_.notifications;
    themeChangeObserver_ = center.addObserver(QString::fromLatin1(kInterfaceThemeChangedNotification), nullptr,
                                              [this](const platform::Notification&) { handleAppearanceChange(); });
    // Decided once, now: while onboarding is still unfinished, no updater start is queued here.
    if (onboarding.isOnboardingCompleted()) steps_.after(kUpdaterDelay, [this] { startSoftwareUpdater(); });

    startupOpenObserver_ = center.addObserver(
        QString::fromLatin1(kAmbrelUserRequestedOpen), nullptr, [this](const platform::Notification& n) {
            // A missing key or a value that is not a boolean counts as an ordinary open.
            const auto it = n.userInfo.find(QString::fromLatin1(kExplicitReopenKey));
            const bool explicitReopen = it != n.userInfo.end() && it->second.asBool().value_or(false);
            handleUserRequestedOpen(explicitReopen);
        });
    // Takes the same path as an ordinary open notification. Whichever comes first sets the session
    // flag, and the other then skips About.
    steps_.after(kAboutCheckDelay, [this] { handleUserRequestedOpen(false); });

    // Observing begins before the pending action is taken, leaving no gap between the links
    // replayed here and those the observer hears. The action is copied into the step because the
    // local is gone when it runs.
    widgetLinkObserver_ = services_.router.observe(services_.delegate);
    if (const auto pending = services_.delegate.takePendingWidgetAction())
        steps_.after(kWidgetLinkReplayDelay,
                     [this, action = *pending] { services_.router.routeWidgetDeepLink(action); });

    steps_.after(kWhatsNewDelay, [this] { showWhatsNewAtLaunch(); });
    // Gives the alerts the charging state at launch, before a wake or the catch-up step can run.
    services_.alerts.setWasCharging(services_.battery.isCharging());
    wakeObserver_ = center.addObserver(QString::fromLatin1(kWorkspaceDidWakeNotification), nullptr,
                                       [this](const platform::Notification&) { handleWake(); });
    // Also decided at launch: finishing onboarding later in this run queues no launch catch-up,
    // though each wake still queues its own.
    if (onboardingsettings::kHasCompletedOnboarding.readFrom(services_.defaults))
        steps_.after(kLaunchCatchUpDelay, [this] { services_.alerts.wakeCatchUpAlerts(QStringLiteral("launch")); });
    dischargeObserver_ = center.addObserver(QString::fromLatin1(kDischargeStateDidChangeNotification), nullptr,
                                            [this](const platform::Notification&) { updateMenuBarIcon(); });
}

StatusItemImageInput MenuBarServices::imageInput() const
{
    BatteryService& battery = services_.battery;
    ProcessServices& shared = services_.shared;
    ChargingService& charging = shared.chargingService();
    StatusItemImageInput input;
    input.settings = StatusItemImageSettings::from(services_.preferences);
    input.level = battery.effectivePercent();
    input.isCharging = battery.effectiveIsCharging();
    input.isLowPowerMode = battery.effectiveIsLowPowerMode();
    input.menuBarIsDark = shared.menuBarIconVisibility().isMenuBarDark();
    input.systemIsDark = isSystemAppearanceDark();
    input.segments = shared.devicePins().segments();
    input.pins = shared.devicePins().pins();
    input.ambrelIconIndex = shared.devicePins().ambrelIconIndex();
    input.isDischarging = charging.isDischargingByUs();
    // Without a battery, real or simulated, there is no level to draw, so the logo replaces
    // whichever style the user chose.
    input.style = (battery.simulateNoBattery() || !battery.detectedHasBattery())
                      ? MenuBarIconType::staticLogo
                      : services_.preferences.menuBarIconType();
    // While the charge is held below full the time to full means nothing.
    const bool held =
        battery.effectiveIsCharging() && battery.effectivePercent() < 100 &&
        (charging.isHoldingCharge() || (battery.isSystemHoldingCharge() && !battery.fakeBatteryEnabled()));
    // Charging at 80 while the charging service holds the charge leaves the time unset; at 100 it
    // is passed on. A hold by the system counts only when the fake battery is off, since it
    // describes the real one.
    if (!held) input.timeText = battery.timeRemaining();
    return input;
}

qreal MenuBarServices::imageDevicePixelRatio() const
{
    // The image is a bitmap, so it is drawn for the screen the status item is on. Without a
    // captured window, or with a scale that is not positive, the primary screen decides, and 2.0
    // is the last resort.
    if (const platform::StatusBarWindow* window = services_.shared.menuBarIconVisibility().statusWindow())
        if (const auto screen = window->screen(); screen && screen->backingScaleFactor > 0)
            return screen->backingScaleFactor;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) return screen->devicePixelRatio();
    return 2.0;
}

void MenuBarServices::updateMenuBarIcon()
{
    const StatusItemImageInput input = imageInput();
    const qreal ratio = imageDevicePixelRatio();
    std::optional<TemplateImage> image = services_.renderer.renderStatusItemImage(input, false, ratio);
    // A template image with no visible pixel would leave the item blank in the bar. It is handed
    // to the renderer together with the screens and drawn once more with the flag set; that second
    // result is kept without another check.
    if (image && image->isTemplate && !hasVisiblePixels(image->image)) {
        services_.renderer.templateStatusItemImage(*image, services_.shared.statusBar().screens());
        image = services_.renderer.renderStatusItemImage(input, true, ratio);
    }
    menuBarIconImage_ = image;
    // Emitted on every update, even when the picture is unchanged, and with no value when the
    // renderer gave none.
    Q_EMIT menuBarIconImageChanged(menuBarIconImage_);
}

void MenuBarServices::handleAppearanceChange()
{
    // Draws twice: once after the current turn, and again after kAppearanceRefreshDelay, so a
    // theme that settles only after the first drawing still reaches the icon.
    services_.scheduler.post([self = QPointer<MenuBarServices>(this)] {
        if (self) self->updateMenuBarIcon();
    });
    steps_.after(kAppearanceRefreshDelay, [this] { updateMenuBarIcon(); });
}

void MenuBarServices::startSoftwareUpdater()
{
    // Called for the effect of asking for the manager; the returned reference is not used.
    services_.shared.softwareUpdateManager();
}

void MenuBarServices::handleUserRequestedOpen(bool explicitReopen)
{
    LogManager& log = services_.log;
    OnboardingManager& onboarding = services_.onboarding;
    // An explicit reopen deals with unfinished onboarding or a removed icon first, and returns in
    // both cases. Otherwise it offers the icon help and goes on to the About checks below.
    if (explicitReopen) {
        MenuBarIconVisibility& visibility = services_.shared.menuBarIconVisibility();
        visibility.logVisibility(QStringLiteral("user reopened app"));
        if (!onboarding.isOnboardingCompleted()) {
            onboarding.reFrontOnboardingWindow();
            return;
        }
        if (!services_.preferences.menuBarIconInserted()) {
            log.log(QStringLiteral("Explicit reopen with removed menu bar icon: restoring via relaunch"));
            // A second reopen while the relaunch is under way must not start another.
            if (visibility.isRelaunching()) return;
            log.log(QStringLiteral("Menu bar icon: restoring removed icon via relaunch"), true);
            // Written before the relaunch, so the new process finds the icon switched on.
            services_.preferences.setMenuBarIconInserted(true);
            visibility.relaunchApp();
            return;
        }
        services_.shared.menuBarIconHelp().showIfNeeded(MenuBarIconHelpTrigger::userReopened,
                                                        [this] { openSettingsToAbout(); });
    }
    if (!services_.preferences.showAboutOnLaunch()) {
        log.log(QStringLiteral("⏭️ Skipping About: showAboutOnLaunch is disabled"));
        return;
    }
    if (!onboarding.isOnboardingCompleted()) {
        log.log(QStringLiteral("⏭️ Skipping About: onboarding not completed"));
        return;
    }
    // About comes up at most once per session by this route. After the launch check has shown it,
    // a reopen ends here; the icon help's callback opens it without consulting the flag.
    if (hasPresentedStartupSurfaceThisSession_) {
        log.log(QStringLiteral("⏭️ Skipping About: already presented this session"));
        return;
    }
    hasPresentedStartupSurfaceThisSession_ = true;
    log.log(QStringLiteral("🚀 Presenting About (user initiated open)."));
    openSettingsToAbout();
}

void MenuBarServices::openSettingsToAbout()
{
    // The key goes into the defaults before the window is shown, so the request for About is
    // already there when the window comes up.
    opensettingsonce::kAbout.writeTo(services_.defaults, true);
    services_.shared.settingsFallback().show();
}

void MenuBarServices::showWhatsNewAtLaunch()
{
    if (!services_.onboarding.isOnboardingCompleted()) return;
    WhatsNewManager& whatsNew = services_.shared.whatsNewManager();
    // Has to run before shouldShowWhatsNew() is asked, as it brings that answer up to date.
    whatsNew.checkShouldShow();
    if (!whatsNew.shouldShowWhatsNew()) return;
    const auto version = whatsNew.versionToPresent();
    if (!version) return;
    // However the window closes, the version counts as seen; the window may outlive this object.
    services_.shared.whatsNewWindow().show(*version, [self = QPointer<MenuBarServices>(this)] {
        if (self) self->handleWhatsNewDismissed();
    });
}

void MenuBarServices::handleWhatsNewDismissed()
{
    // Marked on closing, not on showing: if the app ends while the window is still open, this line
    // has not run and the version is not recorded as seen.
    services_.shared.whatsNewManager().markAsSeen();
    steps_.after(kReviewRequestDelay, [this] { requestReviewAfterWhatsNew(); });
}

void MenuBarServices::requestReviewAfterWhatsNew()
{
    // No store to ask on this machine; the request is only recorded.
    services_.log.log(QStringLiteral("📝 Requested App Store review after What's New"));
}

void MenuBarServices::handleWake()
{
    // The refresh is asked for first and the catch-up waits, so the alerts are judged on a reading
    // taken after the sleep.
    services_.battery.refresh();
    steps_.after(kWakeCatchUpDelay, [this] { services_.alerts.wakeCatchUpAlerts(QStringLiteral("system wake")); });
}

void MenuBarServices::celebrateRelaunchIfPending(bool retry)
{
    platform::UserDefaults& defaults = services_.defaults;
    const auto& pendingSetting = MenuBarIconVisibility::kCelebrationPending;
    const QString key = pendingSetting.key();
    const double pending = pendingSetting.readFrom(defaults);
    // The stored value is a time in seconds since the epoch, and 0 means nothing is pending.
    // Written this way, the test also turns away a negative number or NaN.
    if (!(pending > 0)) return;
    const double now = static_cast<double>(services_.scheduler.now().toMSecsSinceEpoch()) / 1000.0;
    // The limit itself is already too late: a stamp of 1000 expires when now reaches 1000 +
    // kCelebrationWindowSeconds. A stamp in the future gives a negative age and still counts as
    // pending.
    if (now - pending >= kCelebrationWindowSeconds) {
        defaults.removeObject(key);
        return;
    }
    const platform::StatusBarWindow* window = services_.shared.menuBarIconVisibility().statusWindow();
    if (window && MenuBarIconVisibility::isWindowVisible(*window)) {
        // Removed before celebrating, so one relaunch is celebrated once.
        defaults.removeObject(key);
        services_.shared.menuBarIconHelp().celebrateIconRestored();
        return;
    }
    // The key is left in place here, because the retry reads it again.
    if (retry) {
        steps_.after(kCelebrationRetryDelay, [this] { celebrateRelaunchIfPending(false); });
        return;
    }
    // The retry found no visible icon either; dropping the key keeps a later launch from
    // celebrating this relaunch.
    defaults.removeObject(key);
}

void MenuBarServices::checkIconVisibilityAtLaunch()
{
    MenuBarIconVisibility& visibility = services_.shared.menuBarIconVisibility();
    visibility.logVisibility(QStringLiteral("launch"));
    // A pending celebration means the app has just relaunched to bring the icon back, so the help
    // stays away.
    if (MenuBarIconVisibility::kCelebrationPending.readFrom(services_.defaults) != 0) return;
    if (!services_.onboarding.isOnboardingCompleted()) return;
    // The boot time is the system's answer from another process: read on the worker, after the look at the running
    // applications that the line above asked for, so the manager below is as of now.
    const platform::SystemInfo& system = services_.shared.platform().systemInfo();
    // The first function runs on the worker and touches only the system information; the second
    // receives its result and uses this object's services.
    services_.shared.platform().backgroundWork().run(
        this, [&system] { return platform::bootTimeSeconds(system); },
        [this](std::optional<std::int64_t> bootTime) {
            // A launch at login finds the menu bar still filling up; what looks hidden then usually is not for
            // long. An unreadable boot time counts as long enough.
            if (bootTime) {
                // Both times are whole seconds since the epoch: now 10000 with a boot at 9940
                // gives an uptime of 60. An uptime equal to the minimum passes.
                const double uptime = static_cast<double>(services_.scheduler.now().toSecsSinceEpoch() - *bootTime);
                if (uptime < kMinimumUptimeSeconds) return;
            }
            // With a menu bar manager running, a hidden icon may be that program's doing, so no
            // help is offered.
            if (services_.shared.menuBarIconVisibility().runningMenuBarManagerName()) return;
            services_.shared.menuBarIconHelp().showIfNeeded(MenuBarIconHelpTrigger::manualLaunch,
                                                            [this] { openSettingsToAbout(); });
        });
}

} // namespace app
