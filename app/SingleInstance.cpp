/*
 * Lets one process per runtime folder act as the running application and turns later starts into
 * short messages to it. claim() alternates between taking an flock on the lock file and forwarding
 * the request over a Unix socket until one of the two settles the matter. The winner calls
 * listen(), after which accepted sockets pass through readFrom() and decode() to the
 * requestReceived signal. While listening, checkFiles() compares the files on disk with the ones
 * held, and recover() rebuilds what has moved. listen() refuses to run without the lock, so
 * tryLock() or claim() has to succeed first.
 */
#include "app/SingleInstance.h"

#include "platform/UnixSocketListener.h"
#include "platform/UnixStreamSocket.h"

#include "foundation/LogManager.h"
#include "platform/LogEscaping.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QFileSystemWatcher>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QScopeGuard>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace foundation;

namespace app {

namespace {

// Both ends depend on this text: readFrom() writes it and forward() compares the complete reply
// with it, newline included. Changing it makes a new start fail against a running instance that
// still answers with the old text.
constexpr const char* kConfirmation = "ok\n";
// Between two tries of lock and socket while the holder has not listened yet; an inotify watch on the
// runtime folder ends the wait early when the socket file appears.
constexpr std::chrono::milliseconds kRetryInterval{50};
constexpr int kListenBacklog = 16;
// How much of a rejected request a log line quotes.
constexpr qsizetype kQuotedRequestLength = 120;

using FileId = std::pair<quint64, quint64>;

// Device and inode together tell one file from another that later takes its name. lstat() looks at
// a link itself, not at its target, and a missing file gives nullopt, which differs from the id of
// any file.
std::optional<FileId> fileIdOf(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
    return FileId{st.st_dev, st.st_ino};
}

// fstat() describes the open file even after its name was removed, which lets checkFiles() notice
// that the lock path no longer leads to the file we locked.
std::optional<FileId> fileIdOf(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0) return std::nullopt;
    return FileId{st.st_dev, st.st_ino};
}

// The runtime folder as the simulator's launcher leaves it: present, a real folder of ours, 0700.
platform::Result<void, QString> ensurePrivateFolder(const QString& folder)
{
    using R = platform::Result<void, QString>;
    // mkpath() also succeeds when the folder is already there, so the checks below have to cover
    // folders that somebody else made.
    if (!QDir().mkpath(folder)) return R::failure(QStringLiteral("cannot create %1").arg(folder));
    const QByteArray bytes = QFile::encodeName(folder);
    struct stat st {};
    // lstat() does not follow links, so a link to a folder fails S_ISDIR and is refused like a
    // plain file.
    if (::lstat(bytes.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return R::failure(QStringLiteral("%1 is not a folder").arg(folder));
    if (st.st_uid != ::geteuid()) return R::failure(QStringLiteral("%1 belongs to another user").arg(folder));
    // The mask takes in the setuid, setgid and sticky bits too: 0755 and 02700 are both set to
    // 0700, while an exact 0700 needs no chmod.
    if ((st.st_mode & 07777) != S_IRWXU && ::chmod(bytes.constData(), S_IRWXU) != 0)
        return R::failure(QStringLiteral("cannot make %1 private").arg(folder));
    return R::success();
}

QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

// JSON escapes line breaks inside strings and the compact form adds none, so the appended newline
// is the only one and marks the end of the request for readFrom(). No URLs gives {"urls":[]}, the
// plain reopen.
QByteArray SingleInstance::encode(const Request& request)
{
    QJsonArray urls;
    for (const QString& url : request.urls)
        urls.append(url);
    return QJsonDocument(QJsonObject{{QStringLiteral("urls"), urls}}).toJson(QJsonDocument::Compact) + '\n';
}

// The tests run from cheap to costly: length before parsing, number of URLs before their types.
// Exactly 16384 bytes and 16 URLs still pass; 17 entries give tooManyURLs even if some are not
// texts. Other keys in the object are ignored.
platform::Result<SingleInstance::Request, SingleInstance::DecodeError> SingleInstance::decode(const QByteArray& line)
{
    using R = platform::Result<Request, DecodeError>;
    if (line.size() > kMaxRequestBytes) return R::failure(DecodeError::tooLong);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line.trimmed(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return R::failure(DecodeError::malformed);
    // A missing key yields an undefined value, which isArray() turns down just like a value of the
    // wrong type.
    const QJsonValue urls = document.object().value(QStringLiteral("urls"));
    if (!urls.isArray()) return R::failure(DecodeError::malformed);
    if (urls.toArray().size() > kMaxURLs) return R::failure(DecodeError::tooManyURLs);
    Request request;
    for (const QJsonValue& item : urls.toArray()) {
        // One item that is not a text rejects the whole request, so the receiver never gets a
        // partial list.
        if (!item.isString()) return R::failure(DecodeError::malformed);
        request.urls.append(item.toString());
    }
    return R::success(std::move(request));
}

QString SingleInstance::socketPath(const QString& runtimeFolder)
{
    return QDir(runtimeFolder).filePath(QString::fromLatin1(kSocketName));
}

QString SingleInstance::lockPath(const QString& runtimeFolder)
{
    return QDir(runtimeFolder).filePath(QString::fromLatin1(kLockName));
}

bool SingleInstance::peerIsSameUser(qintptr socketDescriptor)
{
    return platform::peerIsSameUser(socketDescriptor);
}

// Connects, checks the peer, sends the line and reads the answer, all against one deadline. The
// kind chosen for each failure steers claim(): nobodyListening lets it try again, failed makes it
// give up.
platform::Result<void, SingleInstance::HandoverFailure>
SingleInstance::forward(const QString& runtimeFolder, const Request& request, std::chrono::milliseconds timeout)
{
    using Outcome = platform::Result<void, HandoverFailure>;
    using Kind = HandoverFailure::Kind;
    // Before there is an event loop: each step waits on the descriptor, for what is left of the timeout.
    const QDeadlineTimer deadline(timeout);
    // poll() takes a negative timeout as waiting for ever, so the value is kept at zero or above.
    const auto left = [&deadline] { return static_cast<int>(std::max<qint64>(deadline.remainingTime(), 0)); };
    // True means the descriptor has something to report, which includes a hang-up or an error; the
    // send() or read() that follows finds out which. A signal restarts the wait with the time then
    // left, so interruptions do not lengthen it.
    const auto waitFor = [&left](int fd, short events) {
        pollfd p{fd, events, 0};
        for (;;) {
            const int ready = ::poll(&p, 1, left());
            if (ready >= 0 || errno != EINTR) return ready > 0;
        }
    };

    auto connected = platform::UnixStreamSocket::connectDescriptor(socketPath(runtimeFolder));
    // A full backlog: the holder is busy accepting, so it is tried again while there is time.
    while (!connected && connected.error() == EAGAIN && left() > 0) {
        ::poll(nullptr, 0, std::min(left(), 5));
        connected = platform::UnixStreamSocket::connectDescriptor(socketPath(runtimeFolder));
    }
    if (!connected) {
        const int error = connected.error();
        // These three can pass while the holder starts up: no socket file yet, a file nobody
        // listens on, or a backlog that stayed full. Any other error, such as EACCES, counts as
        // failed and ends claim().
        const bool absent = error == ENOENT || error == ECONNREFUSED || error == EAGAIN;
        return Outcome::failure(
            {absent ? Kind::nobodyListening : Kind::failed, QStringLiteral("cannot connect to the running instance: ") +
                                                                QString::fromLocal8Bit(std::strerror(error))});
    }
    const int fd = connected.value();
    const auto closeSocket = qScopeGuard([fd] { ::close(fd); });
    // Whoever listens in our runtime folder must be us; never hand a URL to anyone else.
    if (!peerIsSameUser(fd))
        return Outcome::failure({Kind::failed, QStringLiteral("the running instance belongs to another user")});

    const QByteArray line = encode(request);
    qsizetype sent = 0;
    while (sent < line.size()) {
        // MSG_NOSIGNAL turns a peer that has closed into an EPIPE error; without it SIGPIPE would
        // by default end this process. send() may take only part of the line, so sent marks where
        // the next call goes on.
        const ssize_t n =
            ::send(fd, line.constData() + sent, static_cast<std::size_t>(line.size() - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitFor(fd, POLLOUT))
                return Outcome::failure(
                    {Kind::nobodyListening, QStringLiteral("the running instance did not read in time")});
        } else if (!(n < 0 && errno == EINTR)) {
            return Outcome::failure({Kind::nobodyListening, QStringLiteral("the running instance hung up")});
        }
    }

    QByteArray reply;
    // An answer may come in pieces: "o" followed by "k\n" is joined here. The size limit ends the
    // loop for a peer that keeps sending without a newline.
    while (!reply.contains('\n') && reply.size() < 16) {
        char chunk[16];
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n > 0) {
            // Adds just the bytes read, as chunk is not null-terminated.
            reply.append(chunk, n);
        } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            // End of file is tested before errno, which read() does not set in that case. A holder
            // that ended here has also released its lock, so the retry in claim() may win it.
            return Outcome::failure({Kind::nobodyListening, QStringLiteral("the running instance hung up")});
        } else if (errno != EINTR && !waitFor(fd, POLLIN)) {
            // The whole line has been sent by now, so silence counts as failed and claim() does
            // not send the same request again. An interrupted read is simply repeated without
            // waiting.
            return Outcome::failure({Kind::failed, QStringLiteral("the running instance did not answer in time")});
        }
    }
    if (reply != kConfirmation)
        return Outcome::failure({Kind::failed, QStringLiteral("the running instance answered ") +
                                                   platform::escapedForLog(QString::fromUtf8(reply.trimmed()))});
    return Outcome::success();
}

SingleInstance::SingleInstance(QString runtimeFolder, platform::Scheduler& scheduler, LogManager* log, QObject* parent)
    : QObject(parent), runtimeFolder_(std::move(runtimeFolder)), scheduler_(scheduler), log_(log)
{
}

SingleInstance::~SingleInstance()
{
    // The sockets are children, closed after these members are gone: their last signals must not reach us.
    for (const auto& entry : connections_)
        entry.first->disconnect(this);
    connections_.clear();
    // Has to come before the lock is released: the socket file is removed while no other start can
    // hold the lock and put its own there.
    stopListening();
    // Closing the descriptor releases the flock. The lock file itself stays on disk for the next
    // start to open.
    if (lockFd_ >= 0) ::close(lockFd_);
}

// Each round tries the lock before the socket, because a holder that ended frees the lock but can
// leave a dead socket file behind. Since the deadline is tested only after both tries, a patience
// of zero still gets one of each.
platform::Result<SingleInstance::Role, QString> SingleInstance::claim(const Request& request,
                                                                      std::chrono::milliseconds patience)
{
    using R = platform::Result<Role, QString>;
    // A blocking start-up decision, before there is an event loop: it paces itself on the monotonic clock.
    const auto deadline = std::chrono::steady_clock::now() + patience;
    // IN_NONBLOCK is what lets the draining loop below end. If inotify is not available the loop
    // still works, only with fixed pauses.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    const auto closeWatch = qScopeGuard([watch] {
        if (watch >= 0) ::close(watch);
    });
    for (;;) {
        const auto locked = tryLock();
        if (!locked) return R::failure(locked.error());
        if (locked.value()) return R::success(Role::instance);
        // Added after tryLock(), which creates the folder, and before forward(): a socket file
        // that appears just after a failed connect then leaves an event waiting, and the poll()
        // below returns at once. Repeating the call each round also covers a folder that was
        // replaced meanwhile.
        if (watch >= 0)
            ::inotify_add_watch(watch, QFile::encodeName(runtimeFolder_).constData(), IN_CREATE | IN_MOVED_TO);
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // At least 1 ms, so that a round begun right at the deadline does not pass a zero or
        // negative timeout.
        const auto forwarded = forward(runtimeFolder_, request, std::max(left, std::chrono::milliseconds(1)));
        if (forwarded) return R::success(Role::handedOver);
        if (forwarded.error().kind == HandoverFailure::Kind::failed)
            return R::failure(QStringLiteral("the running instance did not take the request: ") +
                              forwarded.error().reason);
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return R::failure(QStringLiteral("another instance holds %1 but did not take the request within %2 s (%3)")
                                  .arg(lockPath(runtimeFolder_))
                                  .arg(std::chrono::duration_cast<std::chrono::seconds>(patience).count())
                                  .arg(forwarded.error().reason));
        // With 20 ms left the pause is 20 ms, not 50. Rounding up keeps a rest of 0.4 ms from
        // becoming 0 and making the loop spin.
        const auto wait = std::min(std::chrono::ceil<std::chrono::milliseconds>(deadline - now), kRetryInterval);
        // Without a watch the descriptor count is 0 and poll() is a plain sleep.
        pollfd p{watch, POLLIN, 0};
        ::poll(&p, watch >= 0 ? 1 : 0, static_cast<int>(wait.count()));
        // Events left in the queue would make the next poll() return at once and turn the pauses
        // into a busy loop.
        char events[4096];
        while (watch >= 0 && ::read(watch, events, sizeof(events)) > 0) {
        }
    }
}

