#include "platform/UnixStreamSocket.h"

#include "platform/FileDescriptor.h"

#include <QtCore/QFile>
#include <QtCore/QSocketNotifier>
#include <QtCore/QTimer>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

// A listener whose backlog is full is tried again this often, this many times (a second in all), as a listener that
// is busy accepting soon takes the connection.
constexpr int kConnectRetryMilliseconds = 10;
constexpr int kConnectTries = 100;
// What one readiness reads at most, so a peer that never stops sending cannot hold the event loop.
constexpr qsizetype kReadPerWake = 64 * 1024;

} // namespace

Result<int, int> UnixStreamSocket::connectDescriptor(const QString& path)
{
    using R = Result<int, int>;
    const QByteArray encoded = QFile::encodeName(path);
    sockaddr_un address{};
    if (encoded.isEmpty() || static_cast<std::size_t>(encoded.size()) >= sizeof address.sun_path)
        return R::failure(ENAMETOOLONG);
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, encoded.constData(), static_cast<std::size_t>(encoded.size()));
    FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (fd.get() < 0) return R::failure(errno);
    // A Unix socket connects at once or fails; EAGAIN when the listener's backlog is full.
    if (retryOnInterrupt(
            [&] { return ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address); }) != 0)
        return R::failure(errno);
    return R::success(fd.release());
}

UnixStreamSocket::UnixStreamSocket(QObject* parent) : QObject(parent) {}

UnixStreamSocket::~UnixStreamSocket()
{
    closeDescriptor();
}

void UnixStreamSocket::connectTo(const QString& path)
{
    abort();
    path_ = path;
    connectTries_ = 0;
    state_ = State::connecting;
    tryConnect();
}

void UnixStreamSocket::tryConnect()
{
    auto made = connectDescriptor(path_);
    if (!made && made.error() == EAGAIN && ++connectTries_ < kConnectTries) {
        QTimer::singleShot(kConnectRetryMilliseconds, this, [this, generation = *generation_] {
            if (generation == *generation_ && state_ == State::connecting) tryConnect();
        });
        return;
    }
    if (!made) return failLater();
    fd_ = made.value();
    // Told from the event loop, as every other outcome is.
    QMetaObject::invokeMethod(
        this,
        [this, generation = *generation_] {
            if (generation == *generation_ && state_ == State::connecting) becomeConnected();
        },
        Qt::QueuedConnection);
}

void UnixStreamSocket::adopt(int fd)
{
    abort();
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0 && !(flags & O_NONBLOCK)) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    fd_ = fd;
    becomeConnected();
}

void UnixStreamSocket::becomeConnected()
{
    state_ = State::connected;
    readNotifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(readNotifier_, &QSocketNotifier::activated, this, &UnixStreamSocket::onReadable);
    writeNotifier_ = new QSocketNotifier(fd_, QSocketNotifier::Write, this);
    writeNotifier_->setEnabled(false);
    connect(writeNotifier_, &QSocketNotifier::activated, this, &UnixStreamSocket::onWritable);
    // An adopted socket is connected from the start: only a socket that connected tells so.
    if (!path_.isEmpty()) Q_EMIT connected();
}

void UnixStreamSocket::write(const QByteArray& bytes)
{
    if (state_ != State::connected || closeWhenSent_ || bytes.isEmpty()) return;
    output_.append(bytes);
    flush();
}

QByteArray UnixStreamSocket::readAll()
{
    return std::exchange(input_, QByteArray());
}

void UnixStreamSocket::disconnectFromPeer()
{
    if (state_ != State::connected) return abort();
    closeWhenSent_ = true;
    if (bytesToWrite() == 0) failLater();
}

void UnixStreamSocket::abort()
{
    ++*generation_;
    closeDescriptor();
    path_.clear();
    input_.clear();
    output_.clear();
    written_ = 0;
    closeWhenSent_ = false;
}

void UnixStreamSocket::onReadable()
{
    const int generation = *generation_;
    char chunk[16 * 1024];
    qsizetype got = 0;
    bool ended = false;
    while (got < kReadPerWake) {
        const ssize_t n = ::read(fd_, chunk, sizeof chunk);
        if (n > 0) {
            input_.append(chunk, n);
            got += n;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // EAGAIN: all read for now. Zero, or ECONNRESET and the like: the peer is gone.
        ended = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        break;
    }
    if (got > 0) Q_EMIT readyRead();
    // The owner may have closed or reused the socket in its handler.
    if (generation != *generation_ || !ended) return;
    closeDescriptor();
    Q_EMIT disconnected();
}

void UnixStreamSocket::onWritable()
{
    flush();
}

void UnixStreamSocket::flush()
{
    while (written_ < output_.size()) {
        const ssize_t n = ::send(fd_, output_.constData() + written_,
                                 static_cast<std::size_t>(output_.size() - written_), MSG_NOSIGNAL);
        if (n > 0) {
            written_ += n;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            writeNotifier_->setEnabled(true);
            return;
        }
        return failLater();
    }
    output_.clear();
    written_ = 0;
    writeNotifier_->setEnabled(false);
    if (closeWhenSent_) failLater();
}

void UnixStreamSocket::failLater()
{
    const int generation = ++*generation_;
    closeDescriptor();
    QMetaObject::invokeMethod(
        this,
        [this, generation] {
            if (generation == *generation_) Q_EMIT disconnected();
        },
        Qt::QueuedConnection);
}

void UnixStreamSocket::closeDescriptor()
{
    state_ = State::unconnected;
    // Inside a notifier's own activation: it goes once that has returned.
    for (QSocketNotifier** notifier : {&readNotifier_, &writeNotifier_}) {
        if (!*notifier) continue;
        (*notifier)->setEnabled(false);
        (*notifier)->deleteLater();
        *notifier = nullptr;
    }
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

} // namespace platform
