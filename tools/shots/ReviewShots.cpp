/*
 * Walks the running application through a fixed series of screens and saves pictures of them to
 * one folder. A repeating tick() works as a state machine: a call handles the current stage, and a
 * stage that is not ready returns and is tried again on the next poll. The application's world is
 * changed by commands to a separate simulator process, run one after another from a queue, and
 * stages that depend on them poll the application until it shows the effect. The later pictures
 * need no live application state to settle, so one long stage renders them in a row and stops at
 * the first failure. Success, failure and timeout all end in finish(), which reports the result
 * once.
 */
#include "tools/shots/ReviewShots.h"

#include "app/MenuBarExtra.h"
#include "app/OnboardingManager.h"
#include "battery/BatteryService.h"
#include "charging/ChargingService.h"
#include "charging/LowPowerModeController.h"
#include "devices/BluetoothDeviceService.h"
#include "foundation/LocalizationManager.h"
#include "foundation/LogManager.h"
#include "platform/UserDefaults.h"
#include "tools/shots/AcknowledgementsShots.h"
#include "tools/shots/AlertsPageShots.h"
#include "tools/shots/BatteryInfoShots.h"
#include "tools/shots/BatteryPageShots.h"
#include "tools/shots/ChargerShots.h"
#include "tools/shots/ChargingPageShots.h"
#include "tools/shots/ControlsShots.h"
#include "tools/shots/DailyUsageShots.h"
#include "tools/shots/DevicesPageShots.h"
#include "tools/shots/DevicesPanelShots.h"
#include "tools/shots/EnergyDashboardShots.h"
#include "tools/shots/EnergyDataPanelShots.h"
#include "tools/shots/EnergyShots.h"
#include "tools/shots/IOSDevicePageShots.h"
#include "tools/shots/MenuBarPageShots.h"
#include "tools/shots/MenuBarPinsShots.h"
#include "tools/shots/OnboardingShots.h"
#include "tools/shots/PowerFlowShots.h"
#include "tools/shots/SettingsShots.h"
#include "tools/shots/ShotSupport.h"
#include "tools/shots/StockControlCheck.h"
#include "tools/shots/SymbolSheetShots.h"
#include "tools/shots/WhatsNewShots.h"
#include "tools/shots/WidgetDesktopShots.h"
#include "tools/shots/WidgetPlaygroundShots.h"
#include "tools/shots/WrappedShots.h"
#include "ui/devices/IOSDeviceView.h"
#include "ui/dropdown/DropdownEnvironment.h"
#include "ui/iconhelp/HelpCardGallery.h"
#include "ui/kit/AnchoredPopover.h"
#include "ui/kit/AppAppearance.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/DeveloperSettingKeys.h"
#include "ui/onboarding/OnboardingView.h"
#include "ui/overlays/GlowWindow.h"
#include "ui/overlays/OverlaySettingKeys.h"
#include "ui/overlays/OverlayWindow.h"
#include "ui/overlays/Toast.h"
#include "ui/overlays/ToastPanel.h"
#include "ui/settings/GeneralSettingsView.h"
#include "ui/settings/alerts/NewAlertsSettingsView.h"
#include "ui/settings/devices/DevicesSettingsView.h"
#include "ui/tutorial/MenuBarPreviewCard.h"
#include "ui/tutorial/RemoveBatteryIconTutorial.h"
#include "widgets/views/WidgetGallery.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QWidget>

