// ambrel-sim: the simulated Mac's daemon ("serve") and its control commands.

#include "helper/protocol/AmbrelHelperProtocol.h"
#include "platform/Paths.h"
#include "platform/QtScheduler.h"
#include "platform/XpcPeer.h"
#include "platform/sim/LineSocket.h"
#include "platform/sim/SimProtocol.h"
#include "platform/sim/SocketSimChannel.h"
#include "sim/Machine.h"
#include "sim/MachineService.h"
#include "sim/daemon/DaemonRegistry.h"
#include "sim/daemon/DeviceToolFolder.h"
#include "sim/daemon/DeviceToolProcess.h"
#include "sim/daemon/LaunchdStandIn.h"
#include "sim/daemon/SimCommand.h"
#include "sim/daemon/SimServer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSocketNotifier>
#include <QtCore/QTime>

#include <csignal>
#include <cstdio>

#include <sys/socket.h>
#include <unistd.h>

namespace {

namespace proto = platform::simproto;

// A step of a long simulated span may take a while; control commands wait longer than services do.
constexpr std::chrono::seconds kControlReplyTimeout{30};
// With the limit below: at speed 100 a 250 ms tick would move the physics 25 simulated seconds, so
// ticks are needed every 100 ms to stay at 10. SimServer::kMinTickInterval (2 ms) bounds this, so
// above speed 5000 a step can exceed 10 seconds.
constexpr platform::Duration kTickInterval{250};
// The longest step of the physics: at speeds above 40 the ticks come more often instead.
constexpr double kMaxTickSimulatedSeconds = 10;
// What a helper left from an older Ambrel reports.
constexpr std::int64_t kStaleProtocolVersion = helperproto::kProtocolVersion - 1;

// Global because a signal handler cannot capture anything. The handler writes to end 0 and the
// event loop watches end 1; both are -1 until watchTerminationSignals makes the pair.
int signalPipe[2] = {-1, -1};

void print(FILE* stream, const QString& text)
{
    // The size is passed along, so the text is written whole even with a zero byte in it.
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    // Output to a pipe or file is block buffered by default; without the flush, a reader of
    // "watch" would see events late and in bunches.
    std::fflush(stream);
}

int fail(const QString& message)
{
    print(stderr, QStringLiteral("ambrel-sim: %1\n").arg(message));
    // Returned so that callers can write "return fail(...)". Status 1 is a command that failed;
    // main() uses 2 for a command line it cannot parse.
    return 1;
}

// SIGINT and SIGTERM stop the server cleanly (its socket file removed) through the event loop.
void watchTerminationSignals(QCoreApplication& app)
{
    // Without the pair no handlers are installed, and the signals keep their default action.
    // SOCK_CLOEXEC keeps both ends out of programs that this process executes.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) return;
    // The notifier belongs to app and is connected before the handlers go in, so a signal's byte
    // finds its reader. The byte is left unread: the first activation already asks the loop to
    // end.
    auto* notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });
    struct sigaction action {};
    // A handler may call only async-signal-safe functions. write() is one,
    // QCoreApplication::quit() is not, so the handler just wakes the event loop and the quit
    // happens there.
    action.sa_handler = [](int) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = ::write(signalPipe[0], &byte, 1);
    };
    sigemptyset(&action.sa_mask);
    // Restartable system calls that a signal interrupts are resumed instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

// The files of the helper's daemon in the runtime folder.
QString runtimeFile(const platform::Paths& paths, const QString& suffix)
{
    return QDir(paths.runtime()).filePath(QString::fromLatin1(helperproto::kServiceName) + suffix);
}

// pmset for the helper: this program under the name pmset, in the runtime folder (0700).
QString pmsetLink(const platform::Paths& paths, const sim::SimServer::LogSink& log)
{
    const QString link = QDir(paths.runtime()).filePath(QStringLiteral("pmset"));
    // QFile::link does not replace an existing file, so a link left by an earlier run has to go
    // first. main() recognises the name pmset when the helper runs the link.
    QFile::remove(link);
    if (!QFile::link(QCoreApplication::applicationFilePath(), link))
        log(QStringLiteral("cannot link %1; the helper's Low Power Mode switch will fail").arg(link));
    return link;
}

