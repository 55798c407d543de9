/*
 * Renders the charging page to PNG files, one per configuration and colour scheme, by running the
 * real battery and charging services against a simulated Mac. The helper connection, daemon
 * registration and workspace are stubs with fixed answers, and time comes from a manual scheduler,
 * so posted work and timers move only when settle() or advance() is called. For each configuration
 * renderChargingPageShots builds one SimulatedMac, then a new settings window per scheme, lets the
 * page come to rest and grabs it. The services must outlive each window, and the scheduler must
 * outlive the services.
 */
#include "ui/settings/charging/ChargingPageShots.h"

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
#include "platform/ServiceManagement.h"
#include "platform/UserDefaults.h"
#include "platform/UserNotificationCenter.h"
#include "platform/Workspace.h"
#include "platform/XpcConnection.h"
#include "platform/sim/SimBackends.h"
#include "sim/InProcessChannel.h"
#include "sim/Machine.h"
#include "sim/MachineService.h"
#include "ui/kit/ColorScheme.h"
#include "ui/settings/SettingsShots.h"
#include "ui/settings/SettingsWindowView.h"
#include "ui/settings/charging/ChargingSettingsView.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

#include <memory>

namespace {

// The helper's launch daemon as registered, or not, by the shot.
class ShotServiceManagement final : public platform::ServiceManagement {
public:
    explicit ShotServiceManagement(platform::DaemonStatus status) : status_(status) {}
    platform::DaemonStatus status(const QString&) override { return status_; }
    // Reports success without touching status_, so a shot that starts with an unregistered daemon
    // keeps that status even after a registration.
    platform::Result<void, platform::ServiceError> registerDaemon(const QString&) override
    {
        return platform::Result<void, platform::ServiceError>::success();
    }
    platform::Result<void, platform::ServiceError> unregisterDaemon(const QString&) override
    {
        return platform::Result<void, platform::ServiceError>::success();
    }

private:
    platform::DaemonStatus status_;
};

// A helper that answers every call at once: protocol 7, the inhibit keys usable, every write done.
class ShotHelperConnection final : public platform::XpcConnection {
public:
    explicit ShotHelperConnection(platform::Scheduler& scheduler) : scheduler_(scheduler) {}
    // Ignores the arguments and the timeout and picks the reply by method alone. The reply is
    // posted instead of delivered inside the call, so the caller's handler runs on a later pass of
    // the scheduler, as it would with a real asynchronous connection.
    void call(std::int32_t raw, platform::Value::Array, platform::XpcReplyHandler handler, platform::Duration) override
    {
        const auto method = static_cast<helperproto::Method>(raw);
        platform::Value::Array reply;
        switch (method) {
        case helperproto::Method::helperInfo:
            reply = helperproto::helperInfoReply({7, QStringLiteral("1.4.0")});
            break;
        case helperproto::Method::probeSMCKeys:
            reply = {platform::Value(
                QStringLiteral("CHTE  ok size=4 type=ui32  bytes=00000000\nCH0B  missing\nCH0C  missing\n"
                               "CHIE  ok size=1 type=hex_  bytes=00\nCH0J  missing\nCH0I  missing\nBCLM  missing\n"
                               "bfF0  missing\nbfD0  missing\nbfE0  missing\nACLC  ok size=1 type=ui8   bytes=04"))};
            break;
        case helperproto::Method::setBatteryDischarge:
            reply = helperproto::statusReply(true, QStringLiteral("CHIE"));
            break;
        // Any method not listed above is answered with plain success and no detail string.
        default:
            reply = helperproto::statusReply(true, std::nullopt);
            break;
        }
        // The closure owns both the handler and the reply and does not capture the connection, so
        // a reply still queued stays valid after the connection is destroyed.
        scheduler_.post([handler = std::move(handler), reply = std::move(reply)] {
            handler(platform::Result<platform::Value::Array, platform::XpcError>::success(reply));
        });
    }
    void resume() override {}
    void invalidate() override {}

private:
    platform::Scheduler& scheduler_;
};

// Opens nothing: the shots only show the page.
class ShotWorkspace final : public platform::Workspace {
public:
    std::vector<platform::RunningApplication> runningApplications() override { return {}; }
    bool terminate(std::int64_t) override { return false; }
    bool forceTerminate(std::int64_t) override { return false; }
    bool isTerminated(std::int64_t) override { return true; }
    void terminateSelf() override {}
};

LogManager::Environment memoryOnlyLog()
{
    LogManager::Environment environment;
    // The provider yields no value, so this environment gives the log no application support
    // folder; the other fields keep their defaults.
    environment.applicationSupportFolder = [] { return std::optional<QString>(); };
    return environment;
}

// One configuration to draw. The name becomes part of both the PNG's file name and the scratch
// defaults file, so it must be unique in the table.
struct Shot {
    const char* name;
    bool manage;
    platform::DaemonStatus daemon;
    bool nativeLimit;
};

// One simulated Mac with the battery and charging services as the application wires them.
struct SimulatedMac {
    // Members are initialised in the order they are declared, not in the order of this list: the
    // scheduler and the channel exist before the backends that use them, and the backends before
    // the services.
    SimulatedMac(std::unique_ptr<sim::Machine> machine, const Shot& shot, const QString& defaultsPath)
        : channel(std::make_shared<sim::InProcessChannel>(std::move(machine))),
          backends(platform::simBackends(channel, scheduler)), log(memoryOnlyLog()),
          smc(*backends.registry, *backends.smcUserClient, log),
          defaults(QStringLiteral("io.tarnwick.ambrel.shots"), defaultsPath), services(shot.daemon),
          battery(*backends.powerSources, *backends.registry, *backends.systemInfo, smc, defaults, scheduler, log)
    {
        // Written before the service is constructed, so the setting is already in place whenever
        // the service first reads it.
        defaults.set(QStringLiteral("chargingManageEnabled"), platform::Value(shot.manage));
        // A simulated backend that is null is replaced by a fallback member or the silent
        // notification centre, since the service takes references. The connection factory captures
        // this, so the object has to stay where it was built.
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
            [this] { return std::make_unique<ShotHelperConnection>(scheduler); },
            QStringLiteral("/Applications/Ambrel.app")};
        charging = std::make_unique<ChargingService>(std::move(dependencies));
        // The emulation is set, and its effects settled, before start(), so the service starts
        // with it already in force.
        if (shot.nativeLimit) {
            ChargingService::DebugEmulation emulation;
            emulation.nativeLimitUI = true;
            charging->setDebugEmulation(emulation);
        }
        settle();
        charging->start(battery);
        settle();
    }
    // The service goes first, while everything it refers to is still alive. The settle that
    // follows runs what it left on the scheduler; settle() checks for the null pointer this leaves
    // behind.
    ~SimulatedMac()
    {
        charging.reset();
        settle();
    }