namespace shots {

using namespace app;
using namespace devices;
using namespace foundation;
using namespace battery;
using namespace overlays;
using namespace tutorial;
using namespace onboarding;
using namespace settings;
using namespace alertspage;
using namespace devicespage;
using namespace menubar;
using namespace kit;
using namespace charging;
using namespace iconhelp;
using namespace dropdown;
using namespace devicesui;

namespace {

// Frames a window needs on screen before a grab shows what it painted.
constexpr int kSettleTicks = 3;
// A rebuilt panel (a new appearance) lays itself out and pins its height over a few more.
constexpr int kRebuildSettleTicks = 6;
// The energy section lists this many apps in its shots, as the dropdown does at most.
constexpr int kReviewEnergyRows = 3;
// The devices section lists the three mock devices its shots turn on.
constexpr int kReviewDeviceRows = 3;
// A toast's entrance (and the glow's fade-in) is over after about a second, well before it leaves at 3 s.
constexpr int kToastSettleTicks = 12;
// The phone attached for the iPhone & iPad page.
constexpr char kReviewPhoneUdid[] = "00008130-001A2C3E0E48001C";

} // namespace

// Nothing runs until start(). `menuBar` may be null: the first stage then waits for the icon image
// alone, and no menubar.png is written. The other objects are used on later ticks, so they have to
// outlive this one.
ReviewShots::ReviewShots(QString folder, QWidget* menuBar, MenuBarExtra& extra, OnboardingManager& onboarding,
                         OverlayWindow& overlays, platform::Scheduler& scheduler, LogManager& log, LowPower lowPower,
                         QObject* parent)
    : QObject(parent), folder_(std::move(folder)), menuBar_(menuBar), extra_(extra), onboarding_(onboarding),
      overlays_(overlays), scheduler_(scheduler), log_(log), lowPower_(lowPower)
{
}

ReviewShots::~ReviewShots()
{
    // waitForFinished() can deliver the process's finished signal, whose handler would start the
    // next queued command on an object being destroyed. Disconnecting first prevents that. The
    // wait lasts 2 seconds at most; after it the process object goes with its parent.
    if (simulatorProcess_) {
        simulatorProcess_->disconnect(this);
        simulatorProcess_->waitForFinished(2000);
    }
}

void ReviewShots::start()
{
    // A pointer left where the display put it (the middle of the screen) hovers whatever shows there, which a
    // user's own pointer seldom does: the toasts would show their close button.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) QCursor::setPos(screen->geometry().bottomLeft());
    // mkpath() also succeeds for a folder that already exists. On failure the pass ends here,
    // before the repeating tick is scheduled.
    if (!QDir().mkpath(folder_)) {
        finish(false, QStringLiteral("cannot create ") + folder_);
        return;
    }
    // The base of the timeout. It is set again before the toasts and again before the phone is
    // attached, so kTimeout limits a leg of the pass and not the whole of it.
    startedAt_ = scheduler_.elapsed();
    poll_ = scheduler_.scheduleRepeating(kPollInterval, [this] { tick(); });
}

// The cases end by returning, so a call does not run on into the next stage. A stage moves on by
// setting stage_, and the following tick picks that up.
void ReviewShots::tick()
{
    // The timeout is for the stages that wait on the application; the rendering stage waits on nothing and, on a
    // loaded machine, can outlast it while its shots pump the event loop that runs this tick.
    if (stage_ != Stage::rendering && scheduler_.elapsed() - startedAt_ > kTimeout) {
        finish(false, QStringLiteral("timed out"));
        return;
    }
    DropdownEnvironment& env = extra_.dropdownEnvironment();
    switch (stage_) {
    case Stage::waitingForIcon: {
        const auto& image = extra_.labelImage();
        const bool barShown = !menuBar_ || menuBar_->isVisible();
        // The icon is drawn some time after launch. Until its image exists and the bar, if there
        // is one, is visible, there is nothing to picture, and only the timeout ends this wait.
        if (image && !image->image.isNull() && barShown) {
            stage_ = Stage::menuBarShot;
            settleTicks_ = kSettleTicks;
        }
        return;
    }
    case Stage::menuBarShot:
        // The count is lowered before the test. From 3 it reads 2, 1 and 0, so the third tick in
        // this stage is the one that saves.
        if (--settleTicks_ > 0) return;
        // A desktop Mac's review adds its dropdown to a laptop's, whose bar and onboarding it leaves alone.
        if (menuBar_ && !isDesktop() && !save(menuBar_, QStringLiteral("menubar.png")))
            return finish(false, QStringLiteral("menubar.png"));
        stage_ = Stage::onboarding;
        return;
    case Stage::onboarding:
        // The three pages in turn, as Next shows them; then onboarding is done as Finish would leave it.
        if (!onboarding_.isOnboardingCompleted() && onboarding_.onboardingWindow() && !isDesktop()) {
            if (!saveOnboardingPage(QStringLiteral("onboarding.png")))
                return finish(false, QStringLiteral("onboarding.png"));
            return nextOnboardingPage(Stage::onboardingAlertsShot);
        }
        // Reached on a desktop, when onboarding was completed earlier, or when its window is not
        // up. It is marked complete without pictures so that the dropdown stages can follow.
        if (!onboarding_.isOnboardingCompleted()) onboarding_.completeOnboarding();
        stage_ = Stage::openPanel;
        return;
    case Stage::onboardingAlertsShot:
        if (--settleTicks_ > 0) return;
        if (!saveOnboardingPage(QStringLiteral("onboarding-alerts.png")))
            return finish(false, QStringLiteral("onboarding-alerts.png"));
        return nextOnboardingPage(Stage::onboardingCompleteShot);
    case Stage::onboardingCompleteShot:
        if (--settleTicks_ > 0) return;
        if (!saveOnboardingPage(QStringLiteral("onboarding-complete.png")))
            return finish(false, QStringLiteral("onboarding-complete.png"));
        onboarding_.completeOnboarding();
        stage_ = Stage::openPanel;
        return;
    case Stage::openPanel: {
        const bool desktop = isDesktop();
        // Built light: the first panel is the one the dark shot rebuilds.
        if (!desktop) setAppearance("light");
        // A panel that is already open is kept; the click is sent only when there is none. The
        // next stage checks on its first tick that a panel exists and ends the pass if not.
        if (!extra_.contentWindow() && extra_.statusItem()) extra_.statusItem()->performClick();
        enter(desktop ? Stage::desktopShot : Stage::lightShot, kRebuildSettleTicks);
        return;
    }
    // The whole desktop pass is this one dropdown picture, after which it finishes with success.
    // The stages from lightShot on are entered only when isDesktop() was false at openPanel.
    case Stage::desktopShot: {
        QWidget* panel = settledPanel();
        if (!panel) return;
        if (!save(panel, QStringLiteral("dropdown-desktop.png")))
            return finish(false, QStringLiteral("dropdown-desktop.png"));
        extra_.closeContent();
        return finish(true);
    }
    case Stage::lightShot: {
        QWidget* panel = settledPanel();
        if (!panel) return;
        if (!save(panel, QStringLiteral("dropdown-battery-light.png")))
            return finish(false, QStringLiteral("dropdown-battery-light.png"));
        // The returned value is what restoreEnergyAppsForReview() needs to undo the change. The
        // picture is taken some ticks later, so it is kept in a member.
        energyExpandedBefore_ = expandEnergyAppsForReview(env.defaults);
        enter(Stage::energyLightShot, kRebuildSettleTicks);
        return;
    }
    case Stage::energyLightShot: {
        QWidget* panel = settledEnergyPanel();
        if (!panel) return;
        showEnergyAppsForReview(*panel);
        if (!save(panel, QStringLiteral("panel-energy-light.png")))
            return finish(false, QStringLiteral("panel-energy-light.png"));
        // Undone only after the picture is saved, and before the devices section is prepared, so
        // that the two sections' review states do not overlap.
        restoreEnergyAppsForReview(env.defaults, energyExpandedBefore_);
        simulator({{QStringLiteral("bt"), QStringLiteral("auth"), QStringLiteral("denied")}});
        // Set without a countdown: the next stage waits for a condition, not for frames.
        stage_ = Stage::devicesLightStart;
        return;
    }
    case Stage::devicesLightStart: {
        // An idle simulator only means that the command has run. The application must also read
        // the permission as denied before the panel is reopened, or the section could be built
        // with the old one. With no bluetoothAuthorization action set, the stage waits until the
        // timeout.
        if (!simulatorIdle() || !env.actions.bluetoothAuthorization ||
            env.actions.bluetoothAuthorization() != BluetoothAuthorization::denied)
            return;
        // The mock devices go in before the panel is closed and reopened, so the new panel is
        // built with them present.
        devicesExpandedBefore_ = showMockDevicesForReview(env.bluetooth, env.defaults);
        // Opened afresh, the section reads the permission the simulated Mac now denies.
        extra_.closeContent();
        if (extra_.statusItem()) extra_.statusItem()->performClick();
        enter(Stage::devicesLightShot, kRebuildSettleTicks);
        return;
    }
    case Stage::devicesLightShot: {
        QWidget* panel = settledDevicesPanel();
        if (!panel) return;
        showDevicesSectionForReview(*panel);
        if (!save(panel, QStringLiteral("panel-devices-light.png")))
            return finish(false, QStringLiteral("panel-devices-light.png"));
        restoreDevicesForReview(env.bluetooth, env.defaults, devicesExpandedBefore_);
        // Nobody waits for this command here. The queue keeps its order, so a later command runs
        // after it, and stages that depend on the simulator check simulatorIdle() themselves.
        simulator({{QStringLiteral("bt"), QStringLiteral("auth"), QStringLiteral("allowedAlways")}});
        expandBatteryInfoForReview(env);
        enter(Stage::batteryInfoLightShot, kRebuildSettleTicks);
        return;
    }
    case Stage::batteryInfoLightShot: {
        QWidget* panel = settledPanel();
        if (!panel) return;
        showBatteryInfoForReview(*panel);
        if (!save(panel, QStringLiteral("panel-battery-info-light.png")))
            return finish(false, QStringLiteral("panel-battery-info-light.png"));
        // A developer build: the dropdown with its developer section, as the About page's unlock shows it.
        if (!developersettings::kDeveloperModeVisible.writeTo(env.defaults, true)) {
            // writeTo() returned false, so the developer picture is left out and the pass goes
            // straight to the dark dropdown instead of failing.
            setAppearance("dark");
            enter(Stage::darkShot, kRebuildSettleTicks);
            return;
        }
        enter(Stage::developerLightShot, kRebuildSettleTicks);
        return;
    }
    // saveDeveloperShot() also turns the developer setting off again, so the dark dropdown that
    // follows is pictured without that section.
    case Stage::developerLightShot: {
        QWidget* panel = settledPanel();
        if (!panel) return;
        if (!saveDeveloperShot(panel, QStringLiteral("developer-light.png")))
            return finish(false, QStringLiteral("developer-light.png"));
        // The extra builds the panel afresh in the new appearance (its sections collapsed) and opens it again.
        setAppearance("dark");
        enter(Stage::darkShot, kRebuildSettleTicks);
        return;
    }
    // The dark leg goes through the same sections in the same order as the light one. It can reuse
    // energyExpandedBefore_ and devicesExpandedBefore_, because the light leg has already restored
    // from them.
    case Stage::darkShot: {
        QWidget* panel = settledPanel();
        if (!panel) return;
        if (!save(panel, QStringLiteral("dropdown-battery-dark.png")))
            return finish(false, QStringLiteral("dropdown-battery-dark.png"));
        energyExpandedBefore_ = expandEnergyAppsForReview(env.defaults);
        enter(Stage::energyDarkShot, kRebuildSettleTicks);
        return;
    }
    case Stage::energyDarkShot: {
        QWidget* panel = settledEnergyPanel();
        if (!panel) return;
        showEnergyAppsForReview(*panel);
        if (!save(panel, QStringLiteral("panel-energy-dark.png")))
            return finish(false, QStringLiteral("panel-energy-dark.png"));
        restoreEnergyAppsForReview(env.defaults, energyExpandedBefore_);
        simulator({{QStringLiteral("bt"), QStringLiteral("auth"), QStringLiteral("denied")}});
        stage_ = Stage::devicesDarkStart;
        return;
    }
    case Stage::devicesDarkStart: {
        // The light leg's return to allowedAlways stands in the queue before this leg's denial.
        // Waiting for an idle simulator makes sure both have run, so a denial left from the light
        // leg is not taken for the new one.
        if (!simulatorIdle() || !env.actions.bluetoothAuthorization ||
            env.actions.bluetoothAuthorization() != BluetoothAuthorization::denied)
            return;
        devicesExpandedBefore_ = showMockDevicesForReview(env.bluetooth, env.defaults);
        // Opened afresh, the section reads the permission the simulated Mac now denies.
        extra_.closeContent();
        if (extra_.statusItem()) extra_.statusItem()->performClick();
        enter(Stage::devicesDarkShot, kRebuildSettleTicks);
        return;
    }
    case Stage::devicesDarkShot: {
        QWidget* panel = settledDevicesPanel();
        if (!panel) return;
        showDevicesSectionForReview(*panel);
        if (!save(panel, QStringLiteral("panel-devices-dark.png")))
            return finish(false, QStringLiteral("panel-devices-dark.png"));
        restoreDevicesForReview(env.bluetooth, env.defaults, devicesExpandedBefore_);
        simulator({{QStringLiteral("bt"), QStringLiteral("auth"), QStringLiteral("allowedAlways")}});
        expandBatteryInfoForReview(env);
        enter(Stage::batteryInfoDarkShot, kRebuildSettleTicks);
        return;
    }
    case Stage::batteryInfoDarkShot: {
        QWidget* panel = settledPanel();
        if (!panel) return;
        showBatteryInfoForReview(*panel);
        if (!save(panel, QStringLiteral("panel-battery-info-dark.png")))
            return finish(false, QStringLiteral("panel-battery-info-dark.png"));
        if (developersettings::kDeveloperModeVisible.writeTo(env.defaults, true)) {
            enter(Stage::developerDarkShot, kRebuildSettleTicks);
            return;
        }
        // These are the same steps that end developerDarkShot. With or without the developer
        // picture, chargingShot starts in the light appearance with the charger plugged in.
        setAppearance("light");
        simulator({{QStringLiteral("plug"), QStringLiteral("96")}});
        enter(Stage::chargingShot, kRebuildSettleTicks);
        return;
    }
    case Stage::developerDarkShot: {
        QWidget* panel = settledPanel();
        if (!panel) return;
        if (!saveDeveloperShot(panel, QStringLiteral("developer-dark.png")))
            return finish(false, QStringLiteral("developer-dark.png"));
        setAppearance("light");
        simulator({{QStringLiteral("plug"), QStringLiteral("96")}});
        enter(Stage::chargingShot, kRebuildSettleTicks);
        return;
    }
    case Stage::chargingShot: {
        // Tested before settledPanel(), which spends a tick of the countdown. The 6 settling ticks
        // therefore begin only once the battery service reports charging, and the picture does not
        // catch the panel on battery.
        if (!simulatorIdle() || !env.battery.isCharging()) return;
        QWidget* panel = settledPanel();
        if (!panel) return;
        if (!save(panel, QStringLiteral("dropdown-charging.png")))
            return finish(false, QStringLiteral("dropdown-charging.png"));
        extra_.closeContent();
        // Both pointers are optional. If either is null, the two offer pictures are skipped.
        stage_ = lowPower_.controller && lowPower_.battery ? Stage::lowPowerSwitch : Stage::heldShot;
        return;
    }
    case Stage::lowPowerSwitch:
        // The callback's result is ignored, because the next stage looks for the offer window
        // itself.
        lowPower_.controller->setLowPowerMode(true, *lowPower_.battery, [](bool) {});
        stage_ = Stage::lowPowerOfferShot;
        settleTicks_ = kSettleTicks;
        return;
    case Stage::lowPowerOfferShot: {
        QWidget* offer = lowPowerOfferWindow();
        // While the window is not up, the test stops at its first half and the countdown stands
        // still. The 3 ticks are thus counted from the window's appearance and not from the
        // switch.
        if (!offer || --settleTicks_ > 0) return;
        if (!save(offer, QStringLiteral("lowpower-offer.png")))
            return finish(false, QStringLiteral("lowpower-offer.png"));
        lowPower_.controller->installHelperFromOffer();
        stage_ = Stage::lowPowerInstallingShot;
        // This stage gets three times the usual settling, 9 ticks, for the window to change from
        // the offer to the installation.
        settleTicks_ = kSettleTicks * 3;
        return;
    }
    case Stage::lowPowerInstallingShot: {
        QWidget* offer = lowPowerOfferWindow();
        // The offer was visible one stage earlier, so a missing window here means that it closed,
        // and the pass ends at once. In the stage before, the same null only meant "not yet".
        if (!offer) return finish(false, QStringLiteral("the Low Power Mode offer closed"));
        if (--settleTicks_ > 0) return;
        if (!save(offer, QStringLiteral("lowpower-installing.png")))
            return finish(false, QStringLiteral("lowpower-installing.png"));
        lowPower_.controller->closeOfferWindow();
        // Held at the limit: above it on the adapter, with the helper approved and charge management on.
        simulator({{QStringLiteral("lpm"), QStringLiteral("off")},
                   {QStringLiteral("level"), QStringLiteral("85")},
                   {QStringLiteral("helper"), QStringLiteral("approve")}});
        // Set at once, while the simulator commands may still be running. The next stage waits for
        // the outcome of both, so their order does not matter here.
        env.charging.setManageEnabled(true);
        stage_ = Stage::heldShot;
        settleTicks_ = kRebuildSettleTicks;
        return;
    }
    case Stage::heldShot: {
        // The level, the helper approval and the charge limit take effect at different times. Only
        // when the charging service reports that it holds the charge does the stage open the panel
        // and start counting.
        if (!simulatorIdle() || !env.charging.isHoldingCharge()) return;
        // chargingShot closed the panel, so this stage opens it itself. The check that follows
        // ends the pass when there is still no window, so the click has to open the panel within
        // this same tick.
        if (!extra_.contentWindow() && extra_.statusItem()) extra_.statusItem()->performClick();
        QWidget* panel = settledPanel();
        if (!panel) return;
        if (!save(panel, QStringLiteral("dropdown-held.png")))
            return finish(false, QStringLiteral("dropdown-held.png"));
        extra_.closeContent();
        // The toasts follow the simulated Mac's battery through the alert coordination, as a user meets them.
        env.charging.setManageEnabled(false);
        // The toast stages get a full timeout of their own, whatever the panels before them used
        // up.
        startedAt_ = scheduler_.elapsed();
        // The level stops at 16, one point above the 15 % alert, so that the next command makes
        // the crossing.
        simulator({{QStringLiteral("unplug")}, {QStringLiteral("level"), QStringLiteral("16")}});
        stage_ = Stage::toastLowStart;
        return;
    }
    case Stage::toastLowStart:
        // The application must have seen both the unplugging and 16 % before 15 % is sent. The
        // step from 16 to 15 is then a change it observes, on battery power.
        if (!simulatorIdle() || env.battery.isCharging() || env.battery.percent() != 16) return;
        // The unplug's own toast goes first; the alert's waits for it in the queue.
        simulator({{QStringLiteral("level"), QStringLiteral("15")}});
        enter(Stage::toastLowShot, kToastSettleTicks);
        return;
    case Stage::toastLowShot: {
        // The unplug toast may be on screen first. Asking for level 15 keeps the countdown at 12
        // until the alert's own toast is the current one.
        QWidget* toast = settledToast(15);
        if (!toast) return;
        if (!saveOverDesktop(toast, QStringLiteral("toast-low-light.png"), false))
            return finish(false, QStringLiteral("toast-low-light.png"));
        // 4 % fires the 5 % alert; 3 % then fires the critical one, which lights the glow.
        simulator({{QStringLiteral("level"), QStringLiteral("4")}, {QStringLiteral("level"), QStringLiteral("3")}});
        enter(Stage::toastCriticalShot, kToastSettleTicks);
        return;
    }
    case Stage::toastCriticalShot: {
        // The 5 % alert's toast carries level 4 and is passed over; only the toast with level 3
        // starts the countdown.
        QWidget* toast = settledToast(3);
        if (!toast) return;
        if (!saveOverDesktop(toast, QStringLiteral("toast-critical-dark.png"), true))
            return finish(false, QStringLiteral("toast-critical-dark.png"));
        // Taken in the same tick as the critical toast, while both are on screen. The picture is
        // saved at half the panel's pixel size. A missing glow panel fails the pass in the same
        // way as a failed save.
        if (GlowPanel* glow = overlays_.glow().currentGlowPanel();
            !glow || !saveOverDesktop(glow, QStringLiteral("glow.png"), true, 0.5))
            return finish(false, QStringLiteral("glow.png"));
        // The next stage accepts whichever toast is visible, so the critical one has to be gone
        // before the device toast is shown.
        overlays_.closeAll();
        // The alert and the device exist only for this toast and are passed to the overlays
        // directly, without going through the device service. Of the three batteries only the left
        // one, at 18, lies below the alert's 20; the right is at 22 and the case at 60.
        BatteryAlert alert;
        alert.id = QUuid::createUuid();
        alert.percentage = 20;
        alert.color = AlertColor::orange;
        BluetoothDevice device;
        device.id = QStringLiteral("review-earbuds");
        device.aliasIDs = {device.id};
        device.name = QStringLiteral("AirPods Pro");
        device.kind = DeviceKind::airpodsPro;
        device.batteries = {{BluetoothBattery::Slot::left, 18, false, false},
                            {BluetoothBattery::Slot::right, 22, false, false},
                            {BluetoothBattery::Slot::caseCompartment, 60, false, false}};
        device.isConnected = true;
        device.isReadingLive = true;
        device.source = BluetoothDevice::Source::bleContinuity;
        overlays_.showDeviceToast(alert, device, std::nullopt);
        enter(Stage::toastDeviceShot, kToastSettleTicks);
        return;
    }
    case Stage::toastDeviceShot: {
        QWidget* toast = settledToast(std::nullopt);
        if (!toast) return;
        if (!saveOverDesktop(toast, QStringLiteral("toast-device.png"), true))
            return finish(false, QStringLiteral("toast-device.png"));
        overlays_.closeAll();
        // The charging service's signal is emitted from here, so its listeners show the toast
        // without the simulated battery having to reach the limit.
        Q_EMIT env.charging.chargingNotificationRequested(NotificationKind::limitHit);
        enter(Stage::toastChargingShot, kToastSettleTicks);
        return;
    }
    case Stage::toastChargingShot: {
        // This toast is recognised by the charge limit in force, which is the level it is expected
        // to carry.
        QWidget* toast = settledToast(env.charging.effectiveLimit());
        if (!toast) return;
        if (!saveOverDesktop(toast, QStringLiteral("toast-charging.png"), false))
            return finish(false, QStringLiteral("toast-charging.png"));
        overlays_.closeAll();
        // A phone on the cable, read as the settings page reads it: through the application's device service.
        simulator(
            {{QStringLiteral("phone"), QStringLiteral("add"), QString::fromLatin1(kReviewPhoneUdid),
              QStringLiteral("--name"), QStringLiteral("Anna's iPhone"), QStringLiteral("--type"),
              QStringLiteral("iPhone16,1"), QStringLiteral("--class"), QStringLiteral("iPhone"),
              QStringLiteral("--usb")},
             {QStringLiteral("phone"), QStringLiteral("battery"), QString::fromLatin1(kReviewPhoneUdid),
              QStringLiteral("--design"), QStringLiteral("3274"), QStringLiteral("--full"), QStringLiteral("3088"),
              QStringLiteral("--nominal"), QStringLiteral("3131"), QStringLiteral("--cycles"), QStringLiteral("212"),
              QStringLiteral("--temp"), QStringLiteral("29.4")}});
        // Attaching and reading the phone gets its own timeout as well.
        startedAt_ = scheduler_.elapsed();
        stage_ = Stage::phoneAttach;
        return;
    }
    case Stage::phoneAttach:
        // The order of the two commands matters: the first adds the phone, and the second sets the
        // battery of the phone with that same identifier. An idle simulator means that both have
        // run.
        if (!simulatorIdle()) return;
        // The first page made starts the service (it polls for the life of the process); this one stays hidden.
        phoneProbe_ = settingsPages_ ? settingsPages_(SettingsPage::iosDevices, nullptr) : nullptr;
        // Without a page factory, or when it returns no page, there is nothing to wait for and the
        // phone reading is skipped.
        stage_ = phoneProbe_ ? Stage::phoneRead : Stage::previewCardShot;
        return;
    case Stage::phoneRead: {
        // If the factory made some other type of page, the cast gives null. The wait is then
        // skipped and the page is only deleted.
        const auto* page = qobject_cast<const IOSDeviceView*>(phoneProbe_.data());
        if (page) {
            const IOSDevicePageState& state = page->state();
            const std::optional<IOSDevice> phone = page->selectedDevice();
            // All of it must hold before moving on: no refresh or connection under way, a device
            // selected, and its battery read. A phone that is listed but has no battery data yet
            // keeps the stage waiting.
            if (state.isRefreshing || state.connecting || !phone || !phone->battery) return;
        }
        // The page was made without a parent, so it is deleted here by hand.
        delete phoneProbe_.data();
        stage_ = Stage::previewCardShot;
        return;
    }
    case Stage::previewCardShot: {
        // This has to be the first step. The renderers below pump the event loop, so tick() can be
        // entered again before this call returns; it then finds the rendering stage and returns
        // instead of starting the whole set a second time.
        stage_ = Stage::rendering;
        if (!savePreviewCardShots()) return finish(false, QStringLiteral("menubar-preview.png or tutorial.png"));
        // The galleries of other libraries save their own files: their names are claimed once they are written.
        const auto helpCards = renderHelpCardGallery(folder_, stockControlIn);
        if (!helpCards) return finish(false, helpCards.error());
        // An empty result means that the names were all new. Otherwise `twice` holds the message
        // that names the repeated file.
        if (const auto twice = claimWritten(helpCards.value())) return finish(false, *twice);
        const auto iosPage = renderIOSDevicePageShots(folder_);
        if (!iosPage) return finish(false, iosPage.error());
        const auto menuBarPins = renderMenuBarPinsShots(folder_);
        if (!menuBarPins) return finish(false, menuBarPins.error());
        const auto chargers = renderChargerShots(folder_);
        if (!chargers) return finish(false, chargers.error());
        const auto energy = renderEnergyShots(folder_);
        if (!energy) return finish(false, energy.error());
        const auto energyData = renderEnergyDataPanelShots(folder_);
        if (!energyData) return finish(false, energyData.error());
        const auto powerFlow = renderPowerFlowShots(folder_);
        if (!powerFlow) return finish(false, powerFlow.error());
        const auto controls = renderControlsShots(folder_);
        if (!controls) return finish(false, controls.error());
        const auto whatsNew = renderWhatsNewShots(folder_);
        if (!whatsNew) return finish(false, whatsNew.error());
        const auto symbolSheet = renderSymbolSheet(folder_);
        if (!symbolSheet) return finish(false, symbolSheet.error());
        // The three widgets in every state, family, mode and appearance, with the contact sheets widgets-*.png.
        const auto widgets = widgetviews::renderWidgetGallery(folder_ + QStringLiteral("/widgets"));
        if (!widgets) return finish(false, widgets.error());
        if (const auto twice = claimWritten(widgets.value())) return finish(false, *twice);
        const auto desktop = renderWidgetDesktopShots(folder_);
        if (!desktop) return finish(false, desktop.error());
        const auto playground = renderWidgetPlaygroundShots(folder_);
        if (!playground) return finish(false, playground.error());
        // General with the dismissal switch on, as a user without the Accessibility permission finds it after
        // turning it on: the guide open under it; Alerts one card open with its editor and preview.
        overlays::kDismissSystemBatteryNotifications.writeTo(env.defaults, true);
        // Devices lists the mock accessories while its shots are made.
        const platform::Value devicesBefore = showMockDevicesForReview(env.bluetooth, env.defaults);
        // The settings renderer is given three things to work with: a factory for its pages, a way
        // to switch the appearance, and the processor kind. The factory makes the application's
        // own pages and then puts two of them into the state the pictures need.
        const auto settings = renderSettingsShots(
            folder_,
            [this](SettingsPage page, QWidget* parent) -> QWidget* {
                // The view may be null. qobject_cast gives null for that and for a page of another
                // type, so each adjustment below touches only its own page.
                QWidget* view = settingsPages_ ? settingsPages_(page, parent) : nullptr;
                if (auto* general = qobject_cast<GeneralSettingsView*>(view))
                    general->assumeAccessibilityMissingForReview();
                if (auto* alerts = qobject_cast<NewAlertsSettingsView*>(view)) openFirstAlertCardForReview(*alerts);
                return view;
            },
            [this](ColorScheme scheme) { setAppearance(scheme == ColorScheme::dark ? "dark" : "light"); },
            appleSilicon_);
        // Done before the result is checked, so the appearance returns to light even when a
        // settings picture failed.
        setAppearance("light");
        if (!settings) return finish(false, settings.error());
        // This page is made apart from the settings pass, without a parent, and serves only the
        // alert editor's pictures. No page factory, or no page from it, means that those pictures
        // are skipped; a page of the wrong type is an error.
        if (QWidget* devices = settingsPages_ ? settingsPages_(SettingsPage::devices, nullptr) : nullptr) {
            const auto* page = qobject_cast<DevicesSettingsView*>(devices);
            const auto editor =
                page ? renderDeviceAlertEditorShots(folder_, *page)
                     : platform::Result<QStringList, QString>::failure(QStringLiteral("the Devices page was not made"));
            // The result is held by value, so the page can go before the result is checked, and it
            // is freed on failure too.
            delete devices;
            if (!editor) return finish(false, editor.error());
        }
        // The mock accessories stay until here because the alert editor's pictures are made from
        // the Devices page as well.
        restoreDevicesForReview(env.bluetooth, env.defaults, devicesBefore);
        const auto charging = renderChargingPageShots(folder_);
        if (!charging) return finish(false, charging.error());
        // The pages the settings pass leaves out: the strip editor with pinned devices, the Battery page over a
        // seeded history, App Usage over synthetic apps.
        const auto menuBarPage = renderMenuBarPageShots(folder_);
        if (!menuBarPage) return finish(false, menuBarPage.error());
        const auto acknowledgements = renderAcknowledgementsShots(folder_);
        if (!acknowledgements) return finish(false, acknowledgements.error());
        const auto batteryPage = renderBatteryPageShots(folder_);
        if (!batteryPage) return finish(false, batteryPage.error());
        const auto appUsage = renderEnergyDashboardShots(folder_);
        if (!appUsage) return finish(false, appUsage.error());
        const auto dailyUsage = renderDailyUsageShots(folder_);
        if (!dailyUsage) return finish(false, dailyUsage.error());
        // The header pictures take a battery service as input and are left out when none was
        // given.
        if (lowPower_.battery) {
            const auto header = renderOnboardingHeaderShots(folder_, *lowPower_.battery);
            if (!header) return finish(false, header.error());
        }
        const auto wrapped = renderWrappedShots(folder_);
        if (!wrapped) return finish(false, wrapped.error());
        return finish(true);
    }
    // Ticks that arrive while the renderers pump the event loop end here, as does one delivered
    // after the pass has finished.
    case Stage::rendering:
    case Stage::done:
        return;
    }
}

// Sets the countdown together with the stage, because settleTicks_ is shared and the stage before
// usually leaves it at 0. From 0 the next decrement gives -1, which is not above 0, and the
// picture would be taken on the first tick.
void ReviewShots::enter(Stage next, int settleTicks)
{
    stage_ = next;
    settleTicks_ = settleTicks;
}

// Returns null in two cases: the panel is still settling, or there is no panel and the pass has
// just been ended. Callers return either way. A call spends one tick of the countdown, so a stage
// should make only one per tick.
QWidget* ReviewShots::settledPanel()
{
    QWidget* panel = extra_.contentWindow();
    if (!panel) {
        finish(false, QStringLiteral("the panel did not open"));
        return nullptr;
    }
    if (--settleTicks_ > 0) return nullptr;
    return panel;
}

QWidget* ReviewShots::settledDevicesPanel()
{
    QWidget* panel = extra_.contentWindow();
    // While the panel lists fewer than the expected rows the countdown is not touched. It runs its
    // 6 ticks from the moment they are in, so the new rows are laid out before the picture. A
    // missing panel falls through to settledPanel(), which ends the pass.
    if (panel && !devicesListedForReview(*panel, kReviewDeviceRows)) return nullptr;
    return settledPanel();
}

QWidget* ReviewShots::settledEnergyPanel()
{
    QWidget* panel = extra_.contentWindow();
    // The sampler's first sample of the simulated Mac's apps comes a few seconds after start; the panel settles
    // once its rows are in.
    if (panel && !energyAppsListedForReview(*panel, kReviewEnergyRows)) return nullptr;
    return settledPanel();
}

// Changes the stored setting rather than the panel. The application reacts to it as it would to a
// user's choice, so stages allow settling ticks afterwards. `raw` must be the stored form of the
// value, here "light" or "dark".
void ReviewShots::setAppearance(const char* raw)
{
    extra_.dropdownEnvironment().defaults.set(kAppAppearanceSetting.key(), QString::fromLatin1(raw));
}

// Returns at once; the commands run in the background in the order given, after those already
// queued. Callers find out that they are through with simulatorIdle().
void ReviewShots::simulator(const QList<QStringList>& commands)
{
    for (const QStringList& command : commands)
        simulatorQueue_.push_back(command);
    // With a process running, nothing is started here: its finished handler takes the next command
    // from the queue. That keeps it to one command at a time.
    if (!simulatorProcess_) runNextSimulatorCommand();
}

void ReviewShots::runNextSimulatorCommand()
{
    if (simulatorQueue_.empty()) return;
    // Copied before the entry is removed. The handlers below capture the copy for their messages,
    // since they run long after the queue has moved on.
    const QStringList arguments = simulatorQueue_.front();
    simulatorQueue_.pop_front();
    simulatorProcess_ = new QProcess(this);
    // The simulator program is expected in the same folder as the application's executable.
    const QString program = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("ambrel-sim"));
    // A command that fails is logged and the queue goes on. If a stage depends on its effect, that
    // stage is then ended by the timeout.
    connect(simulatorProcess_, &QProcess::finished, this, [this, arguments](int code, QProcess::ExitStatus status) {
        if (status != QProcess::NormalExit || code != 0)
            log_.log(QStringLiteral("⚠️ Review shots: ambrel-sim ") + arguments.join(u' ') +
                     QStringLiteral(" failed (") + QString::number(code) + u')');
        // deleteLater() is needed because this runs inside a signal of the same process object.
        // The pointer is cleared before the next command starts, since that call stores the new
        // process in it.
        simulatorProcess_->deleteLater();
        simulatorProcess_ = nullptr;
        runNextSimulatorCommand();
    });
    // QProcess sends no finished signal when the program cannot be started, so without this
    // handler the queue would stand still until the timeout. A crash is followed by finished and
    // is dealt with above.
    connect(simulatorProcess_, &QProcess::errorOccurred, this, [this, arguments](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart) return;
        finish(false, QStringLiteral("cannot run ambrel-sim ") + arguments.join(u' '));
    });
    // Started only after both handlers are connected, so that an early failure is not missed.
    simulatorProcess_->start(program, arguments);
}

