#pragma once

#include <csignal>

#include <sys/resource.h>

namespace testing_support {

// A full disk, staged anywhere: while this object lives, no file this process
// writes may grow past `bytes` (RLIMIT_FSIZE). SIGXFSZ is ignored meanwhile, so a
// write past the limit fails with EFBIG instead of ending the process. Restores
// both on destruction. Affects every thread of the process; keep it short.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved_;
        limited.rlim_cur = bytes;
        active_ = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool active() const { return active_; }

private:
    rlimit saved_{};
    void (*previousHandler_)(int) = SIG_DFL;
    bool active_ = false;
};

} // namespace testing_support
