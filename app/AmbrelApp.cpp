/*
 * Builds the application from an ordered table of startup steps and takes it down again. The
 * constructor runs the constructor-phase steps, which create the services in dependency order; two
 * of them only schedule the later phases, where the charger check, charging and energy sampling
 * start. The steps share the members of AmbrelApp, so a step may use only what earlier ones made.
 * On termination a notification leads to markCleanExit, and quitPrepared is emitted once the
 * charging service reports that it is done.
 */
#include "app/AmbrelApp.h"

#include <QtCore/QPointer>

#include "app/AlertCoordinator.h"
#include "app/AlertPresentation.h"
#include "app/AmbrelAppDelegate.h"
#include "app/AppNotifications.h"
#include "app/DeveloperTools.h"
#include "app/MenuBarExtra.h"
#include "app/MenuBarPreferences.h"
#include "app/MenuBarServices.h"
#include "app/OnboardingManager.h"
#include "app/ProcessServices.h"
#include "app/RegisteredDefaults.h"
#include "app/SettingsScene.h"
#include "app/StatusItemImage.h"
#include "battery/AlertManager.h"
#include "battery/BatteryService.h"
#include "battery/ChargeControlSettings.h"
#include "battery/CustomSoundManager.h"
#include "battery/SoundPlayer.h"
#include "battery/SoundRegistry.h"
#include "battery/SoundResources.h"
#include "charging/ChargingService.h"
#include "charging/LowPowerModeController.h"
#include "charging/PrivilegedPmset.h"
#include "devices/BluetoothDeviceService.h"
#include "devices/MenuBarDevicePinsManager.h"
#include "energy/EnergySamplerService.h"
#include "foundation/AnalyticsSignals.h"
#include "foundation/DisplayBrightness.h"
#include "foundation/LocalizationManager.h"
#include "foundation/LogManager.h"
#include "foundation/LogSnagService.h"
#include "foundation/SMCService.h"
#include "foundation/SupportMail.h"
#include "platform/BuildInfo.h"
#include "platform/Platform.h"
#include "power/ChargerCheckService.h"
#include "ui/charging/LowPowerHelperOfferWindow.h"
#include "ui/dropdown/DropdownEnvironment.h"
#include "ui/iconhelp/MenuBarIconHelpManager.h"
#include "ui/onboarding/OnboardingView.h"
#include "ui/overlays/OverlayWindow.h"
#include "ui/settings/StartupSettingsFallbackWindowManager.h"
#include "ui/whatsnew/TranslationFeedbackManager.h"
#include "ui/whatsnew/WhatsNewManager.h"
#include "ui/widgets/WidgetPlaygroundView.h"
#include "widgets/bridge/WidgetBridge.h"

#include <QtWidgets/QApplication>

