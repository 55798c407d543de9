/*
 * Passes lines to the sink while the allowance lasts, then counts them until the interval timer,
 * started by a write, reports the count.
 */
#include "platform/RateLimitedLog.h"

namespace platform {

RateLimitedLog::RateLimitedLog(Scheduler& scheduler, Sink sink, int burst, Duration interval, QString what)
    : scheduler_(scheduler), sink_(std::move(sink)), burst_(burst), interval_(interval), what_(std::move(what)),
      allowance_(burst)
{
}

void RateLimitedLog::write(const QString& line)
{
    if (!timer_.isActive()) timer_ = scheduler_.schedule(interval_, [this] { intervalEnded(); });
    if (allowance_ > 0) {
        --allowance_;
        if (sink_) sink_(line);
        return;
    }
    ++heldBack_;
}

void RateLimitedLog::intervalEnded()
{
    // With burst 3 and five quick lines, three pass and the summary says 2; the allowance stays 0
    // until an interval holds nothing back.
    if (heldBack_ == 0) {
        allowance_ = burst_;
        return;
    }
    if (sink_)
        sink_(QStringLiteral("%1: %2 more line(s) in the last %3 s not logged")
                  .arg(what_)
                  .arg(heldBack_)
                  .arg(std::chrono::duration<double>(interval_).count()));
    heldBack_ = 0;
    timer_ = scheduler_.schedule(interval_, [this] { intervalEnded(); });
}

} // namespace platform
