#pragma once

#include "platform/Result.h"
#include "platform/Scheduler.h"

#include <QtCore/QJsonObject>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class QLocalServer;
class QLocalSocket;

namespace sim {

class DaemonRegistry;
class MachineService;
struct RegisteringPeer;

// Serves one simulated Mac on <runtime folder>/ambrel-sim.sock (the protocol of
// platform/sim/SimProtocol.h) to any number of clients of this user.
//
// Requests are answered by the MachineService, one line at a time, in the order
// they arrive; "subscribe", "shutdown" and the daemon.* requests (answered by the
// DaemonRegistry, when there is one, with the requesting peer) are the server's own. The physics moves
// every tick interval by the time that passed on the scheduler. Lives on one
// thread with a Qt event loop (the sockets need it); the scheduler runs there too.
class SimServer final : public QObject {
    Q_OBJECT
public:
    using LogSink = std::function<void(const QString&)>;

    struct Options {
        QString runtimeFolder;
        // Stop this long after the last client has gone (or after start, when none comes).
        std::optional<platform::Duration> idleExit;
        // Zero: the physics moves only on "step".
        platform::Duration tickInterval{250};
        // Above 0: at a speed where one tickInterval would move the physics further than this many simulated
        // seconds, the ticks come more often (at most every kMinTickInterval), so that a fast machine still moves
        // in steps its clients can follow (a charge limit caught within a point, every sampling tick seen).
        double maxTickSimulatedSeconds = 0;
        // How many simulated seconds the ticks may move the machine's clock past the oldest acknowledgement of the
        // connections that gate it (SimProtocol.h "subscribe" with "gate"). Time a tick cannot use is dropped: the
        // clock slows down for its slowest follower and never jumps later to catch up.
        double clockLeadSeconds = 20;
        LogSink log;
        // The launch-daemon registry, and what the kernel says about the process behind a connected
        // socket (its executable and user): both or neither. Without them, daemon.* requests fail.
        // peerOf answers through done on the server's thread, at once or later (reading an executable
        // takes long); the connection's next requests wait for the answer, the other clients do not.
        DaemonRegistry* daemons = nullptr;
        using PeerDone = std::function<void(platform::Result<RegisteringPeer, QString>)>;
        std::function<void(int socketFd, PeerDone done)> peerOf;
    };

    // A request line longer than this closes its connection.
    static constexpr qsizetype kMaxRequestBytes = 1024 * 1024;
    // The shortest tick at a high speed (see Options::maxTickSimulatedSeconds).
    static constexpr platform::Duration kMinTickInterval{2};
    // A client that lets this much of its replies and events pile up unread is dropped.
    static constexpr qint64 kMaxUnsentBytes = 64 * 1024 * 1024;

    // service and scheduler outlive the server.
    SimServer(MachineService& service, platform::Scheduler& scheduler, Options options, QObject* parent = nullptr);
    ~SimServer() override;

    // Creates the runtime folder (0700), takes the folder's lock, removes a stale
    // socket file and listens. Fails when another simulator serves the folder.
    platform::Result<void, QString> start();

    QString socketPath() const { return socketPath_; }
    int clientCount() const { return static_cast<int>(clients_.size()); }

Q_SIGNALS:
    void clientCountChanged(int count);
    // After "shutdown" or the idle timeout; the server no longer listens.
    void stopped(const QString& reason);

private:
    struct Client {
        QByteArray buffer;
        bool subscribed = false;
        QSet<QString> events; // empty: every event
        bool closing = false;
        qint64 pid = 0;                   // the process behind the socket, as the kernel tells
        std::uint64_t serial = 0;         // tells a later client at a reused socket address from this one
        bool awaitingPeer = false;        // a registration waits for peerOf; later lines wait in buffer
        std::optional<qint64> clockAckMs; // set: the connection gates the clock, having run everything up to it
    };

    void acceptConnections();
    void readFrom(QLocalSocket* socket);
    void handleLine(QLocalSocket* socket, const QByteArray& line);
    std::optional<QJsonObject> handleDaemonRequest(QLocalSocket* socket, const QJsonValue& id, const QString& name,
                                                   const QJsonObject& arguments);
    void registerPeer(QLocalSocket* socket, const QJsonValue& id, const QString& plist);
    // clockMs: the machine's clock now, where a new gate starts.
    static bool subscribe(Client& client, const QJsonObject& arguments, qint64 clockMs, QString* error);
    QJsonObject acknowledgeClock(Client& client, const QJsonValue& id, const QJsonObject& arguments);
    // How far the ticks may move the clock now, in simulated seconds; none when no connection gates it.
    std::optional<double> clockHeadroom() const;
    // A reply (or any message to one client): written now, after every subscriber's buffered events.
    void send(QLocalSocket* socket, const QJsonObject& message);
    // One message to one client, handed to the kernel now or with QLocalSocket's next write.
    void write(QLocalSocket* socket, const QJsonObject& message, bool now);
    void broadcast(const QString& event, const QJsonObject& fields);
    void drop(QLocalSocket* socket, const QString& reason);
    void forget(QLocalSocket* socket);
    void armIdleTimer();
    void tick();
    // The next tick, after the interval that the speed now asks for.
    void armTick();
    void stop(const QString& reason);
    void log(const QString& line) const;

    MachineService& service_;
    platform::Scheduler& scheduler_;
    Options options_;
    QString socketPath_;
    int lockFd_ = -1;
    QLocalServer* server_ = nullptr;
    std::map<QLocalSocket*, Client> clients_;
    platform::TimerHandle tickTimer_;
    platform::TimerHandle idleTimer_;
    platform::Duration lastTick_{0};
    bool stopped_ = false;
    std::uint64_t nextSerial_ = 0;
    // Followed by answers that peerOf gives after the server may have gone.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace sim