namespace app {

using namespace devices;
using namespace energy;
using namespace foundation;
using namespace battery;
using namespace overlays;
using namespace whatsnew;
using namespace onboarding;
using namespace settings;
using namespace menubar;
using namespace tutorial;
using namespace alertspage;
using namespace kit;
using namespace charging;
using namespace chargingui;
using namespace iconhelp;
using namespace dropdown;

namespace {

// Reads the bytes as Latin-1, which suits plain ASCII key names; UTF-8 text with other characters
// would come out garbled.
QString key(const char* name)
{
    return QString::fromLatin1(name);
}

} // namespace

// The order of the entries is the order of execution within a phase, and many steps dereference
// what an earlier one created, so moving an entry can leave a null pointer behind. The lambdas
// capture nothing and get the application as an argument, which lets one static table serve any
// instance and keeps the returned span valid.
std::span<const AmbrelApp::StartupStep> AmbrelApp::startupTable()
{
    using Phase = StartupPhase;
    static constexpr StartupStep steps[] = {
        // The delegate, and the settings the application binds.
        {Phase::constructor, "installDelegate",
         [](AmbrelApp& app) {
             ProcessServices& shared = app.env_.shared;
             // The two relaunch callbacks below look up the icon visibility object at each call.
             // They capture the services object that shared refers to, not the local name, so they
             // remain usable after this step returns.
             app.delegate_ = std::make_unique<AmbrelAppDelegate>(app.env_.platform.notificationCenter(),
                                                                 app.env_.platform.scheduler(), app.defaults_,
                                                                 app.env_.log, shared.widgetBridge());
             app.delegate_->setRelaunch({[&shared] { return shared.menuBarIconVisibility().isRelaunching(); },
                                         [&shared] { shared.menuBarIconVisibility().relaunchApp(); }});
         }},
        {Phase::constructor, "bindPreferences",
         [](AmbrelApp& app) { app.preferences_ = std::make_unique<MenuBarPreferences>(app.defaults_); }},
        // Scroll bars appear while scrolling, every launch.
        {Phase::constructor, "setScrollBars",
         [](AmbrelApp& app) {
             startupsettings::kAppleShowScrollBars.writeTo(app.defaults_, QStringLiteral("WhenScrolling"));
         }},
        // The chosen language is in force before any service or view looks up a text.
        {Phase::constructor, "applyLanguage",
         [](AmbrelApp& app) {
             // The pointer is kept because makeOnboardingView dereferences it later; the step must
             // therefore run before any onboarding view is built.
             app.localization_ = &app.env_.shared.localization();
             app.localization_->applyLanguage();
         }},
        {Phase::constructor, "createBatteryService",
         [](AmbrelApp& app) {
             platform::Platform& platform = app.env_.platform;
             // Created before the battery service, which takes a reference to it. The battery
             // service is then constructed with its first reading still open; createDeviceService
             // completes it.
             app.smc_ = std::make_unique<SMCService>(platform.registry(), platform.smcUserClient(), app.env_.log);
             // The Mac answers its first reading while the sounds and the alert manager are made.
             app.battery_ = std::make_unique<BatteryService>(
                 platform.powerSources(), platform.registry(), platform.systemInfo(), *app.smc_, app.defaults_,
                 platform.scheduler(), app.env_.log, BatteryService::FirstReading::whenCompleted);
         }},
        // The first task runs once the constructor has returned.
        {Phase::constructor, "scheduleChargerCheck", [](AmbrelApp& app) { app.scheduleTask(Phase::firstTask); }},
        // The energy developer switches never survive a relaunch.
        {Phase::constructor, "removeEnergyDeveloperSwitches",
         [](AmbrelApp& app) {
             // Removes the stored values instead of writing false, so both keys answer whatever
             // applies when nothing is stored.
             app.defaults_.removeObject(EnergySamplerService::kUseFakeEnergyData.key());
             app.defaults_.removeObject(EnergySamplerService::kForceEmptyEnergyData.key());
         }},
        // The second task: the charging service, then the sampler.
        {Phase::constructor, "scheduleChargingAndSampler", [](AmbrelApp& app) { app.scheduleTask(Phase::secondTask); }},
        // The sounds exist before the alert manager reads its defaults.
        {Phase::constructor, "createAlertManager",
         [](AmbrelApp& app) {
             platform::Platform& platform = app.env_.platform;
             // Creates the registry that is dereferenced for the alert manager a few statements
             // below.
             app.createSounds();
             // The charging service's settings: one object posts the charge configuration notification.
             ChargeControlSettings& chargeControl = app.env_.shared.chargingService().settings();
             app.alertManager_ =
                 std::make_unique<AlertManager>(app.defaults_, platform.notificationCenter(), platform.scheduler(),
                                                app.env_.log, chargeControl, *app.soundRegistry_);
         }},
        // The device service chooses how often it scans from the alert manager.
        {Phase::constructor, "createDeviceService",
         [](AmbrelApp& app) {
             // The first service that reads the battery.
             app.battery_->completeFirstReading();
             platform::Platform& platform = app.env_.platform;
             ProcessServices& shared = app.env_.shared;
             // The last argument is a question asked at call time, not a stored answer: it is true
             // as soon as one device is pinned, including pins added after startup.
             app.bluetoothService_ = std::make_unique<BluetoothDeviceService>(BluetoothDeviceService::Dependencies{
                 app.defaults_, platform.notificationCenter(), DeviceSourceContext{platform.scheduler(), app.env_.log},
                 BluetoothDeviceService::Backends{platform.bluetooth(), platform.registry(),
                                                  platform.classicBluetooth()},
                 app.battery_.get(), [&shared] { return !shared.devicePins().pins().empty(); }});
             app.bluetoothService_->observeAlertManager(*app.alertManager_);
         }},
        {Phase::constructor, "createOnboardingManager",
         [](AmbrelApp& app) {
             ProcessServices& shared = app.env_.shared;
             // Each follow-up fetches its service when it is called, so preparing them here does
             // not touch those services. The updater entry only calls the accessor and ignores
             // what it returns.
             OnboardingManager::FollowUps followUps{
                 .sendOnboardingCompletedSignal = [&shared] { shared.analytics().sendOnboardingCompletedSignal(); },
                 .markWhatsNewAsSeen = [&shared] { shared.whatsNewManager().markAsSeen(); },
                 .showIconHelpIfNeeded =
                     [&shared](MenuBarIconHelpTrigger trigger, std::function<void()> openSettings) {
                         shared.menuBarIconHelp().showIfNeeded(trigger, std::move(openSettings));
                     },
                 .showSettings = [&shared] { shared.settingsFallback().show(); },
                 .startSoftwareUpdater = [&shared] { shared.softwareUpdateManager(); }};
             platform::Platform& platform = app.env_.platform;
             // Needs the battery, alert and device services of the steps above. The view factory
             // reads onboardingManager_, which is assigned only after this constructor returns, so
             // it is meant for calls after that point.
             app.onboardingManager_ = std::make_unique<OnboardingManager>(OnboardingManager::Services{
                 *app.battery_, *app.alertManager_, *app.bluetoothService_, app.defaults_, platform.scheduler(),
                 platform.applicationActivation(), app.env_.log, std::move(followUps),
                 [&app](QWidget* window, std::function<void()> onComplete) {
                     return app.makeOnboardingView(window, std::move(onComplete));
                 }});
         }},
        // The developer tools are hidden again and the widgets show live data, from the bridge's first snapshot on.
        {Phase::constructor, "resetDeveloperSwitches",
         [](AmbrelApp& app) {
             MenuBarDropdownView::kDeveloperModeVisible.writeTo(app.defaults_, false);
             app.defaults_.removeObject(key(widgetbridge::WidgetBridge::kSampleScenarioOverrideKey));
             handleLeftoverDeveloperState(developersettings::kDeveloperToolsBuiltIn, app.defaults_,
                                          app.env_.shared.devicePins(), app.env_.log);
         }},
        // Its first snapshot is built and written once the icon is drawn, when the program waits for that.
        {Phase::constructor, "startWidgetBridge",
         [](AmbrelApp& app) {
             // battery_ and bluetoothService_ are dereferenced when the closure runs, and both
             // exist by this step. Without the hook it runs immediately, still inside the
             // constructor.
             auto start = [&app] { app.env_.shared.widgetBridge().start(*app.battery_, *app.bluetoothService_); };
             if (app.env_.afterFirstIconFrame)
                 app.env_.afterFirstIconFrame(std::move(start));
             else
                 start();
         }},
        {Phase::constructor, "logSessionStart", [](AmbrelApp& app) { app.env_.log.logSessionStart(); }},
        // A previous run that ended without the will-terminate notification left the flag false.
        {Phase::constructor, "checkCleanExit",
         [](AmbrelApp& app) {
             // Must be read before the write below replaces it. The flag is false during a run and
             // becomes true in markCleanExit. Example: a run that is killed leaves false, so the
             // next launch logs the warning.
             if (!startupsettings::kLastExitWasClean.readFrom(app.defaults_))
                 app.env_.log.log(
                     QStringLiteral("⚠️ Previous session did not terminate cleanly (possible crash/kill)."), true);
             startupsettings::kLastExitWasClean.writeTo(app.defaults_, false);
         }},
        {Phase::constructor, "observeWillTerminate",
         [](AmbrelApp& app) {
             app.willTerminateObserver_ = app.env_.platform.notificationCenter().addObserver(
                 key(kApplicationWillTerminateNotification), nullptr, [&app](const platform::Notification&) {
                     // Set before the call, so that a completion arriving immediately still ends
                     // with the flag false instead of being overwritten by true.
                     app.preparingQuit_ = true;
                     markCleanExit(app.env_.log, app.env_.shared.chargingService(), app.defaults_,
                                   [guard = QPointer<AmbrelApp>(&app)] {
                                       // The charging service may finish after the application
                                       // object is gone; the QPointer is then null and no signal
                                       // is sent.
                                       if (!guard) return;
                                       guard->preparingQuit_ = false;
                                       Q_EMIT guard->quitPrepared();
                                   });
                 });
         }},
        // Must run before registration, after which these keys always answer a value.
        {Phase::constructor, "applyExistingUserIconDefaults",
         [](AmbrelApp& app) { app.applyExistingUserIconDefaults(); }},
        {Phase::constructor, "registerDefaults",
         [](AmbrelApp& app) { app.defaults_.registerDefaults(registeredDefaultsDictionary()); }},
        {Phase::constructor, "restoreMenuBarIcon", [](AmbrelApp& app) { app.restoreMenuBarIcon(); }},
        {Phase::constructor, "clearStatusItemHiddenFlags", [](AmbrelApp& app) { app.clearStatusItemHiddenFlags(); }},
        {Phase::constructor, "logOSVersion",
         [](AmbrelApp& app) {
             app.env_.log.log(QStringLiteral("macOS Version: ") +
                              app.env_.platform.systemInfo().operatingSystemVersionString());
         }},
        {Phase::constructor, "logOnboardingState",
         [](AmbrelApp& app) {
             // Read after registerDefaults, so a user without a stored value gets the registered
             // answer.
             const bool completed = onboardingsettings::kHasCompletedOnboarding.readFrom(app.defaults_);
             app.env_.log.log(QStringLiteral("Onboarding Completed: ") +
                              (completed ? QStringLiteral("Yes") : QStringLiteral("No")));
         }},
        {Phase::constructor, "configureTelemetry",
         [](AmbrelApp& app) { app.env_.shared.analytics().configureTelemetryAtLaunch(); }},
        {Phase::constructor, "sendAppUpdatedSignal",
         [](AmbrelApp& app) { app.env_.shared.analytics().sendAppUpdatedSignalIfNeeded(); }},
        {Phase::constructor, "sendLogSnagAppUpdate",
         [](AmbrelApp& app) { app.env_.shared.logSnag().sendAppUpdateIfNeeded(); }},

        {Phase::firstTask, "task1.startChargerCheck",
         [](AmbrelApp& app) { app.env_.shared.chargerCheckService().start(*app.battery_); }},
        {Phase::secondTask, "task2.startCharging",
         [](AmbrelApp& app) { app.env_.shared.chargingService().start(*app.battery_); }},
        {Phase::secondTask, "task2.startEnergySampler",
         [](AmbrelApp& app) { app.env_.shared.energySampler().start(*app.battery_); }},
    };
    return steps;
}

// Lists the step names of all phases in table order, built once on first use. The order matches
// execution within a phase; the scheduled phases run separately, when their tasks do.
const QStringList& AmbrelApp::startupSteps()
{
    static const QStringList names = [] {
        QStringList all;
        for (const StartupStep& step : startupTable())
            all << QString::fromLatin1(step.name);
        return all;
    }();
    return names;
}

// defaults_ is taken from env_ and not from the parameter, which has already been moved from. That
// works only while env_ is initialised before defaults_. All constructor-phase steps have run when
// the constructor returns.
AmbrelApp::AmbrelApp(Environment environment, QObject* parent)
    : QObject(parent), env_(std::move(environment)), defaults_(env_.platform.standardUserDefaults())
{
    runStartupPhase(StartupPhase::constructor);
}

AmbrelApp::~AmbrelApp()
{
    // The scenes go first: they hold on to the services below (the dropdown to the Low Power Mode controller).
    menuBarExtra_.reset();
    // The controller must let go of the offer window before the window is destroyed on the next
    // line, or it would keep a dangling pointer. The controller itself goes after that, once the
    // menu bar scene that uses it is gone.
    if (lowPowerMode_) lowPowerMode_->setOfferWindow(nullptr);
    lowPowerOffer_.reset();
    lowPowerMode_.reset();
    settingsScene_.reset();
    menuBarServices_.reset();
    developerTools_.reset();
}

// Scans the whole table and runs the entries of one phase in their order. It does not remember
// what has run, so calling it twice for a phase repeats its steps.
void AmbrelApp::runStartupPhase(StartupPhase phase)
{
    for (const StartupStep& step : startupTable()) {
        if (step.phase != phase) continue;
        // Recorded before the step runs, so a step that fails midway is still the last name in the
        // record.
        if (env_.recordStep) env_.recordStep(QString::fromLatin1(step.name));
        step.run(*this);
    }
}

// Defers a phase rather than running it here. With the hook the work waits for the first drawn
// icon; without it the scheduler gets it. The closure carries just the phase, and the table is
// searched when it runs.
void AmbrelApp::scheduleTask(StartupPhase task)
{
    auto run = [this, task] { runStartupPhase(task); };
    if (env_.afterFirstIconFrame)
        env_.afterFirstIconFrame(std::move(run));
    else
        env_.platform.scheduler().post(std::move(run));
}

// The custom sounds come first because the registry takes a reference to them and the player a
// pointer. Called by createAlertManager, ahead of the alert manager that needs the registry.
void AmbrelApp::createSounds()
{
    platform::Platform& platform = env_.platform;
    customSounds_ = std::make_unique<CustomSoundManager>(platform.standardUserDefaults(), platform.paths());
    soundRegistry_ = std::make_unique<SoundRegistry>(SoundResources::bundled(), *customSounds_);
    soundPlayer_ =
        std::make_unique<SoundPlayer>(platform.audioPlayerFactory(), SoundResources::bundled(), customSounds_.get());
}

// Gathers the services for the onboarding pages and builds the view for the given window. It
// dereferences the battery, alert manager, localization and sound members, so those startup steps
// must have run.
QWidget* AmbrelApp::makeOnboardingView(QWidget* window, std::function<void()> onComplete)
{
    platform::Platform& platform = env_.platform;
    ProcessServices& shared = env_.shared;
    LogManager& log = env_.log;
    // The scenes decide where toasts and notices go; before them, nowhere.
    const auto presentation = [this]() -> AlertPresentation* {
        // Evaluated at each toast or notice, so a presentation set after the view was built is
        // still used. The silent fallback may itself be null, which is why both callers below
        // check the result.
        return env_.presentation ? env_.presentation : silentPresentation_.get();
    };
    AlertsPageServices alertPages{*alertManager_,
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
                                      // overlays was copied when the view was built, unlike the
                                      // presentation, which is looked up each time. With none, the
                                      // toast is dropped.
                                      if (overlays) overlays->showToast(content);
                                  }};
    TutorialEnvironment tutorial{platform.scheduler(),
                                 log,
                                 platform.systemInfo().operatingSystemVersion(),
                                 TutorialEnvironment::bundledResourcesFolder(),
                                 [openURL = env_.openURL](const QUrl& url) {
                                     if (openURL) openURL(url);
                                     // Tells whether there is an opener at all, not whether the
                                     // link opened: an empty function gives false, any other gives
                                     // true.
                                     return static_cast<bool>(openURL);
                                 },
                                 [localization = localization_] { return localization->locale(); },
                                 platform.videoPlayerFactory()};
    OnboardingCompletionServices completion{
        [&analytics = shared.analytics()](bool enabled) { analytics.setTelemetryEnabled(enabled); },
        *alertManager_,
        defaults_,
        platform.loginItem(),
        platform.backgroundWork(),
        platform::WorkOwner(onboardingManager_.get()),
        *soundRegistry_,
        *soundPlayer_,
        log,
        [presentation](const ToastContent& toast) {
            if (AlertPresentation* shown = presentation()) {
                // Only the level and the charging state are carried over; the other fields of the
                // request keep their defaults.
                ToastRequest request;
                request.level = toast.level;
                request.isCharging = toast.isCharging;
                shown->showToast(request);
            }
        },
        [presentation](const QString& title, const QString& body) {
            // The fixed identifier means a second login-item notice replaces the first instead of
            // standing beside it.
            if (AlertPresentation* shown = presentation())
                shown->postNotification({QStringLiteral("io.tarnwick.ambrel.onboarding.loginItem"), title, body});
        },
        {}};
    // The three service bundles are moved into the view and must not be used after this statement.
    // openURL is copied, since env_ keeps its own for later views.
    return new OnboardingView(OnboardingView::Services{*battery_, *localization_, &shared.chargingService(), defaults_,
                                                       platform.scheduler(), std::move(alertPages), std::move(tutorial),
                                                       QString::fromUtf8(platform::build::kMakerProfileUrl),
                                                       env_.openURL, std::move(completion)},
                              std::move(onComplete), window);
}

