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
        // Decides on the process that connects before anything is read from it, and on the sender of
        // each message before the message is decoded (the same sender, alive and running the same image,
        // is not asked again). A refusal closes the connection with no reply and one log line.
        std::function<bool(const XpcPeer&)> acceptPeer;
        // Optional: decides on a sender from its uid, pid and executable path alone (executableSha256 is
        // empty), before its image is digested, so a stranger costs no digest and cannot keep the app's
        // check waiting. A refusal closes the connection as acceptPeer's does.
        std::function<bool(const XpcPeer&)> prescreenPeer;
        // Returns a call's reply values; peer is the call's sender. Called for one message at a time
        // across all connections.
        std::function<Value::Array(const XpcPeer&, std::int32_t method, const Value::Array&)> handle;
        // The number of connections still open that had a sender accepted, after each change.
        std::function<void(int liveConnections)> connectionsChanged;
        // One line per refusal, malformed frame or failed write, rate-limited; already escaped.
        std::function<void(const QString&)> log;
    };

    virtual ~XpcListener() = default;

    // Accepted connections still open.
    virtual int liveConnections() const = 0;
};

} // namespace platform
