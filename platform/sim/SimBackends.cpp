/*
 * Assembles the lists of simulator-backed backends that the platform runs on.
 * connectSimulatedMac() makes sure a simulator is serving, builds a supervised socket channel and
 * passes it to simBackends(), then adds the backends that need paths or notices.
 * connectSimulatedSmc() takes a shorter route with a plain channel and two backends. The backends
 * are built on a bare reference to the channel, so ownership of it travels in the list's
 * keepAlive.
 */
#include "platform/sim/SimBackends.h"

#include "platform/SerialQueue.h"
#include "platform/sim/SimAccessibility.h"
#include "platform/sim/SimAppRuntime.h"
#include "platform/sim/SimBluetooth.h"
#include "platform/sim/SimClassicBluetooth.h"
#include "platform/sim/SimDisplays.h"
#include "platform/sim/SimFilePanels.h"
#include "platform/sim/SimHapticFeedback.h"
#include "platform/sim/SimHotKeys.h"
#include "platform/sim/SimInterfacePreferences.h"
#include "platform/sim/SimLauncher.h"
#include "platform/sim/SimLoginItem.h"
#include "platform/sim/SimNativeChargeLimitFramework.h"
#include "platform/sim/SimPowerAssertions.h"
#include "platform/sim/SimPowerSources.h"
#include "platform/sim/SimPrivilegedRunner.h"
#include "platform/sim/SimProcessList.h"
#include "platform/sim/SimRegistry.h"
#include "platform/sim/SimServiceManagement.h"
#include "platform/sim/SimSleepWake.h"
#include "platform/sim/SimSmcUserClient.h"
#include "platform/sim/SimSupervisor.h"
#include "platform/sim/SimSystemInfo.h"
#include "platform/sim/SimSystemSounds.h"
#include "platform/sim/SimSystemStatistics.h"
#include "platform/sim/SimUserNotificationCenter.h"
#include "platform/sim/SimWidgetCenter.h"
#include "platform/sim/SimWorkspace.h"
#include "platform/sim/SocketSimChannel.h"

