/*
 * Wires the long-lived services into what the user sees: the status item, its dropdown, the
 * settings pages, the rescue card and the energy panel. body() builds in dependency order, as many
 * constructors take references to objects made just before; where two objects need each other, one
 * side gets a callback that looks the member up when called, or is linked by a setter afterwards.
 * connectSceneObservers() then lets service signals redraw the icon or reach the alert
 * coordinator. The page functions assemble a settings page from the same services when one is
 * asked for.
 */
#include "app/AmbrelApp.h"

#include "charging/LowPowerModeController.h"
#include "charging/PrivilegedPmset.h"
#include "foundation/DisplayBrightness.h"
#include "ui/charging/LowPowerHelperOfferWindow.h"

#include "app/AlertCoordinator.h"
#include "app/AlertPresentation.h"
#include "app/DelayedSteps.h"
#include "app/DeveloperTools.h"
#include "app/DiagnosticsInputs.h"
#include "app/MenuBarExtra.h"
#include "app/MenuBarPreferences.h"
#include "app/MenuBarServices.h"
#include "app/OnboardingManager.h"
#include "app/ProcessServices.h"
#include "app/SettingsScene.h"
#include "app/ShortcutManager.h"
#include "app/SoftwareUpdateManager.h"
#include "app/StatusItemImage.h"
#include "battery/BatteryService.h"
#include "charging/ChargingService.h"
#include "devices/BluetoothDeviceService.h"
#include "devices/MenuBarDevicePinsManager.h"
#include "devices/mobile/CompanionWatchSource.h"
#include "foundation/AnalyticsSignals.h"
#include "foundation/DiagnosticsReport.h"
#include "foundation/LocalizationManager.h"
#include "foundation/LogManager.h"
#include "foundation/LogSnagService.h"
#include "foundation/SupportMail.h"
#include "platform/BundleInfo.h"
#include "platform/Entitlements.h"
#include "platform/Platform.h"
#include "platform/linux/GlibcMallocTuning.h"
#include "platform/lockdown/LockdownShim.h"
#include "ui/dropdown/DropdownEnvironment.h"
#include "ui/energy/DailyUsageView.h"
#include "ui/energy/EnergyDashboardDetail.h"
#include "ui/energy/EnergyDashboardView.h"
#include "ui/energy/EnergyDataPanelWindow.h"
#include "ui/energy/HelperProcessesSection.h"
#include "ui/iconhelp/MenuBarIconHelpManager.h"
#include "ui/insights/BatteryInsightsView.h"
#include "ui/kit/DeveloperSettingKeys.h"
#include "ui/kit/OpenSettingsOnceKeys.h"
#include "ui/overlays/OverlayWindow.h"
#include "ui/settings/AboutSettingsView.h"
#include "ui/settings/GeneralSettingsView.h"
#include "ui/settings/SettingsPage.h"
#include "ui/settings/SettingsWindowView.h"
#include "ui/settings/ShortcutsSettingsView.h"
#include "ui/settings/StartupSettingsFallbackWindowManager.h"
#include "ui/settings/alerts/NewAlertsSettingsView.h"
#include "ui/settings/charging/ChargingSettingsView.h"
#include "ui/settings/devices/DevicesSettingsView.h"
#include "ui/settings/menubar/MenuBarSettingsView.h"
#include "ui/whatsnew/ChangelogHistoryWindowManager.h"
#include "ui/whatsnew/TranslationFeedbackManager.h"
#include "ui/whatsnew/WhatsNewManager.h"
#include "ui/whatsnew/WhatsNewWindowManager.h"
#include "ui/widgets/WidgetPlaygroundView.h"
#include "ui/widgets/WidgetsSettingsView.h"
#include "widgets/model/WidgetSnapshotStore.h"

#include <QtCore/QPointer>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>

#include <limits>

