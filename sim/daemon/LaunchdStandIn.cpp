/*
 * Three pieces of state drive the code: the listening descriptor with its notifier, at most one
 * child process, and the map of held connections. A readable listening socket leads to
 * connectionWaiting(), which either accepts and holds what is queued or pauses the notifier and
 * starts the program. The handlers for the process's end clear the instance and resume the
 * notifier, which closes the cycle. Disabling and destruction tear down in the same order: held
 * connections, instance, socket.
 */
#include "sim/daemon/LaunchdStandIn.h"

#include "platform/UnixSocketListener.h"

#include <QtCore/QFile>
#include <QtCore/QSocketNotifier>

#include <cerrno>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sim {

namespace {

constexpr int kBacklog = 64;
// How long a stopped instance gets to exit on SIGTERM before SIGKILL.
constexpr int kStopGraceMs = 2000;

} // namespace

LaunchdStandIn::LaunchdStandIn(Options options, QObject* parent) : QObject(parent), options_(std::move(options)) {}

LaunchdStandIn::~LaunchdStandIn()
{
    releaseHeld();
    stopInstance();
    closeSocket();
}

void LaunchdStandIn::setEnabled(bool enabled)
{
    // Disabling twice does no harm, as each of the three steps returns early when it has nothing
    // to do.
    if (!enabled) {
        releaseHeld();
        stopInstance();
        closeSocket();
        return;
    }
    if (isListening()) return;
    if (auto listening = listen(); !listening) log(listening.error());
}

void LaunchdStandIn::setHoldsConnections(bool hold)
{
    // Connections already held stay open when this is turned off; they go when the client hangs
    // up, on restartJob() or on disabling.
    holdsConnections_ = hold;
}

void LaunchdStandIn::restartJob()
{
    releaseHeld();
    stopInstance();
    // stopInstance() disconnects the handlers that would have resumed the notifier, so it is
    // resumed here. It is null while the socket is closed.
    if (notifier_) notifier_->setEnabled(true);
}

std::optional<qint64> LaunchdStandIn::runningPid() const
{
    if (!instance_ || instance_->state() != QProcess::Running) return std::nullopt;
    return instance_->processId();
}

platform::Result<void, QString> LaunchdStandIn::listen()
{
    using R = platform::Result<void, QString>;
    auto listening =
        platform::listenOnUnixSocket(options_.socketPath, kBacklog, platform::StaleSocketFile::removeSocketOnly);
    if (!listening) return R::failure(QStringLiteral("cannot serve the helper: %1").arg(listening.error()));
    const int fd = listening.value();
    listenFd_ = fd;
    notifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &LaunchdStandIn::connectionWaiting);
    log(QStringLiteral("launchd: listening for %1").arg(options_.socketPath));
    return R::success();
}

void LaunchdStandIn::closeSocket()
{
    if (listenFd_ < 0) return;
    // The notifier goes before the descriptor is closed, so it never watches a closed or reused
    // number.
    delete notifier_;
    notifier_ = nullptr;
    ::close(listenFd_);
    listenFd_ = -1;
    QFile::remove(options_.socketPath);
    log(QStringLiteral("launchd: stopped listening for %1").arg(options_.socketPath));
}