    // Runs until nothing is left to do. The empty sync calls wait for work already on the two
    // background queues, which may post to the scheduler, and the scheduled tasks may in turn
    // queue more background work. So a pass that ran three tasks is followed by another, and only
    // a pass that ran none ends the loop. Work due at a later time needs advance().
    void settle()
    {
        do {
            battery.readQueue().sync([] {});
            if (charging) charging->systemQueue().sync([] {});
        } while (scheduler.runPending() > 0);
    }

    // A single static instance serves each simulated Mac; it holds no state, so nothing carries
    // over from one shot to the next.
    static platform::UserNotificationCenter& userNotificationsFallback()
    {
        struct Silent final : platform::UserNotificationCenter {
            void add(const platform::UserNotificationRequest&) override {}
        };
        static Silent silent;
        return silent;
    }

    // Declared first, and therefore destroyed last, because the members below keep using it.
    platform::ManualScheduler scheduler;
    std::shared_ptr<sim::InProcessChannel> channel;
    platform::Platform::Backends backends;
    LogManager log;
    SMCService smc;
    platform::UserDefaults defaults;
    platform::NotificationCenter notifications;
    ShotServiceManagement services;
    platform::UnsupportedNativeChargeLimitFramework nativeFallback;
    platform::UnsupportedPowerAssertions assertionsFallback;
    BatteryService battery;
    ShotWorkspace workspace;
    platform::BackgroundWork work{scheduler}; // after the workspace it asks
    std::unique_ptr<ChargingService> charging;
};

} // namespace

