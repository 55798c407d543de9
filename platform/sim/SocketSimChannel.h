#pragma once

#include "platform/Scheduler.h"
#include "platform/sim/LineSocket.h"
#include "platform/sim/SimChannel.h"
#include "platform/sim/SimEventDispatch.h"
#include "platform/sim/SimWireRepeats.h"

#include <QtCore/QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace platform {

// The simulated Mac reached over ambrel-sim's socket (SimProtocol.h).
//
// Calls take a private connection from a small pool, opened on first use and again after a
// failure: callable from any thread, and calls from two threads (queues woken by one timer)
// never wait on each other's round trips. A reply that does not come within the timeout fails
// the call, and that connection is dropped so a late reply can never answer a later call. A
// kept connection found closed (the simulator went, and maybe another came) is given up for a
// fresh one once within the same call.
//
// Events come over a second connection, subscribed to every event and shared by all
// handlers (each gets only the events it asked for). The first subscribe() opens it and
// waits (at most the default reply timeout) until the simulator accepts, so every event
// after it returns is delivered; a reader thread of its own then hands events to the
// handlers on that thread. Given a scheduler that can watch descriptors (eventsOn), the
// main thread reads the connection instead and the handlers run there, which wakes one
// thread per event instead of two; the channel is then destroyed on the main thread. When
// the simulator is not there or goes away, the reader thread tries again every second until
// the channel is destroyed, and on reaching one again hands SimChannel::kReattachedEvent to
// every handler, on the thread that reads.
//
// With that scheduler callFromMain() works too: its requests go over one more connection, which the main thread
// reads as well, so a request from the main thread costs no thread a wait or a wake of its own.
class SocketSimChannel final : public SimChannel {
public:
    static constexpr std::chrono::milliseconds kDefaultReplyTimeout{2000};
    static constexpr std::chrono::milliseconds kResubscribeInterval{1000};
    // Beside the socket: the file a serving simulator holds an exclusive flock on.
    static constexpr const char* kLockName = "ambrel-sim.lock";

    // Told, on the thread that noticed, each time the simulator stops answering (nobody listens,
    // or a connection was closed under a call or the reader) and each time it answers again.
    // A slow or refusing simulator is still there. Must not call back into the channel.
    using LinkObserver = std::function<void(bool reachable)>;

    explicit SocketSimChannel(QString socketPath, std::chrono::milliseconds replyTimeout = kDefaultReplyTimeout,
                              LinkObserver observer = {}, Scheduler* eventsOn = nullptr);
    ~SocketSimChannel() override;
    SocketSimChannel(const SocketSimChannel&) = delete;
    SocketSimChannel& operator=(const SocketSimChannel&) = delete;

    // <runtimeFolder>/ambrel-sim.sock
    static QString socketPath(const QString& runtimeFolder);
    // True when a simulator of this user accepts connections at socketPath.
    static bool isServing(const QString& socketPath);
    // "no simulator is serving <runtime folder>"
    static QString notServingMessage(const QString& socketPath);

    const QString& socketPath() const { return socketPath_; }

    // Interface: SimChannel
    SimSubscription subscribe(const QStringList& events, EventHandler handler) override;
    bool canCallFromMain() const override;
    bool callFromMain(const QString& op, const QJsonObject& arguments, Answered answered) override;

protected:
    Result<QJsonValue, QString> send(const QString& op, const QJsonObject& arguments) override;
    Result<QJsonValue, QString> sendAllowing(std::chrono::milliseconds replyTimeout, const QString& op,
                                             const QJsonObject& arguments) override;

private:
    class Reader;
    class MainCalls;
    struct CallFailure {
        bool gone = false; // nobody listens, or the connection was closed
        QString message;
    };

    void noteReachable(bool reachable);
    // At most this many idle call connections are kept; more are closed after their call.
    static constexpr std::size_t kMaxIdleCallSockets = 4;

    // Connects a closed call connection (without blocking); the failure when nobody can be reached.
    std::optional<CallFailure> openCallSocket(LineSocket& socket) const;
    // One request and its reply on a call connection (opened first when closed); the inner result is the
    // simulator's answer.
    Result<Result<QJsonValue, QString>, CallFailure> exchange(LineSocket& socket, const QString& op,
                                                              const QJsonObject& arguments,
                                                              std::chrono::milliseconds replyTimeout);

    QString socketPath_;
    std::chrono::milliseconds replyTimeout_;
    LinkObserver observer_;
    std::atomic<bool> reachable_{true};

    // Held only to take or give back a connection, never across a call.
    std::mutex callPoolMutex_;
    std::vector<LineSocket> idleCallSockets_;
    std::atomic<qint64> nextId_{1};
    // The calls' requests and replies as last encoded and decoded.
    simwire::Repeats repeats_;

    // Where the events are read, when not on the reader's thread.
    Scheduler* const eventsOn_;
    // Before the reader, which delivers to it until the reader is gone.
    SimEventDispatch dispatch_;
    std::mutex readerMutex_;
    std::unique_ptr<Reader> reader_;
    // Made by the first callFromMain(); main thread only.
    std::unique_ptr<MainCalls> mainCalls_;
};

} // namespace platform
