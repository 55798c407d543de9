/*
 * Serves the simulated machine on a local socket, one JSON object a line in each direction. Bytes
 * from a connection are buffered, cut into lines and handled in order: subscriptions, clock
 * acknowledgements and shutdown here, launch daemon requests through the registry, the rest by the
 * machine service. A timer moves the machine forward, and the service's events go out to
 * subscribers. Followers that gate the clock limit how far each tick may go. clients_ holds the
 * live connections, and since closing a socket can change it during a call, code looks entries up
 * again or works on a copied list.
 */
#include "sim/daemon/SimServer.h"

#include "platform/LogEscaping.h"
#include "platform/sim/LineSocket.h"
#include "platform/sim/SimProtocol.h"
#include "platform/sim/SocketSimChannel.h"
#include "sim/Machine.h"
#include "sim/MachineService.h"
#include "sim/daemon/DaemonRegistry.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QMetaObject>
#include <QtCore/QScopeGuard>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <limits>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sim {

namespace proto = platform::simproto;

namespace {

// The id is null when the request's own id could not be read, as there is then nothing to match
// the answer to.
QJsonObject errorReply(const QJsonValue& id, const QString& error)
{
    return {{QLatin1String(proto::kId), id}, {QLatin1String(proto::kOk), false}, {QLatin1String(proto::kError), error}};
}

QJsonObject successReply(const QJsonValue& id, const QJsonValue& result)
{
    return {
        {QLatin1String(proto::kId), id}, {QLatin1String(proto::kOk), true}, {QLatin1String(proto::kResult), result}};
}

// A service error is still a successful reply at the protocol level: ok is true and the result
// holds the error's code and description in place of a status. An error reply is kept for requests
// that could not be carried out as asked.
QJsonObject statusReply(const QJsonValue& id,
                        const platform::Result<platform::DaemonStatus, platform::ServiceError>& result)
{
    if (!result)
        return successReply(
            id, QJsonObject{{QLatin1String(proto::reply::kErrorCode), static_cast<qint64>(result.error().code)},
                            {QLatin1String(proto::reply::kErrorDescription), result.error().description}});
    return successReply(id, QJsonObject{{QLatin1String(proto::reply::kStatus), static_cast<qint64>(result.value())}});
}

bool isIntegral(const QJsonValue& value)
{
    // toInteger gives 0 for a number with a fraction, so 1.5 compares 0 with 1.5 and fails, while
    // 3.0 passes as 3.
    return value.isDouble() && static_cast<double>(value.toInteger()) == value.toDouble();
}

// Only processes of the daemon's own user may talk to the simulated Mac; the process id of one that may.
std::optional<qint64> peerOfOwnUser(QLocalSocket* socket)
{
    ucred peer{};
    socklen_t length = sizeof peer;
    const auto fd = static_cast<int>(socket->socketDescriptor());
    // A closed descriptor or a failed query counts as a stranger, so a connection is accepted only
    // on a positive match of the effective user.
    if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != ::geteuid())
        return std::nullopt;
    return peer.pid;
}

} // namespace

// Only stores its arguments and works out the socket path; folder, lock and socket are touched
// first in start().
SimServer::SimServer(MachineService& service, platform::Scheduler& scheduler, Options options, QObject* parent)
    : QObject(parent), service_(service), scheduler_(scheduler), options_(std::move(options)),
      socketPath_(platform::SocketSimChannel::socketPath(options_.runtimeFolder))
{
}

SimServer::~SimServer()
{
    // The sink captures this, so it is cleared before the members that broadcast() uses go away.
    service_.setEventSink({});
    tickTimer_.cancel();
    idleTimer_.cancel();
    for (auto& [socket, client] : clients_) {
        // Without this, deleting the socket could emit disconnected() and run forget(), which
        // erases from the map being walked.
        socket->disconnect(this);
        delete socket;
    }
    clients_.clear();
    if (server_) {
        server_->close();
        delete server_;
        // After stop() the file is already gone.
        if (!stopped_) QFile::remove(socketPath_);
    }
    // Released last: as long as the lock is held, no other simulator can put its own socket at
    // this path, so the removal above can only hit this server's.
    if (lockFd_ >= 0) ::close(lockFd_);
}