platform::Result<bool, QString> SingleInstance::tryLock()
{
    using R = platform::Result<bool, QString>;
    // A held lock is reported without looking at the disk, which is why recover() clears lockFd_
    // before it calls this.
    if (lockFd_ >= 0) return R::success(true);
    if (auto folder = ensurePrivateFolder(runtimeFolder_); !folder) return R::failure(folder.error());
    const QString path = lockPath(runtimeFolder_);
    // O_NOFOLLOW: a link planted in place of the lock must not make us create or lock another file.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
    if (fd < 0) return R::failure(QStringLiteral("cannot open %1: %2").arg(path, errnoText()));
    // flock conflicts between two open files even within one process, so two objects here exclude each other.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // close() may overwrite errno, so it is saved and put back before errnoText() reads it.
        // EWOULDBLOCK is an ordinary answer, somebody else has the lock, and not a failure.
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) return R::success(false);
        errno = error;
        return R::failure(QStringLiteral("cannot lock %1: %2").arg(path, errnoText()));
    }
    // The descriptor has to stay open for as long as the lock is wanted.
    lockFd_ = fd;
    return R::success(true);
}

platform::Result<void, QString> SingleInstance::listen()
{
    using R = platform::Result<void, QString>;
    if (listenFd_ >= 0) return R::success();
    if (lockFd_ < 0) return R::failure(QStringLiteral("another process holds ") + lockPath(runtimeFolder_));
    // Checked again although tryLock() did so, because recover() also comes here after the folder
    // was removed.
    if (auto folder = ensurePrivateFolder(runtimeFolder_); !folder) return R::failure(folder.error());

    const QString path = socketPath(runtimeFolder_);
    // We hold the lock, so a file at the path is a leftover of an instance that has ended.
    auto listening = platform::listenOnUnixSocket(path, kListenBacklog, platform::StaleSocketFile::removeAnything);
    if (!listening) return R::failure(listening.error());
    const int fd = listening.value();
    listenFd_ = fd;
    // Taken right after binding, so checkFiles() and closeListener() compare against this very
    // file.
    socketFile_ = fileIdOf(path);
    acceptor_ = new platform::UnixSocketAcceptor(fd, scheduler_, {kMaxConnections, kRequestTimeout, kAcceptPause},
                                                 {[this](auto id, int accepted) { this->accepted(id, accepted); },
                                                  [this](auto id) {
                                                      // dropConnection() erases the entry from the map
                                                      // this loop walks, so the loop has to be left at
                                                      // once and not continue.
                                                      for (const auto& [socket, connection] : connections_)
                                                          if (connection == id) return dropConnection(socket);
                                                  },
                                                  [this](auto why, int error) { refused(why, error); }},
                                                 this);

    // Set before updateCheckTimer(), which cancels the timer while watching_ is false.
    watching_ = true;
    updateCheckTimer(!watchFolders());
    return R::success();
}

