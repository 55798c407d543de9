#include "platform/sim/SocketSimChannel.h"

#include "platform/sim/SimProtocol.h"

#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

#include <cerrno>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::chrono::seconds kResubscribeInterval{1};

QByteArray encodeRequest(qint64 id, const QString& op, const QJsonObject& arguments)
{
    QJsonObject request = arguments;
    request.insert(QLatin1String(simproto::kId), id);
    request.insert(QLatin1String(simproto::kOp), op);
    return QJsonDocument(request).toJson(QJsonDocument::Compact);
}

std::optional<QJsonObject> decodeObject(const QByteArray& line)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    return document.object();
}

} // namespace

// The reader thread of one subscription. Stopping writes to a pipe the thread polls.
class SocketSimChannel::Subscription {
public:
    Subscription(QString socketPath, QStringList events, EventHandler handler)
        : socketPath_(std::move(socketPath)), events_(std::move(events)), handler_(std::move(handler))
    {
        if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
            wake_[0] = wake_[1] = -1;
            return; // without a way to stop it, no thread is started; the subscription stays silent
        }
        // The first attempt is made here, so that with a simulator serving, every event
        // after subscribe() returns is delivered.
        LineSocket first = open();
        thread_ = std::thread([this, socket = std::move(first)]() mutable { run(std::move(socket)); });
    }

    ~Subscription()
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

    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;

private:
    // A connection whose "subscribe" was accepted, or a closed socket.
    LineSocket open()
    {
        auto connected = LineSocket::connectTo(socketPath_);
        if (!connected) return {};
        LineSocket socket = std::move(connected).value();
        QJsonObject arguments;
        arguments.insert(QLatin1String("events"), QJsonArray::fromStringList(events_));
        const auto deadline = LineSocket::Clock::now() + kDefaultReplyTimeout;
        if (!socket.writeLine(encodeRequest(1, QLatin1String(simproto::kSubscribe), arguments), deadline)) return {};
        // Nothing but the reply can come before the subscription is accepted.
        const auto reply = socket.readLine(deadline, wake_[0]);
        const auto object = reply ? decodeObject(reply.value()) : std::nullopt;
        if (!object || !object->value(QLatin1String(simproto::kOk)).toBool(false)) return {};
        return socket;
    }

    void run(LineSocket socket)
    {
        for (;;) {
            if (socket.isOpen()) deliver(socket);
            // Wait for the next attempt; a stop request ends the wait at once.
            pollfd p{wake_[0], POLLIN, 0};
            const int ready = ::poll(&p, 1, static_cast<int>(std::chrono::milliseconds(kResubscribeInterval).count()));
            if (ready > 0 || (ready < 0 && errno != EINTR)) return;
            socket = open();
        }
    }

    // Hands events to the handler until the connection fails or the subscription is stopped.
    void deliver(LineSocket& socket)
    {
        for (;;) {
            auto line = socket.readLine(std::nullopt, wake_[0]);
            if (!line) return;
            const auto object = decodeObject(line.value());
            if (!object) continue; // a damaged line is skipped; the stream itself is still in step
            const QJsonValue event = object->value(QLatin1String(simproto::kEvent));
            if (!event.isString()) continue;
            QJsonObject fields = *object;
            fields.remove(QLatin1String(simproto::kEvent));
            handler_(event.toString(), fields);
        }
    }

    QString socketPath_;
    QStringList events_;
    EventHandler handler_;
    int wake_[2] = {-1, -1};
    std::thread thread_;
};

SocketSimChannel::SocketSimChannel(QString socketPath, std::chrono::milliseconds replyTimeout)
    : socketPath_(std::move(socketPath)), replyTimeout_(replyTimeout)
{
}

SocketSimChannel::~SocketSimChannel() = default;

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

Result<QJsonValue, QString> SocketSimChannel::call(const QString& op, const QJsonObject& arguments)
{
    using R = Result<QJsonValue, QString>;
    std::lock_guard lock(callMutex_);

    if (!callSocket_.isOpen()) {
        auto connected = LineSocket::connectTo(socketPath_);
        if (!connected) {
            const auto& failure = connected.error();
            return R::failure(failure.nobodyListening
                                  ? notServingMessage(socketPath_)
                                  : QStringLiteral("cannot reach the simulator: %1").arg(failure.message));
        }
        callSocket_ = std::move(connected).value();
    }

    const qint64 id = nextId_++;
    const auto deadline = LineSocket::Clock::now() + replyTimeout_;
    if (auto written = callSocket_.writeLine(encodeRequest(id, op, arguments), deadline); !written)
        return R::failure(QStringLiteral("cannot send \"%1\" to the simulator: %2").arg(op, written.error()));

    for (;;) {
        auto line = callSocket_.readLine(deadline);
        if (!line) {
            if (line.error() == QLatin1String(LineSocket::kTimedOut)) {
                callSocket_.close(); // a late reply must never answer a later call
                return R::failure(QStringLiteral("no reply from the simulator to \"%1\" within %2 ms")
                                      .arg(op)
                                      .arg(replyTimeout_.count()));
            }
            return R::failure(QStringLiteral("no reply from the simulator to \"%1\": %2").arg(op, line.error()));
        }
        const auto reply = decodeObject(line.value());
        if (!reply) {
            callSocket_.close();
            return R::failure(QStringLiteral("malformed reply from the simulator to \"%1\"").arg(op));
        }
        // Only this connection's own replies arrive here, one per request, in order.
        if (reply->value(QLatin1String(simproto::kId)).toInteger(-1) != id) continue;

        if (reply->value(QLatin1String(simproto::kOk)).toBool(false)) {
            const QJsonValue result = reply->value(QLatin1String(simproto::kResult));
            return R::success(result.isUndefined() ? QJsonValue() : result);
        }
        const QJsonValue error = reply->value(QLatin1String(simproto::kError));
        return R::failure(error.isString() && !error.toString().isEmpty()
                              ? error.toString()
                              : QStringLiteral("the simulator refused \"%1\"").arg(op));
    }
}

void SocketSimChannel::subscribe(const QStringList& events, EventHandler handler)
{
    subscription_.reset();
    if (handler) subscription_ = std::make_unique<Subscription>(socketPath_, events, std::move(handler));
}

} // namespace platform
