#include "platform/sim/SocketSimChannel.h"

#include "platform/sim/SimProtocol.h"
#include "platform/sim/SimWire.h"

#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

#include <algorithm>
#include <cerrno>
#include <deque>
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

// The simulator's answer in a reply line to op.
Result<QJsonValue, QString> answerIn(const QJsonObject& reply, const QString& op)
{
    using Reply = Result<QJsonValue, QString>;
    if (reply.value(QLatin1String(simproto::kOk)).toBool(false)) {
        const QJsonValue result = reply.value(QLatin1String(simproto::kResult));
        return Reply::success(result.isUndefined() ? QJsonValue() : result);
    }
    const QJsonValue error = reply.value(QLatin1String(simproto::kError));
    return Reply::failure(error.isString() && !error.toString().isEmpty()
                              ? error.toString()
                              : QStringLiteral("the simulator refused \"%1\"").arg(op));
}

} // namespace

// The event connection shared by every subscription. A thread of its own opens it (and again after a loss); then
// either that thread reads it, or, where the scheduler can watch a descriptor, the main thread does, and the thread
// sleeps until the main thread reports the connection lost. Stopping writes to a pipe the thread polls.
class SocketSimChannel::Reader {
public:
    Reader(SocketSimChannel& channel, Scheduler* mainThread) : channel_(channel), mainThread_(mainThread)
    {
        if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
            wake_[0] = wake_[1] = -1;
            return; // without a way to stop it, no thread is started; the subscriptions stay silent
        }
        if (mainThread_ && mainThread_->canWatchReadable() && ::pipe2(lost_, O_CLOEXEC | O_NONBLOCK) == 0)
            onMain_ = std::make_shared<MainSide>(*this);
        // The first attempt is made here, so that with a simulator serving, every event
        // after subscribe() returns is delivered.
        LineSocket first = open();
        thread_ = std::thread([this, socket = std::move(first)]() mutable { run(std::move(socket)); });
    }

    // On the main thread when it reads (where the scheduler's tasks run).
    ~Reader()
    {
        if (wake_[1] >= 0) {
            const char byte = 1;
            [[maybe_unused]] const ssize_t n = ::write(wake_[1], &byte, 1);
        }
        if (thread_.joinable()) thread_.join();
        // A hand-over still queued finds no main side and closes its socket.
        onMain_.reset();
        for (int fd : {wake_[0], wake_[1], lost_[0], lost_[1]}) {
            if (fd >= 0) ::close(fd);
        }
    }

    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

