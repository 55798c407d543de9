#pragma once

#include "platform/Scheduler.h"
#include "platform/SleepWake.h"
#include "platform/sim/SimChannel.h"

namespace platform {

// The simulated Mac's sleep and wake: each "systemWillSleep", "systemDidWake", "screensDidSleep" and "screensDidWake"
// event of the channel becomes one willSleep(), didWake(), screensDidSleep() or screensDidWake(), posted to the main
// thread through the scheduler (the channel delivers events on a thread of its own), in the order the simulator sent
// them. A reattachment to a simulator after a loss emits nothing: a
// restarted simulator has not slept.
class SimSleepWake final : public SleepWake {
    Q_OBJECT
public:
    // Subscribes to the channel at once, until destroyed. The channel and the scheduler outlive this object.
    SimSleepWake(SimChannel& channel, Scheduler& scheduler, QObject* parent = nullptr);
    ~SimSleepWake() override;

private:
    SimSubscription subscription_;
};

} // namespace platform