void LaunchdStandIn::connectionWaiting()
{
    if (instance_) return;
    if (holdsConnections_) {
        holdPending();
        return;
    }
    // The connection stays in the queue until the instance accepts it, so an active notifier would
    // keep firing for it.
    notifier_->setEnabled(false);

    auto* process = new QProcess(this);
    // Set before start(), so that a start failure reported from within start() can clear it and
    // the check after start() sees that.
    instance_ = process;
    process->setProgram(options_.program);
    process->setArguments(QStringList{QStringLiteral("--listen-fd"), QString::number(listenFd_)} + options_.arguments);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(options_.logPath, QIODevice::Append);
    // The listening socket is close-on-exec here; only the instance inherits it, under the same number.
    process->setChildProcessModifier([fd = listenFd_] { ::fcntl(fd, F_SETFD, 0); });

    connect(process, &QProcess::finished, this, [this, process](int code, QProcess::ExitStatus status) {
        log(status == QProcess::CrashExit
                ? QStringLiteral("launchd: the daemon (pid %1) crashed").arg(process->processId())
                : QStringLiteral("launchd: the daemon exited with status %1").arg(code));
        // A daemon that failed before accepting would be started again at once for the same
        // connections; drop them, as launchd drops the clients of a job that keeps failing.
        if (status == QProcess::CrashExit || code != 0) refusePending();
        // Cleared before the signal, so a slot that asks runningPid() gets nothing. The notifier
        // is checked for null after it, because a slot may have closed the socket.
        instance_ = nullptr;
        process->deleteLater();
        Q_EMIT instanceExited();
        if (notifier_) notifier_->setEnabled(true);
    });
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        // A crash also arrives here, but finished follows it and does the clean-up.
        if (error != QProcess::FailedToStart) return;
        log(QStringLiteral("launchd: cannot start %1: %2").arg(options_.program, process->errorString()));
        refusePending();
        instance_ = nullptr;
        process->deleteLater();
        if (notifier_) notifier_->setEnabled(true);
    });
    process->start();
    if (process->state() != QProcess::NotRunning && instance_ == process) {
        log(QStringLiteral("launchd: started %1 (pid %2)").arg(options_.program).arg(process->processId()));
        Q_EMIT instanceStarted(process->processId());
    }
}

void LaunchdStandIn::refusePending()
{
    if (listenFd_ < 0) return;
    for (;;) {
        // The loop ends on the first failed accept, so it needs a non-blocking listening socket; a
        // blocking one would wait here once the queue is empty.
        const int client = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) break;
        ::close(client);
    }
}

void LaunchdStandIn::holdPending()
{
    if (listenFd_ < 0) return;
    for (;;) {
        const int client = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client < 0) break;
        auto* reader = new QSocketNotifier(client, QSocketNotifier::Read, this);
        held_.emplace(client, reader);
        // Drain what the client sends so it never blocks on a full buffer; let go once it hangs up.
        connect(reader, &QSocketNotifier::activated, this, [this, client] {
            char buffer[4096];
            for (;;) {
                const ssize_t n = ::read(client, buffer, sizeof buffer);
                if (n > 0) continue;
                // Drained for now: the connection stays held. End of file or another error leaves
                // the loop and lets it go.
                if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
                if (n < 0 && errno == EINTR) continue;
                break;
            }
            const auto it = held_.find(client);
            if (it == held_.end()) return;
            it->second->setEnabled(false);
            // Deletion is deferred because this runs inside the notifier's own signal.
            it->second->deleteLater();
            held_.erase(it);
            ::close(client);
        });
        log(QStringLiteral("launchd: holding a connection to the wedged daemon (%1 held)").arg(held_.size()));
    }
}

void LaunchdStandIn::releaseHeld()
{
    if (held_.empty()) return;
    const auto count = held_.size();
    for (auto& [fd, reader] : held_) {
        delete reader;
        ::close(fd);
    }
    held_.clear();
    log(QStringLiteral("launchd: closed %1 held connection(s)").arg(count));
}

void LaunchdStandIn::stopInstance()
{
    QProcess* process = instance_;
    if (!process) return;
    // Cleared and disconnected first: the finished handler could run inside waitForFinished(),
    // take the SIGTERM for a crash, drop the queued connections and schedule a second deletion.
    // The caller blocks for at most about 4 s, 2 s after each signal.
    instance_ = nullptr;
    process->disconnect(this);
    process->terminate();
    if (!process->waitForFinished(kStopGraceMs)) {
        process->kill();
        process->waitForFinished(kStopGraceMs);
    }
    log(QStringLiteral("launchd: stopped the daemon"));
    delete process;
    Q_EMIT instanceExited();
}

void LaunchdStandIn::log(const QString& line) const
{
    if (options_.log) options_.log(line);
}

} // namespace sim
