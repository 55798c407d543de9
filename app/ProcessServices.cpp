/*
 * Builds the application's long-lived services on demand and wires them to one another. An
 * accessor fills its slot through lazily, so one call may first create the services that the new
 * one takes as arguments. Other links are lambdas that call an accessor when they run, which puts
 * that creation off until the link is used. The energy sampler, the widget bridge and the device
 * pins can be handed in through the options and then replace the ones built here. Teardown runs
 * against the order of the members, with the charging service taken out first.
 */
#include "app/ProcessServices.h"

#include "app/DeferredEnergySampler.h"
#include "app/SoftwareUpdateManager.h"
#include "devices/DefaultsMenuBarDevicePinsManager.h"
#include "devices/GATTDiagnostic.h"
#include "devices/mobile/IOSDeviceService.h"
#include "energy/EnergyDailyAggregator.h"
#include "energy/EnergyReads.h"
#include "energy/EnergySampler.h"
#include "energy/EnergyStore.h"
#include "energy/SystemStatsBridge.h"
#include "foundation/AnalyticsSignals.h"
#include "foundation/AppTerminator.h"
#include "foundation/DeviceIdentity.h"
#include "foundation/LocalizationManager.h"
#include "foundation/LogManager.h"
#include "foundation/LogSnagService.h"
#include "helper/protocol/AmbrelHelperProtocol.h"
#include "platform/BundleInfo.h"
#include "platform/Entitlements.h"
#include "platform/Platform.h"
#include "ui/devices/MenuBarDevicePinsUi.h"
#include "ui/iconhelp/MenuBarIconHelpManager.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/settings/StartupSettingsFallbackWindowManager.h"
#include "ui/whatsnew/ChangelogHistoryWindowManager.h"
#include "ui/whatsnew/WhatsNewHistory.h"
#include "ui/whatsnew/WhatsNewManager.h"
#include "ui/whatsnew/WhatsNewWindowManager.h"
#include "widgets/bridge/LiveWidgetSources.h"
#include "widgets/bridge/SnapshotWidgetBridge.h"
#include "widgets/model/WidgetSnapshotStore.h"

#include <QtCore/QThreadPool>