private:
    // The connection while the main thread reads it; lives and dies on the main thread.
    struct MainSide {
        explicit MainSide(Reader& owner) : reader(owner) {}
        Reader& reader;
        LineSocket socket;
        std::unique_ptr<Scheduler::ReadableWatch> watch;
    };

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
        // Whatever happened while no connection was open went unheard: a connection after the first is announced.
        bool reattached = false;
        for (;;) {
            if (socket.isOpen()) {
                if (!onMain_) {
                    if (reattached) channel_.dispatch_.deliver(QString::fromLatin1(kReattachedEvent), {});
                    deliver(socket);
                } else {
                    handOver(std::move(socket), reattached);
                    if (!awaitLoss()) return;
                }
            }
            // Wait for the next attempt; a stop request ends the wait at once.
            pollfd p{wake_[0], POLLIN, 0};
            const int ready = ::poll(&p, 1, static_cast<int>(kResubscribeInterval.count()));
            if (ready > 0 || (ready < 0 && errno != EINTR)) return;
            socket = open();
            reattached = true;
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
            deliverLine(line.value());
        }
    }

    void deliverLine(const QByteArray& line)
    {
        const auto object = decodeObject(line);
        if (!object) return; // a damaged line is skipped; the stream itself is still in step
        const QJsonValue event = object->value(QLatin1String(simproto::kEvent));
        // The local event is the channel's to give, never the wire's.
        if (!event.isString() || event.toString() == QLatin1String(kReattachedEvent)) return;
        QJsonObject fields = *object;
        fields.remove(QLatin1String(simproto::kEvent));
        channel_.dispatch_.deliver(event.toString(), fields);
    }

    // Gives the connection to the main thread, which announces a reattachment there and then reads what has arrived
    // each time more comes.
    void handOver(LineSocket socket, bool reattached)
    {
        auto moved = std::make_shared<LineSocket>(std::move(socket));
        mainThread_->post([weak = std::weak_ptr<MainSide>(onMain_), moved, reattached] {
            const auto side = weak.lock();
            if (!side) return;
            if (reattached) side->reader.channel_.dispatch_.deliver(QString::fromLatin1(kReattachedEvent), {});
            side->socket = std::move(*moved);
            side->watch = side->reader.mainThread_->watchReadable(side->socket.descriptor(),
                                                                  [raw = side.get()] { raw->reader.readOnMain(*raw); });
            if (!side->watch) return side->reader.lose(*side, false);
            // What came with the subscription's reply is already buffered.
            side->reader.readOnMain(*side);
        });
    }

    // Main thread: every whole line that has arrived, then back to the event loop.
    void readOnMain(MainSide& side)
    {
        while (side.socket.isOpen()) {
            auto line = side.socket.readLine(LineSocket::Clock::now());
            if (!line) {
                if (line.error().error != LineSocket::Error::timedOut) lose(side, meansGone(line.error().error));
                return;
            }
            deliverLine(line.value());
        }
    }

    // Main thread: the connection failed; the reader's thread opens another.
    void lose(MainSide& side, bool gone)
    {
        side.watch.reset();
        side.socket.close();
        if (gone) channel_.noteReachable(false);
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = ::write(lost_[1], &byte, 1);
    }

    // The reader's thread while the main thread reads: false once the reader is stopped.
    bool awaitLoss()
    {
        for (;;) {
            pollfd p[2] = {{wake_[0], POLLIN, 0}, {lost_[0], POLLIN, 0}};
            const int ready = ::poll(p, 2, -1);
            if (ready < 0 && errno == EINTR) continue;
            if (ready < 0 || (p[0].revents & (POLLIN | POLLHUP | POLLERR))) return false;
            char drained[16];
            while (::read(lost_[0], drained, sizeof drained) > 0) {
            }
            return true;
        }
    }

    SocketSimChannel& channel_;
    Scheduler* const mainThread_;
    int wake_[2] = {-1, -1};
    int lost_[2] = {-1, -1};
    std::shared_ptr<MainSide> onMain_;
    std::thread thread_;
};

// The connection of the main thread's requests. Each is written at once and its reply read when it comes, in the
// order sent. The connection is watched only while a reply is wanted: the replies nobody waits for are read with the
// next request or the next wanted reply, so they wake nothing. The first wanted reply's deadline closes the
// connection, so a late reply never answers a later request, and fails every request still waiting on it, as a lost
// connection does.
class SocketSimChannel::MainCalls {
public:
    MainCalls(SocketSimChannel& channel, Scheduler& main) : channel_(channel), main_(main) {}

    void call(const QString& op, const QJsonObject& arguments, Answered answered)
    {
        // Replies nobody waits for, read here so they never pile up (a wanted one is read as it comes).
        if (!watch_) readReplies();
        const qint64 id = channel_.nextId_.fetch_add(1);
        const QByteArray line = encodeRequest(id, op, arguments);
        // A kept connection may lead to a simulator that has gone (and been replaced) since: what waited on it has
        // failed, and this request earns one more try on a fresh connection.
        const bool reused = socket_.isOpen();
        std::optional<CallFailure> failed = send(line, op);
        if (failed && reused && failed->gone) failed = send(line, op);
        if (failed) {
            if (failed->gone) channel_.noteReachable(false);
            if (answered)
                main_.post([answered = std::move(answered), message = failed->message] {
                    answered(Result<QJsonValue, QString>::failure(message));
                });
            return;
        }
        pending_.push_back({id, op, std::move(answered), LineSocket::Clock::now() + channel_.replyTimeout_});
        follow();
    }

private:
    struct Pending {
        qint64 id = 0;
        QString op;
        Answered answered; // empty: nobody waits for the reply
        LineSocket::Clock::time_point deadline;
    };