namespace app {

using namespace devices;
using namespace energy;
using namespace foundation;
using namespace battery;
using namespace overlays;
using namespace whatsnew;
using namespace settings;
using namespace chargingpage;
using namespace alertspage;
using namespace devicespage;
using namespace menubarpage;
using namespace menubar;
using namespace tutorial;
using namespace kit;
using namespace charging;
using namespace chargingui;
using namespace iconhelp;
using namespace dropdown;
using namespace energyui;
using namespace insights;

// The scenes of the application object: the menu-bar extra with the observers that keep its label and the
// alert coordination current, and the settings window.

namespace {

// Putting the icon back is checked once the bar has laid it out again.
constexpr platform::Duration kRestoredIconCheckDelay{1500};

} // namespace

BluetoothAuthorization AmbrelApp::bluetoothAuthorization() const
{
    if (env_.bluetoothAuthorization) return env_.bluetoothAuthorization();
    return bluetoothAuthorizationFromRaw(env_.platform.bluetooth().authorization());
}

void AmbrelApp::body()
{
    // A second run would replace services that objects built by the first hold by reference.
    if (builtBody_) return;
    builtBody_ = true;
    // The lambdas below may capture these names by reference although they outlive this call: a
    // captured reference binds to the environment's object, not to the local name. That is why the
    // environment's references must outlive the scenes.
    platform::Platform& platform = env_.platform;
    ProcessServices& shared = env_.shared;
    LogManager& log = env_.log;

    AlertPresentation* presentation = env_.presentation;
    // The silent presentation is kept in a member because the coordinator, the settings pages and
    // the developer tools go on using it after this call.
    if (!presentation) {
        silentPresentation_ = std::make_unique<SilentAlertPresentation>();
        presentation = silentPresentation_.get();
    }
    // The coordinator comes before the menu-bar services, which take it by reference, so its
    // refresh callback cannot be given them: it looks the member up on each call and does nothing
    // while it is null.
    alerts_ = std::make_unique<AlertCoordinator>(AlertCoordinator::Services{
        *battery_, *alertManager_, *bluetoothService_, shared.devicePins(), shared.chargingService(), *soundRegistry_,
        *soundPlayer_, defaults_, log, *presentation, [this] {
            if (menuBarServices_) menuBarServices_->updateMenuBarIcon();
        }});

    WidgetDeepLinkRouter::Hooks hooks;
    hooks.clickStatusItem = [&shared] { shared.menuBarIconVisibility().statusBarButton(); };
    // The extra is made last, so the panel question reads the member at call time; until then the
    // answer is no.
    hooks.isPanelOpen = [this] { return menuBarExtra_ && menuBarExtra_->contentWindow() != nullptr; };
    hooks.bluetoothAuthorization = [this] { return bluetoothAuthorization(); };
    hooks.openURL = env_.openURL;
    hooks.showSettingsFallback = [&shared] { shared.settingsFallback().show(); };
    hooks.windows = [] { return QApplication::topLevelWidgets(); };
    router_ = std::make_unique<WidgetDeepLinkRouter>(platform.notificationCenter(), platform.scheduler(), defaults_,
                                                     log, std::move(hooks));

    renderer_ = std::make_unique<StatusItemImageRenderer>(log);
    // Needs the router, the alert coordinator and the renderer, so it can only be made after the
    // three.
    menuBarServices_ = std::make_unique<MenuBarServices>(MenuBarServices::Services{
        platform.scheduler(), platform.notificationCenter(), defaults_, log, *battery_, *onboardingManager_,
        *bluetoothService_, *preferences_, shared, *delegate_, *router_, *alerts_, *renderer_});

    // Low Power Mode closes only the dropdown this shell shows, before its offer window opens.
    pmset_ = std::make_unique<PrivilegedPmset>(platform.privilegedRunner());
    displayBrightness_ = std::make_unique<DisplayBrightness>(platform.displays(), log);
    lowPowerMode_ = std::make_unique<LowPowerModeController>(
        LowPowerModeController::Dependencies{shared.chargingService(), *pmset_, *displayBrightness_, defaults_,
                                             platform.scheduler(), platform.backgroundWork(), log, [this] {
                                                 // Answers how many dropdowns it closed: 0 with no
                                                 // extra or no open content, 1 after closing it.
                                                 if (!menuBarExtra_ || !menuBarExtra_->contentWindow()) return 0;
                                                 menuBarExtra_->closeContent();
                                                 return 1;
                                             }});
    // The presenter takes the controller by reference and the controller takes the presenter by
    // pointer, so the second link is set once both exist.
    lowPowerOffer_ = std::make_unique<LowPowerHelperOfferPresenter>(*lowPowerMode_, shared.chargingService());
    lowPowerMode_->setOfferWindow(lowPowerOffer_.get());

    // The settings window, then the menu-bar extra, whose dropdown opens it.
    buildDropdownEnvironment();
    // buildDropdownEnvironment() has to run first: the feedback callback copies the pointer out of
    // translationFeedback_ here, and a null one would stay null in the scene. The extra below
    // needs the same call for its environment.
    settingsScene_ = std::make_unique<SettingsScene>(
        platform.notificationCenter(), defaults_, platform.systemInfo().operatingSystemVersion().major,
        SettingsScenePages{platform.scheduler(),
                           [services = &shared]() -> IOSDeviceService& { return services->iosDeviceService(); },
                           env_.openURL, &platform.applicationActivation(), &log, localization_,
                           [feedback = translationFeedback_.get()] { feedback->showFeedbackWindow(); },
                           platform.systemInfo().isAppleSilicon(),
                           [this, presentation](SettingsPage page, QWidget* parent) {
                               return makeSettingsPageView(page, parent, *presentation);
                           }});
    // The fallback window hosts the same content; it outlives this object, so it asks for the scene each time.
    shared.settingsFallback().setViewFactory(
        [app = QPointer<AmbrelApp>(this), &scheduler = platform.scheduler()](QWidget* window) -> SettingsWindowView* {
            // Null once the application object is gone or while it has no scene. The release is
            // posted because Qt emits destroyed just before it deletes the window's children; run
            // in the slot itself, it would come while the pages are still allocated.
            if (!app || !app->settingsScene()) return nullptr;
            // A closed fallback window is destroyed with its content: once that has run, its pages go back to the
            // system.
            QObject::connect(window, &QObject::destroyed,
                             [&scheduler] { scheduler.post([] { platform::returnFreedMemoryToTheSystem(); }); });
            return app->settingsScene()->makeView(SettingsPage::about, window);
        });
    // Takes the finished environment by reference, so it is the last scene to be built; from here
    // on isPanelOpen and the Low Power Mode callback can find a dropdown.
    menuBarExtra_ = std::make_unique<MenuBarExtra>(
        MenuBarExtra::Services{shared.statusBar(), platform.scheduler(), log, *battery_, *onboardingManager_,
                               *localization_, *preferences_, *dropdownEnvironment_});

    // Two links in opposite directions: new images go from the services to the label, and the
    // label's appearance starts the services.
    connect(menuBarServices_.get(), &MenuBarServices::menuBarIconImageChanged, menuBarExtra_.get(),
            &MenuBarExtra::setLabelImage);
    connect(menuBarExtra_.get(), &MenuBarExtra::labelAppeared, menuBarServices_.get(),
            &MenuBarServices::startMenuBarServices);
    // Comes last, because it takes plain pointers from members that the lines above fill.
    connectSceneObservers();
}

// Called from body() before the scenes exist, so the actions look up settingsScene_ and the other
// members when they run. The order inside is fixed as well: feedback, diagnostics, mail and
// actions, then the environment over them, and the developer tools over the environment.
void AmbrelApp::buildDropdownEnvironment()
{
    platform::Platform& platform = env_.platform;
    ProcessServices& shared = env_.shared;
    LogManager& log = env_.log;

    translationFeedback_ = std::make_unique<TranslationFeedbackManager>(
        *localization_, defaults_, platform.scheduler(),
        [&shared](const TranslationFeedbackManager::Submission& s, std::function<void(bool)> completion) {
            // The submission goes out field by field, and completion is moved on to the service,
            // so it is that service that reports back to the manager.
            shared.logSnag().sendTranslationFeedback(s.languageCode, s.nativeName, s.flagEmoji, s.rating, s.comment,
                                                     s.issues, std::move(completion));
        });
    // Filled with functions where the state changes, so pins and device text are read when a
    // report is made; the struct itself is copied into the request function below, which outlives
    // this call.
    DiagnosticsSources diagnostics{platform, soundRegistry_.get()};
    diagnostics.localization = localization_;
    diagnostics.pinSegments = [&shared] {
        std::vector<PinSegmentState> states;
        for (const MenuBarDeviceSegment& segment : shared.devicePins().segments())
            states.push_back({segment.id, segment.isMissing, segment.isLive});
        return states;
    };
    // The device service is made later in start-up; until then the report has no block of it.
    diagnostics.deviceServiceReport = [this] {
        return bluetoothService_ ? bluetoothService_->diagnosticsReport() : QString();
    };
    supportMail_ = std::make_unique<SupportMail>(
        supportMailEnvironment(diagnostics, log, platform.mailComposer(), platform.fileRevealer()));
    // The inputs are collected on the caller's thread at each request, since the call to
    // diagnosticsInputs is an argument; only requestDiagnosticsReport is handed the background
    // work.
    requestDiagnosticsReport_ = [diagnostics, &log](platform::WorkOwner owner, std::function<void(QString)> done) {
        requestDiagnosticsReport(log, diagnosticsInputs(diagnostics), diagnostics.platform.backgroundWork(),
                                 std::move(owner), std::move(done));
    };

    DropdownActions actions;
    actions.closeKeyWindow = [] {
        // An open popup goes first: with a popup over a window, only the popup is closed, and with
        // neither nothing happens.
        QWidget* window = QApplication::activePopupWidget();
        if (!window) window = QApplication::activeWindow();
        if (window) window->close();
    };
    actions.openSettingsWindow = [this] {
        // SettingsScene::open shows, raises and activates its window.
        if (settingsScene_) settingsScene_->open();
    };
    actions.settingsWindowShown = [this] {
        // Asks for the scene, then its window, then whether that is visible, since either of the
        // first two may still be null.
        return settingsScene_ && settingsScene_->window() && settingsScene_->window()->isVisible();
    };
    actions.navigateSettings = [&platform](const QString& pageRawValue) {
        // A raw value that names no page is dropped without a notification.
        if (const std::optional<SettingsPage> page = settingsPageFromRaw(pageRawValue))
            SettingsWindowView::navigate(platform.notificationCenter(), *page);
    };
    actions.openURL = [this](const QUrl& url) {
        if (env_.openURL) env_.openURL(url);
    };
    actions.checkForUpdates = [&shared] { shared.softwareUpdateManager().checkForUpdates(); };
    // Needs no null check: supportMail_ was made above, and the environment that carries the
    // actions is declared after it in the class, so it is destroyed first.
    actions.confirmFeedbackMail = [this] { supportMail_->confirmFeedbackMail(); };
    actions.terminate = [&shared](const QString& reason) { shared.terminateApp(reason); };
    actions.shortcut = [&shared](ShortcutAction action) { return shared.shortcutManager().shortcut(action); };
    actions.bluetoothAuthorization = [this] { return bluetoothAuthorization(); };
    actions.preferredScrollerStyle = [&platform] { return platform.interfacePreferences().preferredScrollerStyle(); };
    actions.mainScreenVisibleFrame = []() -> std::optional<QRect> {
        // Qt may have no primary screen while no display is connected; the caller then gets no
        // frame instead of an empty one.
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen) return std::nullopt;
        return screen->availableGeometry();
    };
    actions.shortVersion = [] {
        return platform::BundleInfo::main().infoString(QStringLiteral("CFBundleShortVersionString"));
    };
    // The developer section and the About page open the energy data panel in a window of its own.
    actions.openEnergyDataPanel = [this] { openEnergyDataPanel(); };
    actions.openWidgetPlayground = [this] { widgetPlayground().open(); };
    // The USB and charger services go in as functions, so building the environment does not ask
    // the process services for them.
    dropdownEnvironment_ = std::make_unique<DropdownEnvironment>(DropdownEnvironment{
        *battery_, shared.chargingService(), *lowPowerMode_, *bluetoothService_, shared.energySampler(),
        *translationFeedback_, *localization_, defaults_, platform.notificationCenter(), platform.scheduler(),
        platform.hapticFeedback(), log, std::move(actions), [&shared] { return &shared.usbPeripheralService(); },
        [&shared] { return &shared.chargerCheckService(); }});
    // The tools take the environment by reference, so they come after it, and their section
    // factory is put into the finished environment at the end.
    developerTools_ = std::make_unique<DeveloperTools>(DeveloperTools::Services{
        *dropdownEnvironment_, *alertManager_, *soundRegistry_, *soundPlayer_, shared.devicePins(),
        // Made only for the tools that use it.
        developersettings::kDeveloperToolsBuiltIn ? &shared.gattDiagnostic() : nullptr,
        [this]() -> AlertPresentation* { return env_.presentation ? env_.presentation : silentPresentation_.get(); },
        [this] { onboardingManager_->showOnboarding(); },
        [this](bool completed) {
            onboardingManager_->setOnboardingCompleted(completed);
            onboardingManager_->saveOnboardingCompleted();
        },
        [this, &shared] {
            // Shown at once, whatever the icon's visibility, with its test controls; it never celebrates by itself.
            MenuBarIconHelpManager::Card card;
            card.underNotch = true;
            card.minTicksBeforeCelebrate = std::numeric_limits<std::int64_t>::max();
            card.showsTestControls = true;
            card.onOpenSettings = [this, &shared] {
                opensettingsonce::kAbout.writeTo(defaults_, true);
                shared.settingsFallback().show();
            };
            shared.menuBarIconHelp().presentCard(std::move(card));
        },
        [this] { pmset_->forgetAuthorization(); },
        [&log](platform::SerialQueue& queue) { CompanionWatchSource::probe(log, queue); }, &shared, battery_.get()});
    dropdownEnvironment_->developerSection = developerTools_->sectionFactory();
}

