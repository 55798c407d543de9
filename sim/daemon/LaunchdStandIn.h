#pragma once

#include "platform/Result.h"

#include <QtCore/QObject>
#include <QtCore/QProcess>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <map>
#include <optional>

class QSocketNotifier;

namespace sim {

// launchd's part for one on-demand daemon: while the daemon is enabled, the simulator owns the
// listening socket of its Mach service (0600) and, when a connection is waiting and no instance
// runs, starts the daemon with the listening socket inherited:
//   <program> --listen-fd N <extra arguments…>
// It stops watching while the instance runs (the instance accepts) and watches again once it has
// exited, so a later connection starts a new one. The instance's standard error is appended to
// a log file. Told to hold connections (a wedged daemon), it accepts each waiting connection and
// keeps it open, reading and discarding what the client sends, without starting anything: the
// client is connected and never answered. Main thread, with an event loop.
class LaunchdStandIn final : public QObject {
    Q_OBJECT
public:
    using LogSink = std::function<void(const QString&)>;

    struct Options {
        QString socketPath;
        QString program;
        QStringList arguments; // after --listen-fd N
        QString logPath;       // the instance's standard error, appended
        LogSink log;
    };

    explicit LaunchdStandIn(Options options, QObject* parent = nullptr);
    // Stops a running instance and removes the socket.
    ~LaunchdStandIn() override;

    // Enabled: listens (when not yet); disabled: stops the instance, closes and removes the socket.
    void setEnabled(bool enabled);
    // For the next start.
    void setArguments(QStringList arguments) { options_.arguments = std::move(arguments); }
    // For the next waiting connection: hold it open unanswered, or start the daemon for it.
    void setHoldsConnections(bool hold);
    // Stops a running instance and closes the held connections; the socket keeps listening, so the
    // client's next connection meets the daemon as it is set now.
    void restartJob();
    bool isListening() const { return listenFd_ >= 0; }
    std::optional<qint64> runningPid() const;
    int heldConnections() const { return static_cast<int>(held_.size()); }

Q_SIGNALS:
    void instanceStarted(qint64 pid);
    void instanceExited();

private:
    platform::Result<void, QString> listen();
    void closeSocket();
    void connectionWaiting();
    void refusePending();
    void holdPending();
    void releaseHeld();
    void stopInstance();
    void log(const QString& line) const;

    Options options_;
    int listenFd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    QProcess* instance_ = nullptr;
    bool holdsConnections_ = false;
    std::map<int, QSocketNotifier*> held_; // accepted descriptor → its read notifier
};

} // namespace sim