int serve(QCoreApplication& app, const sim::SimCommand& command)
{
    const platform::Paths paths = platform::Paths::fromEnvironment();
    auto machine = sim::loadScenario(command.scenario);
    if (!machine) return fail(QStringLiteral("cannot load scenario %1: %2").arg(command.scenario, machine.error()));
    sim::MachineService service(*machine.value());
    // Goes through the same "speed" request a client would send, so the service judges the value.
    // A refused one ends the program before the server exists.
    if (command.speed) {
        const auto speed =
            service.handle(QString::fromLatin1(proto::kSpeed), {{QLatin1String(proto::arg::kFactor), *command.speed}});
        if (!speed) return fail(QStringLiteral("--speed: %1").arg(speed.error()));
    }

    platform::QtScheduler scheduler;
    sim::SimServer::Options options;
    options.runtimeFolder = paths.runtime();
    options.tickInterval = kTickInterval;
    options.maxTickSimulatedSeconds = kMaxTickSimulatedSeconds;
    if (command.clockLeadSeconds) options.clockLeadSeconds = *command.clockLeadSeconds;
    if (command.idleExitSeconds) {
        // Going through duration<double> keeps fractions of a second: 1.5 becomes 1500 ms.
        options.idleExit =
            std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double>(*command.idleExitSeconds));
    }
    options.log = [](const QString& line) {
        print(stderr, QStringLiteral("%1 ambrel-sim: %2\n")
                          .arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz")), line));
    };

    // The helper's launch daemon: the registry, and launchd starting the helper on demand.
    sim::LaunchdStandIn::Options launchdOptions;
    launchdOptions.socketPath = paths.machServiceSocket(QString::fromLatin1(helperproto::kServiceName), false);
    launchdOptions.program = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("ambrel-helper"));
    launchdOptions.logPath = runtimeFile(paths, QStringLiteral(".log"));
    launchdOptions.log = options.log;
    sim::LaunchdStandIn launchd(launchdOptions);
    // A wedged helper is launchd holding the connection with nothing behind it; a stale one is the helper told to
    // report the protocol before ours. Either takes effect from the client's next connection.
    const auto applyBehaviour = [&launchd, &launchdOptions](sim::HelperBehaviour behaviour) {
        // Starts from a copy of the base arguments, so --report-protocol does not pile up and
        // disappears again when the behaviour is no longer stale. launchdOptions is captured by
        // reference because its arguments are filled in only after the server has started.
        QStringList arguments = launchdOptions.arguments;
        if (behaviour == sim::HelperBehaviour::stale)
            arguments << QStringLiteral("--report-protocol") << QString::number(kStaleProtocolVersion);
        launchd.setArguments(arguments);
        launchd.setHoldsConnections(behaviour == sim::HelperBehaviour::wedged);
        // Last, so that the restart finds the new arguments and the new hold setting in place.
        launchd.restartJob();
    };
    // Declared after launchd because its callbacks use launchd. The job is enabled only for
    // DaemonStatus::enabled; any other status disables it.
    sim::DaemonRegistry daemons(
        {QString::fromLatin1(helperproto::kDaemonPlistName), runtimeFile(paths, QStringLiteral(".registration.json")),
         options.log,
         [&launchd](platform::DaemonStatus status) { launchd.setEnabled(status == platform::DaemonStatus::enabled); },
         &scheduler, applyBehaviour});
    // The way back: launchd's process starts and exits keep the registry's running pid current,
    // with nullopt for no process.
    QObject::connect(&launchd, &sim::LaunchdStandIn::instanceStarted, &app,
                     [&daemons](qint64 pid) { daemons.setRunningPid(pid); });
    QObject::connect(&launchd, &sim::LaunchdStandIn::instanceExited, &app,
                     [&daemons] { daemons.setRunningPid(std::nullopt); });
    options.daemons = &daemons;
    // Registering digests the app's executable: on a worker of its own, so the simulated Mac keeps answering.
    platform::SerialQueue peerDigests(QStringLiteral("io.tarnwick.ambrel.sim.peer-digests"));
    // The server drops an answer that comes after it has gone.
    const auto peersOwner = std::make_shared<int>(0);
    // The digest work gets its own queue, and done answers the server later. The server holds back
    // the registering connection's next requests until then, while other clients are still served.
    options.peerOf = [&peerDigests, &scheduler, peersOwner](int fd, sim::SimServer::Options::PeerDone done) {
        platform::peerOfSocketThen(fd, peerDigests, scheduler, peersOwner,
                                   [done = std::move(done)](platform::Result<platform::XpcPeer, QString> peer) {
                                       using R = platform::Result<sim::RegisteringPeer, QString>;
                                       // An error passes through as text. The values below are
                                       // matched to RegisteringPeer by position, so their order
                                       // must follow that type.
                                       if (!peer) return done(R::failure(peer.error()));
                                       done(R::success({peer.value().uid, peer.value().executablePath,
                                                        peer.value().executableSha256, peer.value().image}));
                                   });
    };

    // The server takes its options by value, so daemons and peerOf have to be set before this
    // line; later changes to options do not reach it.
    sim::SimServer server(service, scheduler, options);
    // Fails, among other cases, when another simulator serves this folder. Returning here leaves
    // that simulator's pmset link and tool folder untouched.
    if (auto started = server.start(); !started) return fail(started.error());
    QObject::connect(&server, &sim::SimServer::stopped, &app, [] { QCoreApplication::quit(); });
    // After start(): the runtime folder exists and is private.
    launchdOptions.arguments = {QStringLiteral("--registration"), daemons.recordPath(), QStringLiteral("--pmset"),
                                pmsetLink(paths, options.log)};
    // The arguments are stored in launchdOptions as well as passed on, because applyBehaviour
    // builds on the stored list at every change.
    launchd.setArguments(launchdOptions.arguments);
    // A signal that arrives between here and exec() is not lost: its byte waits in the socket pair
    // until the loop runs.
    watchTerminationSignals(app);

    // The device tools: this program under their names in the simulated tool folder, following `ambrel-sim tools`.
    sim::DeviceTools& tools = machine.value()->phones().tools();
    sim::DeviceToolFolder toolFolder(sim::DeviceToolFolder::folderFor(paths), QCoreApplication::applicationFilePath(),
                                     options.log);
    // The observer handles later changes; the direct call after it brings the folder in line with
    // the tools as they are now.
    tools.setObserver([&toolFolder, &tools] { toolFolder.follow(tools); });
    toolFolder.follow(tools);
    // Declared last, so it is destroyed first: the observer refers to toolFolder and must be
    // cleared before that goes. The machine that holds the tools is still alive then.
    const struct StopFollowing {
        sim::DeviceTools& tools;
        ~StopFollowing() { tools.setObserver({}); }
    } stopFollowing{tools};

    options.log(QStringLiteral("serving %1 with scenario %2").arg(paths.runtime(), command.scenario));
    return app.exec();
}