bool SingleInstance::watchFolders()
{
    if (!watcher_) {
        watcher_ = new QFileSystemWatcher(this);
        connect(watcher_, &QFileSystemWatcher::directoryChanged, this, &SingleInstance::checkFiles);
    }
    // The folder itself may be new, and a removed folder drops out of the watcher; the parent sees the folder
    // itself go or be replaced.
    const QString folder = QDir(runtimeFolder_).absolutePath();
    bool watched = true;
    // For a runtime folder /a/b/run the second path is /a/b. Paths still in the watcher are
    // skipped, so repeated calls add back only what was lost.
    for (const QString& path : {folder, QFileInfo(folder).path()}) {
        if (watcher_->directories().contains(path)) continue;
        // A file standing where the folder belongs is not watched; once it is a folder again, watch that.
        if (watcher_->files().contains(path)) watcher_->removePath(path);
        // addPath() stands before watched in the chain, so a failure for the folder does not keep
        // the parent from being watched.
        watched = QFileInfo(path).isDir() && watcher_->addPath(path) && watched;
    }
    return watched;
}

// A timer that already runs is left alone; restarting it at each call would push the next check
// further away.
void SingleInstance::updateCheckTimer(bool needed)
{
    if (!needed || !watching_)
        checkTimer_.cancel();
    else if (!checkTimer_.isActive())
        checkTimer_ = scheduler_.scheduleRepeating(kCheckInterval, [this] { checkFiles(); });
}

