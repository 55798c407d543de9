#include "platform/linux/UnixXpcListener.h"

#include "platform/LogEscaping.h"

#include "platform/FileDescriptor.h"

#include <QtCore/QFile>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>

#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

namespace platform {

namespace {

// Bounds what Qt buffers from one peer between two reads: a little over one largest frame.
constexpr qint64 kReadBufferBytes = 2 * (kXpcMaxBodyBytes + 4);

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

} // namespace

UnixXpcListener::UnixXpcListener(Handlers handlers, QObject* parent) : QObject(parent), handlers_(std::move(handlers))
{
}

UnixXpcListener::~UnixXpcListener()
{
    for (auto& [socket, connection] : connections_) {
        socket->disconnect(this);
        socket->abort();
    }
}

Result<void, QString> UnixXpcListener::listen(const QString& path, mode_t mode)
{
    using R = Result<void, QString>;
    if (server_) return R::failure(QStringLiteral("already serving"));
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(native.constData(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode)) return R::failure(path + QStringLiteral(" exists and is not a socket"));
        if (someoneListens(native)) return R::failure(path + QStringLiteral(" is served by another listener"));
        if (::unlink(native.constData()) != 0)
            return R::failure(path + QStringLiteral(" (stale) cannot be removed: ") + systemErrorText(errno));
    }
    server_ = new QLocalServer(this);
    // Qt binds in a private folder and moves the socket into place, so it never exists with looser rights.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(path)) {
        const QString why = server_->errorString();
        delete server_;
        server_ = nullptr;
        return R::failure(path + QStringLiteral(": ") + why);
    }
    if (::chmod(native.constData(), mode) != 0) {
        const QString why = systemErrorText(errno);
        delete server_;
        server_ = nullptr;
        return R::failure(path + QStringLiteral(" cannot be given its mode: ") + why);
    }
    return startServing();
}

Result<void, QString> UnixXpcListener::adopt(int fd)
{
    using R = Result<void, QString>;
    if (server_) return R::failure(QStringLiteral("already serving"));
    server_ = new QLocalServer(this);
    if (!server_->listen(static_cast<qintptr>(fd))) {
        const QString why = server_->errorString();
        delete server_;
        server_ = nullptr;
        return R::failure(QStringLiteral("cannot serve descriptor %1: ").arg(fd) + why);
    }
    return startServing();
}

Result<void, QString> UnixXpcListener::startServing()
{
    connect(server_, &QLocalServer::newConnection, this, &UnixXpcListener::acceptPending);
    return Result<void, QString>::success();
}

void UnixXpcListener::acceptPending()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        auto peer = peerOfSocket(static_cast<int>(socket->socketDescriptor()));
        if (!peer) {
            log(QStringLiteral("XPC: refused a connection: ") + escapedForLog(peer.error()));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        if (!handlers_.acceptPeer || !handlers_.acceptPeer(peer.value())) {
            log(QStringLiteral("XPC: refused peer uid=%1 pid=%2 executable=%3")
                    .arg(peer.value().uid)
                    .arg(peer.value().pid)
                    .arg(escapedForLog(peer.value().executablePath)));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        socket->setReadBufferSize(kReadBufferBytes);
        connections_.emplace(socket, Connection{std::move(peer).value(), XpcFrameDecoder()});
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { onDisconnected(socket); });
        if (handlers_.connectionsChanged) handlers_.connectionsChanged(liveConnections());
        // Bytes that came with the connection are read only now that the peer is accepted.
        if (socket->bytesAvailable() > 0) onReadyRead(socket);
    }
}

void UnixXpcListener::onReadyRead(QLocalSocket* socket)
{
    const auto it = connections_.find(socket);
    if (it == connections_.end()) return;
    it->second.decoder.append(socket->readAll());
    for (;;) {
        auto next = it->second.decoder.next();
        if (!next)
            return close(socket,
                         QStringLiteral("malformed frame (%1)").arg(QLatin1String(xpcDecodeErrorName(next.error()))));
        if (!next.value()) return;
        const XpcMessage& call = *next.value();
        if (call.kind != XpcMessage::Kind::call) return close(socket, QStringLiteral("a reply sent to the service"));
        Value::Array values =
            handlers_.handle ? handlers_.handle(it->second.peer, call.method, call.values) : Value::Array{};
        const QByteArray frame =
            encodeXpcMessage(XpcMessage{call.id, XpcMessage::Kind::reply, call.method, std::move(values)});
        if (frame.isEmpty()) return close(socket, QStringLiteral("reply to method %1 too large").arg(call.method));
        socket->write(frame);
    }
}

void UnixXpcListener::onDisconnected(QLocalSocket* socket)
{
    if (connections_.erase(socket) == 0) return;
    socket->disconnect(this);
    socket->deleteLater();
    if (handlers_.connectionsChanged) handlers_.connectionsChanged(liveConnections());
}

void UnixXpcListener::close(QLocalSocket* socket, const QString& why)
{
    const auto it = connections_.find(socket);
    if (it == connections_.end()) return;
    log(QStringLiteral("XPC: closed the connection of pid %1: %2").arg(it->second.peer.pid).arg(why));
    onDisconnected(socket);
    socket->abort();
}

void UnixXpcListener::log(const QString& line) const
{
    if (handlers_.log) handlers_.log(line);
}

} // namespace platform