    std::optional<CallFailure> send(const QByteArray& line, const QString& op)
    {
        if (auto unreachable = channel_.openCallSocket(socket_)) return unreachable;
        // Never a wait on the main thread: a simulator so far behind that the line does not fit in the socket's
        // buffer at once loses the connection, as one that does not answer in time does.
        if (auto written = socket_.writeLine(line, LineSocket::Clock::now()); !written) {
            const CallFailure failure{
                meansGone(written.error().error),
                QStringLiteral("cannot send \"%1\" to the simulator: %2").arg(op, written.error().message)};
            lose(failure.gone, noReply(written.error().message));
            return failure;
        }
        return std::nullopt;
    }

    // The first request whose reply someone waits for; null when none does.
    const Pending* firstWanted() const
    {
        const auto it = std::find_if(pending_.begin(), pending_.end(), [](const Pending& p) { return p.answered; });
        return it == pending_.end() ? nullptr : &*it;
    }

    // Watches the connection, and keeps the deadline, while a reply is wanted.
    void follow()
    {
        const Pending* wanted = firstWanted();
        if (!wanted || !socket_.isOpen()) {
            watch_.reset();
            deadline_.cancel();
            return;
        }
        if (!watch_) {
            watch_ = main_.watchReadable(socket_.descriptor(), [this] { readReplies(); });
            if (!watch_) {
                lose(false, [](const QString& op) {
                    return QStringLiteral("cannot watch the simulator's reply to \"%1\"").arg(op);
                });
                return;
            }
        }
        if (wanted->id == deadlineFor_ && deadline_.isActive()) return;
        deadlineFor_ = wanted->id;
        const auto left = std::chrono::ceil<Duration>(wanted->deadline - LineSocket::Clock::now());
        deadline_ = main_.schedule(std::max(left, Duration::zero()), [this] {
            lose(false, [timeout = channel_.replyTimeout_.count()](const QString& op) {
                return QStringLiteral("no reply from the simulator to \"%1\" within %2 ms").arg(op).arg(timeout);
            });
        });
    }

    // Every reply that has arrived, each to its request.
    void readReplies()
    {
        while (socket_.isOpen()) {
            auto line = socket_.readLine(LineSocket::Clock::now());
            if (!line) {
                if (line.error().error != LineSocket::Error::timedOut)
                    lose(meansGone(line.error().error), noReply(line.error().message));
                break;
            }
            const auto reply = decodeObject(line.value());
            if (!reply) {
                lose(false, [](const QString& op) {
                    return QStringLiteral("malformed reply from the simulator to \"%1\"").arg(op);
                });
                break;
            }
            // One reply per request, in order: an earlier request still listed was never answered.
            const qint64 id = reply->value(QLatin1String(simproto::kId)).toInteger(-1);
            const auto it =
                std::find_if(pending_.begin(), pending_.end(), [id](const Pending& p) { return p.id == id; });
            if (it == pending_.end()) continue;
            std::vector<Pending> unanswered(std::make_move_iterator(pending_.begin()), std::make_move_iterator(it));
            Pending answered = std::move(*it);
            pending_.erase(pending_.begin(), std::next(it));
            channel_.noteReachable(true);
            fail(unanswered,
                 [](const QString& op) { return QStringLiteral("the simulator skipped its reply to \"%1\"").arg(op); });
            if (answered.answered) answered.answered(answerIn(*reply, answered.op));
        }
        follow();
    }

    static std::function<QString(const QString&)> noReply(const QString& why)
    {
        return [why](const QString& op) {
            return QStringLiteral("no reply from the simulator to \"%1\": %2").arg(op, why);
        };
    }