// Takes the folder, then the lock, then the socket path, and begins to listen. Members are set
// only after listening succeeds, so a failed start leaves nothing held and may be tried again.
platform::Result<void, QString> SimServer::start()
{
    using R = platform::Result<void, QString>;
    const QString& folder = options_.runtimeFolder;
    if (folder.isEmpty()) return R::failure(QStringLiteral("no runtime folder"));
    if (server_) return R::failure(QStringLiteral("already serving %1").arg(folder));

    if (!QDir().mkpath(folder)) return R::failure(QStringLiteral("cannot create %1").arg(folder));
    const QByteArray folderBytes = QFile::encodeName(folder);
    struct stat folderStat {};
    if (::stat(folderBytes.constData(), &folderStat) != 0 || !S_ISDIR(folderStat.st_mode))
        return R::failure(QStringLiteral("%1 is not a folder").arg(folder));
    // Ownership is checked before the mode is changed, and the folder is then open to its owner
    // alone, which covers the lock and the socket inside it.
    if (folderStat.st_uid != ::geteuid()) return R::failure(QStringLiteral("%1 belongs to another user").arg(folder));
    if (::chmod(folderBytes.constData(), S_IRWXU) != 0)
        return R::failure(QStringLiteral("cannot make %1 private").arg(folder));

    // The lock, held for the server's life, decides between two simulators starting at once;
    // flock conflicts between open files even within one process.
    const QByteArray lockPath =
        QFile::encodeName(QDir(folder).filePath(QString::fromLatin1(platform::SocketSimChannel::kLockName)));
    // Close-on-exec matters because a child process that inherited this descriptor would keep the
    // flock after the server has closed its own.
    const int lock = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (lock < 0) return R::failure(QStringLiteral("cannot open %1").arg(QFile::decodeName(lockPath)));
    // Each failure below returns through this guard and gives the lock back.
    auto releaseLock = qScopeGuard([lock] { ::close(lock); });
    // The call does not wait: a held lock is reported at once.
    if (::flock(lock, LOCK_EX | LOCK_NB) != 0)
        return R::failure(QStringLiteral("another ambrel-sim is serving %1").arg(folder));

    const QByteArray socketBytes = QFile::encodeName(socketPath_);
    // A Unix socket address has a fixed, short space for its path. Checking here gives a message
    // with the limit before anything at the path is looked at.
    if (static_cast<std::size_t>(socketBytes.size()) > platform::LineSocket::maxPathBytes())
        return R::failure(QStringLiteral("the socket path is longer than %1 bytes: %2")
                              .arg(platform::LineSocket::maxPathBytes())
                              .arg(socketPath_));
    struct stat socketStat {};
    // lstat does not follow links, so a symbolic link at this path counts as not a socket and is
    // left alone instead of being unlinked.
    if (::lstat(socketBytes.constData(), &socketStat) == 0) {
        if (!S_ISSOCK(socketStat.st_mode))
            return R::failure(QStringLiteral("%1 exists and is not a socket").arg(socketPath_));
        if (platform::SocketSimChannel::isServing(socketPath_))
            return R::failure(QStringLiteral("another ambrel-sim is serving %1").arg(folder));
        ::unlink(socketBytes.constData()); // left behind by a simulator that did not stop cleanly
    }

    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(socketPath_)) {
        const QString reason = server->errorString();
        delete server;
        return R::failure(QStringLiteral("cannot listen on %1: %2").arg(socketPath_, reason));
    }
    server_ = server;
    // From here the descriptor belongs to lockFd_ and is closed by the destructor, not by stop().
    releaseLock.dismiss();
    lockFd_ = lock;
    connect(server_, &QLocalServer::newConnection, this, &SimServer::acceptConnections);

    service_.setEventSink([this](const QString& event, const QJsonObject& fields) { broadcast(event, fields); });
    if (options_.tickInterval > platform::Duration::zero()) {
        // Set before the first tick is armed, so that tick covers only the time since the start.
        // With a tick interval of zero no timer runs at all.
        lastTick_ = scheduler_.elapsed();
        armTick();
    }
    // Nobody is connected yet, so a simulator that never gets a client also ends after the idle
    // time.
    armIdleTimer();
    return R::success();
}

