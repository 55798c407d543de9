#include "app/AmbrelApp.h"

#include "app/AlertCoordinator.h"
#include "app/AlertPresentation.h"
#include "app/AmbrelAppDelegate.h"
#include "app/AppNotifications.h"
#include "app/MenuBarExtra.h"
#include "app/MenuBarPreferences.h"
#include "app/MenuBarServices.h"
#include "app/OnboardingManager.h"
#include "app/ProcessServices.h"
#include "app/RegisteredDefaults.h"
#include "app/SettingsScene.h"
#include "app/StatusItemImage.h"
#include "app/standins/BluetoothDeviceService.h"
#include "app/standins/ChargerCheckService.h"
#include "app/standins/ChargingService.h"
#include "app/standins/EnergySamplerService.h"
#include "app/standins/MenuBarDevicePinsManager.h"
#include "app/standins/StartupSettingsFallbackWindowManager.h"
#include "app/standins/WidgetBridge.h"
#include "battery/AlertManager.h"
#include "battery/BatteryService.h"
#include "battery/ChargeControlSettings.h"
#include "battery/CustomSoundManager.h"
#include "battery/SoundPlayer.h"
#include "battery/SoundRegistry.h"
#include "battery/SoundResources.h"
#include "foundation/AnalyticsSignals.h"
#include "foundation/LocalizationManager.h"
#include "foundation/LogManager.h"
#include "foundation/LogSnagService.h"
#include "foundation/SMCService.h"
#include "platform/Platform.h"
#include "platform/qt/QtMultimediaAudioPlayer.h"

#include <QtCore/QPointer>
#include <QtWidgets/QApplication>

namespace {

// The sound catalogue and player are process-wide; they must exist before the alert manager reads its
// defaults.
SoundRegistry& installSounds(platform::Platform& platform)
{
    if (!CustomSoundManager::shared())
        CustomSoundManager::installShared(
            std::make_unique<CustomSoundManager>(platform.standardUserDefaults(), platform.paths()));
    if (!SoundRegistry::shared()) {
        SoundRegistry::installShared(
            std::make_unique<SoundRegistry>(SoundResources::bundled(), *CustomSoundManager::shared()));
        SoundPlayer::installShared(std::make_unique<SoundPlayer>(platform::QtMultimediaAudioPlayer::factory(),
                                                                 SoundResources::bundled(),
                                                                 CustomSoundManager::shared()));
    }
    return *SoundRegistry::shared();
}

QString key(const char* name) { return QString::fromLatin1(name); }

} // namespace

const QStringList& AmbrelApp::startupSteps()
{
    static const QStringList steps{
        QStringLiteral("installDelegate"),
        QStringLiteral("bindPreferences"),
        QStringLiteral("setScrollBars"),
        QStringLiteral("applyLanguage"),
        QStringLiteral("createBatteryService"),
        QStringLiteral("scheduleChargerCheck"),
        QStringLiteral("removeEnergyDeveloperSwitches"),
        QStringLiteral("scheduleChargingAndSampler"),
        QStringLiteral("createAlertManager"),
        QStringLiteral("createDeviceService"),
        QStringLiteral("createOnboardingManager"),
        QStringLiteral("startWidgetBridge"),
        QStringLiteral("logSessionStart"),
        QStringLiteral("resetDeveloperSwitches"),
        QStringLiteral("checkCleanExit"),
        QStringLiteral("observeWillTerminate"),
        QStringLiteral("applyExistingUserIconDefaults"),
        QStringLiteral("registerDefaults"),
        QStringLiteral("restoreMenuBarIcon"),
        QStringLiteral("clearStatusItemHiddenFlags"),
        QStringLiteral("logOSVersion"),
        QStringLiteral("logOnboardingState"),
        QStringLiteral("configureTelemetry"),
        QStringLiteral("sendAppUpdatedSignal"),
        QStringLiteral("sendLogSnagAppUpdate"),
        QStringLiteral("task1.startChargerCheck"),
        QStringLiteral("task2.startCharging"),
        QStringLiteral("task2.startEnergySampler"),
    };
    return steps;
}