// Accepted connections are not dropped here and can still deliver their request; dropConnection()
// therefore allows for a missing acceptor. Clearing watching_ makes a later checkFiles() return
// without putting the files back.
void SingleInstance::stopListening()
{
    watching_ = false;
    checkTimer_.cancel();
    if (watcher_) {
        // This may run inside the watcher's own signal.
        watcher_->disconnect(this);
        watcher_->deleteLater();
        watcher_ = nullptr;
    }
    closeListener();
}

void SingleInstance::closeListener()
{
    if (listenFd_ < 0) return;
    // Goes before the descriptor is closed, so the acceptor never works on a number the system may
    // already have given to another file.
    delete acceptor_;
    acceptor_ = nullptr;
    ::close(listenFd_);
    listenFd_ = -1;
    // Remove the socket file only while it is still the one we bound; anything else there is not ours.
    const QString path = socketPath(runtimeFolder_);
    // socketFile_ is tested by itself because two empty optionals compare equal.
    if (socketFile_ && fileIdOf(path) == socketFile_) ::unlink(QFile::encodeName(path).constData());
    socketFile_.reset();
}

void SingleInstance::checkFiles()
{
    // Only an instance that listens (or lost its socket and is trying to listen again) watches its files.
    if (lockFd_ < 0 || !watching_) return;
    // A lock file that is gone gives nullopt, which differs from the id of our open one, so
    // removal and replacement are both noticed.
    const bool lockMoved = fileIdOf(lockPath(runtimeFolder_)) != fileIdOf(lockFd_);
    // A closed listener counts as moved by itself: after a failed recovery socketFile_ is empty,
    // and a missing socket file would otherwise look unchanged.
    const bool socketMoved = listenFd_ < 0 || fileIdOf(socketPath(runtimeFolder_)) != socketFile_;
    if (lockMoved || socketMoved) recover(lockMoved);
    if (!watching_) return; // stood down for another instance
    // Recovery may have made a new folder, which the watcher does not know yet.
    const bool watched = watchFolders();
    updateCheckTimer(recoveryFailing_ || !watched);
}