void SimServer::acceptConnections()
{
    // One signal may stand for several waiting connections, so the queue is emptied. server_ is
    // tested each round.
    while (QLocalSocket* socket = server_ ? server_->nextPendingConnection() : nullptr) {
        // After stop() a late connection is turned away without a look at its user and without the
        // log line about strangers.
        const std::optional<qint64> pid = stopped_ ? std::nullopt : peerOfOwnUser(socket);
        if (!pid) {
            if (!stopped_) log(QStringLiteral("refused a connection from another user"));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        Client client;
        client.pid = *pid;
        // The serial tells this connection from a later one whose socket object happens to get the
        // same address; registerPeer relies on it.
        client.serial = ++nextSerial_;
        clients_.emplace(socket, std::move(client));
        idleTimer_.cancel();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { forget(socket); });
        Q_EMIT clientCountChanged(clientCount());
        // Data may have arrived before the signals were connected.
        if (socket->bytesAvailable() > 0) readFrom(socket);
    }
}

void SimServer::readFrom(QLocalSocket* socket)
{
    auto it = clients_.find(socket);
    if (it == clients_.end() || it->second.closing) return;
    // Bytes are taken in even while a registration is pending; the loop below then leaves them in
    // the buffer until the answer has been sent.
    it->second.buffer.append(socket->readAll());

    for (;;) {
        // Looked up again each round, because the line just handled may have stopped the server or
        // closed this connection, which erases the entry and its buffer.
        it = clients_.find(socket);
        if (it == clients_.end() || it->second.closing || stopped_ || it->second.awaitingPeer) return;
        QByteArray& buffer = it->second.buffer;
        const qsizetype newline = buffer.indexOf('\n');
        if (newline < 0) {
            // Without a newline the buffer is one unfinished request, so its size is bounded here;
            // the check further down bounds a line that arrived complete.
            if (buffer.size() > kMaxRequestBytes) drop(socket, QStringLiteral("a request longer than 1 MiB"));
            return;
        }
        if (newline > kMaxRequestBytes) {
            drop(socket, QStringLiteral("a request longer than 1 MiB"));
            return;
        }
        QByteArray line = buffer.left(newline);
        // The line is copied and removed before it is handled, so a handler that comes back to
        // readFrom() finds the next line and not this one again.
        buffer.remove(0, newline + 1);
        if (line.endsWith('\r')) line.chop(1);
        if (!line.trimmed().isEmpty()) handleLine(socket, line);
    }
}

// Checks the envelope and then picks the handler. The checks run from the outside in: JSON,
// object, id, op; once the id is known to be good, errors carry it.
void SimServer::handleLine(QLocalSocket* socket, const QByteArray& line)
{
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(line, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        send(socket, errorReply(QJsonValue(), QStringLiteral("malformed request: %1").arg(parseError.errorString())));
        return;
    }
    if (!document.isObject()) {
        send(socket, errorReply(QJsonValue(), QStringLiteral("malformed request: not a JSON object")));
        return;
    }
    QJsonObject arguments = document.object();
    // Taking id and op out leaves only the request's own arguments for the handlers.
    const QJsonValue id = arguments.take(QLatin1String(proto::kId));
    const QJsonValue op = arguments.take(QLatin1String(proto::kOp));
    if (!isIntegral(id)) {
        send(socket, errorReply(QJsonValue(), QStringLiteral("malformed request: \"id\" is not an integer")));
        return;
    }
    if (!op.isString() || op.toString().isEmpty()) {
        send(socket, errorReply(id, QStringLiteral("malformed request: \"op\" is not a name")));
        return;
    }

    const QString name = op.toString();
    if (name == QLatin1String(proto::kSubscribe)) {
        QString error;
        Client& client = clients_.at(socket);
        // The machine's present time becomes the starting acknowledgement of a new gate, so a
        // follower is not behind from the moment it joins.
        const bool subscribed = subscribe(client, arguments, service_.machine().clockMs(), &error);
        if (subscribed) {
            // The names are the client's own text.
            QStringList names;
            for (const QString& event : client.events)
                names << platform::escapedForLog(event, 80);
            names.sort();
            log(QStringLiteral("a client subscribed to %1%2")
                    .arg(names.isEmpty() ? QStringLiteral("every event") : names.join(QStringLiteral(", ")),
                         client.clockAckMs ? QStringLiteral(", gating the clock") : QString()));
        }
        send(socket, subscribed ? successReply(id, true) : errorReply(id, error));
        return;
    }
    if (name == QLatin1String(proto::kClockAck)) {
        send(socket, acknowledgeClock(clients_.at(socket), id, arguments));
        return;
    }
    if (name == QLatin1String(proto::kShutdown)) {
        // The reply has to be written before stop(), which disconnects this client along with the
        // others.
        send(socket, successReply(id, true));
        stop(QStringLiteral("shutdown requested"));
        return;
    }

    if (auto reply = handleDaemonRequest(socket, id, name, arguments)) {
        // The empty object goes no further: registerPeer sends the real reply, or has already sent
        // it.
        if (!reply->isEmpty()) send(socket, *reply);
        return;
    }

    // The boundary to the machine model: nothing a request does may take the daemon down.
    try {
        // A new speed applies from now: the time since the last tick still moves at the old one, and the next tick
        // comes as soon as the new speed asks.
        const bool speed = name == QLatin1String(proto::kSpeed) && tickTimer_.isActive();
        // Has to run before the service sees the new speed. If half a second has passed at speed 1
        // and the request asks for 60, that half second is played at 1.
        if (speed) tick();
        const auto result = service_.handle(name, arguments, MachineService::Caller{clients_.at(socket).pid});
        // Replaces the pending tick with one timed for the new speed. If the service throws, this
        // is skipped and the earlier tick is still pending.
        if (speed) armTick();
        send(socket, result ? successReply(id, result.value()) : errorReply(id, result.error()));
    } catch (const std::exception& e) {
        log(QStringLiteral("\"%1\" failed: %2")
                .arg(platform::escapedForLog(name, 80), platform::escapedForLog(QString::fromLocal8Bit(e.what()))));
        send(
            socket,
            errorReply(id, QStringLiteral("internal error in \"%1\": %2").arg(name, QString::fromLocal8Bit(e.what()))));
    }
}