AmbrelApp::AmbrelApp(Environment environment, QObject* parent)
    : QObject(parent), env_(std::move(environment)), defaults_(env_.platform.standardUserDefaults())
{
    runStartup();
}

AmbrelApp::~AmbrelApp()
{
    // The scenes go first: they hold on to the services below.
    menuBarExtra_.reset();
    settingsScene_.reset();
    menuBarServices_.reset();
    if (SMCService::shared() == smc_.get()) SMCService::setShared(nullptr);
}

void AmbrelApp::record(const char* step)
{
    if (env_.recordStep) env_.recordStep(QString::fromLatin1(step));
}

void AmbrelApp::runStartup()
{
    platform::Platform& platform = env_.platform;
    platform::Scheduler& scheduler = platform.scheduler();
    LogManager& log = env_.log;
    ProcessServices& shared = env_.shared;

    // 1. The delegate, and the settings the application binds.
    record("installDelegate");
    delegate_ = std::make_unique<AmbrelAppDelegate>(platform.notificationCenter(), scheduler, defaults_, log,
                                                    shared.widgetBridge());
    delegate_->setRelaunch({[&shared] { return shared.menuBarIconVisibility().isRelaunching(); },
                            [&shared] { shared.menuBarIconVisibility().relaunchApp(); }});
    record("bindPreferences");
    preferences_ = std::make_unique<MenuBarPreferences>(defaults_);

    // 2. Scroll bars appear while scrolling, every launch.
    record("setScrollBars");
    defaults_.set(key(kAppleShowScrollBarsKey), platform::Value(QStringLiteral("WhenScrolling")));

    // 3. The chosen language is in force before any service or view looks up a text.
    record("applyLanguage");
    localization_ = LocalizationManager::shared();
    if (!localization_) {
        ownLocalization_ = std::make_unique<LocalizationManager>(defaults_, log);
        LocalizationManager::setShared(ownLocalization_.get());
        localization_ = ownLocalization_.get();
    }
    localization_->applyLanguage();

    // 4.
    record("createBatteryService");
    smc_ = std::make_unique<SMCService>(platform.registry(), platform.smcUserClient(), log);
    if (!SMCService::shared()) SMCService::setShared(smc_.get());
    battery_ = std::make_unique<BatteryService>(platform.powerSources(), platform.registry(), platform.systemInfo(),
                                                *smc_, defaults_, scheduler, log);

    // 5. Task 1 runs once the constructor has returned.
    record("scheduleChargerCheck");
    scheduler.post([this, &shared] {
        record("task1.startChargerCheck");
        shared.chargerCheckService().start(*battery_);
    });

    // 6. The energy developer switches never survive a relaunch.
    record("removeEnergyDeveloperSwitches");
    defaults_.removeObject(key(EnergySamplerService::kUseFakeEnergyDataKey));
    defaults_.removeObject(key(EnergySamplerService::kForceEmptyEnergyDataKey));

    // 7. Task 2: the charging service, then the sampler, in one task.
    record("scheduleChargingAndSampler");
    scheduler.post([this, &shared] {
        record("task2.startCharging");
        shared.chargingService().start(*battery_);
        record("task2.startEnergySampler");
        shared.energySampler().start(*battery_);
    });

    // 8.
    record("createAlertManager");
    chargeControl_ = std::make_unique<ChargeControlSettings>(defaults_, platform.notificationCenter());
    alertManager_ = std::make_unique<AlertManager>(defaults_, platform.notificationCenter(), scheduler, log,
                                                   *chargeControl_, installSounds(platform));

    // 9. The device service chooses how often it scans from the alert manager.
    record("createDeviceService");
    bluetoothService_ = std::make_unique<BluetoothDeviceService>(battery_.get(), defaults_);
    bluetoothService_->observeAlertManager(*alertManager_);

    // 10.
    record("createOnboardingManager");
    onboardingManager_ =
        std::make_unique<OnboardingManager>(*battery_, *alertManager_, *bluetoothService_, defaults_, log);

    // 11.
    record("startWidgetBridge");
    shared.widgetBridge().start(*battery_, *bluetoothService_);

    // 12.
    record("logSessionStart");
    log.logSessionStart();

    // 13. The developer tools are hidden again and the widgets show live data.
    record("resetDeveloperSwitches");
    defaults_.set(key(kDeveloperModeVisibleKey), platform::Value(false));
    defaults_.removeObject(key(WidgetBridge::kSampleScenarioOverrideKey));

    // 14. A previous run that ended without the will-terminate notification left the flag false.
    record("checkCleanExit");
    const auto lastExit = defaults_.object(key(kLastExitWasCleanKey));
    if (const auto clean = lastExit ? lastExit->asBool() : std::nullopt; clean && !*clean)
        log.log(QStringLiteral("⚠️ Previous session did not terminate cleanly (possible crash/kill)."), true);
    defaults_.set(key(kLastExitWasCleanKey), platform::Value(false));

    // 15.
    record("observeWillTerminate");
    willTerminateObserver_ = platform.notificationCenter().addObserver(
        key(kApplicationWillTerminateNotification), nullptr, [this, &shared](const platform::Notification&) {
            markCleanExit(env_.log, shared.chargingService(), defaults_);
        });

    // 16. Must run before registration, after which these keys always answer a value.
    record("applyExistingUserIconDefaults");
    applyExistingUserIconDefaults();

    // 17.
    record("registerDefaults");
    defaults_.registerDefaults(registeredDefaultsDictionary());

    // 18.
    record("restoreMenuBarIcon");
    restoreMenuBarIcon();

    // 19.
    record("clearStatusItemHiddenFlags");
    clearStatusItemHiddenFlags();

    // 20, 21.
    record("logOSVersion");
    log.log(QStringLiteral("macOS Version: ") + platform.systemInfo().operatingSystemVersionString());
    record("logOnboardingState");
    log.log(QStringLiteral("Onboarding Completed: ") +
            (defaults_.boolForKey(key(kHasCompletedOnboardingKey)) ? QStringLiteral("Yes") : QStringLiteral("No")));

    // 22 – 24.
    record("configureTelemetry");
    shared.analytics().configureTelemetryAtLaunch();
    record("sendAppUpdatedSignal");
    shared.analytics().sendAppUpdatedSignalIfNeeded();
    record("sendLogSnagAppUpdate");
    shared.logSnag().sendAppUpdateIfNeeded();
}

