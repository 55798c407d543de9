#pragma once

#include "helper/protocol/AmbrelHelperProtocol.h"
#include "platform/Scheduler.h"
#include "platform/Value.h"
#include "platform/XpcConnection.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace charging {

// The charging service's side of the helper's XPC protocol: the one stored connection and the shared
// map of reply watchdogs. Every watched request is concluded exactly once, by whichever of reply, XPC
// error and 5 s time-out takes its watchdog out of the map first; the others then do nothing.
//
// Main thread only. Handlers never run inside the call that hands a request over, and never after the
// client is destroyed: every answer of the connection hops to the main thread through the scheduler and
// is dropped there once the client is gone.
class HelperClient : public QObject {
    Q_OBJECT

public:
    using ConnectionFactory = std::function<std::unique_ptr<platform::XpcConnection>()>;
    static constexpr platform::Duration kReplyWatchdog{5000};
    // What each call allows the connection itself: long enough never to compete with the watchdog, short
    // enough that a hung helper does not keep an unwatched request's handler alive for good.
    static constexpr platform::Duration kCallTimeout{60000};

    HelperClient(ConnectionFactory makeConnection, platform::Scheduler& scheduler, QObject* parent = nullptr);
    // Drops the connection and every pending watchdog; runs no handler.
    ~HelperClient() override;

    // May a connection be made now? (the service: helper running and no reinstall under way). Without a
    // gate a connection may always be made. A stored connection is kept whatever the gate says.
    void setConnectionGate(std::function<bool()> mayConnect);
    bool hasConnection() const;
    // The stored connection, or a new (resumed) one when the gate allows, else null.
    platform::XpcConnection* connection();
    // Invalidates and drops the stored connection; its calls in flight fail with connectionInvalid
    // (their handlers run later, as always). Emits nothing.
    void resetConnection();

    struct Failure {
        QString description; // the error's one-line description, as logged and shown
        QString context;     // the request's label, + " (reply timeout)" for the time-out
        bool timedOut = false;
        std::optional<platform::XpcError> error; // none for the time-out
    };
    using ReplyHandler = std::function<void(const platform::Value::Array& values)>;
    using FailureHandler = std::function<void(const Failure& failure)>;

    // The watched send: false when there is no connection (nothing else happens). Otherwise a 5 s watchdog
    // starts under a new request id, and exactly one of the handlers runs later, on the main thread:
    // onReply when the reply comes while the watchdog is pending; onFailure with the XPC error
    // ({description of the error, label}) or, at 5 s, {"No reply from helper within 5s",
    // label + " (reply timeout)", true}. A late reply after the timeout runs nothing.
    bool sendWatched(const QString& label, helperproto::Method method, platform::Value::Array arguments,
                     ReplyHandler onReply, FailureHandler onFailure);
    // Unwatched (probe, version check, light writes): no watchdog; false when there is no connection.
    // Exactly one of onReply and onError runs later; onError gets the XPC error.
    bool sendUnwatched(helperproto::Method method, platform::Value::Array arguments, ReplyHandler onReply,
                       std::function<void(platform::XpcError)> onError);

    // The shared watchdog map, also used by requests on a second connection (the reachability probe).
    // Starts a 5 s watchdog; at 5 s, when still pending, it is concluded and onTimeout runs.
    quint64 startReplyWatchdog(const QString& label, FailureHandler onTimeout);
    // True when the watchdog was pending; it is concluded now either way (its timer stopped).
    bool concludeWatchdog(quint64 requestId);
    std::size_t pendingWatchdogs() const;

Q_SIGNALS:
    // The stored connection was interrupted or invalidated by the other side and has been dropped (the
    // next request makes a new one): the service forgets its applied state. Posted, never emitted from
    // inside the connection's own signal.
    void connectionLost();

private:
    void onConnectionDropped(platform::XpcConnection* dropped);
    // Destroys a dropped connection later, outside any of its own call stacks.
    void disposeLater(std::unique_ptr<platform::XpcConnection> dropped);

    ConnectionFactory makeConnection_;
    platform::Scheduler& scheduler_;
    std::function<bool()> mayConnect_;
    std::unique_ptr<platform::XpcConnection> connection_;
    quint64 nextRequestId_ = 1;
    std::map<quint64, platform::TimerHandle> watchdogs_;
    // Held weakly by every task posted to the scheduler; gone with the client.
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

// The one-line description of an XPC error, as the failure record logs it.
QString describeXpcError(platform::XpcError error);

} // namespace charging