// No member holds the panel, so the search through the top-level widgets is what keeps it to one
// visible window. A panel that is hidden does not count, and a new one is made.
void AmbrelApp::openEnergyDataPanel()
{
    platform::Platform& platform = env_.platform;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // The cast gives null for a window of another type, so only a panel is brought forward.
        if (auto* open = qobject_cast<EnergyDataPanelWindow*>(window); open && open->isVisible()) {
            open->raise();
            open->activateWindow();
            return;
        }
    }
    auto* window = new EnergyDataPanelWindow(EnergyDataPanelWindow::Dependencies{
        env_.shared.energyStore(), platform.systemInfo(), platform.backgroundWork(), platform.scheduler(),
        platform.savePanel(), platform.fileRevealer(), defaults_,
        [&scheduler = platform.scheduler()] { return scheduler.now(); }});
    window->show();
    window->raise();
    window->activateWindow();
}

// Sorts signals by receiver: battery, device, charging and time changes go to the alert
// coordinator, while preferences, pins, Low Power Mode, the battery's presence and the fake
// battery values redraw the icon. Each connection names a receiver or context object, so Qt drops
// it when that object or the sender is destroyed.
void AmbrelApp::connectSceneObservers()
{
    // Plain pointers, so the lambdas below copy them; capturing these locals by reference would
    // dangle once the function returns.
    BatteryService* battery = battery_.get();
    AlertCoordinator* alerts = alerts_.get();
    MenuBarServices* services = menuBarServices_.get();
    const auto refresh = [services] { services->updateMenuBarIcon(); };

    connect(preferences_.get(), &MenuBarPreferences::menuBarIconInsertedChanged, this,
            [this](bool inserted) { handleMenuBarIconRemoved(inserted); });
    connect(preferences_.get(), &MenuBarPreferences::iconImageChanged, services, refresh);
    connect(battery, &BatteryService::percentChanged, alerts, &AlertCoordinator::handleBatteryChange);
    connect(battery, &BatteryService::isChargingChanged, alerts, &AlertCoordinator::handlePowerSourceChange);
    connect(bluetoothService_.get(), &BluetoothDeviceService::devicesChanged, alerts,
            &AlertCoordinator::checkDeviceAlerts);
    // The charge-control notices are toasts of their own.
    connect(&env_.shared.chargingService(), &ChargingService::chargingNotificationRequested, alerts,
            &AlertCoordinator::showChargingNotification);
    connect(battery, &BatteryService::isLowPowerModeChanged, services, refresh);
    // Whether the Mac counts as having a battery is one value of two fields.
    auto hasBattery = std::make_shared<bool>(!battery->simulateNoBattery() && battery->detectedHasBattery());
    const auto hasBatteryChanged = [battery, hasBattery, refresh] {
        const bool now = !battery->simulateNoBattery() && battery->detectedHasBattery();
        if (now == *hasBattery) return;
        *hasBattery = now;
        refresh();
    };
    connect(battery, &BatteryService::simulateNoBatteryChanged, services, hasBatteryChanged);
    connect(battery, &BatteryService::detectedHasBatteryChanged, services, hasBatteryChanged);
    connect(battery, &BatteryService::fakeBatteryEnabledChanged, services, refresh);
    connect(battery, &BatteryService::fakeBatteryPercentChanged, services, refresh);
    connect(battery, &BatteryService::fakeIsChargingChanged, services, refresh);
    connect(battery, &BatteryService::fakeIsLowPowerModeChanged, services, refresh);
    MenuBarDevicePinsManager& pins = devicePins();
    connect(&pins, &MenuBarDevicePinsManager::segmentsChanged, services, refresh);
    connect(&pins, &MenuBarDevicePinsManager::ambrelIconIndexChanged, services, refresh);
    // The two display settings are read when the signal arrives, so a change of setting needs no
    // new connection.
    connect(battery, &BatteryService::timeRemainingChanged, alerts, [this, alerts] {
        alerts->handleTimeRemainingChange(preferences_->showTimeInMenuBar(),
                                          preferences_->showTimeAndPercentInMenuBar());
    });
}

