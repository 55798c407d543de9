#pragma once

#include "platform/Value.h"
#include "platform/XpcPeer.h"

#include <QtCore/QString>

#include <cstdint>
#include <functional>

namespace platform {

// The service side of the XPC stand-in (NSXPCListener's). Runs on the main thread.
class XpcListener {
public:
    struct Handlers {
        // Decides before anything is read from a connection; a refused connection is closed with no
        // reply and one log line.
        std::function<bool(const XpcPeer&)> acceptPeer;
        // Returns a call's reply values. Called for one message at a time across all connections.
        std::function<Value::Array(const XpcPeer&, std::int32_t method, const Value::Array&)> handle;
        // The number of accepted connections still open, after each change.
        std::function<void(int liveConnections)> connectionsChanged;
        // One line per refusal, malformed frame or failed write; already escaped.
        std::function<void(const QString&)> log;
    };

    virtual ~XpcListener() = default;

    // Accepted connections still open.
    virtual int liveConnections() const = 0;
};

} // namespace platform
