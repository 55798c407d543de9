#include "platform/linux/UnixXpcListener.h"

#include "platform/FileDescriptor.h"
#include "platform/LogEscaping.h"
#include "platform/SerialQueue.h"
#include "platform/UnixSocketListener.h"

#include <QtCore/QFile>
#include <QtCore/QSocketNotifier>

#include <atomic>
#include <cstring>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

namespace platform {

namespace {

QString refusedPeerLine(uid_t uid, pid_t pid, const QString& executablePath)
{
    return QStringLiteral("XPC: refused peer uid=%1 pid=%2 executable=%3")
        .arg(uid)
        .arg(pid)
        .arg(escapedForLog(executablePath));
}

// Linux 6.5 (asm-generic/socket.h); glibc 2.36 does not name them yet.
#ifdef SO_PASSPIDFD
constexpr int kPassPidfd = SO_PASSPIDFD;
#else
constexpr int kPassPidfd = 76;
#endif
#ifdef SCM_PIDFD
constexpr int kScmPidfd = SCM_PIDFD;
#else
constexpr int kScmPidfd = 0x04;
#endif

constexpr int kBacklog = 64;
constexpr Duration kAcceptRetry{100};
constexpr std::size_t kReadChunkBytes = 64 * 1024;
// Reads per readiness of one connection, so one busy peer cannot starve the others.
constexpr int kReadsPerWakeup = 16;
// Replies a peer leaves unread beyond this close its connection.
constexpr qsizetype kMaxOutgoingBytes = 4 * (kXpcMaxBodyBytes + 4);
// SCM_MAX_FD: the most descriptors one message can carry.
constexpr std::size_t kMaxPassedFds = 253;

// True when something accepts connections on the socket file at path.
bool someoneListens(const QByteArray& path)
{
    sockaddr_un address{};
    if (path.size() >= static_cast<qsizetype>(sizeof address.sun_path)) return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    const FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (fd.get() < 0) return false;
    // A stale file refuses (ECONNREFUSED); a live listener accepts or is busy (EAGAIN).
    const int result = retryOnInterrupt(
        [&] { return ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address); });
    return result == 0 || errno == EAGAIN || errno == EINPROGRESS;
}

int socketOption(int fd, int option)
{
    int value = -1;
    socklen_t length = sizeof value;
    if (::getsockopt(fd, SOL_SOCKET, option, &value, &length) != 0) return -1;
    return value;
}

bool enable(int fd, int option)
{
    const int on = 1;
    return ::setsockopt(fd, SOL_SOCKET, option, &on, sizeof on) == 0;
}

} // namespace

struct UnixXpcListener::Connection {
    explicit Connection(int socket) : fd(socket) {}

    std::uint64_t id = 0;
    FileDescriptor fd;
    std::unique_ptr<QSocketNotifier> reader;
    std::unique_ptr<QSocketNotifier> writer;
    XpcFrameDecoder decoder;
    QByteArray outgoing;
    // Counted in liveConnections: a sender of it has been accepted.
    bool counted = false;
    // A sender check runs on the worker; the connection's input waits for it.
    bool checking = false;
    // The last sender accepted here, for the fast path.
    struct Known {
        Sender sender;
        XpcImageKey image;
        XpcPeer peer;
        // Its /proc/<pid>, opened when it was accepted; null when that failed (each chunk then takes the path).
        std::shared_ptr<FileDescriptor> procDirectory;
    };
    std::optional<Known> known;
    pid_t lastPid = 0;                     // for log lines
    std::shared_ptr<PendingCheck> pending; // while checking
};

// A check handed to the worker: the sender, its image, the bytes that wait for it and, once done, the digest.
struct UnixXpcListener::PendingCheck {
    Sender sender;
    detail::XpcImage image;
    QByteArray bytes;
    std::optional<Result<QByteArray, QString>> digest;
    // Set when nobody waits for the result any more (the connection or the listener went), so the
    // worker stops reading.
    std::atomic<bool> abandoned{false};
};