// The argument is the new state: true means the icon is back, which only logs and schedules a
// check, and false shows the rescue card at once.
void AmbrelApp::handleMenuBarIconRemoved(bool inserted)
{
    LogManager& log = env_.log;
    if (inserted) {
        log.log(QStringLiteral("Menu bar icon re-inserted"));
        // Made at the first re-insertion and reused for later ones.
        if (!iconSteps_) iconSteps_ = std::make_unique<DelayedSteps>(env_.platform.scheduler());
        iconSteps_->after(kRestoredIconCheckDelay, [this] { checkRestoredIcon(); });
        return;
    }
    log.log(QStringLiteral("⚠️ Menu bar icon removed by user (⌘-drag off)"), true);
    log.log(QStringLiteral("Menu bar help card: showing removal rescue"));
    MenuBarIconHelpManager::Card card;
    card.underNotch = false;
    // One tick is enough here, where the developer tools' test card sets the maximum.
    card.minTicksBeforeCelebrate = 1;
    card.showsTestControls = false;
    card.removal = MenuBarIconRemovalActions{[this] { restoreRemovedIcon(); }, [this] { quitFromRescueCard(); }};
    card.startsCelebrated = false;
    // A body that does nothing, not an unset function: calling an empty std::function throws.
    card.onOpenSettings = [] {};
    env_.shared.menuBarIconHelp().presentCard(std::move(card));
}

