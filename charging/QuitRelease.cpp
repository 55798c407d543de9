/*
 * Sends the last discharge release and cable light value at quit, and calls done when a shared
 * count of open waits reaches zero.
 */
#include "charging/QuitRelease.h"

#include "charging/CableLight.h"
#include "charging/ChargeInhibitRequests.h"

#include <memory>

namespace charging {

QuitRelease::QuitRelease(ChargeInhibitRequests& requests, CableLight& light, platform::Scheduler& scheduler)
    : requests_(requests), light_(light), scheduler_(scheduler)
{
}

void QuitRelease::run(bool helperRunning, bool dischargingByUs, std::function<void()> done)
{
    begun_ = true;
    light_.beginQuit();
    // The count starts at 1 for run() itself, so a wait that ends immediately cannot finish the
    // quit early. With both waits it rises to 3.
    auto waits = std::make_shared<int>(1);
    auto oneWaitOver = [waits, done = std::move(done)] {
        if (--*waits == 0 && done) done();
    };
    if (helperRunning && (dischargingByUs || requests_.lastAppliedDischarge() == true)) {
        ++*waits;
        requests_.releaseDischargeForQuit(oneWaitOver);
    }
    if (helperRunning && light_.writeQuitValue()) {
        ++*waits;
        lightPauseTimer_ = scheduler_.schedule(kLightPause, oneWaitOver);
    }
    oneWaitOver();
}

} // namespace charging