UnixXpcListener::UnixXpcListener(Handlers handlers, Scheduler& scheduler, QObject* parent)
    : QObject(parent), handlers_(std::move(handlers)), scheduler_(scheduler),
      log_(scheduler, handlers_.log, kLogBurst, kLogInterval, QStringLiteral("XPC")),
      checks_(std::make_unique<SerialQueue>(QStringLiteral("io.tarnwick.ambrel.xpc.peer-check"))),
      readBuffer_(kReadChunkBytes)
{
}

UnixXpcListener::~UnixXpcListener()
{
    // A digest under way stops at its next chunk; what it posts back finds no listener.
    for (auto& [id, connection] : connections_)
        if (connection->pending) connection->pending->abandoned = true;
    alive_.reset();
    checks_.reset();
    connections_.clear();
    delete acceptNotifier_;
    acceptNotifier_ = nullptr;
    if (listenFd_ >= 0) ::close(listenFd_);
    if (adopted_ || ownPath_.isEmpty()) return;
    // Only the file this listener made: another listener may have replaced it since.
    const QByteArray native = QFile::encodeName(ownPath_);
    struct stat st {};
    if (::lstat(native.constData(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_dev == ownDevice_ &&
        st.st_ino == ownInode_)
        ::unlink(native.constData());
}

Result<void, QString> UnixXpcListener::listen(const QString& path, mode_t mode)
{
    using R = Result<void, QString>;
    if (listenFd_ >= 0) return R::failure(QStringLiteral("already serving"));
    const QByteArray native = QFile::encodeName(path);
    if (someoneListens(native)) return R::failure(path + QStringLiteral(" is served by another listener"));
    auto listening = listenOnUnixSocket(path, kBacklog, StaleSocketFile::removeSocketOnly);
    if (!listening) return R::failure(listening.error());
    FileDescriptor fd(listening.value());
    const auto undo = [&](const QString& why) {
        ::unlink(native.constData());
        return R::failure(path + why + systemErrorText(errno));
    };
    struct stat st {};
    if (::chmod(native.constData(), mode) != 0) return undo(QStringLiteral(" cannot be given its mode: "));
    if (::stat(native.constData(), &st) != 0) return undo(QStringLiteral(" cannot be examined: "));
    if (auto served = serve(fd.get()); !served) {
        ::unlink(native.constData());
        return served;
    }
    fd.release();
    ownPath_ = path;
    ownDevice_ = st.st_dev;
    ownInode_ = st.st_ino;
    return R::success();
}

Result<void, QString> UnixXpcListener::adopt(int fd)
{
    using R = Result<void, QString>;
    if (listenFd_ >= 0) return R::failure(QStringLiteral("already serving"));
    if (socketOption(fd, SO_DOMAIN) != AF_UNIX || socketOption(fd, SO_TYPE) != SOCK_STREAM ||
        socketOption(fd, SO_ACCEPTCONN) != 1)
        return R::failure(QStringLiteral("descriptor %1 is not a listening Unix stream socket").arg(fd));
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0 || ::fcntl(fd, F_SETFD, FD_CLOEXEC) != 0)
        return R::failure(QStringLiteral("cannot serve descriptor %1: ").arg(fd) + systemErrorText(errno));
    if (auto served = serve(fd); !served) return served;
    adopted_ = true;
    return R::success();
}

Result<void, QString> UnixXpcListener::serve(int fd)
{
    // Set on the listening socket, these reach every connection: accept() copies them to the new socket,
    // and bytes sent before it is accepted carry their sender's credentials anyway (unix(7)).
    if (!enable(fd, SO_PASSCRED))
        return Result<void, QString>::failure(QStringLiteral("cannot ask for senders' credentials: ") +
                                              systemErrorText(errno));
    // Older kernels lack it; each sender's pid is then opened as a pidfd on arrival.
    enable(fd, kPassPidfd);
    listenFd_ = fd;
    acceptNotifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(acceptNotifier_, &QSocketNotifier::activated, this, &UnixXpcListener::acceptPending);
    return Result<void, QString>::success();
}

void UnixXpcListener::acceptPending()
{
    for (;;) {
        const int fd =
            retryOnInterrupt([&] { return ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK); });
        if (fd < 0) {
            if (errno == ECONNABORTED) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return;
            // Out of descriptors, say: the connection stays queued, and the level-triggered notifier would
            // spin on it; look again a little later.
            log(QStringLiteral("XPC: cannot accept a connection: ") + systemErrorText(errno));
            acceptNotifier_->setEnabled(false);
            acceptRetry_ = scheduler_.schedule(kAcceptRetry, [this] { acceptNotifier_->setEnabled(true); });
            return;
        }
        auto owned = std::make_unique<Connection>(fd);
        Connection& connection = *owned;
        connection.id = nextId_++;
        enable(fd, SO_PASSCRED);
        enable(fd, kPassPidfd);
        const std::uint64_t id = connection.id;
        connection.reader = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        connection.reader->setEnabled(false);
        connect(connection.reader.get(), &QSocketNotifier::activated, this, [this, id] { onReadable(id); });
        connection.writer = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write);
        connection.writer->setEnabled(false);
        connect(connection.writer.get(), &QSocketNotifier::activated, this, [this, id] { onWritable(id); });
        connections_.emplace(id, std::move(owned));

        // The process that connected is checked before anything is read, so a stranger is turned away at once.
        auto connected = detail::connectedProcess(fd);
        if (!connected) {
            refuse(connection, QStringLiteral("XPC: refused a connection: ") + connected.error());
            continue;
        }
        if (!check(connection, connected.value(), {})) continue;
        if (!connection.checking) connection.reader->setEnabled(true);
    }
}