// The delayed half of a re-insertion. The visibility is logged before the help card is asked for,
// and showIfNeeded settles whether a card appears; its callback leads to the About settings only
// while the menu-bar services exist.
void AmbrelApp::checkRestoredIcon()
{
    env_.shared.menuBarIconVisibility().logVisibility(QStringLiteral("icon restored"));
    env_.shared.menuBarIconHelp().showIfNeeded(MenuBarIconHelpTrigger::iconRestored, [this] {
        if (menuBarServices_) menuBarServices_->openSettingsToAbout();
    });
}

// Follows the same order as the delegate's reopen path: nothing while a relaunch is under way, and
// the inserted flag is set before relaunching, so that the new instance does not start with the
// icon still removed.
void AmbrelApp::restoreRemovedIcon()
{
    MenuBarIconVisibility& visibility = env_.shared.menuBarIconVisibility();
    if (visibility.isRelaunching()) return;
    env_.log.log(QStringLiteral("Menu bar icon: restoring removed icon via relaunch"), true);
    preferences_->setMenuBarIconInserted(true);
    visibility.relaunchApp();
}

void AmbrelApp::quitFromRescueCard()
{
    env_.shared.terminateApp(QStringLiteral("User chose Quit on the icon-removed rescue card"));
}

// Each call makes a new page under the given parent, which deletes it along with itself as Qt
// parents do. Some callbacks capture presentation by reference, so it must outlive the page. A
// page without a branch ends in the null at the bottom.
QWidget* AmbrelApp::makeSettingsPageView(SettingsPage page, QWidget* parent, AlertPresentation& presentation)
{
    platform::Platform& platform = env_.platform;
    if (page == SettingsPage::general) {
        return new GeneralSettingsView(
            GeneralSettingsView::Dependencies{
                defaults_, platform.scheduler(), platform.backgroundWork(), env_.log, platform.loginItem(),
                platform.accessibility(), localization_,
                [&analytics = env_.shared.analytics()](bool enabled) { analytics.setTelemetryEnabled(enabled); },
                env_.openURL,
                [&presentation](const QString& reason, bool verbose) {
                    presentation.scanAndDismissBatteryAlert(reason, verbose);
                },
                [overlays = env_.overlays](const ToastContent& content) {
                    // With no overlay window in the environment the preview does nothing; the
                    // pointer is copied into the page's callback, so a later change of env_ would
                    // not reach it.
                    if (overlays) overlays->showToast(content);
                },
                [overlays = env_.overlays](const QColor& color) {
                    if (overlays) overlays->glow().showScreenGlow(color);
                }},
            parent);
    }
    // The service is dereferenced here, so without it the page falls through to null at the end.
    if (page == SettingsPage::menuBar && bluetoothService_) {
        TutorialEnvironment tutorial{
            platform.scheduler(),
            env_.log,
            platform.systemInfo().operatingSystemVersion(),
            TutorialEnvironment::bundledResourcesFolder(),
            [open = env_.openURL](const QUrl& url) {
                if (open) open(url);
                // Answers whether there is a way to open URLs at all, not whether this one opened.
                return static_cast<bool>(open);
            },
            [localization = localization_] { return localization ? localization->locale() : QLocale(); },
            platform.videoPlayerFactory()};
        return new MenuBarSettingsView(
            MenuBarSettingsView::Dependencies{defaults_, *bluetoothService_, env_.shared.devicePins(), tutorial},
            parent);
    }
    if (page == SettingsPage::charging)
        return new ChargingSettingsView(
            ChargingSettingsView::Dependencies{env_.shared.chargingService(), battery_.get(), platform.workspace(),
                                               platform.backgroundWork(), platform.scheduler(), defaults_},
            parent);
    if (page == SettingsPage::alerts)
        return new NewAlertsSettingsView(AlertsPageServices{*alertManager_,
                                                            battery_.get(),
                                                            *soundRegistry_,
                                                            *soundPlayer_,
                                                            *customSounds_,
                                                            platform.scheduler(),
                                                            defaults_,
                                                            platform.notificationCenter(),
                                                            {},
                                                            {},
                                                            [overlays = env_.overlays](const ToastContent& content) {
                                                                if (overlays) overlays->showToast(content);
                                                            },
                                                            [this] {
                                                                if (settingsScene_) settingsScene_->open();
                                                            }},
                                         parent);
    if (page == SettingsPage::battery) return makeBatteryInsightsPage(parent);
    if (page == SettingsPage::devices) return makeDevicesPage(parent, presentation);
    if (page == SettingsPage::shortcuts)
        return new ShortcutsSettingsView(env_.shared.shortcutManager(), &platform.systemSounds(), parent);
    if (page == SettingsPage::about) return makeAboutPage(parent);
    if (page == SettingsPage::widgets)
        return new widgetpages::WidgetsSettingsView(
            widgetpages::WidgetsSettingsView::Dependencies{defaults_, platform.scheduler(), env_.shared.widgetBridge(),
                                                           platform.systemInfo().operatingSystemVersion().major,
                                                           [this] { widgetPlayground().open(); }},
            parent);
    if (page == SettingsPage::energy) {
        ProcessServices& shared = env_.shared;
        return new EnergyDashboardView(
            EnergyDashboardView::Dependencies{
                shared.energyReads(),
                shared.energySampler(),
                platform.scheduler(),
                defaults_,
                {shared.appTerminator(), platform.workspace(), platform.backgroundWork()},
                [this](const EnergyAppAggregate& app, EnergyDashboardView& dashboard, QWidget* holder) {
                    ProcessServices& services = env_.shared;
                    platform::Platform& mac = env_.platform;
                    auto* detail = new EnergyDashboardDetail(
                        {services.energyReads(), services.appTerminator(), mac.workspace(), mac.backgroundWork()}, app,
                        dashboard, holder);
                    // A child of the detail, so it is deleted with it; it is handed over before
                    // its lookup starts, so a result finds the section in place.
                    auto* helpers = new HelperProcessesSection(
                        app, {mac.processList(), mac.backgroundWork().queue(), mac.scheduler(), env_.openURL}, detail);
                    detail->setHelpersSection(helpers);
                    // The detail is made when it is shown; the lookup runs once per app.
                    helpers->loadHelpersIfNeeded();
                    return detail;
                }},
            parent);
    }
    return nullptr;
}

