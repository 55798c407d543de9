#pragma once

#include "platform/RateLimitedLog.h"
#include "platform/Scheduler.h"
#include "platform/UnixSocketAcceptor.h"
#include "widgets/host/WidgetHost.h"

#include <QtCore/QObject>

#include <map>
#include <memory>
#include <optional>

class QLocalSocket;

// The host's control socket: one JSON line per command, one JSON line back, from processes of the same user only.
// A line longer than kMaxControlLineBytes or one that does not parse gets an error reply; the connection stays.
// Only the holder of the lock beside the socket removes or creates the socket file, and it removes only the file it
// bound, so a host never takes the name of one that still serves. Main thread.
namespace widgethost {

class ControlServer final : public QObject {
    Q_OBJECT
public:
    // Commands come one at a time from the command line, so a few connections at once are plenty; beyond them a
    // connection is closed at once, and one that sends no whole command within kRequestTimeout of connecting or of
    // its last answer is dropped, so idle peers cannot use up the host's descriptors.
    static constexpr std::size_t kMaxConnections = 16;
    static constexpr platform::Duration kRequestTimeout{5'000};
    // Out of descriptors, accepting stops for this long (or until a connection closes).
    static constexpr platform::Duration kAcceptPause{1'000};

    // Serves <runtimeFolder>/kSocketName, locked by <runtimeFolder>/kLockName. log may be null.
    ControlServer(WidgetHost& host, platform::Scheduler& scheduler, const QString& runtimeFolder,
                  std::function<void(const QString&)> log);
    ~ControlServer() override;
    // False, with the reason logged, when the socket cannot be served (another host serves it).
    bool listen();

private:
    struct Connection {
        platform::UnixSocketAcceptor::ConnectionId id = 0;
        // Commands handed to the host and not answered yet; the deadline waits for them.
        int pending = 0;
    };

    void accepted(platform::UnixSocketAcceptor::ConnectionId id, int fd);
    void refused(platform::UnixSocketAcceptor::Refusal why, int error);
    void readFrom(QLocalSocket* socket);
    void answered(QLocalSocket* socket);
    // Forgets a connection and closes it; safe to call more than once.
    void drop(QLocalSocket* socket);
    void log(const QString& line) const;

    WidgetHost& host_;
    platform::Scheduler& scheduler_;
    QString path_;
    QString lockPath_;
    std::function<void(const QString&)> log_;
    platform::RateLimitedLog refusals_;
    int lockFd_ = -1;
    int listenFd_ = -1;
    // The socket file this server bound (device, inode), to tell it from one that replaced it.
    std::optional<std::pair<quint64, quint64>> socketFile_;
    std::unique_ptr<platform::UnixSocketAcceptor> acceptor_;
    std::map<QLocalSocket*, Connection> connections_;
};

} // namespace widgethost
