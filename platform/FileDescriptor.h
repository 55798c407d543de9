#pragma once

// The system-call pieces that SafeFile and AtomicFile share. Private to platform/:
// no header outside this folder includes it.

#include <QtCore/QString>

#include <cerrno>
#include <cstring>
#include <utility>

#include <unistd.h>

namespace platform {

// Repeats a call that failed with EINTR (a signal arrived meanwhile); any other result is returned.
template <typename Call> auto retryOnInterrupt(Call call)
{
    for (;;) {
        auto result = call();
        if (result != -1 || errno != EINTR) return result;
    }
}

// The system's wording of an errno value.
inline QString systemErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Owns an open descriptor and closes it once. Not copyable.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor() { reset(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    // Hands the descriptor to the caller, who closes it from now on.
    int release() { return std::exchange(fd_, -1); }
    // Closes now; errno of a failed close, else 0. Linux frees the descriptor either way, so a
    // failed close is never retried.
    int reset()
    {
        if (fd_ < 0) return 0;
        const int result = ::close(fd_);
        fd_ = -1;
        return result == 0 ? 0 : errno;
    }

private:
    int fd_;
};

} // namespace platform
