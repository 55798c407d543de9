/*
 * Renders one settings page in four charging set-ups, each in a light and a dark window. Every
 * set-up gets its own SimulatedMac: a freshly loaded scenario and a separate defaults file, with
 * the battery and charging services running over simulated backends and fakes. Both colour schemes
 * share that Mac, so the dark window starts from whatever state the light one left. Time moves
 * only when the manual scheduler is told to, so the code settles the queues and advances the clock
 * before it grabs a window.
 */
#include "tools/shots/ChargingPageShots.h"

#include "battery/BatteryService.h"
#include "charging/ChargingService.h"
#include "foundation/LogManager.h"
#include "foundation/SMCService.h"
#include "helper/protocol/AmbrelHelperProtocol.h"
#include "platform/BackgroundWork.h"
#include "platform/ManualScheduler.h"
#include "platform/NativeChargeLimitFramework.h"
#include "platform/NotificationCenter.h"
#include "platform/Platform.h"
#include "platform/PowerAssertions.h"
#include "platform/UserDefaults.h"
#include "platform/UserNotificationCenter.h"
#include "platform/sim/SimBackends.h"
#include "sim/InProcessChannel.h"
#include "sim/Machine.h"
#include "sim/MachineService.h"
#include "tests/fakes/FakeServiceManagement.h"
#include "tests/fakes/FakeWorkspace.h"
#include "tests/fakes/FakeXpcConnection.h"
#include "tools/shots/SettingsShots.h"
#include "tools/shots/ShotSupport.h"
#include "tools/shots/StockControlCheck.h"
#include "ui/kit/ColorScheme.h"
#include "ui/settings/SettingsWindowView.h"
#include "ui/settings/charging/ChargingSettingsView.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

#include <memory>

using namespace foundation;
using namespace battery;
using namespace settings;
using namespace chargingpage;
using namespace kit;
using namespace charging;

namespace shots {

namespace {

// A helper that answers every call at once: protocol 7, the inhibit keys usable, every write done.
std::optional<FakeXpcConnection::Outcome> answerAsAWorkingHelper(std::int32_t raw, const platform::Value::Array&)
{
    platform::Value::Array reply;
    // The raw number is cast without a check; a method not named here lands in the default branch
    // and is answered as done, with no detail text.
    switch (static_cast<helperproto::Method>(raw)) {
    case helperproto::Method::helperInfo:
        reply = helperproto::helperInfoReply({7, QStringLiteral("1.4.0")});
        break;
    case helperproto::Method::probeSMCKeys:
        // Plain text with one line per key. CHTE, CHIE and ACLC answer ok and the others are
        // missing. The discharge reply below names CHIE, so that key has to stay among the usable
        // ones.
        reply = {platform::Value(
            QStringLiteral("CHTE  ok size=4 type=ui32  bytes=00000000\nCH0B  missing\nCH0C  missing\n"
                           "CHIE  ok size=1 type=hex_  bytes=00\nCH0J  missing\nCH0I  missing\nBCLM  missing\n"
                           "bfF0  missing\nbfD0  missing\nbfE0  missing\nACLC  ok size=1 type=ui8   bytes=04"))};
        break;
    case helperproto::Method::setBatteryDischarge:
        reply = helperproto::statusReply(true, QStringLiteral("CHIE"));
        break;
    default:
        reply = helperproto::statusReply(true, std::nullopt);
        break;
    }
    return FakeXpcConnection::Outcome::success(std::move(reply));
}

// One set-up to render. The name goes into both the defaults file and the image names, so two
// shots with the same name would share settings and overwrite each other's images.
struct Shot {
    const char* name;
    bool manage;
    platform::DaemonStatus daemon;
    bool nativeLimit;
};

// One simulated Mac with the battery and charging services as the application wires them.
struct SimulatedMac {
    SimulatedMac(std::unique_ptr<sim::Machine> machine, const Shot& shot, const QString& defaultsPath)
        : channel(std::make_shared<sim::InProcessChannel>(std::move(machine))),
          backends(platform::simBackends(channel, scheduler)), log(memoryOnlyLog()),
          smc(*backends.registry, *backends.smcUserClient, log),
          defaults(QStringLiteral("io.tarnwick.ambrel.shots"), defaultsPath), helperConnections(scheduler),
          battery(*backends.powerSources, *backends.registry, *backends.systemInfo, smc, defaults, scheduler, log)
    {
        // The status is in place before the charging service is created, so the service cannot see
        // any other state of the daemon first.
        services.setStatus(shot.daemon);
        // The daemon stays as the shot shows it, whatever the page asks of it.
        services.setRegisterLeadsTo(shot.daemon);
        helperConnections.setResponder(answerAsAWorkingHelper);
        // Written before the service exists, so the service finds the setting whenever it first
        // reads it.
        defaults.set(QStringLiteral("chargingManageEnabled"), platform::Value(shot.manage));
        // The simulated backends may lack notifications, the charge limit or power assertions.
        // Each of these pointers is tested before it is dereferenced, and a fallback is passed
        // when it is null.
        ChargingService::Dependencies dependencies{
            defaults,
            notifications,
            scheduler,
            log,
            services,
            *backends.systemInfo,
            backends.userNotifications ? *backends.userNotifications : userNotificationsFallback(),
            backends.nativeChargeLimit ? *backends.nativeChargeLimit : nativeFallback,
            backends.powerAssertions ? *backends.powerAssertions : assertionsFallback,
            helperConnections.factory(),
            QStringLiteral("/Applications/Ambrel.app")};
        charging = std::make_unique<ChargingService>(std::move(dependencies));
        // The emulation is switched on before start(), so the service starts with the native limit
        // mode already set.
        if (shot.nativeLimit) {
            ChargingService::DebugEmulation emulation;
            emulation.nativeLimitUI = true;
            charging->setDebugEmulation(emulation);
        }
        // Finishes what building the services has queued, so that start() below begins from a
        // battery service with no reads outstanding.
        settle();
        charging->start(battery);
        settle();
    }
    ~SimulatedMac()
    {
        // The charging service goes while everything it was given is still alive. The settle that
        // follows then runs the callbacks still queued, and skips the service's own queue because
        // the pointer is now null.
        charging.reset();
        settle();
    }

