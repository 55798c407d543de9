#pragma once

#include "platform/Result.h"
#include "platform/Scheduler.h"
#include "platform/Value.h"

#include <QtCore/QObject>

#include <chrono>
#include <cstdint>
#include <functional>

namespace platform {

enum class XpcError {
    connectionInvalid,     // could not connect, or the connection was invalidated
    connectionInterrupted, // an established connection dropped before the reply came
    timedOut,              // no reply within the call's timeout; a later reply is dropped
    malformedReply,        // the other side sent a frame we cannot read; the connection is dropped
    messageTooLarge,       // the call's frame would exceed kXpcMaxBodyBytes; nothing was sent
};

inline const char* xpcErrorName(XpcError error)
{
    switch (error) {
    case XpcError::connectionInvalid:
        return "connectionInvalid";
    case XpcError::connectionInterrupted:
        return "connectionInterrupted";
    case XpcError::timedOut:
        return "timedOut";
    case XpcError::malformedReply:
        return "malformedReply";
    case XpcError::messageTooLarge:
        return "messageTooLarge";
    }
    return "connectionInvalid";
}

using XpcReplyHandler = std::function<void(Result<Value::Array, XpcError>)>;

// A client connection to one named service (NSXPCConnection's stand-in). Main thread only.
// Every call's handler runs exactly once, on the main thread, never from inside call() itself.
// A dropped connection is not final: the next call connects again. invalidate() is final.
class XpcConnection : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~XpcConnection() override = default;

    // Sends one call (connecting first when needed); the handler gets the reply's values or an error.
    virtual void call(std::int32_t method, Value::Array arguments, XpcReplyHandler handler,
                      Duration timeout = std::chrono::seconds(5)) = 0;
    // Connects now instead of at the first call.
    virtual void resume() = 0;
    // Fails every pending call with connectionInvalid, closes the connection and emits invalidated once;
    // later calls fail with connectionInvalid.
    virtual void invalidate() = 0;

Q_SIGNALS:
    // An established connection dropped (the service exited or closed it); emitted once per drop,
    // after the pending calls' handlers.
    void interrupted();
    void invalidated();
};

} // namespace platform