void UnixXpcListener::onReadable(std::uint64_t id)
{
    for (int reads = 0; reads < kReadsPerWakeup; ++reads) {
        const auto it = connections_.find(id);
        if (it == connections_.end()) return;
        Connection& connection = *it->second;
        if (connection.checking) return;

        iovec vector{readBuffer_.data(), readBuffer_.size()};
        alignas(cmsghdr) char
            control[CMSG_SPACE(sizeof(ucred)) + CMSG_SPACE(sizeof(int)) + CMSG_SPACE(sizeof(int) * kMaxPassedFds)];
        msghdr message{};
        message.msg_iov = &vector;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t n =
            retryOnInterrupt([&] { return ::recvmsg(connection.fd.get(), &message, MSG_DONTWAIT | MSG_CMSG_CLOEXEC); });
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        if (n <= 0) return drop(id); // hung up, or reset

        std::optional<ucred> credentials;
        std::optional<int> pidfd;
        for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
            if (c->cmsg_level != SOL_SOCKET) continue;
            const std::size_t payload = c->cmsg_len - CMSG_LEN(0);
            if (c->cmsg_type == SCM_CREDENTIALS && payload >= sizeof(ucred)) {
                ucred value{};
                std::memcpy(&value, CMSG_DATA(c), sizeof value);
                credentials = value;
            } else if (c->cmsg_type == kScmPidfd && payload >= sizeof(int)) {
                int value = -1;
                std::memcpy(&value, CMSG_DATA(c), sizeof value);
                if (pidfd && *pidfd >= 0) ::close(*pidfd);
                pidfd = value;
            } else if (c->cmsg_type == SCM_RIGHTS) {
                // Descriptors nobody asked for: closed, so a peer cannot fill our table.
                for (std::size_t i = 0; i + sizeof(int) <= payload; i += sizeof(int)) {
                    int passed = -1;
                    std::memcpy(&passed, CMSG_DATA(c) + i, sizeof passed);
                    if (passed >= 0) ::close(passed);
                }
            }
        }
        FileDescriptor passedPidfd(pidfd.value_or(-1));
        const QByteArrayView bytes(readBuffer_.data(), n);

        if (message.msg_flags & MSG_CTRUNC) return close(connection, QStringLiteral("control data cut short"));
        if (!credentials || credentials->pid <= 0)
            return close(connection, QStringLiteral("bytes without their sender's credentials"));
        connection.lastPid = credentials->pid;
        if (stillKnown(connection, credentials->uid, credentials->pid)) {
            if (!deliver(connection, connection.known->peer, bytes)) return;
            continue;
        }
        Sender sender{credentials->uid, credentials->pid, nullptr};
        if (pidfd && *pidfd >= 0) sender.pidfd = std::make_shared<FileDescriptor>(passedPidfd.release());
        if (pidfd && *pidfd < 0) {
            // The kernel could not make a pidfd: the sender has exited (its pid may be another's by now).
            return refuse(connection,
                          QStringLiteral("XPC: refused a connection: sender pid %1 gone").arg(credentials->pid));
        }
        if (!pidfd) {
            const int opened = detail::openPidfd(credentials->pid);
            if (opened < 0)
                return refuse(connection,
                              QStringLiteral("XPC: refused a connection: sender pid %1 gone").arg(credentials->pid));
            sender.pidfd = std::make_shared<FileDescriptor>(opened);
        }
        if (!check(connection, sender, bytes)) return;
    }
}