// An empty object: the reply follows later.
std::optional<QJsonObject> SimServer::handleDaemonRequest(QLocalSocket* socket, const QJsonValue& id,
                                                          const QString& name, const QJsonObject& arguments)
{
    static const QStringList names{QLatin1String(proto::kDaemonStatus),     QLatin1String(proto::kDaemonRegister),
                                   QLatin1String(proto::kDaemonUnregister), QLatin1String(proto::kDaemonApprove),
                                   QLatin1String(proto::kDaemonDeny),       QLatin1String(proto::kDaemonInfo)};
    // No value means the name is not for the registry, and handleLine passes the request on to the
    // machine service.
    if (!names.contains(name) && !isDaemonFaultRequest(name)) return std::nullopt;
    DaemonRegistry* daemons = options_.daemons;
    if (!daemons || !options_.peerOf) return errorReply(id, QStringLiteral("this simulator runs no launch daemons"));
    if (isDaemonFaultRequest(name)) {
        const auto done = handleDaemonFaultRequest(*daemons, name, arguments);
        return done ? successReply(id, done.value()) : errorReply(id, done.error());
    }

    const QJsonValue plistValue = arguments.value(QLatin1String(proto::arg::kPlist));
    // Only a missing argument falls back to the registry's own plist name; an explicit null is
    // refused like a number would be.
    if (!plistValue.isUndefined() && !plistValue.isString())
        return errorReply(id, QStringLiteral("argument \"plist\": expected a property-list name"));
    const QString plist = plistValue.isString() ? plistValue.toString() : daemons->plistName();

    const auto changed = [&id](const platform::Result<platform::DaemonStatus, platform::ServiceError>& result) {
        return statusReply(id, result);
    };
    if (name == QLatin1String(proto::kDaemonStatus))
        return successReply(
            id, QJsonObject{{QLatin1String(proto::reply::kStatus), static_cast<qint64>(daemons->status(plist))}});
    if (name == QLatin1String(proto::kDaemonRegister)) {
        registerPeer(socket, id, plist);
        return QJsonObject{}; // answered by registerPeer
    }
    if (name == QLatin1String(proto::kDaemonUnregister)) return changed(daemons->unregisterDaemon(plist));

    // Approve and deny change the registry and tell whether the name is known; the remaining
    // request, info, changes nothing and only compares the name. All three answer with the same
    // description.
    const bool known = name == QLatin1String(proto::kDaemonApprove) ? daemons->approve(plist)
                       : name == QLatin1String(proto::kDaemonDeny)  ? daemons->deny(plist)
                                                                    : plist == daemons->plistName();
    if (!known) return errorReply(id, QStringLiteral("no launch daemon %1 in the app's bundle").arg(plist));
    return successReply(id, daemons->describe());
}

