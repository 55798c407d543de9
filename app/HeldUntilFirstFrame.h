#pragma once

#include "platform/Scheduler.h"

#include <functional>
#include <vector>

namespace app {

// Start-up's work that the menu-bar icon does not need, held back until the status item's first image is drawn
// (release()) so that the icon shows first, then posted to the main thread in the order it was handed in. A bar that
// never paints (hidden, or not this process's to draw) must not hold it back for good: releaseAfter() sets the
// longest wait. Main thread only.
class HeldUntilFirstFrame {
public:
    explicit HeldUntilFirstFrame(platform::Scheduler& scheduler) : scheduler_(scheduler) {}
    HeldUntilFirstFrame(const HeldUntilFirstFrame&) = delete;
    HeldUntilFirstFrame& operator=(const HeldUntilFirstFrame&) = delete;

    // Held until the release; posted at once after it.
    void add(platform::Task work);
    // Posts what is held, in order; later calls do nothing.
    void release();
    // Releases after delay unless release() came first.
    void releaseAfter(platform::Duration delay);
    bool isReleased() const { return released_; }

private:
    platform::Scheduler& scheduler_;
    std::vector<platform::Task> held_;
    platform::TimerHandle deadline_;
    bool released_ = false;
};

} // namespace app