// Either no battery was found or the battery service is told to act as if there were none. It is
// read afresh on each call and not stored.
bool ReviewShots::isDesktop() const
{
    const BatteryService& battery = extra_.dropdownEnvironment().battery;
    return !battery.detectedHasBattery() || battery.simulateNoBattery();
}

// Both halves are needed: the queue is already empty while its last command is still running. Idle
// says nothing about whether the application has noticed the change, so stages also test the
// service concerned.
bool ReviewShots::simulatorIdle() const
{
    return !simulatorProcess_ && simulatorQueue_.empty();
}

// The window is found by its object name among the visible top-level windows. Null means that it
// is not on screen; whether that is a reason to wait or to fail is up to the caller.
QWidget* ReviewShots::lowPowerOfferWindow()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->objectName() == QLatin1String("LowPowerHelperOfferWindow")) return window;
    return nullptr;
}

// Counts down only while a fitting toast is visible. With a level given, the toast must carry
// exactly that level; with none, whatever panel is visible will do. Unlike settledPanel() it does
// not end the pass when there is nothing to show, because queued toasts come late, so the timeout
// bounds the wait.
QWidget* ReviewShots::settledToast(std::optional<std::int64_t> level)
{
    ToastPanel* panel = overlays_.currentPanel();
    if (!panel || !panel->isVisible()) return nullptr;
    if (level) {
        const auto* toast = qobject_cast<const Toast*>(panel->view());
        if (!toast || toast->content().level != *level) return nullptr;
    }
    if (--settleTicks_ > 0) return nullptr;
    return panel;
}