// Settles the lock first and the socket second, since only the lock holder may replace the socket
// file.
void SingleInstance::recover(bool lockMoved)
{
    if (lockMoved) {
        // Our lock is on a file no later start can find; take one where they look.
        const int stale = lockFd_;
        // Cleared so that tryLock() really opens the path. The old descriptor is closed only after
        // tryLock() gives an answer; on an error it is put back, so listen() still finds a lock
        // held.
        lockFd_ = -1;
        const auto locked = tryLock();
        if (!locked) {
            lockFd_ = stale;
            if (!recoveryFailing_)
                log(QStringLiteral("⚠️ Single instance: cannot take the lock again (") +
                    platform::escapedForLog(locked.error()) + QStringLiteral("); trying again"));
            // Keeps the check timer running through checkFiles(), and limits the log to the first
            // failure in a row.
            recoveryFailing_ = true;
            return;
        }
        ::close(stale);
        // Another start has already locked the new file. lockFd_ is -1 by now, so this object
        // holds no lock and must stop listening too.
        if (!locked.value()) {
            stopListening();
            log(QStringLiteral("⚠️ Single instance: another instance took over %1; later starts reach that one")
                    .arg(platform::escapedForLog(runtimeFolder_)));
            return;
        }
    }
    // listen() returns early while listenFd_ is set, so the old listener has to be closed for a
    // new socket to be bound.
    closeListener();
    // On failure the repeating check runs and tries again.
    if (auto listening = listen(); !listening) {
        if (!recoveryFailing_)
            log(QStringLiteral("⚠️ Single instance: cannot listen again (") +
                platform::escapedForLog(listening.error()) + QStringLiteral("); trying again"));
        recoveryFailing_ = true;
        return;
    }
    recoveryFailing_ = false;
    log(QStringLiteral("🔁 Single instance: %1 was removed; listening there again")
            .arg(platform::escapedForLog(lockMoved ? runtimeFolder_ : socketPath(runtimeFolder_))));
}