bool UnixXpcListener::stillKnown(const Connection& connection, uid_t uid, pid_t pid)
{
    const auto& known = connection.known;
    if (!known || !known->procDirectory || known->sender.pid != pid || known->sender.uid != uid) return false;
    // The stat comes first: what it saw belongs to the accepted process only if that is still alive after it.
    // While it lives its pid is its own, so the chunk's sender (which had that pid when it sent) is that process,
    // and the pidfd the kernel passed with the chunk need not be asked.
    const auto image = detail::runningImageKey(known->procDirectory->get());
    return image && *image == known->image && detail::processAlive(known->sender.pidfd->get());
}

bool UnixXpcListener::check(Connection& connection, const Sender& sender, QByteArrayView bytes)
{
    auto image = detail::openImageOfProcess(sender.pid);
    if (!image) {
        refuse(connection, QStringLiteral("XPC: refused a connection: ") + escapedForLog(image.error()));
        return false;
    }
    // The sender accepted last, still alive (so its pid is still its own) and running the same image.
    if (const auto& known = connection.known; known && known->sender.pid == sender.pid &&
                                              known->sender.uid == sender.uid && known->image == image.value().key &&
                                              detail::processAlive(known->sender.pidfd->get()) &&
                                              detail::processAlive(sender.pidfd->get()))
        return deliver(connection, known->peer, bytes);

    if (handlers_.prescreenPeer && !handlers_.prescreenPeer(XpcPeer{
                                       sender.uid, sender.pid, image.value().executablePath, {}, image.value().key})) {
        refuse(connection, refusedPeerLine(sender.uid, sender.pid, image.value().executablePath));
        return false;
    }
    if (auto digest = detail::cachedImageDigest(image.value().key)) {
        const XpcPeer peer{sender.uid, sender.pid, image.value().executablePath, std::move(*digest), image.value().key};
        return decide(connection, sender, image.value().key, peer, bytes);
    }

    // Reading a whole image takes long: never on this thread, and never for more than a few at once.
    if (pendingChecks_ >= kMaxPendingChecks) {
        refuse(connection,
               QStringLiteral("XPC: refused a connection: %1 peer checks already under way").arg(pendingChecks_));
        return false;
    }
    ++pendingChecks_;
    connection.checking = true;
    connection.reader->setEnabled(false);
    auto pending = std::make_shared<PendingCheck>();
    pending->sender = sender;
    pending->image = std::move(image).value();
    pending->bytes = bytes.toByteArray();
    connection.pending = pending;
    checks_->async([this, pending, id = connection.id, alive = std::weak_ptr<int>(alive_)] {
        pending->digest = detail::digestImage(pending->image, &pending->abandoned);
        scheduler_.post([this, pending, id, alive] {
            if (alive.expired()) return;
            checkFinished(id, pending);
        });
    });
    return true;
}

void UnixXpcListener::checkFinished(std::uint64_t id, const std::shared_ptr<PendingCheck>& pending)
{
    --pendingChecks_;
    const auto it = connections_.find(id);
    if (it == connections_.end()) return;
    Connection& connection = *it->second;
    connection.checking = false;
    connection.pending.reset();
    if (!*pending->digest)
        return refuse(connection,
                      QStringLiteral("XPC: refused a connection: ") + escapedForLog(pending->digest->error()));
    const XpcPeer peer{pending->sender.uid, pending->sender.pid, pending->image.executablePath,
                       pending->digest->value(), pending->image.key};
    if (!decide(connection, pending->sender, pending->image.key, peer, pending->bytes)) return;
    // Level-triggered: bytes that arrived meanwhile wake the reader at once.
    connection.reader->setEnabled(true);
}

