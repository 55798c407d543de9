#pragma once

#include "platform/Scheduler.h"

#include <QtCore/QString>

#include <functional>

namespace platform {

// Passes log lines of one kind (refusals, say) to a sink, at most `burst` of them at once: past that,
// lines are counted instead, and one summary line with the count is written at the end of each
// interval in which any were held back. A whole interval without a held-back line restores the burst.
// So a peer that repeats what gets logged cannot flood the log, and the first lines still show what
// happened. Main thread (the scheduler's timers).
class RateLimitedLog {
public:
    using Sink = std::function<void(const QString&)>;

    RateLimitedLog(Scheduler& scheduler, Sink sink, int burst, Duration interval, QString what);
    RateLimitedLog(const RateLimitedLog&) = delete;
    RateLimitedLog& operator=(const RateLimitedLog&) = delete;

    void write(const QString& line);

private:
    void intervalEnded();

    Scheduler& scheduler_;
    Sink sink_;
    int burst_;
    Duration interval_;
    QString what_; // begins the summary line: "XPC"
    int allowance_;
    long long heldBack_ = 0;
    TimerHandle timer_;
};

} // namespace platform
