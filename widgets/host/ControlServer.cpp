/*
 * Takes an exclusive file lock, binds the socket, and wraps accepted descriptors in QLocalSockets
 * whose lines are parsed and handed to the host. connections_ ties a socket to the acceptor's id
 * for it, and a socket with no entry there counts as already dropped. A reply may arrive long
 * after its command was handed over, so pending counts the open commands and the acceptor's
 * deadline is held until the count is back at zero. The lock comes before the bind and is released
 * last.
 */
#include "widgets/host/ControlServer.h"

#include "platform/UnixSocketListener.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QPointer>
#include <QtNetwork/QLocalSocket>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace widgethost {

namespace {

constexpr int kListenBacklog = 16;

// lstat rather than stat: a symbolic link put at the path is identified as itself, not as its
// target. Empty when nothing can be read at the path.
std::optional<std::pair<quint64, quint64>> fileIdOf(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
    return std::pair<quint64, quint64>{st.st_dev, st.st_ino};
}

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

ControlServer::ControlServer(WidgetHost& host, platform::Scheduler& scheduler, const QString& runtimeFolder,
                             std::function<void(const QString&)> log)
    : host_(host), scheduler_(scheduler), path_(QDir(runtimeFolder).filePath(QString::fromLatin1(kSocketName))),
      lockPath_(QDir(runtimeFolder).filePath(QString::fromLatin1(kLockName))), log_(std::move(log)),
      refusals_(
          scheduler, [this](const QString& line) { this->log(line); }, 3, std::chrono::minutes(1),
          QStringLiteral("control socket"))
{
}

// Teardown order matters: the socket file is unlinked while the lock is still held, so no other
// host can bind the path between the check and the unlink.
ControlServer::~ControlServer()
{
    // The sockets are children, closed after these members are gone: their last signals must not reach us.
    for (const auto& entry : connections_)
        entry.first->disconnect(this);
    connections_.clear();
    acceptor_.reset();
    if (listenFd_ >= 0) {
        ::close(listenFd_);
        // An empty result from fileIdOf never equals a set socketFile_, so a path that is already
        // gone is left alone.
        if (socketFile_ && fileIdOf(path_) == socketFile_) ::unlink(QFile::encodeName(path_).constData());
    }
    // The lock file itself stays on disk. Unlinking it would let one host hold a lock on the
    // removed file while another locks a new file of the same name.
    if (lockFd_ >= 0) ::close(lockFd_);
}

void ControlServer::log(const QString& line) const
{
    if (log_) log_(line);
}

bool ControlServer::listen()
{
    // The kernel drops the lock when this process ends, however it ends; so whoever holds it is a live host.
    const int fd =
        ::open(QFile::encodeName(lockPath_).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        log(QStringLiteral("cannot open %1: %2").arg(lockPath_, errnoText(errno)));
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved before close, which may overwrite errno.
        const int error = errno;
        ::close(fd);
        log(error == EWOULDBLOCK ? QStringLiteral("another host serves %1").arg(path_)
                                 : QStringLiteral("cannot lock %1: %2").arg(lockPath_, errnoText(error)));
        return false;
    }
    // Stored before the bind, so the destructor releases the lock even if listening fails below.
    lockFd_ = fd;
    // With the lock held, a file at the path is a leftover of a host that has ended.
    auto listening = platform::listenOnUnixSocket(path_, kListenBacklog, platform::StaleSocketFile::removeAnything);
    if (!listening) {
        log(QStringLiteral("cannot listen on %1: %2").arg(path_, listening.error()));
        return false;
    }
    listenFd_ = listening.value();
    // Recorded right after the bind, still under the lock, for the destructor's comparison.
    socketFile_ = fileIdOf(path_);
    acceptor_ = std::make_unique<platform::UnixSocketAcceptor>(
        listenFd_, scheduler_, platform::UnixSocketAcceptor::Limits{kMaxConnections, kRequestTimeout, kAcceptPause},
        platform::UnixSocketAcceptor::Handlers{[this](auto id, int accepted) { this->accepted(id, accepted); },
                                               [this](auto id) {
                                                   // The acceptor knows ids and the map is keyed by
                                                   // socket, hence the search. drop erases the entry,
                                                   // so the loop must end there and not advance its
                                                   // iterator.
                                                   for (const auto& [socket, connection] : connections_)
                                                       if (connection.id == id) return drop(socket);
                                               },
                                               [this](auto why, int error) { refused(why, error); }});
    return true;
}

// The lines go through refusals_, not straight to log, so a peer that keeps reconnecting cannot
// flood the log. Only outOfDescriptors uses error.
void ControlServer::refused(platform::UnixSocketAcceptor::Refusal why, int error)
{
    using Refusal = platform::UnixSocketAcceptor::Refusal;
    switch (why) {
    case Refusal::tooManyConnections:
        return refusals_.write(
            QStringLiteral("⚠️ more than %1 control connections at once; closed the newest").arg(kMaxConnections));
    case Refusal::foreignPeer:
        return refusals_.write(QStringLiteral("⚠️ refused a control connection from another user"));
    case Refusal::idle:
        return refusals_.write(QStringLiteral("⚠️ dropped a control connection that sent no command within %1 s")
                                   .arg(std::chrono::duration_cast<std::chrono::seconds>(kRequestTimeout).count()));
    case Refusal::outOfDescriptors:
        return refusals_.write(QStringLiteral("⚠️ cannot accept a control connection (%1); pausing for %2 ms")
                                   .arg(errnoText(error))
                                   .arg(kAcceptPause.count()));
    }
}

void ControlServer::accepted(platform::UnixSocketAcceptor::ConnectionId id, int fd)
{
    auto* socket = new QLocalSocket(this);
    if (!socket->setSocketDescriptor(fd)) {
        ::close(fd);
        delete socket;
        // No entry exists in connections_ yet, so drop would find nothing; the acceptor is told
        // directly that this id is done.
        acceptor_->finished(id);
        return;
    }
    // Entered before the signals are connected, because their handlers look the socket up here.
    connections_.emplace(socket, Connection{id, 0});
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] { drop(socket); });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
    // Bytes already buffered by now may have been announced before readyRead was connected, so
    // they are read at once.
    if (socket->bytesAvailable() > 0) readFrom(socket);
}