// The acceptor's id is kept beside the socket so that dropConnection() can report the connection
// as finished.
void SingleInstance::accepted(platform::UnixSocketAcceptor::ConnectionId id, int fd)
{
    auto* socket = new platform::UnixStreamSocket(this);
    socket->adopt(fd);
    connections_.emplace(socket, id);
    connect(socket, &platform::UnixStreamSocket::disconnected, this, [this, socket] { dropConnection(socket); });
    connect(socket, &platform::UnixStreamSocket::readyRead, this, [this, socket] { readFrom(socket); });
}

// Each reason maps to its own Misuse kind, so a flood of one does not silence the others in the
// log. error is used only for outOfDescriptors.
void SingleInstance::refused(platform::UnixSocketAcceptor::Refusal why, int error)
{
    using Refusal = platform::UnixSocketAcceptor::Refusal;
    switch (why) {
    case Refusal::tooManyConnections:
        return reportMisuse(Misuse::tooManyConnections,
                            QStringLiteral("more than %1 connections at once, closed the newest").arg(kMaxConnections));
    case Refusal::foreignPeer:
        return reportMisuse(Misuse::foreignPeer, QStringLiteral("refused a connection from another user"));
    case Refusal::idle:
        return reportMisuse(Misuse::idle,
                            QStringLiteral("dropped a connection that sent no request within %1 s")
                                .arg(std::chrono::duration_cast<std::chrono::seconds>(kRequestTimeout).count()));
    case Refusal::outOfDescriptors:
        return reportMisuse(Misuse::outOfDescriptors,
                            QStringLiteral("cannot accept a connection (%1); pausing for %2 ms")
                                .arg(QString::fromLocal8Bit(std::strerror(error)))
                                .arg(kAcceptPause.count()));
    }
}

