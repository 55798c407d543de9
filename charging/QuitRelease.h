#pragma once

#include "platform/Scheduler.h"

#include <functional>

namespace charging {

class CableLight;
class ChargeInhibitRequests;

// What quitting leaves the Mac with: a discharge this application applied is released, and the cable light gets its
// quit value. Once it has begun no decision pass runs, so those are the last writes. The caller's done runs exactly
// once, when the helper has answered the release (or after 2 s) and the light's write has had 0.4 s to go out, or at
// once when nothing had to be sent; both waits run on the scheduler, nothing blocks the main thread.
//
// A plain class owned by the charging service; main thread only. Everything passed in must outlive it.
class QuitRelease {
public:
    // How long quitting waits after the cable light's last write, which is not answered, so that it goes out.
    static constexpr platform::Duration kLightPause{400};

    QuitRelease(ChargeInhibitRequests& requests, CableLight& light, platform::Scheduler& scheduler);
    QuitRelease(const QuitRelease&) = delete;
    QuitRelease& operator=(const QuitRelease&) = delete;

    // dischargingByUs: the published discharge flag (a discharge applied but not yet confirmed is released too).
    void run(bool helperRunning, bool dischargingByUs, std::function<void()> done);
    bool hasBegun() const { return begun_; }

private:
    ChargeInhibitRequests& requests_;
    CableLight& light_;
    platform::Scheduler& scheduler_;
    bool begun_ = false;
    platform::TimerHandle lightPauseTimer_;
};

} // namespace charging
