/*
 * Exchanges newline-terminated lines over a Unix stream socket. The descriptor is non-blocking, so
 * reads and writes wait in poll() and check the caller's deadline as they loop. Bytes received
 * past a line stay in buffer_ for the next readLine(). A read that times out or is cancelled
 * leaves the connection usable, whereas a timed-out write or a fatal socket error closes it, after
 * which calls report notConnected.
 */
#include "platform/sim/LineSocket.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

LineSocket::Failure systemError(const char* what, int error, LineSocket::Error kind = LineSocket::Error::system)
{
    return {kind,
            QStringLiteral("%1: %2").arg(QString::fromLatin1(what), QString::fromLocal8Bit(std::strerror(error)))};
}

LineSocket::Failure failure(LineSocket::Error kind, const char* message)
{
    return {kind, QString::fromLatin1(message)};
}

// Milliseconds left until deadline for poll(): -1 waits forever, 0 when it has passed.
int pollTimeout(const LineSocket::Deadline& deadline)
{
    if (!deadline) return -1;
    // Rounded up so that 0.4 ms left waits 1 ms instead of spinning on zero timeouts.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - LineSocket::Clock::now()).count();
    if (left <= 0) return 0;
    // The cap keeps the value within an int; callers loop, so 90 s left becomes a wait of 60 s and
    // then another of 30 s.
    return left > 60'000 ? 60'000 : static_cast<int>(left);
}

bool passed(const LineSocket::Deadline& deadline)
{
    return deadline && LineSocket::Clock::now() >= *deadline;
}

} // namespace

LineSocket::~LineSocket()
{
    close();
}

LineSocket::LineSocket(LineSocket&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), buffer_(std::exchange(other.buffer_, {}))
{
}

LineSocket& LineSocket::operator=(LineSocket&& other) noexcept
{
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
        buffer_ = std::exchange(other.buffer_, {});
    }
    return *this;
}

void LineSocket::close()
{
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    // A leftover partial line must not run into what a later connection held by this object
    // receives.
    buffer_.clear();
}

std::size_t LineSocket::maxPathBytes()
{
    return sizeof(sockaddr_un::sun_path) - 1;
}

Result<LineSocket, LineSocket::Failure> LineSocket::connectTo(const QString& path)
{
    using R = Result<LineSocket, Failure>;
    const QByteArray encoded = path.toLocal8Bit();
    if (encoded.isEmpty() || static_cast<std::size_t>(encoded.size()) > maxPathBytes()) {
        return R::failure(
            {Error::refused,
             QStringLiteral("socket path is empty or longer than %1 bytes: %2").arg(maxPathBytes()).arg(path)});
    }

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return R::failure(systemError("socket", errno));
    // Owns the descriptor from here, so each failure return below closes it.
    LineSocket socket(fd);

    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, encoded.constData(), static_cast<std::size_t>(encoded.size()));
    // A Unix socket connects at once or fails (EAGAIN when the listener's backlog is full).
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int error = errno;
        return R::failure(systemError(
            "connect", error, error == ENOENT || error == ECONNREFUSED ? Error::nobodyListening : Error::system));
    }

    // The runtime folder is private, but a listener of another user must still never be trusted.
    ucred peer{};
    socklen_t length = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0)
        return R::failure(systemError("SO_PEERCRED", errno));
    if (peer.uid != ::geteuid())
        return R::failure({Error::refused,
                           QStringLiteral("the listener at %1 runs as another user (uid %2)").arg(path).arg(peer.uid)});
    return R::success(std::move(socket));
}

// The line must not contain a newline, or a reader that splits on them sees two lines.
Result<void, LineSocket::Failure> LineSocket::writeLine(const QByteArray& line, Deadline deadline)
{
    using R = Result<void, Failure>;
    if (fd_ < 0) return R::failure(failure(Error::notConnected, "not connected"));
    QByteArray data = line;
    data.append('\n');
    qsizetype offset = 0;
    while (offset < data.size()) {
        // MSG_NOSIGNAL turns a vanished peer into EPIPE instead of a SIGPIPE, which by default
        // would end the process.
        const ssize_t n =
            ::send(fd_, data.constData() + offset, static_cast<std::size_t>(data.size() - offset), MSG_NOSIGNAL);
        if (n > 0) {
            // A send may take only part: of 11 bytes it may accept 4, and the next pass offers the
            // remaining 7.
            offset += n;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (passed(deadline)) {
                // Part of the line may be out already, and a later line would be joined to it, so
                // the connection cannot be kept.
                close();
                return R::failure(failure(Error::timedOut, "timed out"));
            }
            pollfd p{fd_, POLLOUT, 0};
            ::poll(&p, 1, pollTimeout(deadline));
            continue;
        }
        const int error = errno;
        close();
        return R::failure(
            systemError("send", error, error == EPIPE || error == ECONNRESET ? Error::closed : Error::system));
    }
    return R::success();
}

Result<QByteArray, LineSocket::Failure> LineSocket::readLine(Deadline deadline, int wakeFd)
{
    using R = Result<QByteArray, Failure>;
    if (fd_ < 0) return R::failure(failure(Error::notConnected, "not connected"));
    // Starts at 0 as buffer_ may already hold a whole line, which is returned without polling,
    // even past the deadline.
    qsizetype scanned = 0;
    for (;;) {
        const qsizetype newline = buffer_.indexOf('\n', scanned);
        if (newline >= 0) {
            QByteArray out = buffer_.left(newline);
            buffer_.remove(0, newline + 1);
            return R::success(std::move(out));
        }
        // Bytes searched once are skipped on the next pass.
        scanned = buffer_.size();
        if (buffer_.size() > kMaxLineBytes) {
            close();
            return R::failure({Error::tooLong, QStringLiteral("a line longer than %1 bytes").arg(kMaxLineBytes)});
        }

        pollfd fds[2] = {{fd_, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        const int ready = ::poll(fds, wakeFd >= 0 ? 2 : 1, pollTimeout(deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) {
            const int error = errno;
            close();
            return R::failure(systemError("poll", error));
        }
        // Tested before the socket, so a wake-up wins over data that arrived with it. The wake
        // descriptor is not read here, so draining it is left to its owner.
        if (wakeFd >= 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)))
            return R::failure(failure(Error::cancelled, "cancelled"));
        if (ready == 0) {
            // A zero may come from the 60 s cap rather than the deadline.
            if (!passed(deadline)) continue;
            return R::failure(failure(Error::timedOut, "timed out"));
        }

        char chunk[64 * 1024];
        const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
        if (n > 0) {
            buffer_.append(chunk, static_cast<qsizetype>(n));
            continue;
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        // Zero bytes mean the peer ended its stream, which is no error and says nothing through
        // errno; otherwise errno is saved before close() can change it. An unterminated tail in
        // buffer_ is dropped.
        const int error = n == 0 ? 0 : errno;
        close();
        if (error == 0) return R::failure(failure(Error::closed, "the connection was closed"));
        return R::failure(systemError("recv", error, error == ECONNRESET ? Error::closed : Error::system));
    }
}

} // namespace platform
