#pragma once

#include <QtCore/QString>

#include <cstdint>
#include <functional>

namespace platform {

// Name-only notices between the processes of one user: no payload, no reply, no buffering, so a post that no
// process observes at that moment is lost. Observer callbacks run on the centre's receive thread, never the
// caller's; a receiver that touches the GUI hops to the main thread itself.
class DarwinNotifyCenter {
public:
    using Token = std::uint64_t;
    using Callback = std::function<void()>;

    virtual ~DarwinNotifyCenter() = default;

    // Delivers name to every observer of it in every process, this one included; returns at once.
    virtual void post(const QString& name) = 0;
    // Calls callback for every later post of name until removeObserver(token).
    virtual Token addObserver(const QString& name, Callback callback) = 0;
    // After it returns, the token's callback is not running and is never called again.
    virtual void removeObserver(Token token) = 0;
};

} // namespace platform
