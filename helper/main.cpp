// ambrel-helper: the privileged helper's daemon. launchd (on the simulated Mac, ambrel-sim's
// stand-in) starts it on demand with the service's listening socket; it serves the registered
// Ambrel executable only and exits after a while without clients.

#include "helper/HelperService.h"
#include "helper/PeerPolicy.h"
#include "helper/PmsetRunner.h"
#include "helper/protocol/AmbrelHelperProtocol.h"
#include "platform/LogEscaping.h"
#include "platform/Paths.h"
#include "platform/QtScheduler.h"
#include "platform/RateLimitedLog.h"
#include "platform/factory/PlatformFactory.h"
#include "platform/linux/UnixXpcListener.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtCore/QTime>

#include <csignal>
#include <cstdio>

namespace helper {
namespace {

// Without clients for this long (and with no forced discharge to release), the daemon ends;
// launchd starts it again for the next connection.
constexpr double kDefaultIdleExitSeconds = 30;

// The daemon writes no log of its own: its lines go to standard error, which launchd keeps.
void logLine(const QString& line)
{
    const QByteArray bytes = QStringLiteral("%1 ambrel-helper[%2]: %3\n")
                                 .arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz")))
                                 .arg(QCoreApplication::applicationPid())
                                 .arg(line)
                                 .toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

int fail(const QString& message)
{
    logLine(message);
    return 1;
}

} // namespace
} // namespace helper

using namespace helper;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // A client that vanishes mid-reply must not take the daemon down with it.
    std::signal(SIGPIPE, SIG_IGN);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Ambrel's privileged helper."));
    parser.addHelpOption();
    const QCommandLineOption listenFd(QStringLiteral("listen-fd"),
                                      QStringLiteral("Serve the listening socket inherited as descriptor N."),
                                      QStringLiteral("N"));
    const QCommandLineOption listenPath(QStringLiteral("listen"),
                                        QStringLiteral("Listen on the socket at PATH (a manual run)."),
                                        QStringLiteral("PATH"));
    const QCommandLineOption registration(QStringLiteral("registration"),
                                          QStringLiteral("The registration record of the executable to serve."),
                                          QStringLiteral("FILE"));
    const QCommandLineOption pmset(QStringLiteral("pmset"), QStringLiteral("The pmset tool to run."),
                                   QStringLiteral("PATH"), QString::fromLatin1(PmsetRunner::kDefaultToolPath));
    const QCommandLineOption idleExit(QStringLiteral("idle-exit"),
                                      QStringLiteral("Exit after SECONDS without clients (default 30)."),
                                      QStringLiteral("SECONDS"), QString::number(kDefaultIdleExitSeconds));
    // The simulated Mac's stale helper: one left from an older Ambrel, which reports an older protocol.
    const QCommandLineOption reportProtocol(QStringLiteral("report-protocol"),
                                            QStringLiteral("Report protocol N to helperInfo (a stale helper)."),
                                            QStringLiteral("N"));
    parser.addOptions({listenFd, listenPath, registration, pmset, idleExit, reportProtocol});
    parser.process(app);

    if (parser.isSet(listenFd) == parser.isSet(listenPath))
        return fail(QStringLiteral("give exactly one of --listen-fd N and --listen PATH"));
    if (!parser.isSet(registration)) return fail(QStringLiteral("--registration FILE is required"));
    bool idleOk = false;
    const double idleSeconds = parser.value(idleExit).toDouble(&idleOk);
    if (!idleOk || !(idleSeconds > 0)) return fail(QStringLiteral("--idle-exit needs a positive number of seconds"));

    std::int64_t protocolVersion = helperproto::kProtocolVersion;
    if (parser.isSet(reportProtocol)) {
        bool ok = false;
        protocolVersion = parser.value(reportProtocol).toLongLong(&ok);
        if (!ok || protocolVersion < 1) return fail(QStringLiteral("--report-protocol needs a positive number"));
    }