// The permission, the shim check and the mail are handed in as functions, so the page asks at the
// moment it needs them and gets the state of that moment.
QWidget* AmbrelApp::makeDevicesPage(QWidget* parent, AlertPresentation& presentation)
{
    platform::Platform& platform = env_.platform;
    DeviceAlertServices alertServices{
        *soundRegistry_, *soundPlayer_,
        [&presentation](const BatteryAlert& alert, const BluetoothDevice& device, std::optional<std::int64_t> percent) {
            presentation.showDeviceToast(alert, device, percent);
        }};
    return new DevicesSettingsView(
        DevicesSettingsView::Dependencies{
            *bluetoothService_, *alertManager_, devicePins(), std::move(alertServices), defaults_,
            platform.notificationCenter(), platform.scheduler(), env_.log, [this] { return bluetoothAuthorization(); },
            // The simulated shim asks the simulated Mac, so the answer comes from the worker.
            [&work = platform.backgroundWork()](const QObject* owner, std::function<void(bool)> done) {
                // The shim answers with a number; the worker turns it into the bool that done
                // takes.
                work.run(
                    owner, [] { return lockdownShimAvailable() != 0; }, std::move(done));
            },
            env_.openURL,
            [this](const DevicesSupportMail& mail) {
                // supportMail_ exists from body() on; before that a mail request is dropped.
                if (supportMail_)
                    supportMail_->composeMail(supportMail_->supportAddress(), mail.subject, mail.bodyWithAttachment,
                                              mail.fallbackBody);
            }},
        parent);
}