void SingleInstance::dropConnection(platform::UnixStreamSocket* socket)
{
    const auto it = connections_.find(socket);
    if (it == connections_.end()) return;
    const auto id = it->second;
    // Erased before abort(): should closing the socket lead back here, the lookup above finds
    // nothing and returns.
    connections_.erase(it);
    socket->disconnect(this);
    socket->abort();
    // Deferred because this can run inside one of the socket's own signals.
    socket->deleteLater();
    if (acceptor_) acceptor_->finished(id);
}

// Collects bytes in a property of the socket until a newline arrives: {"urls": in one call and []}
// with the newline in the next form one request. Bytes after the first newline are ignored.
void SingleInstance::readFrom(platform::UnixStreamSocket* socket)
{
    QByteArray buffer = socket->property("ambrelBuffer").toByteArray() + socket->readAll();
    const qsizetype end = buffer.indexOf('\n');
    // 16384 bytes without a newline still wait for more; one byte further the buffer goes to
    // decode() as it is, which answers tooLong.
    if (end < 0 && buffer.size() <= kMaxRequestBytes) {
        socket->setProperty("ambrelBuffer", buffer);
        return;
    }
    socket->setProperty("ambrelBuffer", QByteArray());
    const QByteArray line = end < 0 ? buffer : buffer.left(end);
    const auto request = decode(line);
    if (!request) {
        // Four bytes a character at most, so the cut falls in the escaper and shows as "…".
        const QString quoted =
            platform::escapedForLog(QString::fromUtf8(line.left(4 * kQuotedRequestLength)), kQuotedRequestLength);
        switch (request.error()) {
        case DecodeError::tooLong:
            reportMisuse(Misuse::tooLong,
                         QStringLiteral("request longer than %1 bytes, connection closed: ").arg(kMaxRequestBytes) +
                             quoted);
            break;
        case DecodeError::tooManyURLs:
            reportMisuse(Misuse::tooManyURLs,
                         QStringLiteral("request with more than %1 URLs ignored: ").arg(kMaxURLs) + quoted);
            break;
        case DecodeError::malformed:
            reportMisuse(Misuse::malformed, QStringLiteral("malformed request ignored: ") + quoted);
            break;
        }
        // Closed without an answer, which forward() at the other end sees as a hang-up.
        dropConnection(socket);
        return;
    }
    // Written before the signal is emitted, so the answer does not depend on how long the
    // receivers take. The entry in connections_ goes when the socket reports disconnected.
    socket->write(kConfirmation);
    socket->disconnectFromPeer();
    Q_EMIT requestReceived(request.value());
}

// The first message of a kind is logged at once. If more follow after 10 s and 30 s they are only
// counted, and one after 70 s is logged with "(2 more like it not logged)" and opens a new window.
// kind is the index into misuse_, so a new kind needs a larger array.
void SingleInstance::reportMisuse(Misuse kind, const QString& message)
{
    if (message.isEmpty()) return;
    MisuseLog& entry = misuse_[static_cast<std::size_t>(kind)];
    const platform::Duration now = scheduler_.elapsed();
    if (entry.lastLogged && now - *entry.lastLogged < kMisuseLogInterval) {
        ++entry.suppressed;
        return;
    }
    QString line = QStringLiteral("⚠️ Single instance: ") + message;
    if (entry.suppressed > 0) line += QStringLiteral(" (%1 more like it not logged)").arg(entry.suppressed);
    entry = MisuseLog{now, 0};
    log(line);
}

void SingleInstance::log(const QString& message) const
{
    if (log_) log_->log(message);
}

} // namespace app
