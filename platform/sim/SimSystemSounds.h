#pragma once

#include "platform/SerialQueue.h"
#include "platform/SystemSounds.h"
#include "platform/sim/SimChannel.h"

#include <memory>

namespace platform {

// The simulated Mac's system sounds: each sound is a "sounds.play" request, recorded by ambrel-sim with its time
// (`ambrel-sim sounds`), and is also played aloud by `audible` (our synthesised stand-ins) when one is given. Calls
// return at once; the requests go out in order from a queue. A request the simulator does not take is dropped
// unseen, as a sound the Mac cannot find plays nothing. Main thread only.
class SimSystemSounds final : public SystemSounds {
public:
    // channel must outlive this object. queue: where requests are sent from (one of its own when null); destroying
    // this object waits for the requests already queued.
    SimSystemSounds(SimChannel& channel, std::unique_ptr<SystemSounds> audible = nullptr,
                    std::shared_ptr<SerialQueue> queue = nullptr);
    ~SimSystemSounds() override;
    SimSystemSounds(const SimSystemSounds&) = delete;
    SimSystemSounds& operator=(const SimSystemSounds&) = delete;

    // Interface: SystemSounds
    void play(const QString& name) override;
    void beep() override;

private:
    void record(const QString& sound);

    SimChannel& channel_;
    std::unique_ptr<SystemSounds> audible_;
    std::shared_ptr<SerialQueue> queue_;
};

} // namespace platform