QWidget* AmbrelApp::makeBatteryInsightsPage(QWidget* parent)
{
    ProcessServices& shared = env_.shared;
    // Whether the application itself is discharging the battery is asked on each call, because it
    // can change while the page is open.
    BatteryInsightsView::Dependencies::Chargers chargers{
        shared.chargerCheckService(), shared.usbPeripheralService(), defaults_,
        [&shared] { return shared.chargingService().isDischargingByUs(); }};
    auto* page = new BatteryInsightsView(
        BatteryInsightsView::Dependencies{*battery_, shared.energySampler(),
                                          BatteryHistoryReads::from(shared.energyReads()), env_.platform.scheduler(),
                                          QTimeZone::systemTimeZone(), std::move(chargers)},
        parent);
    // The daily usage view is built here from the same sampler and energy reads and put into the
    // page's slot, so the page's own dependencies do not have to carry it.
    page->placeInSlot(BatteryInsightsView::Section::dailyUsage,
                      new DailyUsageView({DailyUsageView::fetchFrom(shared.energyReads()), shared.energySampler(),
                                          env_.platform.scheduler()}));
    return page;
}

QWidget* AmbrelApp::makeAboutPage(QWidget* parent)
{
    platform::Platform& platform = env_.platform;
    ProcessServices& shared = env_.shared;
    AboutSettingsView::Dependencies about{defaults_,
                                          platform.scheduler(),
                                          platform.backgroundWork(),
                                          platform.savePanel(),
                                          platform.systemSounds(),
                                          env_.log,
                                          platform::BundleInfo::main(),
                                          localization_};
    // A copy of the function that buildDropdownEnvironment() made: a page created before body()
    // would carry an empty one.
    about.diagnosticsReport = requestDiagnosticsReport_;
    about.showOnboarding = [this] { onboardingManager_->showOnboarding(); };
    about.checkForUpdates = [&shared] { shared.softwareUpdateManager().checkForUpdates(); };
    about.latestReleaseNotesVersion = [&shared]() -> std::optional<QString> {
        // Having no latest version gives nullopt, so the page can tell it from an empty string.
        const std::optional<WhatsNewVersion> version = shared.whatsNewManager().latestVersion();
        return version ? std::optional<QString>(version->version) : std::nullopt;
    };
    about.showWhatsNew = [&shared](const QString& version) {
        // The latest version is read again on each call, and the window opens only if it is still
        // the one the page names; after a change in between, nothing is shown.
        const std::optional<WhatsNewVersion> latest = shared.whatsNewManager().latestVersion();
        if (latest && latest->version == version) shared.whatsNewWindow().show(*latest, {});
    };
    about.showVersionHistory = [&shared] { shared.changelogHistory().show(); };
    about.showEnergyData = [this] { openEnergyDataPanel(); };
    about.composeSupportMail = [this] {
        if (supportMail_) supportMail_->composeSupportMail();
    };
    about.openURL = env_.openURL;
    return new AboutSettingsView(std::move(about), parent);
}