int request(const sim::SimCommand& command)
{
    const platform::Paths paths = platform::Paths::fromEnvironment();
    platform::SocketSimChannel channel(platform::SocketSimChannel::socketPath(paths.runtime()), kControlReplyTimeout);
    const auto reply = channel.call(command.op, command.arguments);
    if (!reply) return fail(reply.error());
    // Behaves like the tool itself for whoever ran it: the reply's error text goes to stderr, and
    // its exit status becomes this process's status. A reply without a status counts as 0.
    if (command.output == sim::SimCommand::Output::pmset) {
        const QJsonObject result = reply.value().toObject();
        const QString error = result.value(QLatin1String(platform::simproto::reply::kStderr)).toString();
        if (!error.isEmpty()) print(stderr, error.endsWith(QLatin1Char('\n')) ? error : error + QLatin1Char('\n'));
        return result.value(QLatin1String(platform::simproto::reply::kExitStatus)).toInt();
    }
    print(stdout, sim::formatSimReply(command, reply.value()));
    return 0;
}

// Run in this process: the Mac's defaults tool works on the files, with or without a simulator.
int defaults(const sim::SimCommand& command)
{
    // Notes go to stderr, so stdout carries just the command's result and can be piped.
    const auto ran =
        sim::runDefaultsCommand(command.defaults, platform::Paths::fromEnvironment(), [](const QString& note) {
            print(stderr, QStringLiteral("ambrel-sim: %1\n").arg(note));
        });
    if (!ran) return fail(ran.error());
    print(stdout, ran.value());
    return 0;
}

