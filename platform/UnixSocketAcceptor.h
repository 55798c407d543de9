#pragma once

#include "platform/Scheduler.h"

#include <QtCore/QObject>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>

class QSocketNotifier;

namespace platform {

// Whether the process at the other end of a connected Unix socket runs as this process's user. Any thread.
bool peerIsSameUser(qintptr socketDescriptor);

// Takes connections off a listening Unix stream socket for a server on the main thread, so that idle or many
// peers can neither use up the process's descriptors nor make it give up its listener:
// - at most maxConnections at a time; a newer one is closed at once;
// - only peers of this process's user (SO_PEERCRED);
// - a connection whose deadline passes (requestTimeout after it was accepted or restarted, unless held) is
//   handed to `expired`;
// - out of descriptors (EMFILE, ENFILE, ENOBUFS, ENOMEM), accepting pauses for acceptPause, or until one of our
//   connections is finished, rather than spinning on a connection that stays in the backlog.
// The listening descriptor stays the caller's: destroy this object before closing it. Main thread only; the
// handlers run inside its events and may call back into it.
class UnixSocketAcceptor final : public QObject {
public:
    struct Limits {
        std::size_t maxConnections = 4;
        Duration requestTimeout{5'000};
        Duration acceptPause{1'000};
    };
    enum class Refusal { tooManyConnections, foreignPeer, idle, outOfDescriptors };
    using ConnectionId = std::uint64_t;
    struct Handlers {
        // A connection of this user: the handler owns fd from now on and calls finished(id) once it closes it.
        std::function<void(ConnectionId id, int fd)> accepted;
        // The deadline of id passed: the handler closes it and calls finished(id).
        std::function<void(ConnectionId id)> expired;
        // What was turned away, for the owner's log; error is the errno of outOfDescriptors, else 0.
        std::function<void(Refusal why, int error)> refused;
    };

    UnixSocketAcceptor(int listenFd, Scheduler& scheduler, Limits limits, Handlers handlers, QObject* parent = nullptr);
    ~UnixSocketAcceptor() override;
    UnixSocketAcceptor(const UnixSocketAcceptor&) = delete;
    UnixSocketAcceptor& operator=(const UnixSocketAcceptor&) = delete;

    const Limits& limits() const { return limits_; }
    std::size_t connectionCount() const { return deadlines_.size(); }
    // The owner has closed id (or is about to): its slot is free. Unknown ids are ignored.
    void finished(ConnectionId id);
    // Starts id's deadline anew (a request was answered), or holds it while the server itself works on one.
    void restartDeadline(ConnectionId id);
    void holdDeadline(ConnectionId id);

private:
    void accept();
    void pause(int error);
    void resume();
    TimerHandle deadlineFor(ConnectionId id);

    int listenFd_;
    Scheduler& scheduler_;
    Limits limits_;
    Handlers handlers_;
    QSocketNotifier* notifier_;
    std::map<ConnectionId, TimerHandle> deadlines_;
    TimerHandle pause_;
};

} // namespace platform