// Gives people who finished onboarding earlier explicit icon colours, so the defaults registered
// next do not change their icon. Someone still before onboarding gets no stored value and follows
// the registered defaults.
void AmbrelApp::applyExistingUserIconDefaults()
{
    if (!onboardingsettings::kHasCompletedOnboarding.readFrom(defaults_)) return;
    const std::pair<const platform::SettingKey<QString>*, const char*> defaults[] = {
        {&kBatteryIconAppearanceSetting, "light"},
        {&kBatteryIndicatorAppearanceSetting, "light"},
        {&kStaticLogoColorSetting, "white"}};
    // Each key is decided on its own. Example: a stored battery icon appearance stays as it is,
    // while a missing static logo colour is written as white.
    for (const auto& [declaration, value] : defaults)
        if (!defaults_.hasStoredValue(declaration->key())) declaration->writeTo(defaults_, QString::fromLatin1(value));
}

// An icon removed in the last session comes back on launch, as the menu bar is where the user
// reaches the app. Needs preferences_ from bindPreferences.
void AmbrelApp::restoreMenuBarIcon()
{
    if (preferences_->menuBarIconInserted()) return;
    env_.log.log(QStringLiteral("Menu bar icon was removed in a previous session: restoring on launch"), true);
    preferences_->setMenuBarIconInserted(true);
}