namespace platform {

namespace {

// The socket channel, the supervisor it reports to, and the queue the supervisor starts
// simulators on, released in the reverse order.
struct SimulatedMac {
    // The member order matters: members are destroyed from last to first. The channel's callback
    // holds a raw pointer to the supervisor, so the channel must go before it, and the supervisor
    // in turn before the queue it was given.
    SerialQueue starts{QStringLiteral("simulated-mac-starts")};
    std::unique_ptr<SimSupervisor> supervisor;
    std::unique_ptr<SocketSimChannel> channel;
};

} // namespace

// Builds each backend on *channel and gives the scheduler to those that take one. The privileged
// runner and the widget centre are left unset for connectSimulatedMac() to fill.
Platform::Backends simBackends(std::shared_ptr<SimChannel> channel, Scheduler& scheduler, Platform::LogSink log,
                               AudioPlayerFactory audio)
{
    Platform::Backends backends;
    backends.powerSources = std::make_unique<SimPowerSources>(*channel, scheduler);
    backends.registry = std::make_unique<SimRegistry>(*channel, scheduler);
    backends.smcUserClient = std::make_unique<SimSmcUserClient>(*channel);
    backends.systemInfo = std::make_unique<SimSystemInfo>(*channel);
    backends.workspace = std::make_unique<SimWorkspace>(*channel, scheduler);
    backends.displays = std::make_unique<SimDisplays>(*channel);
    backends.serviceManagement = std::make_unique<SimServiceManagement>(*channel);
    backends.loginItem = std::make_unique<SimLoginItem>(*channel);
    backends.nativeChargeLimit = std::make_unique<SimNativeChargeLimitFramework>(*channel);
    backends.sleepWake = std::make_unique<SimSleepWake>(*channel, scheduler);
    backends.powerAssertions = std::make_unique<SimPowerAssertions>(*channel);
    backends.userNotifications = std::make_unique<SimUserNotificationCenter>(*channel, scheduler, log);
    backends.hapticFeedback = std::make_unique<SimHapticFeedback>(*channel);
    // An empty factory gives a null player, so sounds are then only recorded by the simulator.
    backends.systemSounds = std::make_unique<SimSystemSounds>(
        *channel,
        audio ? std::make_unique<SynthesizedSystemSounds>(audio, SynthesizedSystemSounds::bundledFolder()) : nullptr);
    backends.savePanel = std::make_unique<SimSavePanel>(*channel, scheduler);
    backends.fileRevealer = std::make_unique<SimFileRevealer>(*channel);
    backends.interfacePreferences = std::make_unique<SimInterfacePreferences>(*channel, scheduler);
    backends.accessibility = std::make_unique<SimAccessibility>(*channel);
    backends.systemStatistics = std::make_unique<SimSystemStatistics>(*channel);
    backends.processList = std::make_unique<SimProcessList>(*channel);
    backends.hotKeys = std::make_unique<SimHotKeys>(*channel, scheduler);
    backends.classicBluetooth = std::make_unique<SimClassicBluetooth>(*channel, scheduler);
    backends.bluetooth = std::make_unique<SimBluetooth>(*channel, scheduler);
    // The application runtime's requests share one queue, so they reach the simulator in the order they were made.
    auto runtimeQueue = std::make_shared<SerialQueue>(QStringLiteral("sim-app-runtime"));
    // The three runtime backends each hold a share of the queue, so it lives until the last of
    // them is gone.
    backends.applicationActivation = std::make_unique<SimApplicationActivation>(*channel, runtimeQueue);
    backends.notificationAuthorization =
        std::make_unique<SimNotificationAuthorization>(*channel, scheduler, runtimeQueue);
    backends.updater = std::make_unique<SimUpdater>(*channel, scheduler, runtimeQueue, log);
    // Must stay the last use of channel: the move leaves the pointer null, and *channel would then
    // dereference nothing. The object itself does not move, so the references taken above stay
    // valid.
    backends.keepAlive = std::move(channel);
    return backends;
}

// The steps depend on each other: a serving simulator, then the supervisor, then the channel that
// reports to it, then the backends on that channel.
Result<Platform::Backends, QString> connectSimulatedMac(const Paths& paths, Scheduler& scheduler, Platform::LogSink log,
                                                        AudioPlayerFactory audio, DarwinNotifyCenter* notices)
{
    using R = Result<Platform::Backends, QString>;
    // A simulator that cannot be started ends the call here with the launcher's message, before
    // any channel or supervisor exists.
    if (auto serving = SimLauncher::ensureServing(paths, log); !serving) return R::failure(serving.error());

    auto mac = std::make_shared<SimulatedMac>();
    // Created before the channel, whose callback takes its raw pointer. The start function copies
    // paths and log, since it can run long after this call has returned, and passes the
    // supervisor's stop flag on to the launcher.
    mac->supervisor = std::make_unique<SimSupervisor>(
        paths.runtime(), scheduler, mac->starts,
        [paths, log](const std::atomic<bool>& stop) { return SimLauncher::ensureServing(paths, log, &stop); }, log);
    mac->channel = std::make_unique<SocketSimChannel>(
        SocketSimChannel::socketPath(paths.runtime()), SocketSimChannel::kDefaultReplyTimeout,
        [supervisor = mac->supervisor.get()](bool reachable) { supervisor->linkChanged(reachable); }, &scheduler);
    // Shares ownership of the whole pair while pointing at the channel.
    std::shared_ptr<SimChannel> channel(mac, mac->channel.get());
    // The tools' stand-ins live beside the simulator's socket.
    auto runner = std::make_unique<SimPrivilegedRunner>(*channel, SimPrivilegedRunner::simulatorTools(paths.runtime()));
    // Stays null without notices, and the list's widgetCenter is then null too.
    std::unique_ptr<WidgetCenter> widgets;
    if (notices) widgets = std::make_unique<SimWidgetCenter>(*notices, *channel, widgetHostConfigurationsFile(paths));
    Platform::Backends backends = simBackends(std::move(channel), scheduler, std::move(log), std::move(audio));
    // Filled in only now, because simBackends() returns a fresh list.
    backends.privilegedRunner = std::move(runner);
    backends.widgetCenter = std::move(widgets);
    return R::success(std::move(backends));
}

Result<Platform::Backends, QString> connectSimulatedSmc(const Paths& paths, const Platform::LogSink& log)
{
    using R = Result<Platform::Backends, QString>;
    // The log is used for this start only; neither the channel nor the two backends below receive
    // it.
    if (auto serving = SimLauncher::ensureServing(paths, log); !serving) return R::failure(serving.error());
    // No link callback and no scheduler are passed, so nothing here reports a lost connection to a
    // supervisor.
    auto channel = std::make_shared<SocketSimChannel>(SocketSimChannel::socketPath(paths.runtime()));
    Platform::Backends backends;
    // Without a scheduler the registry opens no notification ports, so it needs no queue.
    backends.registry = std::make_unique<SimRegistry>(*channel);
    backends.smcUserClient = std::make_unique<SimSmcUserClient>(*channel);
    // Moved last, for the same reason as in simBackends(): both backends above are built from
    // *channel.
    backends.keepAlive = std::move(channel);
    return R::success(std::move(backends));
}

} // namespace platform