// Subscribes and prints events until the connection ends or the subscription is refused. Both are
// failures, so this function has no successful return; a user normally ends it with a signal.
int watch()
{
    const platform::Paths paths = platform::Paths::fromEnvironment();
    const QString socketPath = platform::SocketSimChannel::socketPath(paths.runtime());
    auto connected = platform::LineSocket::connectTo(socketPath);
    if (!connected) {
        // With nobody listening, the user gets the channel's own message with the socket path;
        // other errors keep their text.
        return fail(connected.error().error == platform::LineSocket::Error::nobodyListening
                        ? platform::SocketSimChannel::notServingMessage(socketPath)
                        : connected.error().message);
    }
    platform::LineSocket socket = std::move(connected).value();
    // No event names are given, and the server takes an empty set as every event.
    const QJsonObject subscribe{{QLatin1String(proto::kId), 1},
                                {QLatin1String(proto::kOp), QLatin1String(proto::kSubscribe)}};
    if (auto sent = socket.writeLine(QJsonDocument(subscribe).toJson(QJsonDocument::Compact), std::nullopt); !sent)
        return fail(sent.error().message);

    for (;;) {
        const auto line = socket.readLine(std::nullopt);
        if (!line) return fail(QStringLiteral("the simulator stopped serving %1").arg(paths.runtime()));
        // A line that is not a JSON object becomes an empty object here; it matches neither branch
        // below and is skipped.
        const QJsonObject message = QJsonDocument::fromJson(line.value()).object();
        const QJsonValue event = message.value(QLatin1String(proto::kEvent));
        if (event.isString()) {
            // The event's name is passed separately, so it is taken out of the fields to be
            // formatted.
            QJsonObject fields = message;
            fields.remove(QLatin1String(proto::kEvent));
            print(stdout, QStringLiteral("%1 %2\n").arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz")),
                                                        sim::formatSimEvent(event.toString(), fields)));
        } else if (message.value(QLatin1String(proto::kOk)) == QJsonValue(false)) {
            // Only an explicit false ends the watch. The positive reply to the subscription passes
            // both branches without output.
            return fail(message.value(QLatin1String(proto::kError)).toString());
        }
    }
}

} // namespace

// Decides by the name it was started under, then by the parsed command. The exit status is 0 for
// success, 1 from fail(), 2 for a command line that cannot be parsed, or whatever a device tool or
// pmset reports.
int main(int argc, char** argv)
{
    platform::Paths::adoptBuildTreeHome();
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    // Run under a device tool's name, this is that tool.
    const QString name = argc > 0 ? QFileInfo(QFile::decodeName(argv[0])).fileName() : QString();
    // argv[0] gives the name of the link that was called, where the executable's own path could
    // name the program behind it. A device tool gets its arguments as they are, without
    // parseSimCommand.
    if (sim::DeviceTools::names().contains(name)) return sim::runAsDeviceTool(name, arguments);
    // Run under the name pmset (the helper's Low Power Mode tool), this is pmset.
    if (name == QLatin1String("pmset")) arguments.prepend(QStringLiteral("pmset"));
    // Started through the pmset link with "-g", the arguments are now "pmset -g", the same as for
    // "ambrel-sim pmset -g".
    const auto command = sim::parseSimCommand(arguments);
    if (!command) {
        print(stderr,
              QStringLiteral("ambrel-sim: %1\nRun \"ambrel-sim --help\" for the commands.\n").arg(command.error()));
        return 2;
    }
    switch (command.value().kind) {
    case sim::SimCommand::Kind::help:
        print(stdout, sim::simUsage());
        return 0;
    case sim::SimCommand::Kind::serve:
        return serve(app, command.value());
    case sim::SimCommand::Kind::request:
        return request(command.value());
    case sim::SimCommand::Kind::watch:
        return watch();
    case sim::SimCommand::Kind::defaults:
        return defaults(command.value());
    }
    // Reached only if kind holds none of the values handled above.
    return 2;
}