    // Nobody is served without a trustworthy record of whom to serve.
    auto policy = PeerPolicy::load(parser.value(registration));
    if (!policy) return fail(QStringLiteral("no usable registration: %1").arg(policy.error()));
    // The simulator digested the registered image when it wrote the record: a helper started for the app's first
    // call trusts that digest for the same image instead of reading the whole executable again.
    if (const auto& registered = policy.value().registration(); registered.image)
        platform::detail::rememberImageDigest(*registered.image, registered.sha256);

    const platform::Paths paths = platform::Paths::fromEnvironment();
    platform::QtScheduler scheduler;
    auto machine = platform::PlatformFactory::createForPrivilegedHelper(platform::PlatformKind::simulatedMac, paths,
                                                                        scheduler, logLine);
    if (!machine) return fail(machine.error());
    platform::Platform& mac = *machine.value();

    HelperService service(mac.registry(), mac.smcUserClient(), scheduler, PmsetRunner(parser.value(pmset)), logLine);

    const platform::Duration idle{static_cast<long long>(idleSeconds * 1000)};
    platform::TimerHandle idleTimer;
    int live = 0;
    std::function<void()> armIdle = [&] {
        idleTimer = scheduler.schedule(idle, [&] {
            if (live > 0) return;
            // A discharge still forced is the dead-man rule's to release first.
            if (service.dischargeForced()) {
                armIdle();
                return;
            }
            logLine(QStringLiteral("no client for %1 s; exiting").arg(idleSeconds));
            QCoreApplication::quit();
        });
    };

    // A stranger that keeps connecting must not fill launchd's log.
    platform::RateLimitedLog refusals(scheduler, logLine, platform::UnixXpcListener::kLogBurst,
                                      platform::UnixXpcListener::kLogInterval, QStringLiteral("Refused connections"));
    platform::XpcListener::Handlers handlers;
    // Both decisions log a refusal the same way: the stranger's pid and executable, and why.
    const auto decided = [&refusals](const platform::XpcPeer& peer, const platform::Result<void, QString>& verdict) {
        if (!verdict)
            refusals.write(
                QStringLiteral("Refused a connection from pid %1 (%2): %3")
                    .arg(peer.pid)
                    .arg(platform::escapedForLog(peer.executablePath), platform::escapedForLog(verdict.error())));
        return static_cast<bool>(verdict);
    };
    handlers.prescreenPeer = [&policy, decided](const platform::XpcPeer& peer) {
        return decided(peer, policy.value().mayBe(peer));
    };
    handlers.acceptPeer = [&policy, decided](const platform::XpcPeer& peer) {
        return decided(peer, policy.value().accepts(peer));
    };
    handlers.handle = [&service, protocolVersion](const platform::XpcPeer&, std::int32_t method,
                                                  const platform::Value::Array& args) {
        if (method == static_cast<std::int32_t>(helperproto::Method::helperInfo) &&
            protocolVersion != helperproto::kProtocolVersion)
            return helperproto::helperInfoReply({protocolVersion, QString::fromLatin1(helperproto::kHelperVersion)});
        return service.handleMessage(method, args);
    };
    handlers.connectionsChanged = [&](int count) {
        live = count;
        service.noteConnections(count);
        if (count == 0)
            armIdle();
        else
            idleTimer.cancel();
    };
    handlers.log = logLine;
    platform::UnixXpcListener listener(std::move(handlers), scheduler);

    if (parser.isSet(listenFd)) {
        bool ok = false;
        const int fd = parser.value(listenFd).toInt(&ok);
        if (!ok || fd < 0) return fail(QStringLiteral("--listen-fd needs a descriptor number"));
        if (auto adopted = listener.adopt(fd); !adopted) return fail(adopted.error());
    } else if (auto listening = listener.listen(parser.value(listenPath)); !listening) {
        return fail(listening.error());
    }
    logLine(QStringLiteral("serving %1 (protocol %2, helper %3)")
                .arg(QString::fromLatin1(helperproto::kServiceName))
                .arg(protocolVersion)
                .arg(QString::fromLatin1(helperproto::kHelperVersion)));
    armIdle();
    // No EventLoopScope: the helper has no interface to keep answering, and each request waits on the SMC in order,
    // as the real one's kernel calls do.
    return QCoreApplication::exec();
}
