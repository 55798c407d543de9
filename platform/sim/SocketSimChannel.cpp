#include "platform/sim/SocketSimChannel.h"

#include "platform/sim/SimProtocol.h"
#include "platform/sim/SimWire.h"

#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

#include <cerrno>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

namespace platform {

namespace {

using simwire::decodeObject;
using simwire::encodeRequest;

// What a failure says about the simulator: gone, or merely slow or unwilling.
bool meansGone(LineSocket::Error error)
{
    return error == LineSocket::Error::nobodyListening || error == LineSocket::Error::closed;
}

} // namespace

// The reader thread shared by every subscription. Stopping writes to a pipe the thread polls.
class SocketSimChannel::Reader {
public:
    explicit Reader(SocketSimChannel& channel) : channel_(channel)
    {
        if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
            wake_[0] = wake_[1] = -1;
            return; // without a way to stop it, no thread is started; the subscriptions stay silent
        }
        // The first attempt is made here, so that with a simulator serving, every event
        // after subscribe() returns is delivered.
        LineSocket first = open();
        thread_ = std::thread([this, socket = std::move(first)]() mutable { run(std::move(socket)); });
    }

    ~Reader()
    {
        if (wake_[1] >= 0) {
            const char byte = 1;
            [[maybe_unused]] const ssize_t n = ::write(wake_[1], &byte, 1);
        }
        if (thread_.joinable()) thread_.join();
        for (int fd : wake_) {
            if (fd >= 0) ::close(fd);
        }
    }

    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

private:
    // A connection whose "subscribe" was accepted, or a closed socket.
    LineSocket open()
    {
        auto connected = LineSocket::connectTo(channel_.socketPath_);
        if (!connected) {
            if (meansGone(connected.error().error)) channel_.noteReachable(false);
            return {};
        }
        LineSocket socket = std::move(connected).value();
        // Every event: the handlers' own lists are applied here, so a new handler needs no new request.
        QJsonObject arguments;
        arguments.insert(QLatin1String(simproto::arg::kEvents), QJsonArray());
        const auto deadline = LineSocket::Clock::now() + kDefaultReplyTimeout;
        if (!socket.writeLine(encodeRequest(1, QLatin1String(simproto::kSubscribe), arguments), deadline)) return {};
        // Nothing but the reply can come before the subscription is accepted.
        const auto reply = socket.readLine(deadline, wake_[0]);
        const auto object = reply ? decodeObject(reply.value()) : std::nullopt;
        if (!object || !object->value(QLatin1String(simproto::kOk)).toBool(false)) return {};
        channel_.noteReachable(true);
        return socket;
    }

    void run(LineSocket socket)
    {
        ::pthread_setname_np(::pthread_self(), "sim-events");
        for (;;) {
            if (socket.isOpen()) deliver(socket);
            // Wait for the next attempt; a stop request ends the wait at once.
            pollfd p{wake_[0], POLLIN, 0};
            const int ready = ::poll(&p, 1, static_cast<int>(kResubscribeInterval.count()));
            if (ready > 0 || (ready < 0 && errno != EINTR)) return;
            socket = open();
            // Whatever happened while no connection was open went unheard.
            if (socket.isOpen()) channel_.dispatch_.deliver(QString::fromLatin1(kReattachedEvent), {});
        }
    }

    // Hands events to the handlers until the connection fails or the reader is stopped.
    void deliver(LineSocket& socket)
    {
        for (;;) {
            auto line = socket.readLine(std::nullopt, wake_[0]);
            if (!line) {
                if (meansGone(line.error().error)) channel_.noteReachable(false);
                return;
            }
            const auto object = decodeObject(line.value());
            if (!object) continue; // a damaged line is skipped; the stream itself is still in step
            const QJsonValue event = object->value(QLatin1String(simproto::kEvent));
            // The local event is the channel's to give, never the wire's.
            if (!event.isString() || event.toString() == QLatin1String(kReattachedEvent)) continue;
            QJsonObject fields = *object;
            fields.remove(QLatin1String(simproto::kEvent));
            channel_.dispatch_.deliver(event.toString(), fields);
        }
    }

    SocketSimChannel& channel_;
    int wake_[2] = {-1, -1};
    std::thread thread_;
};

SocketSimChannel::SocketSimChannel(QString socketPath, std::chrono::milliseconds replyTimeout, LinkObserver observer)
    : socketPath_(std::move(socketPath)), replyTimeout_(replyTimeout), observer_(std::move(observer))
{
}

SocketSimChannel::~SocketSimChannel()
{
    std::lock_guard lock(readerMutex_);
    reader_.reset();
}

QString SocketSimChannel::socketPath(const QString& runtimeFolder)
{
    return runtimeFolder + QLatin1Char('/') + QLatin1String(simproto::kSocketName);
}

