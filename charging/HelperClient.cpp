#include "charging/HelperClient.h"

#include <utility>

namespace charging {

using platform::Result;
using platform::Value;
using platform::XpcConnection;
using platform::XpcError;

namespace {

const char* const kReplyTimeoutDescription = "No reply from helper within 5s";
const char* const kReplyTimeoutSuffix = " (reply timeout)";

using Outcome = Result<Value::Array, XpcError>;

// The connection may answer from inside its own code (a read, an invalidation); the answer is acted on
// at a later turn of the main loop instead, where the client's state is its own again.
platform::XpcReplyHandler onMainLoop(platform::Scheduler& scheduler, std::function<void(const Outcome&)> conclude)
{
    return [&scheduler, conclude = std::move(conclude)](Outcome result) {
        scheduler.post([conclude, result = std::move(result)] { conclude(result); });
    };
}

} // namespace

QString describeXpcError(XpcError error)
{
    switch (error) {
    case XpcError::connectionInvalid:
        return QStringLiteral("The connection to the helper is invalid");
    case XpcError::connectionInterrupted:
        return QStringLiteral("The connection to the helper was interrupted");
    case XpcError::timedOut:
        return QStringLiteral("The helper did not answer in time");
    case XpcError::malformedReply:
        return QStringLiteral("The helper's reply could not be read");
    case XpcError::messageTooLarge:
        return QStringLiteral("The request was too large to send to the helper");
    }
    return QStringLiteral("The connection to the helper is invalid");
}

HelperClient::HelperClient(ConnectionFactory makeConnection, platform::Scheduler& scheduler, QObject* parent)
    : QObject(parent), makeConnection_(std::move(makeConnection)), scheduler_(scheduler)
{
}

HelperClient::~HelperClient()
{
    // First, so that whatever the teardown below sets off finds the client gone.
    lifetime_.reset();
    watchdogs_.clear();
    if (connection_) connection_->disconnect(this);
    // A destroyed connection drops its pending handlers; they would find the client gone anyway.
    connection_.reset();
}

void HelperClient::setConnectionGate(std::function<bool()> mayConnect)
{
    mayConnect_ = std::move(mayConnect);
}

bool HelperClient::hasConnection() const
{
    return connection_ != nullptr;
}

XpcConnection* HelperClient::connection()
{
    if (connection_) return connection_.get();
    if (mayConnect_ && !mayConnect_()) return nullptr;
    if (!makeConnection_) return nullptr;
    auto made = makeConnection_();
    if (!made) return nullptr;
    // NSXPC checks that the remote proxy conforms to the protocol before a request is sent. Here the protocol is
    // compiled into both sides (helper/protocol), so there is nothing to check and no handshake stands in for it.
    XpcConnection* raw = made.get();
    connect(raw, &XpcConnection::interrupted, this, [this, raw] { onConnectionDropped(raw); });
    connect(raw, &XpcConnection::invalidated, this, [this, raw] { onConnectionDropped(raw); });
    connection_ = std::move(made);
    connection_->resume();
    return connection_.get();
}

void HelperClient::resetConnection()
{
    if (!connection_) return;
    auto dropped = std::move(connection_);
    // Our own invalidation is no loss to report.
    dropped->disconnect(this);
    dropped->invalidate();
    disposeLater(std::move(dropped));
}

void HelperClient::onConnectionDropped(XpcConnection* dropped)
{
    // Still inside the connection's signal: act on the next turn of the main loop.
    scheduler_.post([this, weak = std::weak_ptr<int>(lifetime_), dropped] {
        if (weak.expired() || connection_.get() != dropped) return;
        auto gone = std::move(connection_);
        gone->disconnect(this);
        // An interrupted connection would reconnect by itself; we want a fresh one, made through the gate.
        gone->invalidate();
        disposeLater(std::move(gone));
        Q_EMIT connectionLost();
    });
}

void HelperClient::disposeLater(std::unique_ptr<XpcConnection> dropped)
{
    // The task owns the connection, so it goes when the task runs or is discarded with the scheduler.
    scheduler_.post([gone = std::shared_ptr<XpcConnection>(std::move(dropped))] {});
}

bool HelperClient::sendWatched(const QString& label, helperproto::Method method, Value::Array arguments,
                               ReplyHandler onReply, FailureHandler onFailure)
{
    XpcConnection* target = connection();
    if (!target) return false;
    const quint64 requestId = startReplyWatchdog(label, onFailure);
    auto conclude = [this, weak = std::weak_ptr<int>(lifetime_), requestId, label, onReply = std::move(onReply),
                     onFailure = std::move(onFailure)](const Outcome& result) {
        // Only the holder of the pending watchdog acts: a reply or error after the time-out changes nothing.
        if (weak.expired() || !concludeWatchdog(requestId)) return;
        if (result) {
            if (onReply) onReply(result.value());
        } else if (onFailure) {
            onFailure(Failure{describeXpcError(result.error()), label, false, result.error()});
        }
    };
    // The connection's own time-out is set well beyond the watchdog, which alone decides.
    target->call(static_cast<std::int32_t>(method), std::move(arguments), onMainLoop(scheduler_, std::move(conclude)),
                 kCallTimeout);
    return true;
}

bool HelperClient::sendUnwatched(helperproto::Method method, Value::Array arguments, ReplyHandler onReply,
                                 std::function<void(XpcError)> onError)
{
    XpcConnection* target = connection();
    if (!target) return false;
    auto conclude = [weak = std::weak_ptr<int>(lifetime_), onReply = std::move(onReply),
                     onError = std::move(onError)](const Outcome& result) {
        if (weak.expired()) return;
        if (result) {
            if (onReply) onReply(result.value());
        } else if (onError) {
            onError(result.error());
        }
    };
    target->call(static_cast<std::int32_t>(method), std::move(arguments), onMainLoop(scheduler_, std::move(conclude)),
                 kCallTimeout);
    return true;
}

quint64 HelperClient::startReplyWatchdog(const QString& label, FailureHandler onTimeout)
{
    const quint64 requestId = nextRequestId_++;
    // The handle lives in the map, which the client owns: a destroyed client leaves no timer behind.
    watchdogs_[requestId] = scheduler_.schedule(kReplyWatchdog, [this, requestId, label, onTimeout] {
        // Copied first: concluding drops the timer that runs this very callback.
        const QString context = label + QLatin1String(kReplyTimeoutSuffix);
        const FailureHandler handler = onTimeout;
        if (!concludeWatchdog(requestId)) return;
        if (handler) handler(Failure{QString::fromLatin1(kReplyTimeoutDescription), context, true, std::nullopt});
    });
    return requestId;
}

bool HelperClient::concludeWatchdog(quint64 requestId)
{
    const auto found = watchdogs_.find(requestId);
    if (found == watchdogs_.end()) return false;
    platform::TimerHandle timer = std::move(found->second);
    watchdogs_.erase(found);
    timer.cancel();
    return true;
}

std::size_t HelperClient::pendingWatchdogs() const
{
    return watchdogs_.size();
}

} // namespace charging
