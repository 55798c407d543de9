#pragma once

#include "platform/sim/LineSocket.h"
#include "platform/sim/SimChannel.h"

#include <QtCore/QString>

#include <chrono>
#include <memory>
#include <mutex>

namespace platform {

// The simulated Mac reached over ambrel-sim's socket (SimProtocol.h).
//
// Calls share one private connection, opened on first use and again after a
// failure, guarded by a mutex: callable from any thread, one call in flight at
// a time. A reply that does not come within the timeout fails the call, and the
// connection is dropped so a late reply can never answer a later call.
//
// subscribe() opens a second connection and waits (at most the default reply
// timeout) until the simulator accepts the subscription, so every event after it
// returns is delivered; a reader thread of its own then hands events to the handler
// on that thread. When the simulator is not there or goes away, the reader tries
// again every second until the channel is destroyed.
class SocketSimChannel final : public SimChannel {
public:
    static constexpr std::chrono::milliseconds kDefaultReplyTimeout{2000};
    // Beside the socket: the file a serving simulator holds an exclusive flock on.
    static constexpr const char* kLockName = "ambrel-sim.lock";

    explicit SocketSimChannel(QString socketPath, std::chrono::milliseconds replyTimeout = kDefaultReplyTimeout);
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
    Result<QJsonValue, QString> call(const QString& op, const QJsonObject& arguments = {}) override;
    void subscribe(const QStringList& events, EventHandler handler) override;

private:
    class Subscription;

    QString socketPath_;
    std::chrono::milliseconds replyTimeout_;

    std::mutex callMutex_;
    LineSocket callSocket_;
    qint64 nextId_ = 1;

    std::unique_ptr<Subscription> subscription_;
};

} // namespace platform