void AmbrelApp::clearStatusItemHiddenFlags()
{
    const QString prefix = QString::fromLatin1(platform::kStatusItemVisibleKeyPrefix);
    for (const auto& [name, value] : defaults_.dictionaryRepresentation()) {
        const auto visible = value.asBool();
        // Skips keys without the prefix, values that do not read as a boolean, and true. Testing
        // for a missing value before *visible keeps the dereference valid. Only a stored false is
        // removed, and removed rather than set to true, so no visibility remains on record for
        // that item.
        if (!name.startsWith(prefix) || !visible || *visible) continue;
        env_.log.log(QStringLiteral("Clearing persisted status-item hidden flag (") + name + u')', true);
        defaults_.removeObject(name);
    }
}

// The flag is written before the charging service winds down, so a process that ends during that
// wait still counts as cleanly closed at the next launch. done is handed on to the charging
// service and is not called here.
void AmbrelApp::markCleanExit(LogManager& log, ChargingService& charging, platform::UserDefaults& defaults,
                              std::function<void()> done)
{
    log.log(QStringLiteral("✅ App will terminate (clean shutdown)."), true);
    startupsettings::kLastExitWasClean.writeTo(defaults, true);
    charging.prepareForQuit(std::move(done));
}

void AmbrelApp::applicationWillTerminate()
{
    // Termination can be announced more than once; the flag is set before any work, so the
    // delegate and the observers hear of it a single time.
    if (terminated_) return;
    terminated_ = true;
    delegate_->applicationWillTerminate();
    // This reaches the observer registered at startup, which marks the clean exit and starts the
    // charging service's preparation for quitting.
    env_.platform.notificationCenter().post(key(kApplicationWillTerminateNotification));
}

QSizeF AmbrelApp::iconRenderSize(MenuBarIconType type) const
{
    // The app:: prefix is required: inside the class the plain name finds this one-argument member
    // and hides the free function that does the calculation.
    return app::iconRenderSize(type, preferences_->menuBarIconSize(), preferences_->showTimeAndPercentInMenuBar());
}

MenuBarDevicePinsManager& AmbrelApp::devicePins()
{
    return env_.shared.devicePins();
}

} // namespace app