void AmbrelApp::applyExistingUserIconDefaults()
{
    if (!defaults_.boolForKey(key(kHasCompletedOnboardingKey))) return;
    const std::pair<const char*, const char*> defaults[] = {{kBatteryIconAppearanceKey, "light"},
                                                            {kBatteryIndicatorAppearanceKey, "light"},
                                                            {kStaticLogoColorKey, "white"}};
    for (const auto& [name, value] : defaults)
        if (!defaults_.hasStoredValue(key(name))) defaults_.set(key(name), platform::Value(QString::fromLatin1(value)));
}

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
        if (!name.startsWith(prefix) || !visible || *visible) continue;
        env_.log.log(QStringLiteral("Clearing persisted status-item hidden flag (") + name + u')', true);
        defaults_.removeObject(name);
    }
}

void AmbrelApp::markCleanExit(LogManager& log, ChargingService& charging, platform::UserDefaults& defaults)
{
    log.log(QStringLiteral("✅ App will terminate (clean shutdown)."), true);
    charging.prepareForQuit();
    defaults.set(key(kLastExitWasCleanKey), platform::Value(true));
}

void AmbrelApp::applicationWillTerminate()
{
    if (terminated_) return;
    terminated_ = true;
    delegate_->applicationWillTerminate();
    env_.platform.notificationCenter().post(key(kApplicationWillTerminateNotification));
}

QSizeF AmbrelApp::iconRenderSize(MenuBarIconType type) const
{
    return ::iconRenderSize(type, preferences_->menuBarIconSize(), preferences_->showTimeAndPercentInMenuBar());
}

MenuBarDevicePinsManager& AmbrelApp::devicePins()
{
    return env_.shared.devicePins();
}
