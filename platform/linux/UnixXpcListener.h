#pragma once

#include "platform/RateLimitedLog.h"
#include "platform/Result.h"
#include "platform/Scheduler.h"
#include "platform/XpcListener.h"
#include "platform/XpcMessage.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include <sys/types.h>

class QSocketNotifier;

namespace platform {

class SerialQueue;

// XpcListener over a Unix domain socket, read with recvmsg so that every chunk of bytes comes with the
// kernel's account of the process that sent it: SO_PASSCRED credentials and, where the kernel has
// SO_PASSPIDFD, a pidfd that keeps the sender's pid from being reused while we look (else one is opened
// on the pid). Linux never joins the bytes of two senders in one read of a stream socket, so a process
// that inherits a connection is seen as itself, not as the one that connected.
//
// The connecting process is put to acceptPeer before a byte is read, and each chunk's sender before its
// bytes reach the frame decoder. A sender already accepted on this connection, still alive and running
// the same image, is not asked again: its /proc entry, held from its acceptance, is examined with one stat
// of its executable, so the check of each chunk needs no lookup of a path. A refused or unidentifiable sender closes
// its connection at once, with no reply. An executable whose digest is not cached is read on a worker thread while that
// connection's input waits, at most kMaxPendingChecks at once: a connection needing one more is closed.
// Accepted calls are answered one frame each, with the call's id; a malformed frame (or a reply sent to
// us) closes that connection. Log lines go out through a rate limit (kLogBurst at once, then one summary
// per kLogInterval).
//
// A socket made by listen() is removed when the listener ends, if the file at its path is still the one
// made; an adopted socket belongs to whoever handed it over (launchd) and is never removed.
// Main thread; the scheduler's thread.
class UnixXpcListener final : public QObject, public XpcListener {
    Q_OBJECT

public:
    static constexpr int kMaxPendingChecks = 4;
    static constexpr int kLogBurst = 5;
    static constexpr Duration kLogInterval{60000};

    UnixXpcListener(Handlers handlers, Scheduler& scheduler, QObject* parent = nullptr);
    ~UnixXpcListener() override;

    // Creates the socket at path with mode in an existing folder. A socket file nobody listens on is
    // replaced; anything else at path (a live listener, a regular file, a link) is an error.
    Result<void, QString> listen(const QString& path, mode_t mode = 0600);
    // Serves an already listening Unix stream socket handed over by the service launcher (--listen-fd),
    // and closes it when the listener ends.
    Result<void, QString> adopt(int fd);

    // Interface: XpcListener
    int liveConnections() const override { return live_; }

private:
    // A process as the kernel named it on a connection or a chunk of its bytes.
    using Sender = detail::ConnectedProcess;
    struct Connection;
    struct PendingCheck;

    Result<void, QString> serve(int fd);
    void acceptPending();
    void onReadable(std::uint64_t id);
    void onWritable(std::uint64_t id);
    // Each returns false when the connection was closed on the way.
    bool check(Connection& connection, const Sender& sender, QByteArrayView bytes);
    bool decide(Connection& connection, const Sender& sender, const XpcImageKey& image, const XpcPeer& peer,
                QByteArrayView bytes);
    bool deliver(Connection& connection, const XpcPeer& peer, QByteArrayView bytes);
    // The sender of a chunk is the one accepted last here, alive and running the image it was accepted with.
    static bool stillKnown(const Connection& connection, uid_t uid, pid_t pid);
    bool flush(Connection& connection);
    void checkFinished(std::uint64_t id, const std::shared_ptr<PendingCheck>& pending);
    void refuse(Connection& connection, const QString& line);
    void close(Connection& connection, const QString& why);
    void drop(std::uint64_t id);
    void log(const QString& line);

    Handlers handlers_;
    Scheduler& scheduler_;
    RateLimitedLog log_;
    int listenFd_ = -1;
    bool adopted_ = false;
    QString ownPath_; // the socket file listen() made, with its identity
    dev_t ownDevice_ = 0;
    ino_t ownInode_ = 0;
    QSocketNotifier* acceptNotifier_ = nullptr;
    TimerHandle acceptRetry_;
    std::map<std::uint64_t, std::unique_ptr<Connection>> connections_;
    std::uint64_t nextId_ = 1;
    int live_ = 0;
    int pendingChecks_ = 0;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    std::unique_ptr<SerialQueue> checks_;
    // One read's bytes, kept between reads: every chunk is decoded (or copied for a pending check) at once.
    std::vector<char> readBuffer_;
};

} // namespace platform
