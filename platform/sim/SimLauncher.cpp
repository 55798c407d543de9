/*
 * Probes the runtime folder's socket and, when nobody listens there, starts a detached simulator
 * and waits until it answers. ensureServing() runs the steps in order: find the program, make the
 * folder private, launch with the output going to the log, then retry the socket. The wait ends on
 * success, on the stop flag, when the started process is gone and no other holds the folder's
 * lock, or at the deadline. Failures come back as text.
 */
#include "platform/sim/SimLauncher.h"

#include "platform/sim/LineSocket.h"
#include "platform/sim/SocketSimChannel.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QScopeGuard>
#include <QtCore/QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::chrono::milliseconds kConnectRetryInterval{50};

QString programName()
{
    return QString::fromLatin1(SimLauncher::kProgram);
}

QString logPath(const Paths& paths)
{
    return QDir(paths.runtime()).filePath(QString::fromLatin1(SimLauncher::kLogName));
}

QString findProgram()
{
    // applicationDirPath() needs a QCoreApplication; without one the folder comes from resolving
    // the link /proc/self/exe.
    const QString ownFolder = QCoreApplication::instance()
                                  ? QCoreApplication::applicationDirPath()
                                  : QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).path();
    const QFileInfo beside(QDir(ownFolder).filePath(programName()));
    if (beside.isFile() && beside.isExecutable()) return beside.absoluteFilePath();
    return QStandardPaths::findExecutable(programName());
}

Result<void, QString> ensurePrivateFolder(const QString& folder)
{
    using R = Result<void, QString>;
    if (!QDir().mkpath(folder)) return R::failure(QStringLiteral("cannot create %1").arg(folder));
    // mkpath() also succeeds for a folder that already exists, so the mode is set each time: full
    // access for the owner, none for group and others.
    if (::chmod(QFile::encodeName(folder).constData(), S_IRWXU) != 0)
        return R::failure(QStringLiteral("cannot make %1 private").arg(folder));
    return R::success();
}

Result<qint64, QString> start(const Paths& paths)
{
    using R = Result<qint64, QString>;
    const QString program = findProgram();
    if (program.isEmpty())
        return R::failure(QStringLiteral("cannot find %1 beside this program or on PATH").arg(programName()));
    if (auto folder = ensurePrivateFolder(paths.runtime()); !folder) return R::failure(folder.error());

    QProcess process;
    process.setProgram(program);
    // serve's own default scenario is the one a Mac without a named scenario gets.
    process.setArguments(
        {QStringLiteral("serve"), QStringLiteral("--idle-exit"), QString::number(SimLauncher::kIdleExitSeconds)});
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With an empty root the child just inherits this process's environment.
    if (!paths.root().isEmpty()) environment.insert(QString::fromLatin1(Paths::kHomeVariable), paths.root());
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    // Both streams append to one file, so neither truncates what the other or an earlier run
    // wrote.
    process.setStandardOutputFile(logPath(paths), QIODevice::Append);
    process.setStandardErrorFile(logPath(paths), QIODevice::Append);
    qint64 pid = 0;
    if (!process.startDetached(&pid))
        return R::failure(QStringLiteral("cannot start %1: %2").arg(program, process.errorString()));
    return R::success(pid);
}

// True while a simulator holds the runtime folder's lock.
bool isLocked(const QString& runtime)
{
    const QByteArray path = QFile::encodeName(QDir(runtime).filePath(QString::fromLatin1(SocketSimChannel::kLockName)));
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    // A lock file that cannot be opened counts as not held.
    if (fd < 0) return false;
    // A shared, non-blocking request is refused with EWOULDBLOCK while another opening of the file
    // holds the lock exclusively. If it is granted, close() gives it back at once.
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

// A bounded connect-retry loop; an inotify watch on the runtime folder ends each
// wait early when the socket file appears.
Result<void, QString> waitUntilServing(const Paths& paths, const QString& socketPath, qint64 pid,
                                       const std::atomic<bool>* stop)
{
    using R = Result<void, QString>;
    const auto deadline = std::chrono::steady_clock::now() + SimLauncher::kStartTimeout;
    const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    // The watch is set before the first probe, so a socket created between that probe and poll()
    // leaves an event pending and the wait returns at once.
    if (watch >= 0) ::inotify_add_watch(watch, QFile::encodeName(paths.runtime()).constData(), IN_CREATE | IN_MOVED_TO);
    const auto closeWatch = qScopeGuard([watch] {
        if (watch >= 0) ::close(watch);
    });

    for (;;) {
        if (SocketSimChannel::isServing(socketPath)) return R::success();
        if (stop && stop->load()) return R::failure(QStringLiteral("stopped waiting for %1").arg(programName()));
        // Ours may have stepped aside for one another process started at the same moment,
        // which holds the folder's lock from just before it listens.
        if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH && !isLocked(paths.runtime()))
            return R::failure(QStringLiteral("%1 stopped before serving %2 (see %3)")
                                  .arg(programName(), paths.runtime(), logPath(paths)));
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            return R::failure(QStringLiteral("%1 did not answer at %2 within %3 s (see %4)")
                                  .arg(programName(), socketPath)
                                  .arg(SimLauncher::kStartTimeout.count())
                                  .arg(logPath(paths)));
        }
        // Rounded up, so a remainder of 0.4 ms waits 1 ms instead of spinning with a timeout of 0.
        // With 9.7 s left the wait is 50 ms, with 20 ms left it is 20 ms.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
        // Without a watch, poll() gets no descriptors and acts as a plain sleep.
        pollfd p{watch, POLLIN, 0};
        ::poll(&p, watch >= 0 ? 1 : 0, static_cast<int>(std::min(left, kConnectRetryInterval).count()));
        if (watch >= 0) {
            char events[4096];
            // Events left unread would make each later poll() return at once. The descriptor is
            // non-blocking, so read() fails once the events are drained and the loop ends.
            while (::read(watch, events, sizeof events) > 0) {
            }
        }
    }
}

} // namespace

Result<void, QString> SimLauncher::ensureServing(const Paths& paths, const LogSink& log, const std::atomic<bool>* stop)
{
    using R = Result<void, QString>;
    const QString socketPath = SocketSimChannel::socketPath(paths.runtime());
    auto probe = LineSocket::connectTo(socketPath);
    if (probe) return R::success();
    // Only a socket with nobody listening leads to a start; other connection errors go to the
    // caller without launching anything.
    if (probe.error().error != LineSocket::Error::nobodyListening)
        return R::failure(QStringLiteral("cannot reach the simulator: %1").arg(probe.error().message));

    auto started = start(paths);
    if (!started) return R::failure(started.error());
    if (log)
        log(QStringLiteral("Started %1 (pid %2) for %3").arg(programName()).arg(started.value()).arg(paths.runtime()));
    return waitUntilServing(paths, socketPath, started.value(), stop);
}

} // namespace platform