void ControlServer::drop(QLocalSocket* socket)
{
    const auto it = connections_.find(socket);
    if (it == connections_.end()) return;
    const auto id = it->second.id;
    // Erased before the abort, which can emit disconnected: a nested call then finds no entry and
    // returns, and finished runs once per connection.
    connections_.erase(it);
    socket->disconnect(this);
    socket->abort();
    // Not deleted directly, since drop can run inside one of this socket's own signals.
    socket->deleteLater();
    if (acceptor_) acceptor_->finished(id);
}

// Runs after each reply. With two commands open, the first answer takes pending from 2 to 1 and
// the deadline stays held; the second takes it to 0 and restarts it.
void ControlServer::answered(QLocalSocket* socket)
{
    const auto it = connections_.find(socket);
    if (it == connections_.end()) return;
    // Error replies for unparsed lines also come through here without having been counted, so
    // pending may already be 0.
    if (it->second.pending > 0) --it->second.pending;
    if (it->second.pending == 0) acceptor_->restartDeadline(it->second.id);
}

void ControlServer::readFrom(QLocalSocket* socket)
{
    const QPointer<ControlServer> self(this);
    const QPointer<QLocalSocket> guard(socket);
    // The host may keep this callback beyond the life of the server or the socket, so it holds
    // guarded pointers and does nothing once either is gone.
    auto respond = [self, guard](const QJsonObject& reply) {
        if (!self || !guard) return;
        guard->write(QJsonDocument(reply).toJson(QJsonDocument::Compact) + '\n');
        self->answered(guard);
    };
    auto refuse = [&respond](const QString& error) {
        respond({{QStringLiteral("ok"), false}, {QStringLiteral("error"), error}});
    };
    while (guard && (socket->canReadLine() || socket->bytesAvailable() > kMaxControlLineBytes)) {
        if (!socket->canReadLine()) {
            // No line end within the bound: refuse, and drop what was sent.
            socket->readAll();
            refuse(QStringLiteral("the line is too long"));
            return;
        }
        // The two extra bytes leave room for the line end after a line of exactly
        // kMaxControlLineBytes; trimmed then removes it.
        const QByteArray line = socket->readLine(kMaxControlLineBytes + 2).trimmed();
        auto command = parseControlLine(line);
        if (!command) {
            refuse(command.error());
            continue;
        }
        // The host's own work does not count against the peer's deadline.
        const auto it = connections_.find(socket);
        // Looked up afresh for each command, since handling the previous one may have dropped the
        // connection.
        if (it == connections_.end()) return;
        // Counted and held before handle, which may answer before it returns. In the other order
        // that answer would restart the deadline first and the hold would then stay on with
        // nothing left to answer.
        ++it->second.pending;
        acceptor_->holdDeadline(it->second.id);
        host_.handle(command.value(), respond);
    }
}

} // namespace widgethost