namespace app {

using namespace devices;
using namespace energy;
using namespace foundation;
using namespace battery;
using namespace power;
using namespace whatsnew;
using namespace settings;
using namespace menubar;
using namespace kit;
using namespace charging;
using namespace iconhelp;
using namespace devicesui;

namespace {

// Returns the object in the slot and calls make only while the slot is empty. The slot is filled
// after make has returned, so a make that asks for its own service, directly or through another
// accessor, would enter itself again. If make throws, the slot stays empty and the next call tries
// again. There is no lock, so calls must not overlap between threads.
template <typename T, typename Make> T& lazily(std::unique_ptr<T>& slot, Make make)
{
    if (!slot) slot = make();
    return *slot;
}

} // namespace

// Stores the references and the options and creates no service. The options must be moved because
// they own the handed-in services through unique_ptr and so cannot be copied.
ProcessServices::ProcessServices(platform::Platform& platform, platform::StatusBar& statusBar, LogManager& log,
                                 AnalyticsClient& analyticsClient, HttpPoster& http, Options options)
    : platform_(platform), statusBar_(statusBar), log_(log), analyticsClient_(analyticsClient), http_(http),
      options_(std::move(options))
{
}

// After this body the members are destroyed in reverse order of declaration, so a service that
// uses another one until its end must be declared after it, or be reset here by hand. The
// destructor is defined in this file because the header only forward-declares many of the service
// types, and unique_ptr needs the complete type to delete an object.
ProcessServices::~ProcessServices()
{
    // It reports to the event service, which is declared after it.
    charging_.reset();
}

LocalizationManager& ProcessServices::localization()
{
    return lazily(localization_, [this] {
        // The first table parses on Qt's pool while the start-up goes on; the first lookup takes it.
        auto manager = std::make_unique<LocalizationManager>(
            platform_.standardUserDefaults(), log_, LocalizationManager::PreferredLanguages(),
            QString::fromLatin1(LocalizationManager::kBundledTablesFolder), nullptr,
            [](std::function<void()> task) { QThreadPool::globalInstance()->start(std::move(task)); });
        // The installation points at the heap object, whose address stays the same when the
        // unique_ptr moves into its slot. Its member is declared after localization_, so it is
        // released before the manager is destroyed.
        installedLocalization_ = ProcessWide<LocalizationManager>::install(*manager);
        return manager;
    });
}

ChargingService& ProcessServices::chargingService()
{
    // Building this service also builds the event service, and with it the device identity. The
    // connection to the helper is passed as a factory, so a connection is made when the factory is
    // called and not here.
    return lazily(charging_, [this] {
        platform::Platform& p = platform_;
        ChargingService::Dependencies dependencies{
            p.standardUserDefaults(),
            p.notificationCenter(),
            p.scheduler(),
            log_,
            p.serviceManagement(),
            p.systemInfo(),
            p.userNotifications(),
            p.nativeChargeLimit(),
            p.powerAssertions(),
            [&p] { return p.makeXpcConnection(QString::fromLatin1(helperproto::kServiceName), true); }};
        // A plain pointer without ownership: the event service stays in its own slot, and the
        // destructor drops the charging service first so that the pointer holds for as long as it
        // is used.
        dependencies.logSnag = &logSnag();
        dependencies.background = &p.backgroundWork();
        // Copied and not moved, so options_ keeps its own function; an empty one is passed on
        // empty.
        dependencies.openURL = options_.openURL;
        return std::make_unique<ChargingService>(std::move(dependencies));
    });
}

ChargerCheckService& ProcessServices::chargerCheckService()
{
    // The question about the forced discharge looks up the charging service when it is asked, so
    // this accessor does not create that service itself; the first question does if nothing has
    // before.
    return lazily(chargerCheck_, [this] {
        platform::Platform& p = platform_;
        return std::make_unique<ChargerCheckService>(ChargerCheckService::Dependencies{
            p.standardUserDefaults(), p.scheduler(), log_, p.registry(), p.systemInfo(), p.backgroundWork(),
            [this] { return chargingService().isDischargingByUs(); }});
    });
}

USBPeripheralService& ProcessServices::usbPeripheralService()
{
    return lazily(usbPeripherals_, [this] {
        return std::make_unique<USBPeripheralService>(USBPeripheralService::Dependencies{
            platform_.registry(), platform_.scheduler(), log_, platform_.backgroundWork()});
    });
}

// The store, the library's binding and the daily aggregator the sampler stands on.
struct ProcessServices::EnergyEngine {
    // The members are initialised in the order of their declaration, whatever the order written
    // here. The aggregator takes the store and its day keys, so the store must already be built.
    // The clock is a function, so the store gets the scheduler's current time on each call and not
    // the time of construction.
    EnergyEngine(platform::Platform& p, LogManager& log)
        : store(
              p.paths(), log, [&p] { return p.scheduler().now(); },
              EnergyStore::Options{platform::BundleInfo::main().identifier().value_or(QString()), nullptr}),
          topCoalitions(p.systemStatistics()), shapeLog([&log](const QString& line) { log.log(line, false); }),
          aggregator(EnergyDailyAggregator::Dependencies{
              p.scheduler(), p.notificationCenter(), log, store, store.dayKeys(), {}})
    {
    }