// Needs a running QApplication, as it creates widgets. On success it returns the paths in drawing
// order, here 4 configurations times 2 schemes, so 8. The first failure ends the run, and files
// saved before it stay on disk although they are not reported.
platform::Result<QStringList, QString> renderChargingPageShots(const QString& dir)
{
    using Rendered = platform::Result<QStringList, QString>;
    if (!QDir().mkpath(dir)) return Rendered::failure(QStringLiteral("cannot create ") + dir);
    // Holds one defaults file per shot, so settings do not leak between shots or into the user's
    // own; the folder is removed when the function returns.
    QTemporaryDir scratch;
    if (!scratch.isValid()) return Rendered::failure(QStringLiteral("no temporary folder"));

    // Neighbouring entries differ in one field each: the management switch, then the daemon's
    // status, then the native limit.
    const Shot shots[] = {
        {"off", false, platform::DaemonStatus::enabled, false},
        {"active", true, platform::DaemonStatus::enabled, false},
        {"banner", true, platform::DaemonStatus::notRegistered, false},
        {"native", true, platform::DaemonStatus::notRegistered, true},
    };
    QStringList written;
    for (const Shot& shot : shots) {
        // Loaded anew for each shot, so that changes made to the machine by one configuration
        // cannot show in the next.
        auto machine = sim::loadScenario(QStringLiteral("laptop-apple-silicon-charging"));
        if (!machine) return Rendered::failure(machine.error());
        SimulatedMac mac(std::move(machine).value(), shot,
                         scratch.filePath(QString::fromLatin1(shot.name) + QStringLiteral(".json")));
        for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            const QString name =
                QStringLiteral("settings-charging-%1-%2.png")
                    .arg(QString::fromLatin1(shot.name),
                         scheme == ColorScheme::dark ? QStringLiteral("dark") : QStringLiteral("light"));
            // Lives for one pass of the loop and owns the view and the page, so both are gone
            // before the simulated Mac they refer to.
            QWidget window;
            setWindowColorScheme(&window, scheme);
            window.setAutoFillBackground(true);
            // Filled in by the factory below, which select() is expected to call; still null
            // afterwards means that no charging page was built.
            ChargingSettingsView* page = nullptr;
            auto* view = new SettingsWindowView(
                mac.notifications, mac.defaults, &window, [&](SettingsPage shown, QWidget* parent) -> QWidget* {
                    if (shown != SettingsPage::charging) return nullptr;
                    page = new ChargingSettingsView(
                        {*mac.charging, &mac.battery, mac.workspace, mac.work, mac.scheduler, mac.defaults}, parent);
                    return page;
                });
            view->select(SettingsPage::charging);
            if (!page) return Rendered::failure(QStringLiteral("the page was not created"));
            showSettingsWindowForShot(window, *view);
            mac.settle();
            // Past the helper's flip, should the refresh on appear have flipped it.
            mac.scheduler.advance(ChargingSettingsView::kHelperFlipDuration * 2);
            // Advancing the clock can release timers that post further work, so the queues are
            // drained again.
            mac.settle();
            // Lets Qt deliver the layout events the rebuild queued before the window is sized to
            // the page.
            QApplication::processEvents();
            growSettingsWindowToPage(window, *view);
            const QString path = QDir(dir).filePath(name);
            if (!window.grab().save(path, "PNG")) return Rendered::failure(name);
            written << path;
        }
    }
    return Rendered::success(written);
}