bool SocketSimChannel::isServing(const QString& socketPath)
{
    return LineSocket::connectTo(socketPath).ok();
}

QString SocketSimChannel::notServingMessage(const QString& socketPath)
{
    return QStringLiteral("no simulator is serving %1").arg(QFileInfo(socketPath).path());
}

void SocketSimChannel::noteReachable(bool reachable)
{
    if (reachable_.exchange(reachable) != reachable && observer_) observer_(reachable);
}

Result<QJsonValue, QString> SocketSimChannel::send(const QString& op, const QJsonObject& arguments)
{
    return sendAllowing(replyTimeout_, op, arguments);
}

Result<QJsonValue, QString> SocketSimChannel::sendAllowing(std::chrono::milliseconds replyTimeout, const QString& op,
                                                           const QJsonObject& arguments)
{
    LineSocket socket;
    {
        std::lock_guard lock(callPoolMutex_);
        if (!idleCallSockets_.empty()) {
            socket = std::move(idleCallSockets_.back());
            idleCallSockets_.pop_back();
        }
    }
    // A connection kept from an earlier call may lead to a simulator that has gone (and been
    // replaced) since; it earns one more try on a fresh connection before the call fails.
    const bool reused = socket.isOpen();
    auto outcome = exchange(socket, op, arguments, replyTimeout);
    if (!outcome && reused && outcome.error().gone) {
        socket.close();
        outcome = exchange(socket, op, arguments, replyTimeout);
    }
    if (socket.isOpen()) {
        std::lock_guard lock(callPoolMutex_);
        if (idleCallSockets_.size() < kMaxIdleCallSockets) idleCallSockets_.push_back(std::move(socket));
    }
    if (!outcome) {
        if (outcome.error().gone) noteReachable(false);
        return Result<QJsonValue, QString>::failure(outcome.error().message);
    }
    noteReachable(true);
    return std::move(outcome).value();
}

Result<Result<QJsonValue, QString>, SocketSimChannel::CallFailure>
SocketSimChannel::exchange(LineSocket& socket, const QString& op, const QJsonObject& arguments,
                           std::chrono::milliseconds replyTimeout)
{
    using Reply = Result<QJsonValue, QString>;
    using R = Result<Reply, CallFailure>;

    if (!socket.isOpen()) {
        auto connected = LineSocket::connectTo(socketPath_);
        if (!connected) {
            const auto& failure = connected.error();
            if (failure.error == LineSocket::Error::nobodyListening)
                return R::failure({true, notServingMessage(socketPath_)});
            return R::failure({false, QStringLiteral("cannot reach the simulator: %1").arg(failure.message)});
        }
        socket = std::move(connected).value();
    }

    const qint64 id = nextId_.fetch_add(1);
    const auto deadline = LineSocket::Clock::now() + replyTimeout;
    if (auto written = socket.writeLine(encodeRequest(id, op, arguments), deadline); !written) {
        return R::failure({meansGone(written.error().error),
                           QStringLiteral("cannot send \"%1\" to the simulator: %2").arg(op, written.error().message)});
    }

    for (;;) {
        auto line = socket.readLine(deadline);
        if (!line) {
            if (line.error().error == LineSocket::Error::timedOut) {
                socket.close(); // a late reply must never answer a later call
                return R::failure({false, QStringLiteral("no reply from the simulator to \"%1\" within %2 ms")
                                              .arg(op)
                                              .arg(replyTimeout.count())});
            }
            return R::failure(
                {meansGone(line.error().error),
                 QStringLiteral("no reply from the simulator to \"%1\": %2").arg(op, line.error().message)});
        }
        const auto reply = decodeObject(line.value());
        if (!reply) {
            socket.close();
            return R::failure({false, QStringLiteral("malformed reply from the simulator to \"%1\"").arg(op)});
        }
        // Only this connection's own replies arrive here, one per request, in order.
        if (reply->value(QLatin1String(simproto::kId)).toInteger(-1) != id) continue;

        if (reply->value(QLatin1String(simproto::kOk)).toBool(false)) {
            const QJsonValue result = reply->value(QLatin1String(simproto::kResult));
            return R::success(Reply::success(result.isUndefined() ? QJsonValue() : result));
        }
        const QJsonValue error = reply->value(QLatin1String(simproto::kError));
        return R::success(Reply::failure(error.isString() && !error.toString().isEmpty()
                                             ? error.toString()
                                             : QStringLiteral("the simulator refused \"%1\"").arg(op)));
    }
}

SimSubscription SocketSimChannel::subscribe(const QStringList& events, EventHandler handler)
{
    SimSubscription subscription = dispatch_.add(events, std::move(handler));
    if (subscription.isActive()) {
        std::lock_guard lock(readerMutex_);
        if (!reader_) reader_ = std::make_unique<Reader>(*this);
    }
    return subscription;
}

} // namespace platform
