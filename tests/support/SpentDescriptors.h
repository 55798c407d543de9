#pragma once

#include <algorithm>
#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace testing_support {

// Out of descriptors, as a process with a thousand idle peers is: while this object lives, the soft
// RLIMIT_NOFILE is at most `limit` and every descriptor under it is taken, so open(), socket() and
// accept() fail with EMFILE. release() (or destruction) frees them and restores the limit. Affects every
// thread of the process: use it only in a child process of the test's own (a death test).
class SpentDescriptors {
public:
    explicit SpentDescriptors(rlim_t limit = 256)
    {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        rlimit lowered = saved_;
        lowered.rlim_cur = std::min(saved_.rlim_cur, limit);
        if (::setrlimit(RLIMIT_NOFILE, &lowered) != 0) return;
        for (int fd; (fd = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0)) >= 0;)
            spent_.push_back(fd);
        active_ = errno == EMFILE;
    }
    ~SpentDescriptors() { release(); }
    SpentDescriptors(const SpentDescriptors&) = delete;
    SpentDescriptors& operator=(const SpentDescriptors&) = delete;

    // True when descriptors ran out as intended.
    bool active() const { return active_; }

    void release()
    {
        for (const int fd : spent_)
            ::close(fd);
        spent_.clear();
        ::setrlimit(RLIMIT_NOFILE, &saved_);
        active_ = false;
    }

private:
    rlimit saved_{};
    std::vector<int> spent_;
    bool active_ = false;
};

} // namespace testing_support