    void settle()
    {
        // Each round waits for the queues and then runs the callbacks that are due. A callback may
        // queue another read, so the rounds go on until one runs nothing: if the first runs two
        // callbacks and the second none, the loop ends after the second.
        do {
            battery.readQueue().sync([] {});
            if (charging) charging->systemQueue().sync([] {});
        } while (scheduler.runPending() > 0);
    }

    static platform::UserNotificationCenter& userNotificationsFallback()
    {
        // Drops every request. The single static instance lasts until the process ends, so it
        // outlives each Mac that refers to it.
        struct Silent final : platform::UserNotificationCenter {
            void add(const platform::UserNotificationRequest&) override {}
        };
        static Silent silent;
        return silent;
    }

    // Members are built in the order declared here, whatever the constructor's list says. The
    // scheduler and channel come before the backends made from them, and the log, SMC service and
    // defaults before the battery service that takes them. Moving one can hand a constructor an
    // object that does not exist yet.
    platform::ManualScheduler scheduler;
    std::shared_ptr<sim::InProcessChannel> channel;
    platform::Platform::Backends backends;
    LogManager log;
    SMCService smc;
    platform::UserDefaults defaults;
    platform::NotificationCenter notifications;
    FakeServiceManagement services;
    FakeXpcConnectionMaker helperConnections;
    platform::UnsupportedNativeChargeLimitFramework nativeFallback;
    platform::UnsupportedPowerAssertions assertionsFallback;
    BatteryService battery;
    FakeWorkspace workspace;
    platform::BackgroundWork work{scheduler}; // after the workspace it asks
    std::unique_ptr<ChargingService> charging;
};

} // namespace

platform::Result<QStringList, QString> renderChargingPageShots(const QString& dir)
{
    using Rendered = platform::Result<QStringList, QString>;
    if (!QDir().mkpath(dir)) return Rendered::failure(QStringLiteral("cannot create ") + dir);
    QTemporaryDir scratch;
    if (!scratch.isValid()) return Rendered::failure(QStringLiteral("no temporary folder"));

    // The last two rows differ only in the native limit flag; both leave the daemon unregistered.
    const Shot shots[] = {
        {"off", false, platform::DaemonStatus::enabled, false},
        {"active", true, platform::DaemonStatus::enabled, false},
        {"banner", true, platform::DaemonStatus::notRegistered, false},
        {"native", true, platform::DaemonStatus::notRegistered, true},
    };
    QStringList written;
    for (const Shot& shot : shots) {
        // Loaded anew for each shot because the Mac takes the machine over, so nothing one set-up
        // changes reaches the next.
        auto machine = sim::loadScenario(QStringLiteral("laptop-apple-silicon-charging"));
        if (!machine) return Rendered::failure(machine.error());
        SimulatedMac mac(std::move(machine).value(), shot,
                         scratch.filePath(QString::fromLatin1(shot.name) + QStringLiteral(".json")));
        for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            const QString name =
                QStringLiteral("settings-charging-%1-%2.png").arg(QString::fromLatin1(shot.name), schemeName(scheme));
            // Declared inside the Mac's scope, so the window and the page in it are destroyed
            // before the services the page refers to.
            QWidget window;
            setWindowColorScheme(&window, scheme);
            window.setAutoFillBackground(true);
            ChargingSettingsView* page = nullptr;
            auto* view = new SettingsWindowView(
                mac.notifications, mac.defaults, &window, [&](SettingsPage shown, QWidget* parent) -> QWidget* {
                    // Returning null declines every page but Charging, the only one this window
                    // has to show.
                    if (shown != SettingsPage::charging) return nullptr;
                    page = new ChargingSettingsView(
                        {*mac.charging, &mac.battery, mac.workspace, mac.work, mac.scheduler, mac.defaults}, parent);
                    return page;
                });
            view->select(SettingsPage::charging);
            // The factory stores the page it makes through the captured pointer, so null here
            // means it was not asked for the Charging page by the time select() returned.
            if (!page) return Rendered::failure(QStringLiteral("the page was not created"));
            showSettingsWindowForShot(window, *view);
            mac.settle();
            // Past the helper's flip, should the refresh on appear have flipped it.
            mac.scheduler.advance(ChargingSettingsView::kHelperFlipDuration * 2);
            mac.settle();
            QApplication::processEvents();
            // Done after the last settle, as the page's content, and with it the height needed,
            // may have changed until then.
            growSettingsWindowToPage(window, *view);
            if (auto clean = checkNoStockControls(window, name); !clean) return Rendered::failure(clean.error());
            const auto saved = saveShot(window.grab(), QDir(dir).filePath(name));
            if (!saved) return Rendered::failure(saved.error());
            written << saved.value();
        }
    }
    return Rendered::success(written);
}

} // namespace shots