// Asks options_.peerOf who is behind the connection and registers the daemon once that is known.
// The callback may run inside the call or later, so it checks that the server, the connection and
// its serial are still the ones it started with.
void SimServer::registerPeer(QLocalSocket* socket, const QJsonValue& id, const QString& plist)
{
    Client& client = clients_.at(socket);
    // Stops readFrom() from taking further lines of this connection, so replies keep the order of
    // the requests.
    client.awaitingPeer = true;
    // Shared with the callback, since this function may have returned when the callback reads it.
    // True means the answer came within the peerOf call, with the reading loop still on the stack
    // to carry on by itself.
    auto inCall = std::make_shared<bool>(true);
    const auto done = [this, alive = std::weak_ptr<int>(alive_), socket, serial = client.serial, id, plist,
                       inCall](platform::Result<RegisteringPeer, QString> peer) {
        // Comes first, because the other checks read members of a server that may no longer exist.
        if (alive.expired()) return;
        const auto it = clients_.find(socket);
        if (it == clients_.end() || it->second.serial != serial || stopped_) return;
        it->second.awaitingPeer = false;
        if (!peer) {
            log(QStringLiteral("refused a registration: %1").arg(platform::escapedForLog(peer.error())));
            send(socket,
                 statusReply(
                     id,
                     platform::Result<platform::DaemonStatus, platform::ServiceError>::failure(
                         {DaemonRegistry::kErrorRecordNotWritten,
                          QStringLiteral("The registering program could not be identified: %1").arg(peer.error())})));
        } else {
            send(socket, statusReply(id, options_.daemons->registerDaemon(plist, peer.value())));
        }
        // The lines that arrived meanwhile, in their order; an answer given inline leaves them to the reading loop.
        if (!*inCall) readFrom(socket);
    };
    // Who registers is what the kernel says about this connection, never what the request says.
    options_.peerOf(static_cast<int>(socket->socketDescriptor()), done);
    *inCall = false;
}

// Checks both arguments before it changes the client, so a refused request leaves an earlier
// subscription as it was.
bool SimServer::subscribe(Client& client, const QJsonObject& arguments, qint64 clockMs, QString* error)
{
    // No list, or an empty one, subscribes to every event.
    const QJsonValue events = arguments.value(QLatin1String(proto::arg::kEvents));
    QSet<QString> wanted;
    if (!events.isUndefined() && !events.isNull()) {
        const QJsonArray list = events.toArray();
        if (!events.isArray() ||
            !std::all_of(list.begin(), list.end(), [](const QJsonValue& e) { return e.isString(); })) {
            *error = QStringLiteral("\"events\" is not a list of event names");
            return false;
        }
        for (const QJsonValue& event : list)
            wanted.insert(event.toString());
    }
    const QJsonValue gate = arguments.value(QLatin1String(proto::arg::kGate));
    if (!gate.isUndefined() && !gate.isBool()) {
        *error = QStringLiteral("\"gate\" is not true or false");
        return false;
    }
    // A gate is acknowledged by the time the clock's events tell; a connection that never hears them never could.
    if (gate.toBool() && !wanted.contains(QLatin1String(proto::kEventClock))) {
        *error = QStringLiteral("\"gate\" needs a subscription to \"clock\"");
        return false;
    }
    // The new list replaces the former one; it is not added to it.
    client.subscribed = true;
    client.events = wanted;
    // A gate already held keeps its acknowledgement.
    if (!gate.toBool())
        client.clockAckMs.reset();
    else if (!client.clockAckMs)
        client.clockAckMs = clockMs;
    return true;
}

// The new acknowledgement is first capped at the machine's time and then kept from going back.
// With 5000 acknowledged and the clock at 8000, 9000 becomes 8000 and 4000 leaves 5000.
QJsonObject SimServer::acknowledgeClock(Client& client, const QJsonValue& id, const QJsonObject& arguments)
{
    if (!client.clockAckMs) return errorReply(id, QStringLiteral("this connection does not gate the clock"));
    const std::optional<std::int64_t> ms = proto::integerField(arguments, proto::arg::kMs);
    if (!ms) return errorReply(id, QStringLiteral("argument \"ms\": expected a machine time in whole ms"));
    // Nobody has run timers beyond the time the clock has told.
    client.clockAckMs = std::max(*client.clockAckMs, std::min<qint64>(*ms, service_.machine().clockMs()));
    return successReply(id, true);
}

