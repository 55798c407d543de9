#include "platform/factory/PlatformFactory.h"

#include "platform/MailComposer.h"
#include "platform/QtScheduler.h"
#include "platform/linux/FreedesktopFileRevealer.h"
#include "platform/linux/InotifyDarwinNotifyCenter.h"
#include "platform/linux/UnixXpcConnection.h"
#include "platform/qt/MediaModuleLoader.h"
#include "platform/qt/QtFileDialogSavePanel.h"
#include "platform/qt/SoundProcess.h"
#include "platform/qt/TrayStatusBar.h"
#include "platform/sim/SimBackends.h"
#include "platform/sim/SimClockScheduler.h"
#include "platform/sim/SocketSimChannel.h"

namespace platform {

namespace {

using Created = Result<std::unique_ptr<Platform>, QString>;

// What the desktop gives any platform: sound and video, the file manager and its save dialog (where the platform has
// neither), the mail program and the bar.
void addDesktopBackends(Platform::Backends& backends, const PlatformChoice& choice, const Platform::LogSink& log,
                        MediaPlayerFactories media)
{
    backends.audioPlayerFactory = std::move(media.audio);
    backends.videoPlayerFactory = std::move(media.video);
    // The simulated Mac has a Finder of its own, which records what it was asked to show.
    if (!backends.fileRevealer)
        backends.fileRevealer = std::make_unique<FreedesktopFileRevealer>(QDBusConnection::sessionBus(),
                                                                          FreedesktopFileRevealer::UrlOpener(), log);
    if (!backends.savePanel) backends.savePanel = std::make_unique<QtFileDialogSavePanel>();
    // Linux has no mail-composing service that takes attachments; callers fall back to "mailto:".
    backends.mailComposer = std::make_unique<UnavailableMailComposer>();
    if (choice.statusBar) {
        // Only the tray can fail, and create() has made sure it will not.
        backends.statusBar = [kind = *choice.statusBar, options = choice.stripOptions](UserDefaults& defaults) {
            auto created = createStatusBar(kind, defaults, options);
            return created ? std::move(created).value() : std::unique_ptr<StatusBar>();
        };
    }
}

// The simulated Mac's XPC services listen on Unix sockets in the runtime folder (platform/linux).
void addXpcConnections(Platform::Backends& backends, const Paths& paths, Scheduler& scheduler)
{
    backends.xpcConnections = [paths, &scheduler](const QString& serviceName, bool privileged) {
        return std::unique_ptr<XpcConnection>(
            std::make_unique<UnixXpcConnection>(paths.machServiceSocket(serviceName, privileged), scheduler));
    };
}

} // namespace

Result<std::unique_ptr<Scheduler>, QString>
PlatformFactory::createScheduler(const Paths& paths, const QProcessEnvironment& environment, const LocalTimeZone& zone)
{
    using R = Result<std::unique_ptr<Scheduler>, QString>;
    if (environment.value(QString::fromLatin1(kMachineClockVariable)) != QLatin1String("1"))
        return R::success(std::make_unique<QtScheduler>(zone));
    auto following = SimClockScheduler::follow(SocketSimChannel::socketPath(paths.runtime()),
                                               SocketSimChannel::kDefaultReplyTimeout);
    if (!following) return R::failure(following.error());
    return R::success(std::move(following).value());
}

std::optional<PlatformKind> PlatformFactory::kindFromName(const QString& name)
{
    if (name == QLatin1String("sim")) return PlatformKind::simulatedMac;
    if (name == QLatin1String("linux")) return PlatformKind::linuxDesktop;
    return std::nullopt;
}

Created PlatformFactory::create(const PlatformChoice& choice, const Paths& paths, Scheduler& scheduler,
                                Platform::LogSink log)
{
    // Before anything starts: a simulator left running for nothing would wait out its idle time.
    if (choice.statusBar == StatusBarBackend::tray && !TrayStatusBar::isAvailable())
        return Created::failure(QStringLiteral("This desktop has no system tray; use --status-bar strip"));

    switch (choice.kind) {
    case PlatformKind::simulatedMac: {
        // The simulated Mac's processes (the widget host among them) share one folder of notices; its system
        // sounds are heard through the desktop's audio output as well as recorded.
        auto notices = std::make_unique<InotifyDarwinNotifyCenter>(paths.runtime(), log);
        // Qt Multimedia is loaded by the first sound or video played, not at start; sounds play in a child, which
        // takes it away again when they have ended.
        MediaPlayerFactories media = MediaPlayerFactories::builtBesideProgram(log);
        if (!choice.soundProgram.isEmpty()) media.audio = soundProcessAudioPlayers(choice.soundProgram, log);
        auto backends = connectSimulatedMac(paths, scheduler, log, media.audio, notices.get());
        if (!backends) return Created::failure(backends.error());
        Platform::Backends list = std::move(backends).value();
        list.darwinNotifyCenter = std::move(notices);
        addDesktopBackends(list, choice, log, std::move(media));
        addXpcConnections(list, paths, scheduler);
        list.writeDefaultsInBackground = true;
        return Created::success(std::make_unique<Platform>(paths, scheduler, std::move(list), std::move(log)));
    }
    case PlatformKind::linuxDesktop:
        break;
    }
    return Created::failure(QStringLiteral("the linux platform is not available yet"));
}

Created PlatformFactory::createForDaemon(PlatformKind kind, const Paths& paths, Scheduler& scheduler,
                                         Platform::LogSink log)
{
    switch (kind) {
    case PlatformKind::simulatedMac: {
        auto backends = connectSimulatedMac(paths, scheduler, log);
        if (!backends) return Created::failure(backends.error());
        Platform::Backends list = std::move(backends).value();
        addXpcConnections(list, paths, scheduler);
        return Created::success(std::make_unique<Platform>(paths, scheduler, std::move(list), std::move(log)));
    }
    case PlatformKind::linuxDesktop:
        break;
    }
    return Created::failure(QStringLiteral("the linux platform is not available yet"));
}

Created PlatformFactory::createForPrivilegedHelper(PlatformKind kind, const Paths& paths, Scheduler& scheduler,
                                                   Platform::LogSink log)
{
    switch (kind) {
    case PlatformKind::simulatedMac: {
        auto backends = connectSimulatedSmc(paths, log);
        if (!backends) return Created::failure(backends.error());
        return Created::success(
            std::make_unique<Platform>(paths, scheduler, std::move(backends).value(), std::move(log)));
    }
    case PlatformKind::linuxDesktop:
        break;
    }
    return Created::failure(QStringLiteral("the linux platform is not available yet"));
}

} // namespace platform
