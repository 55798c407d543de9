#pragma once

#include "platform/Result.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <chrono>
#include <optional>

namespace platform {

// The client end of a Unix stream socket carrying newline-delimited lines.
// Plain POSIX, so it can be used from any thread without an event loop; one
// thread at a time per object. Never raises SIGPIPE.
class LineSocket {
public:
    using Clock = std::chrono::steady_clock;
    using Deadline = std::optional<Clock::time_point>; // none: wait for as long as it takes

    // Longest line accepted from the peer: a longer one fails the read and closes the socket.
    static constexpr qsizetype kMaxLineBytes = 16 * 1024 * 1024;

    LineSocket() = default;
    ~LineSocket();
    LineSocket(LineSocket&& other) noexcept;
    LineSocket& operator=(LineSocket&& other) noexcept;
    LineSocket(const LineSocket&) = delete;
    LineSocket& operator=(const LineSocket&) = delete;

    enum class Error {
        nobodyListening, // no socket file, or nothing accepts on it
        refused,         // the path cannot be a socket address, or the listener runs as another user
        notConnected,    // the socket is closed
        timedOut,        // the deadline passed
        cancelled,       // the wake descriptor became readable
        closed,          // the peer closed the connection
        tooLong,         // the peer sent a line longer than kMaxLineBytes
        system,          // any other failure of the system call named in the message
    };
    struct Failure {
        Error error = Error::system;
        QString message; // for a log line: what failed and why
    };

    // Connects without blocking. Fails when nothing listens at path, when the
    // path does not fit a socket address, or when the listener runs as another user.
    static Result<LineSocket, Failure> connectTo(const QString& path);

    bool isOpen() const { return fd_ >= 0; }
    // For watching the socket for input; -1 when closed. Reading stays with readLine().
    int descriptor() const { return fd_; }
    void close();

    // Writes line plus '\n'. Closes the socket on failure.
    Result<void, Failure> writeLine(const QByteArray& line, Deadline deadline);
    // The next line, without its '\n'. Fails with timedOut when the deadline passes (a deadline
    // of now reads only what has arrived) and, with wakeFd >= 0, with cancelled as soon as wakeFd
    // becomes readable; both leave the socket open. Any other failure closes it.
    Result<QByteArray, Failure> readLine(Deadline deadline, int wakeFd = -1);

    // The longest socket path a sockaddr_un holds, in bytes.
    static std::size_t maxPathBytes();

private:
    explicit LineSocket(int fd) : fd_(fd) {}

    int fd_ = -1;
    QByteArray buffer_;
};

} // namespace platform