// How many seconds the machine may still advance before it is clockLeadSeconds ahead of the
// slowest gating client; no value if nobody gates. With a lead of 2 s, the clock at 10000 ms and
// the slowest at 9500 ms, it is 1.5 s.
std::optional<double> SimServer::clockHeadroom() const
{
    std::optional<qint64> slowest;
    for (const auto& [socket, client] : clients_) {
        // A connection about to be closed no longer holds the clock back.
        if (client.clockAckMs && !client.closing)
            slowest = std::min(slowest.value_or(*client.clockAckMs), *client.clockAckMs);
    }
    if (!slowest) return std::nullopt;
    const double behind = static_cast<double>(service_.machine().clockMs() - *slowest) / 1000;
    // A follower that is further behind than the lead gives zero, which holds the clock, and never
    // a negative step.
    return std::max(0.0, options_.clockLeadSeconds - behind);
}

void SimServer::send(QLocalSocket* socket, const QJsonObject& message)
{
    // Hand the events still buffered to the kernel first, so a request's events reach subscribers before its
    // reply reaches the caller.
    std::vector<QLocalSocket*> buffered;
    // Collected first, since a flush can find the connection broken and lead to forget(), which
    // would erase from the map during the walk. The pointers stay usable because forget() deletes
    // sockets later.
    for (const auto& [subscriber, client] : clients_) {
        if (subscriber != socket && client.subscribed && !client.closing && subscriber->bytesToWrite() > 0)
            buffered.push_back(subscriber);
    }
    for (QLocalSocket* subscriber : buffered)
        subscriber->flush();
    write(socket, message, true);
}

