/*
 * Queues tasks until the first release, by call or by deadline, then hands them and later ones
 * straight to the scheduler.
 */
#include "app/HeldUntilFirstFrame.h"

namespace app {

void HeldUntilFirstFrame::add(platform::Task work)
{
    if (released_)
        scheduler_.post(std::move(work));
    else
        held_.push_back(std::move(work));
}

void HeldUntilFirstFrame::release()
{
    if (released_) return;
    // Set before posting, so a repeated release() returns early.
    released_ = true;
    deadline_.cancel();
    for (platform::Task& work : held_)
        scheduler_.post(std::move(work));
    held_.clear();
}

void HeldUntilFirstFrame::releaseAfter(platform::Duration delay)
{
    if (released_) return;
    deadline_ = scheduler_.schedule(delay, [this] { release(); });
}

} // namespace app
