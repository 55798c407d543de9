#pragma once

#include "platform/Result.h"
#include "platform/Scheduler.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <array>
#include <chrono>
#include <map>
#include <optional>

#include "platform/UnixSocketAcceptor.h"

class QFileSystemWatcher;

namespace platform {
class UnixStreamSocket;
} // namespace platform
namespace foundation {
class LogManager;
} // namespace foundation

namespace app {

// One running application per home. The instance is whichever process holds an exclusive flock on
// "<runtime>/io.tarnwick.ambrel.app.lock"; the kernel drops it when that process ends, however it ends,
// so the decision never rests on how fast anyone answers. The holder listens on the local socket beside
// the lock; every later start hands it what it was started for (URLs to open, or a plain reopen) and exits.
// Only the lock holder ever removes or creates the socket file. Both ends check that the other runs as
// the same user. Main thread only.
class SingleInstance final : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kSocketName = "io.tarnwick.ambrel.app";
    static constexpr const char* kLockName = "io.tarnwick.ambrel.app.lock";
    // Longest request accepted; a peer that sends more is cut off.
    static constexpr qsizetype kMaxRequestBytes = 16 * 1024;
    static constexpr int kMaxURLs = 16;
    // How long a later start waits for the holder to answer: longer than an instance takes to start its
    // simulated Mac (Platform::kSimulatorStartTimeout), so a start racing a starting instance waits it out.
    static constexpr std::chrono::milliseconds kHandoverPatience{15'000};
    // The lock and socket files are watched (their folder and its parent); only while putting them back keeps
    // failing, or a folder cannot be watched, is the check also run this often.
    static constexpr platform::Duration kCheckInterval{3'000};
    // At most one line per kind of misuse in this window; the next line counts the ones left out.
    static constexpr platform::Duration kMisuseLogInterval{60'000};
    // The channel only carries a later start's hand-over, so a few connections at a time are plenty; beyond them
    // a connection is closed at once, and one that has not sent its whole request in kRequestTimeout is dropped,
    // so idle peers cannot use up the process's descriptors.
    static constexpr std::size_t kMaxConnections = 4;
    static constexpr platform::Duration kRequestTimeout{5'000};
    // Out of descriptors, accepting stops for this long (or until one of ours closes) rather than spinning on a
    // connection that stays in the backlog.
    static constexpr platform::Duration kAcceptPause{1'000};

    // What a later start asks of the running instance.
    struct Request {
        QStringList urls; // as written; empty: the user opened the application again
        bool operator==(const Request&) const = default;
    };

    enum class DecodeError { malformed, tooLong, tooManyURLs };

    // Why a hand-over did not happen. nobodyListening: no socket, a refused connection, or a peer that hung
    // up before answering; worth another try while the lock is held. failed: the other end is not ours or
    // answered wrongly; trying again will not help.
    struct HandoverFailure {
        enum class Kind { nobodyListening, failed };
        Kind kind = Kind::failed;
        QString reason;
    };

    enum class Role {
        instance,  // this process holds the lock
        handedOver // the holder confirmed the request; this process should end
    };

    // One line of JSON: {"urls": ["ambrel://widget/devices"]}.
    static QByteArray encode(const Request& request);
    // An object with an array of at most kMaxURLs texts under "urls"; anything else is an error.
    static platform::Result<Request, DecodeError> decode(const QByteArray& line);
    static QString socketPath(const QString& runtimeFolder);
    static QString lockPath(const QString& runtimeFolder);
    // Whether the process at the other end of a connected local socket runs as this process's user.
    static bool peerIsSameUser(qintptr socketDescriptor);

    // One attempt to hand request to whoever listens; blocks up to timeout for the answer.
    static platform::Result<void, HandoverFailure> forward(const QString& runtimeFolder, const Request& request,
                                                           std::chrono::milliseconds timeout);

    // log may be null (attach it later with setLog); it must stay valid while events are handled, and
    // scheduler must outlive this object.
    SingleInstance(QString runtimeFolder, platform::Scheduler& scheduler, foundation::LogManager* log = nullptr,
                   QObject* parent = nullptr);
    ~SingleInstance() override;

    void setLog(foundation::LogManager* log) { log_ = log; }

    // Decides, blocking for at most patience: takes the lock (the caller then listens) or hands request to
    // the holder. While the holder has not listened yet (it is starting, or relaunching and about to end) the
    // lock and the socket are tried again until one of them answers. Fails with a reason for the user when
    // the lock cannot be opened or the holder did not take the request in time; never removes its socket.
    platform::Result<Role, QString> claim(const Request& request,
                                          std::chrono::milliseconds patience = kHandoverPatience);

    // Takes the lock without waiting: true when this object holds it, false when another process (or another
    // SingleInstance) does. Creates the runtime folder, private to the user, when it is missing.
    platform::Result<bool, QString> tryLock();
    bool holdsLock() const { return lockFd_ >= 0; }
    // Lock holder only: replaces any socket file left behind and listens; then watches that the lock and
    // socket files stay in place, re-creating them (and the folder) when they vanish.
    platform::Result<void, QString> listen();
    // Stops listening and watching, keeping the lock: a relaunched instance waits for this process to end.
    void stopListening();
    bool isListening() const { return listenFd_ >= 0; }

Q_SIGNALS:
    void requestReceived(const SingleInstance::Request& request);

private:
    enum class Misuse { malformed, tooLong, tooManyURLs, foreignPeer, tooManyConnections, idle, outOfDescriptors };
    struct MisuseLog {
        std::optional<platform::Duration> lastLogged;
        int suppressed = 0;
    };

    // Puts the lock and socket files back when they were removed or replaced; run whenever the runtime folder
    // or its parent changes, and every kCheckInterval while that keeps failing.
    void checkFiles();
    // Watches the runtime folder and its parent; true when both are watched.
    bool watchFolders();
    // Runs the repeating check only while it is needed, so an idle instance does not wake.
    void updateCheckTimer(bool needed);
    void accepted(platform::UnixSocketAcceptor::ConnectionId id, int fd);
    void refused(platform::UnixSocketAcceptor::Refusal why, int error);
    void readFrom(platform::UnixStreamSocket* socket);
    // Forgets an accepted connection and closes it; safe to call more than once.
    void dropConnection(platform::UnixStreamSocket* socket);
    void closeListener();
    void recover(bool lockMoved);
    void reportMisuse(Misuse kind, const QString& message);
    void log(const QString& message) const;

    QString runtimeFolder_;
    platform::Scheduler& scheduler_;
    foundation::LogManager* log_;
    int lockFd_ = -1;
    int listenFd_ = -1;
    // The socket file this object bound, to tell it from one that replaced it.
    std::optional<std::pair<quint64, quint64>> socketFile_;
    // Takes the connections off the listener while it listens.
    platform::UnixSocketAcceptor* acceptor_ = nullptr;
    QFileSystemWatcher* watcher_ = nullptr;
    platform::TimerHandle checkTimer_;
    // Between listen() and stopListening(): the files are looked after.
    bool watching_ = false;
    // The accepted connections still being read or answered; the acceptor keeps each one's deadline.
    std::map<platform::UnixStreamSocket*, platform::UnixSocketAcceptor::ConnectionId> connections_;
    std::array<MisuseLog, 7> misuse_{};
    bool recoveryFailing_ = false;
};

} // namespace app