bool UnixXpcListener::decide(Connection& connection, const Sender& sender, const XpcImageKey& image,
                             const XpcPeer& peer, QByteArrayView bytes)
{
    // What was read above belongs to the process the pidfd names only if it is still alive now.
    if (!detail::processAlive(sender.pidfd->get())) {
        refuse(connection,
               QStringLiteral("XPC: refused a connection: peer pid %1 exited while being checked").arg(sender.pid));
        return false;
    }
    if (!handlers_.acceptPeer || !handlers_.acceptPeer(peer)) {
        refuse(connection, refusedPeerLine(peer.uid, peer.pid, peer.executablePath));
        return false;
    }
    connection.known =
        Connection::Known{sender, image, peer, detail::openProcessDirectory(sender.pid, sender.pidfd->get())};
    if (!connection.counted) {
        connection.counted = true;
        ++live_;
        if (handlers_.connectionsChanged) handlers_.connectionsChanged(live_);
    }
    return deliver(connection, peer, bytes);
}

bool UnixXpcListener::deliver(Connection& connection, const XpcPeer& peer, QByteArrayView bytes)
{
    if (bytes.isEmpty()) return true;
    connection.decoder.append(bytes);
    for (;;) {
        auto next = connection.decoder.next();
        if (!next) {
            close(connection,
                  QStringLiteral("malformed frame (%1)").arg(QLatin1String(xpcDecodeErrorName(next.error()))));
            return false;
        }
        if (!next.value()) return true;
        const XpcMessage& call = *next.value();
        if (call.kind != XpcMessage::Kind::call) {
            close(connection, QStringLiteral("a reply sent to the service"));
            return false;
        }
        Value::Array values = handlers_.handle ? handlers_.handle(peer, call.method, call.values) : Value::Array{};
        const QByteArray frame =
            encodeXpcMessage(XpcMessage{call.id, XpcMessage::Kind::reply, call.method, std::move(values)});
        if (frame.isEmpty()) {
            close(connection, QStringLiteral("reply to method %1 too large").arg(call.method));
            return false;
        }
        connection.outgoing.append(frame);
        if (connection.outgoing.size() > kMaxOutgoingBytes) {
            close(connection, QStringLiteral("replies left unread"));
            return false;
        }
        if (!flush(connection)) return false;
    }
}

bool UnixXpcListener::flush(Connection& connection)
{
    while (!connection.outgoing.isEmpty()) {
        const ssize_t n = retryOnInterrupt([&] {
            return ::send(connection.fd.get(), connection.outgoing.constData(),
                          static_cast<std::size_t>(connection.outgoing.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
        });
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            connection.writer->setEnabled(true);
            return true;
        }
        if (n < 0) {
            close(connection, QStringLiteral("write failed: ") + systemErrorText(errno));
            return false;
        }
        connection.outgoing.remove(0, n);
    }
    connection.writer->setEnabled(false);
    return true;
}

void UnixXpcListener::onWritable(std::uint64_t id)
{
    const auto it = connections_.find(id);
    if (it != connections_.end()) flush(*it->second);
}

void UnixXpcListener::refuse(Connection& connection, const QString& line)
{
    log(line);
    drop(connection.id);
}

void UnixXpcListener::close(Connection& connection, const QString& why)
{
    const pid_t pid = connection.known ? connection.known->peer.pid : connection.lastPid;
    log(QStringLiteral("XPC: closed the connection of pid %1: %2").arg(pid).arg(why));
    drop(connection.id);
}

void UnixXpcListener::drop(std::uint64_t id)
{
    const auto it = connections_.find(id);
    if (it == connections_.end()) return;
    const bool counted = it->second->counted;
    if (it->second->pending) it->second->pending->abandoned = true;
    connections_.erase(it);
    if (!counted) return;
    --live_;
    if (handlers_.connectionsChanged) handlers_.connectionsChanged(live_);
}

void UnixXpcListener::log(const QString& line)
{
    log_.write(line);
}

} // namespace platform