// Returns true when the widget must not be saved, and logs what was found. Both save paths ask
// before they grab, so a refused widget leaves no new file.
bool ReviewShots::refusesStockControls(const QWidget& widget, const QString& name)
{
    const auto found = stockControlIn(widget);
    if (found) log_.log(QStringLiteral("⚠️ Review shots: ") + name + QStringLiteral(": ") + *found);
    return found.has_value();
}

// For windows with see-through parts, such as toasts and the glow: the grab is laid over a painted
// gradient that stands in for a desktop, light or dark, so shadows and translucency show as on
// screen.
bool ReviewShots::saveOverDesktop(QWidget* window, const QString& name, bool dark, qreal scale)
{
    if (refusesStockControls(*window, name)) return false;
    const QPixmap grab = window->grab();
    QImage shot(grab.size(), QImage::Format_ARGB32_Premultiplied);
    // Set before the painter is made, so that it works in the grab's logical units. A window of
    // 300 by 80 at a ratio of 2 gives a grab of 600 by 160 pixels, and the fill and the pixmap
    // below then both cover 300 by 80.
    shot.setDevicePixelRatio(grab.devicePixelRatio());
    QPainter painter(&shot);
    QLinearGradient desktop(0, 0, 0, grab.deviceIndependentSize().height());
    desktop.setColorAt(0, dark ? QColor(0x1d, 0x22, 0x2e) : QColor(0xd9, 0xe2, 0xec));
    desktop.setColorAt(1, dark ? QColor(0x3a, 0x2f, 0x45) : QColor(0xb8, 0xc7, 0xd9));
    // The new image starts with undefined pixels, so the gradient has to fill all of it before the
    // grab is drawn on top.
    painter.fillRect(QRectF(QPointF(0, 0), grab.deviceIndependentSize()), desktop);
    painter.drawPixmap(0, 0, grab);
    painter.end();
    // The scale applies to the pixel size, and at exactly 1 the picture is used as it is, without
    // resampling.
    const QImage scaled =
        scale == 1.0 ? shot : shot.scaled(shot.size() * scale, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return logSaved(saveShot(scaled, QDir(folder_).filePath(name)));
}

// Turns the page and gives the new one 3 ticks to settle before `next` saves it. No window, or no
// pager inside it, ends the pass.
void ReviewShots::nextOnboardingPage(Stage next)
{
    QWidget* window = onboarding_.onboardingWindow();
    auto* pager = window ? window->findChild<OnboardingView*>() : nullptr;
    if (!pager) return finish(false, QStringLiteral("no onboarding pager"));
    pager->nextOrFinish();
    stage_ = next;
    settleTicks_ = kSettleTicks;
}

bool ReviewShots::saveOnboardingPage(const QString& name)
{
    QWidget* window = onboarding_.onboardingWindow();
    // With no window the result is false and no file is written, so the caller fails the pass.
    return window && save(window, name);
}

// Writes two files, the dropdown scrolled to its end and a sheet of the section's data cards, and
// succeeds only if both were saved. A missing section counts as a failure.
bool ReviewShots::saveDeveloperShot(QWidget* panel, const QString& name)
{
    DropdownEnvironment& env = extra_.dropdownEnvironment();
    // The section sits at the bottom of the dropdown's content: scrolled to the end, it shows whole.
    if (auto* scroll = panel->findChild<QScrollArea*>(QStringLiteral("dropdownScrollArea")))
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    QWidget* section = panel->findChild<QWidget*>(QStringLiteral("developerSection"));
    bool saved = section && save(panel, name);
    // The data cards lie below the section's fold: each is drawn whole, stacked as the section stacks them.
    if (section) {
        std::vector<QImage> cards;
        // The order of these names is the order on the sheet. A card that is not found is left
        // out, and only a sheet with no cards at all counts as failed.
        for (const char* card : {"chargingDataCard", "energyDataCard", "analyticsDataCard", "systemToolsDataCard",
                                 "updatesDataCard", "dangerZoneDataCard"})
            if (auto* widget = section->findChild<QWidget*>(QString::fromLatin1(card))) {
                // Stacked pixel for pixel: a grab at a ratio of 2 would otherwise be drawn at half its height.
                QImage grabbed = widget->grab().toImage();
                grabbed.setDevicePixelRatio(1);
                cards.push_back(std::move(grabbed));
            }
        int width = 0;
        int height = 0;
        // The sheet is as wide as the widest card, and each card adds its height plus 12 pixels.
        // Cards of 100 and 150 pixels give 112 + 162 = 274, which includes a gap below the last
        // one.
        for (const QImage& card : cards) {
            width = std::max(width, card.width());
            height += card.height() + 12;
        }
        // At least 1 by 1, because with no cards both sizes are 0 and a painter cannot work on an
        // empty image.
        QImage sheet(std::max(width, 1), std::max(height, 1), QImage::Format_ARGB32_Premultiplied);
        sheet.fill(panel->palette().window().color());
        QPainter painter(&sheet);
        int y = 0;
        for (const QImage& card : cards) {
            painter.drawImage(0, y, card);
            y += card.height() + 12;
        }
        painter.end();
        // Works on a copy because replace() changes the string in place. "developer-light.png"
        // becomes "developer-data-light.png".
        const QString sheetPath = QDir(folder_).filePath(
            QString(name).replace(QStringLiteral("developer-"), QStringLiteral("developer-data-")));
        const bool sheetSaved = !cards.empty() && logSaved(saveShot(sheet, sheetPath));
        // The sheet is saved before the two results are joined, so it is written even when the
        // dropdown picture failed.
        saved = saved && sheetSaved;
    }
    // Runs whether or not the pictures were saved, so the developer section does not stay on for
    // the pictures that follow.
    developersettings::kDeveloperModeVisible.writeTo(env.defaults, false);
    return saved;
}

// The plain way to save: the widget as it paints itself, with nothing behind it. The result is
// false both for a refused widget and for a failed write, and the log tells which.
bool ReviewShots::save(QWidget* widget, const QString& name)
{
    if (refusesStockControls(*widget, name)) return false;
    return logSaved(saveShot(widget->grab(), QDir(folder_).filePath(name)));
}

// Logs the path or the error and reduces the result to a bool, so callers can join it with others.
bool ReviewShots::logSaved(const platform::Result<QString, QString>& saved)
{
    log_.log(saved ? QStringLiteral("📸 Review shots: saved ") + saved.value()
                   : QStringLiteral("⚠️ Review shots: ") + saved.error());
    return bool(saved);
}

// Stops at the first path whose name was already claimed in this pass and returns a message for
// finish(). Paths before it stay claimed.
std::optional<QString> ReviewShots::claimWritten(const QStringList& paths)
{
    for (const QString& path : paths)
        if (!pass_.claim(path)) return QFileInfo(path).fileName() + QStringLiteral(" was already written in this pass");
    return std::nullopt;
}

bool ReviewShots::savePreviewCardShots()
{
    DropdownEnvironment& env = extra_.dropdownEnvironment();
    // The tutorial views get an environment of their own. Its link handler opens nothing and
    // returns false, and the locale is asked for on demand, so it follows the application's
    // language.
    const TutorialEnvironment tutorialEnv{scheduler_,
                                          log_,
                                          systemVersion_,
                                          TutorialEnvironment::bundledResourcesFolder(),
                                          [](const QUrl&) { return false; },
                                          [&localization = env.localization] { return localization.locale(); }};
    // The onboarding's card, with the picker, at the settings page's width.
    MenuBarIconType choice = storedMenuBarIconType(env.defaults);
    MenuBarPreviewCard card({[&choice] { return choice; }, [&choice](MenuBarIconType type) { choice = type; }}, true,
                            env.defaults, tutorialEnv);
    // Wherever the card appears (the onboarding's dark window), it is dark, so its picker's texts are drawn for dark.
    setWindowColorScheme(&card, ColorScheme::dark);
    card.resize(310, 260);
    card.show();
    bool saved = save(&card, QStringLiteral("menubar-preview.png"));

    AnchoredPopover popover(new RemoveBatteryIconTutorial(tutorialEnv), nullptr,
                            AnchoredPopover::ArrowEdge::topOrBottom, ColorScheme::dark);
    popover.present();
    // The save stands before `&& saved`, so the tutorial picture is attempted even when the
    // preview card failed.
    saved = saveOverDesktop(&popover, QStringLiteral("tutorial.png"), true) && saved;
    return saved;
}

void ReviewShots::finish(bool ok, const QString& reason)
{
    // Only the first call counts. Helpers such as settledPanel() can end the pass from inside a
    // stage, and a simulator process can fail after the end; the result must still be reported
    // once.
    if (stage_ == Stage::done) return;
    stage_ = Stage::done;
    poll_.cancel();
    if (!ok) log_.log(QStringLiteral("⚠️ Review shots: gave up (") + reason + u')', true);
    // Sent last, with the stage at done and the polling cancelled, so a slot that runs the event
    // loop cannot set another stage going.
    Q_EMIT finished(ok);
}

} // namespace shots
