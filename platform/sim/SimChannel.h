#pragma once

#include "platform/MainThreadWaits.h"
#include "platform/Result.h"

#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <chrono>
#include <functional>
#include <utility>

namespace platform {

// Keeps one event handler of a SimChannel subscribed while it lives. Destroying or resetting
// it unsubscribes; once that returns, the handler is not running on another thread and never
// runs again, so whatever it captured may go. Move-only; callable from any thread, including
// from inside the handler itself.
class [[nodiscard]] SimSubscription {
public:
    SimSubscription() = default;
    // cancel runs once, on the first reset.
    explicit SimSubscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    SimSubscription(SimSubscription&& other) noexcept : cancel_(std::exchange(other.cancel_, {})) {}
    SimSubscription& operator=(SimSubscription&& other) noexcept
    {
        if (this != &other) {
            reset();
            cancel_ = std::exchange(other.cancel_, {});
        }
        return *this;
    }
    SimSubscription(const SimSubscription&) = delete;
    SimSubscription& operator=(const SimSubscription&) = delete;
    ~SimSubscription() { reset(); }

    void reset()
    {
        if (auto cancel = std::exchange(cancel_, {})) cancel();
    }
    bool isActive() const { return static_cast<bool>(cancel_); }

private:
    std::function<void()> cancel_;
};

// A connection to the simulated Mac: one request, one reply (see SimProtocol.h).
// Implemented over the daemon's socket, and in-process over a sim::Machine in tests.
class SimChannel {
public:
    using EventHandler = std::function<void(const QString& event, const QJsonObject& fields)>;

    // Not an event of the wire: handed to every handler, whatever it subscribed to, once the
    // channel reaches a simulator again after losing one. Events of the time between are lost,
    // so a handler re-reads what it follows.
    static constexpr const char* kReattachedEvent = "channel.reattached";

    virtual ~SimChannel() = default;

    // Sends op with its arguments and waits for the reply. Thread-safe, but never on the main thread once its loop
    // runs (see MainThreadWaits.h). Failure carries the daemon's error text or the transport's.
    Result<QJsonValue, QString> call(const QString& op, const QJsonObject& arguments = {})
    {
        mainthreadwaits::noteWaitingCall("SimChannel::call");
        return send(op, arguments);
    }
    // call() for an op the simulator may take long over (identifying the caller hashes its whole image): a transport
    // with a reply deadline waits up to replyTimeout for this one.
    Result<QJsonValue, QString> callAllowing(std::chrono::milliseconds replyTimeout, const QString& op,
                                             const QJsonObject& arguments = {})
    {
        mainthreadwaits::noteWaitingCall("SimChannel::callAllowing");
        return sendAllowing(replyTimeout, op, arguments);
    }

    // Sends op with its arguments and hands the reply (or the failure) to answered later on the main thread, never
    // from inside this call, with no thread waiting for it; requests sent this way are answered in the order sent.
    // False where the transport cannot: nothing is sent and answered is dropped, so call() from a queue instead. An
    // empty answered wants no reply: the transport may read it whenever it likes. answered must not destroy the
    // channel. Main thread only.
    using Answered = std::function<void(const Result<QJsonValue, QString>& reply)>;
    // Whether callFromMain() sends; the same for the channel's whole life. Any thread.
    virtual bool canCallFromMain() const { return false; }
    virtual bool callFromMain(const QString& op, const QJsonObject& arguments, Answered answered)
    {
        static_cast<void>(op);
        static_cast<void>(arguments);
        static_cast<void>(answered);
        return false;
    }

    // Adds a handler of the named events (an empty list: every event) and keeps it while the
    // token lives; any number of handlers may be subscribed, and adding one disturbs none of the
    // others. Handlers may run on any thread (backends hop to the main thread through the
    // scheduler), one event at a time per handler.
    virtual SimSubscription subscribe(const QStringList& events, EventHandler handler) = 0;

protected:
    // The transport of call() and callAllowing().
    virtual Result<QJsonValue, QString> send(const QString& op, const QJsonObject& arguments) = 0;
    virtual Result<QJsonValue, QString> sendAllowing(std::chrono::milliseconds replyTimeout, const QString& op,
                                                     const QJsonObject& arguments)
    {
        Q_UNUSED(replyTimeout);
        return send(op, arguments);
    }
};

} // namespace platform