    // Posted, as this may run inside a call().
    void fail(std::vector<Pending>& requests, const std::function<QString(const QString& op)>& message)
    {
        for (Pending& request : requests)
            if (request.answered)
                main_.post([answered = std::move(request.answered), failure = message(request.op)] {
                    answered(Result<QJsonValue, QString>::failure(failure));
                });
    }

    // Closes the connection and fails what waited on it, each with the message for its op.
    void lose(bool gone, const std::function<QString(const QString& op)>& message)
    {
        watch_.reset();
        socket_.close();
        deadline_.cancel();
        if (gone) channel_.noteReachable(false);
        std::vector<Pending> waiting(std::make_move_iterator(pending_.begin()),
                                     std::make_move_iterator(pending_.end()));
        pending_.clear();
        fail(waiting, message);
    }

    SocketSimChannel& channel_;
    Scheduler& main_;
    LineSocket socket_;
    std::unique_ptr<Scheduler::ReadableWatch> watch_;
    std::deque<Pending> pending_;
    TimerHandle deadline_;
    qint64 deadlineFor_ = 0;
};

SocketSimChannel::SocketSimChannel(QString socketPath, std::chrono::milliseconds replyTimeout, LinkObserver observer,
                                   Scheduler* eventsOn)
    : socketPath_(std::move(socketPath)), replyTimeout_(replyTimeout), observer_(std::move(observer)),
      eventsOn_(eventsOn)
{
}

SocketSimChannel::~SocketSimChannel()
{
    mainCalls_.reset();
    std::lock_guard lock(readerMutex_);
    reader_.reset();
}

bool SocketSimChannel::canCallFromMain() const
{
    return eventsOn_ && eventsOn_->canWatchReadable();
}

bool SocketSimChannel::callFromMain(const QString& op, const QJsonObject& arguments, Answered answered)
{
    if (!canCallFromMain()) return false;
    if (!mainCalls_) mainCalls_ = std::make_unique<MainCalls>(*this, *eventsOn_);
    mainCalls_->call(op, arguments, std::move(answered));
    return true;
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

std::optional<SocketSimChannel::CallFailure> SocketSimChannel::openCallSocket(LineSocket& socket) const
{
    if (socket.isOpen()) return std::nullopt;
    auto connected = LineSocket::connectTo(socketPath_);
    if (!connected) {
        const auto& failure = connected.error();
        if (failure.error == LineSocket::Error::nobodyListening)
            return CallFailure{true, notServingMessage(socketPath_)};
        return CallFailure{false, QStringLiteral("cannot reach the simulator: %1").arg(failure.message)};
    }
    socket = std::move(connected).value();
    return std::nullopt;
}

Result<Result<QJsonValue, QString>, SocketSimChannel::CallFailure>
SocketSimChannel::exchange(LineSocket& socket, const QString& op, const QJsonObject& arguments,
                           std::chrono::milliseconds replyTimeout)
{
    using Reply = Result<QJsonValue, QString>;
    using R = Result<Reply, CallFailure>;

    if (auto unreachable = openCallSocket(socket)) return R::failure(std::move(*unreachable));

    const qint64 id = nextId_.fetch_add(1);
    const auto deadline = LineSocket::Clock::now() + replyTimeout;
    if (auto written = socket.writeLine(repeats_.request(id, op, arguments), deadline); !written) {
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
        const auto reply = repeats_.reply(id, line.value());
        if (!reply) {
            socket.close();
            return R::failure({false, QStringLiteral("malformed reply from the simulator to \"%1\"").arg(op)});
        }
        // Only this connection's own replies arrive here, one per request, in order.
        if (!reply->answersRequest) continue;

        return R::success(answerIn(reply->object, op));
    }
}

SimSubscription SocketSimChannel::subscribe(const QStringList& events, EventHandler handler)
{
    SimSubscription subscription = dispatch_.add(events, std::move(handler));
    if (subscription.isActive()) {
        std::lock_guard lock(readerMutex_);
        if (!reader_) reader_ = std::make_unique<Reader>(*this, eventsOn_);
    }
    return subscription;
}

} // namespace platform