    // Must stay above the aggregator, which refers to it: this order builds the store first and
    // destroys it last.
    EnergyStore store;
    SystemStatsBridge::TopCoalitions topCoalitions;
    SystemStatsBridge::ShapeLog shapeLog;
    EnergyDailyAggregator aggregator;
};

EnergyStore& ProcessServices::energyStore()
{
    // The slot holds the whole engine, so asking for the store also builds the statistics binding
    // and the aggregator. The aggregator is not started here; that happens through the callback
    // given to the sampler.
    return lazily(energy_, [this] { return std::make_unique<EnergyEngine>(platform_, log_); }).store;
}

EnergySamplerService& ProcessServices::energySampler()
{
    // The return type is spelled out because the two returns have different unique_ptr types,
    // which a lambda could not deduce to one. A handed-in sampler is moved out of the options;
    // that leaves a null pointer there, but the filled slot keeps this code from running again.
    return lazily(energySampler_, [this]() -> std::unique_ptr<EnergySamplerService> {
        if (options_.energySampler) return std::move(options_.energySampler);
        // The dropdown holds the sampler from the scenes on, but the store opens (a file made, its schema written)
        // only once the sampler starts, after the menu-bar icon is drawn.
        return std::make_unique<DeferredEnergySampler>([this] { return makeEnergySampler(); });
    });
}

std::unique_ptr<EnergySamplerService> ProcessServices::makeEnergySampler()
{
    // Called for its effect of filling energy_, which the next line dereferences. Without it the
    // pointer would be null whenever nothing had asked for the store before.
    energyStore();
    EnergyEngine& engine = *energy_;
    platform::Platform& p = platform_;
    // The sampler drives the aggregator through the two callbacks: one starts it with the battery
    // service the sampler passes in, the other ticks it. Both hold the engine by reference, so the
    // sampler must be destroyed before the engine.
    return std::make_unique<EnergySampler>(
        EnergySampler::Dependencies{p.scheduler(),
                                    p.notificationCenter(),
                                    log_,
                                    engine.topCoalitions,
                                    engine.shapeLog,
                                    engine.store,
                                    p.workspace(),
                                    platform::BundleInfo::main().identifier().value_or(QString()),
                                    [&engine](BatteryService& battery) { engine.aggregator.start(battery); },
                                    [&engine] { engine.aggregator.tick(); },
                                    {}});
}

EnergyReads& ProcessServices::energyReads()
{
    // Takes the store at once, unlike the deferred sampler, so the first call here opens the
    // energy history even when the sampler has not started.
    return lazily(energyReads_, [this] {
        platform::Platform& p = platform_;
        return std::make_unique<EnergyReads>(energyStore(), p.standardUserDefaults(), p.scheduler(),
                                             [&p] { return p.scheduler().now(); });
    });
}

widgetbridge::WidgetBridge& ProcessServices::widgetBridge()
{
    // A handed-in bridge is taken over and none of the wiring below runs. Otherwise the bridge
    // gets functions for the container folder, the host facts and the symbol check, which are
    // evaluated when it calls them.
    return lazily(widgetBridge_, [this]() -> std::unique_ptr<widgetbridge::WidgetBridge> {
        if (options_.widgetBridge) return std::move(options_.widgetBridge);
        platform::Platform& p = platform_;
        return std::make_unique<widgetbridge::SnapshotWidgetBridge>(widgetbridge::SnapshotWidgetBridge::Dependencies{
            p.scheduler(),
            p.standardUserDefaults(),
            p.userDefaultsSuite(QString::fromLatin1(platform::Paths::kAppGroup)),
            p.darwinNotifyCenter(),
            p.widgetCenter(),
            p.sleepWake(),
            p.backgroundWork(),
            [paths = p.paths(), entitlements = platform::Entitlements::forAmbrelApplication()] {
                return widgetmodel::WidgetSnapshotStore::containerURL(paths, entitlements);
            },
            [&p] { return widgetbridge::WidgetHostFacts::read(p.systemInfo(), platform::BundleInfo::main()); },
            [](const QString& name) { return SymbolProvider::shared().isAvailable(SymbolName::fromString(name)); },
            [this](const QString& line) { log_.log(line); },
            [this, &p](BatteryService& battery,
                       BluetoothDeviceService& devices) -> std::unique_ptr<widgetbridge::WidgetSources> {
                // Runs when the bridge asks for its sources, since the battery and device services
                // arrive only with that call. The charging service, the device pins and the
                // localization are created at this point if they do not exist yet.
                return std::make_unique<widgetbridge::LiveWidgetSources>(widgetbridge::LiveWidgetSources::Services{
                    battery, devices, chargingService(), devicePins(), localization(), p.bluetooth()});
            },
            {},
            true});
    });
}

MenuBarDevicePinsManager& ProcessServices::devicePins()
{
    // A handed-in manager replaces the one kept in the user defaults, and withMenuBarUi is then
    // not called.
    return lazily(devicePins_, [this]() -> std::unique_ptr<MenuBarDevicePinsManager> {
        if (options_.devicePins) return std::move(options_.devicePins);
        return std::make_unique<DefaultsMenuBarDevicePinsManager>(
            withMenuBarUi(DefaultsMenuBarDevicePinsManager::Dependencies{
                platform_.standardUserDefaults(), platform_.notificationCenter(), platform_.scheduler(), log_, {}}));
    });
}

MenuBarIconVisibility& ProcessServices::menuBarIconVisibility()
{
    // The relauncher is copied, so relaunchNewInstance can still use the one in the options.
    // Ending the app goes through terminateApp, so a terminator from the options applies here too,
    // and the AppTerminator is created only if it is needed.
    return lazily(visibility_, [this] {
        return std::make_unique<MenuBarIconVisibility>(
            statusBar_, platform_.workspace(), platform_.standardUserDefaults(), log_, platform_.scheduler(),
            platform_.backgroundWork(), options_.relauncher, [this](const QString& reason) { terminateApp(reason); });
    });
}

AppTerminator& ProcessServices::appTerminator()
{
    return lazily(terminator_, [this] {
        return std::make_unique<AppTerminator>(platform_.workspace(), platform_.scheduler(), log_);
    });
}

platform::Result<void, QString> ProcessServices::relaunchNewInstance()
{
    // Calling an empty std::function would throw, so options with the default relauncher cleared
    // yield a failure with a reason instead.
    if (!options_.relauncher) return platform::Result<void, QString>::failure(QStringLiteral("no way to relaunch"));
    return options_.relauncher();
}

void ProcessServices::terminateApp(const QString& reason)
{
    // The return ends the method, so exactly one of the two ways runs; with a terminator in the
    // options the AppTerminator is not even created.
    if (options_.terminator) return options_.terminator(reason);
    appTerminator().terminate(reason);
}

MenuBarIconHelpManager& ProcessServices::menuBarIconHelp()
{
    // Creates the visibility model first if needed. The help manager's slot is declared after it,
    // so the help manager is destroyed first.
    return lazily(iconHelp_, [this] {
        return std::make_unique<MenuBarIconHelpManager>(MenuBarIconHelpManager::Services{
            menuBarIconVisibility(), statusBar_, platform_.standardUserDefaults(), log_, platform_.scheduler()});
    });
}

ShortcutManager& ProcessServices::shortcutManager()
{
    // The visibility model is looked up each time the callback runs, so the shortcut manager holds
    // no reference to it.
    return lazily(shortcuts_, [this] {
        return std::make_unique<ShortcutManager>(
            ShortcutManager::Dependencies{platform_.standardUserDefaults(), platform_.hotKeys(), platform_.scheduler(),
                                          log_, [this] { menuBarIconVisibility().statusBarButton(); }});
    });
}

SoftwareUpdateManager& ProcessServices::softwareUpdateManager()
{
    // Its first use starts the updater.
    return lazily(updater_, [this] {
        platform::Platform& p = platform_;
        return std::make_unique<SoftwareUpdateManager>(
            SoftwareUpdateManager::Services{p.updater(), p.applicationActivation(), p.notificationAuthorization(),
                                            p.userNotifications(), p.standardUserDefaults(), p.scheduler(), log_});
    });
}

WhatsNewManager& ProcessServices::whatsNewManager()
{
    return lazily(whatsNew_, [this] {
        // The table's texts are looked up as it is built, so the language must be applied first.
        localization();
        // The history is built once, as an argument here, so its texts keep the language of this
        // moment. The version is passed as a function and read from the bundle when called.
        return std::make_unique<WhatsNewManager>(
            platform_.standardUserDefaults(), log_,
            [] { return platform::BundleInfo::main().infoString(QStringLiteral("CFBundleShortVersionString")); },
            whatsNewVersionHistory());
    });
}

WhatsNewWindowManager& ProcessServices::whatsNewWindow()
{
    return lazily(whatsNewWindow_, [] { return std::make_unique<WhatsNewWindowManager>(); });
}

ChangelogHistoryWindowManager& ProcessServices::changelogHistory()
{
    // The order in which the two arguments are evaluated is unspecified, but it does not matter:
    // whatsNewManager() applies the language itself before it builds its texts.
    return lazily(changelogHistory_, [this] {
        return std::make_unique<ChangelogHistoryWindowManager>(whatsNewManager(), localization());
    });
}

StartupSettingsFallbackWindowManager& ProcessServices::settingsFallback()
{
    return lazily(settingsFallback_, [this] {
        return std::make_unique<StartupSettingsFallbackWindowManager>(platform_.notificationCenter(),
                                                                      platform_.standardUserDefaults());
    });
}

DeviceIdentity& ProcessServices::deviceIdentity()
{
    // Analytics and the event service both refer to this one object, so its slot is declared
    // before theirs and it outlives them.
    return lazily(identity_, [this] {
        return std::make_unique<DeviceIdentity>(platform_.registry(), platform_.standardUserDefaults());
    });
}

AnalyticsSignals& ProcessServices::analytics()
{
    return lazily(analytics_, [this] {
        // Registered before the service is built, so its constructor already finds the defaults
        // for keys that were never written. Registered values do not replace stored ones.
        AnalyticsSignals::registerDefaults(platform_.standardUserDefaults());
        return std::make_unique<AnalyticsSignals>(platform_.standardUserDefaults(), log_, deviceIdentity(),
                                                  analyticsClient_, platform::BundleInfo::main());
    });
}

LogSnagService& ProcessServices::logSnag()
{
    // Same order as for the analytics: defaults first, then the service, with the shared device
    // identity created on the way if needed.
    return lazily(logSnag_, [this] {
        LogSnagService::registerDefaults(platform_.standardUserDefaults());
        return std::make_unique<LogSnagService>(platform_.standardUserDefaults(), log_, deviceIdentity(), http_,
                                                platform::BundleInfo::main(), platform_.systemInfo());
    });
}

GATTDiagnostic& ProcessServices::gattDiagnostic()
{
    return lazily(gattDiagnostic_, [this] {
        return std::make_unique<GATTDiagnostic>(platform_.bluetooth(),
                                                DeviceSourceContext{platform_.scheduler(), log_});
    });
}

IOSDeviceService& ProcessServices::iosDeviceService()
{
    return lazily(iosDevices_, [this] {
        const QString root = platform_.paths().root();
        // The prefix is put before both tool folders. A root of "/tmp/a" gives
        // "/tmp/a/sim-root/opt/homebrew/bin/", while an empty root leaves the prefix empty and
        // gives "/opt/homebrew/bin/".
        const QString mac = root.isEmpty() ? QString() : root + QStringLiteral("/sim-root");
        return std::make_unique<IOSDeviceService>(IOSDeviceService::Environment{
            platform_.scheduler(),
            log_,
            {mac + QStringLiteral("/opt/homebrew/bin/"), mac + QStringLiteral("/usr/local/bin/")}});
    });
}

} // namespace app