void SimServer::write(QLocalSocket* socket, const QJsonObject& message, bool now)
{
    auto it = clients_.find(socket);
    if (it == clients_.end() || it->second.closing) return;
    socket->write(QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n');
    // QLocalSocket otherwise writes on a later turn of the event loop.
    if (now) socket->flush();
    // Bytes a client leaves unread pile up in this process, so one that falls too far behind is
    // dropped.
    if (socket->bytesToWrite() > kMaxUnsentBytes) drop(socket, QStringLiteral("a client that does not read"));
}

void SimServer::broadcast(const QString& event, const QJsonObject& fields)
{
    // The event name is inserted last and so replaces a field with the same key.
    QJsonObject message = fields;
    message.insert(QLatin1String(proto::kEvent), event);
    // Chosen first and written afterwards, as write() may change the state of a client. An empty
    // event list means every event except those that must be asked for by name.
    std::vector<QLocalSocket*> targets;
    for (const auto& [socket, client] : clients_) {
        if (client.subscribed && !client.closing &&
            (client.events.isEmpty() ? !proto::isNamedOnlyEvent(event) : client.events.contains(event)))
            targets.push_back(socket);
    }
    // Left to QLocalSocket's next write, on a later turn of the event loop: the events of one turn (a tick that
    // moves several devices) reach a subscriber in one write, which wakes it once. A reply sent meanwhile hands
    // them over first.
    for (QLocalSocket* socket : targets)
        write(socket, message, false);
}

void SimServer::drop(QLocalSocket* socket, const QString& reason)
{
    auto it = clients_.find(socket);
    if (it == clients_.end() || it->second.closing) return;
    // Set at once, though the socket closes on a later turn: from now on nothing is read from,
    // written to or broadcast to this client, and a second drop returns early.
    it->second.closing = true;
    log(QStringLiteral("closed a connection: %1").arg(reason));
    // Closing emits disconnected() at once; leave the caller's loop first.
    QMetaObject::invokeMethod(
        this,
        [this, socket] {
            socket->abort();
            forget(socket);
        },
        Qt::QueuedConnection);
}

// Ends the bookkeeping of a connection. After drop() it can be reached twice, from disconnected()
// and from the queued call; the second finds no entry and does nothing.
void SimServer::forget(QLocalSocket* socket)
{
    const auto it = clients_.find(socket);
    if (it == clients_.end()) return;
    const qint64 pid = it->second.pid;
    clients_.erase(it);
    // A process counts as gone with its last connection (it may keep one for calls and one for events).
    const bool lastOfProcess =
        std::none_of(clients_.begin(), clients_.end(), [pid](const auto& entry) { return entry.second.pid == pid; });
    if (lastOfProcess) service_.processGone(pid);
    // Keeps the dying socket from calling back. Its deletion is put off because this may be
    // running inside one of its own signals.
    socket->disconnect(this);
    socket->deleteLater();
    Q_EMIT clientCountChanged(clientCount());
    if (clients_.empty()) armIdleTimer();
}

void SimServer::armIdleTimer()
{
    // Does nothing unless an idle time is set and nobody is connected, so callers need not check
    // first.
    if (!options_.idleExit || stopped_ || !clients_.empty()) return;
    idleTimer_ = scheduler_.schedule(*options_.idleExit, [this] {
        if (clients_.empty())
            stop(QStringLiteral("no client for %1 s")
                     .arg(std::chrono::duration_cast<std::chrono::duration<double>>(*options_.idleExit).count()));
    });
}

// Arms a single tick; its callback arms the next, so a change of speed or interval takes effect
// from one tick to the next.
void SimServer::armTick()
{
    platform::Duration interval = options_.tickInterval;
    const double speed = service_.machine().speed();
    if (options_.maxTickSimulatedSeconds > 0 && speed > 0) {
        // Shortens the interval at high speed so that one tick covers at most the set simulated
        // time. With an interval of 100 ms, a limit of 1 s and speed 50 this gives 20 ms, which
        // the clamp raises if kMinTickInterval is longer.
        const auto fine = platform::durationFromSeconds(options_.maxTickSimulatedSeconds / speed);
        // clamp needs its lower bound not to exceed the upper one; the inner min keeps that true
        // when the configured interval is itself below the minimum.
        interval = std::clamp(fine, std::min(kMinTickInterval, interval), interval);
    }
    tickTimer_ = scheduler_.schedule(interval, [this] {
        tick();
        if (!stopped_) armTick();
    });
}

void SimServer::tick()
{
    const platform::Duration now = scheduler_.elapsed();
    const double seconds = std::chrono::duration_cast<std::chrono::duration<double>>(now - lastTick_).count();
    // Moved on before anything can return or throw, so a failed step is not played again by the
    // next tick.
    lastTick_ = now;
    if (seconds <= 0) return;
    try {
        // Held back for the slowest gating follower; what the tick cannot use is not made up later.
        const std::optional<double> headroom = clockHeadroom();
        // Without a gating client the limit is infinite and the whole elapsed time may be used.
        service_.tick(seconds, headroom.value_or(std::numeric_limits<double>::infinity()));
    } catch (const std::exception& e) {
        // The error ends here: a tick run by the timer is followed by the next, and a speed
        // request that ticked first still gets its reply.
        log(QStringLiteral("a physics step failed: %1").arg(QString::fromLocal8Bit(e.what())));
    }
}

// Shuts the service down but leaves the object alive; the lock is held until the destructor runs.
void SimServer::stop(const QString& reason)
{
    // Set before anything is closed, so calls caused by the closing see a stopped server, and
    // stopped() is emitted only once.
    if (stopped_) return;
    stopped_ = true;
    tickTimer_.cancel();
    idleTimer_.cancel();
    if (server_) server_->close();
    QFile::remove(socketPath_);
    // Clients see the end at once rather than waiting out their reply timeouts; what is
    // already written (the reply to "shutdown") is sent first.
    std::vector<QLocalSocket*> sockets;
    // Copied because disconnecting can emit disconnected() at once, and forget() then erases from
    // clients_. The lookup before each call skips sockets that have gone in the meantime.
    for (const auto& [socket, client] : clients_)
        sockets.push_back(socket);
    for (QLocalSocket* socket : sockets) {
        if (clients_.count(socket)) socket->disconnectFromServer();
    }
    log(QStringLiteral("stopping: %1").arg(reason));
    // Emitted last, when the socket file is gone and the clients have been told to disconnect.
    Q_EMIT stopped(reason);
}

void SimServer::log(const QString& line) const
{
    if (options_.log) options_.log(line);
}

} // namespace sim