widgetpages::WidgetPlaygroundWindowManager& AmbrelApp::widgetPlayground()
{
    // Made on first use, so a run that never opens the playground builds nothing for it; the
    // dropdown action and the Widgets page then share the one manager.
    if (!widgetPlayground_) {
        platform::Platform& platform = env_.platform;
        // The manager gets a function that builds the dependencies, not the dependencies
        // themselves, so the suite and the entitlements are read when it calls. The container
        // lookup copies paths and entitlements, as it may run after that call has ended.
        widgetPlayground_ = std::make_unique<widgetpages::WidgetPlaygroundWindowManager>(
            [this, &platform] {
                return widgetpages::WidgetPlaygroundView::Dependencies{
                    defaults_,
                    platform.userDefaultsSuite(QString::fromLatin1(platform::Paths::kAppGroup)),
                    platform.scheduler(),
                    env_.shared.widgetBridge(),
                    platform.widgetCenter(),
                    platform.fileRevealer(),
                    [paths = platform.paths(), entitlements = platform::Entitlements::forAmbrelApplication()] {
                        return widgetmodel::WidgetSnapshotStore::containerURL(paths, entitlements);
                    },
                    platform.systemInfo().operatingSystemVersion().major};
            },
            &env_.log);
    }
    return *widgetPlayground_;
}

} // namespace app
