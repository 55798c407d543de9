/*
 * Client side of a request/reply protocol over a Unix socket, driven by the event loop. A call is
 * encoded under a fresh id, its handler is stored in pending_, and the frame is written at once or
 * held in outbox_ until the socket connects. Replies are matched by id, so they may come in any
 * order. A reply, a timeout and a dropped connection all take the entry out of pending_ before
 * running its handler, so it runs at most once. After a drop the next call reconnects;
 * invalidation is final.
 */
#include "platform/linux/UnixXpcConnection.h"

#include "platform/UnixStreamSocket.h"

namespace platform {

UnixXpcConnection::UnixXpcConnection(QString socketPath, Scheduler& scheduler, QObject* parent)
    : XpcConnection(parent), socketPath_(std::move(socketPath)), scheduler_(scheduler)
{
}

UnixXpcConnection::~UnixXpcConnection()
{
    *alive_ = false;
    pending_.clear();
    discardSocket();
}

void UnixXpcConnection::call(std::int32_t method, Value::Array arguments, XpcReplyHandler handler, Duration timeout)
{
    if (state_ == State::invalidated) return failLater(std::move(handler), XpcError::connectionInvalid);
    const std::uint64_t id = nextId_++;
    QByteArray frame = encodeXpcMessage(XpcMessage{id, XpcMessage::Kind::call, method, std::move(arguments)});
    // An empty frame is the encoder's refusal. Nothing is registered yet, so there is no timer or
    // entry to undo.
    if (frame.isEmpty()) return failLater(std::move(handler), XpcError::messageTooLarge);

    Pending entry;
    entry.handler = std::move(handler);
    // The clock starts here, so connecting counts: with 5 s, a connect that takes 2 s leaves 3 s
    // for the reply.
    entry.timeout = scheduler_.schedule(
        timeout, [this, id] { complete(id, Result<Value::Array, XpcError>::failure(XpcError::timedOut)); });
    pending_.emplace(id, std::move(entry));

    if (state_ == State::connected) {
        socket_->write(frame);
        return;
    }
    outbox_.push_back(std::move(frame));
    if (state_ == State::idle) connectNow();
}

void UnixXpcConnection::resume()
{
    if (state_ == State::idle) connectNow();
}

void UnixXpcConnection::invalidate()
{
    if (state_ == State::invalidated) return;
    // Set before the handlers run, so a call made from one of them fails instead of opening a new
    // connection.
    state_ = State::invalidated;
    dropConnection(XpcError::connectionInvalid, false);
    Q_EMIT invalidated();
}

void UnixXpcConnection::connectNow()
{
    state_ = State::connecting;
    // Half a frame left from the previous socket must not be joined to the new stream.
    decoder_ = XpcFrameDecoder();
    socket_ = new UnixStreamSocket(this);
    connect(socket_, &UnixStreamSocket::connected, this, &UnixXpcConnection::onConnected);
    connect(socket_, &UnixStreamSocket::readyRead, this, &UnixXpcConnection::onReadyRead);
    connect(socket_, &UnixStreamSocket::disconnected, this, &UnixXpcConnection::onDropped);
    // Never blocks: the outcome arrives from the event loop.
    socket_->connectTo(socketPath_);
}

void UnixXpcConnection::onConnected()
{
    if (state_ != State::connecting) return;
    state_ = State::connected;
    for (const QByteArray& frame : outbox_)
        socket_->write(frame);
    outbox_.clear();
}

void UnixXpcConnection::onReadyRead()
{
    if (state_ != State::connected || !socket_) return;
    decoder_.append(socket_->readAll());
    // One read may hold several frames or only part of one; a success without a message means
    // waiting for more bytes.
    for (;;) {
        auto next = decoder_.next();
        if (!next) return dropConnection(XpcError::malformedReply, true);
        if (!next.value()) return;
        XpcMessage message = *std::move(next).value();
        if (message.kind != XpcMessage::Kind::reply) return dropConnection(XpcError::malformedReply, true);
        // A reply for a call already answered (timed out) is dropped here.
        complete(message.id, Result<Value::Array, XpcError>::success(std::move(message.values)));
        if (state_ != State::connected) return; // a handler invalidated us
    }
}

void UnixXpcConnection::onDropped()
{
    if (state_ == State::connecting) return dropConnection(XpcError::connectionInvalid, false);
    if (state_ == State::connected) dropConnection(XpcError::connectionInterrupted, true);
}

void UnixXpcConnection::dropConnection(XpcError error, bool emitInterrupted)
{
    // Taken before the state changes below; a connect that failed never counts as an interruption.
    const bool wasConnected = state_ == State::connected;
    if (state_ != State::invalidated) state_ = State::idle;
    discardSocket();
    outbox_.clear();
    // Handlers may call again (starting a new connection); they see a clean state.
    auto failed = std::move(pending_);
    // A moved-from map is not guaranteed to be empty.
    pending_.clear();
    for (auto& [id, entry] : failed) {
        entry.timeout.cancel();
        entry.handler(Result<Value::Array, XpcError>::failure(error));
    }
    if (emitInterrupted && wasConnected) Q_EMIT interrupted();
}

void UnixXpcConnection::complete(std::uint64_t id, Result<Value::Array, XpcError> result)
{
    const auto it = pending_.find(id);
    if (it == pending_.end()) return;
    Pending entry = std::move(it->second);
    // Erased first, so a handler that calls invalidate() is not failed a second time.
    pending_.erase(it);
    entry.timeout.cancel();
    entry.handler(std::move(result));
}

void UnixXpcConnection::failLater(XpcReplyHandler handler, XpcError error)
{
    // The lambda shares the flag rather than reading it through this, so it can still be tested
    // after destruction.
    scheduler_.post([alive = alive_, handler = std::move(handler), error] {
        if (*alive) handler(Result<Value::Array, XpcError>::failure(error));
    });
}

void UnixXpcConnection::discardSocket()
{
    if (!socket_) return;
    UnixStreamSocket* socket = socket_;
    socket_ = nullptr;
    // Disconnected before abort(), so closing cannot re-enter onDropped(). Deletion is deferred
    // because this may run inside one of the socket's own signals.
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

} // namespace platform
