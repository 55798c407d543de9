#pragma once

#include "platform/HapticFeedback.h"
#include "platform/SerialQueue.h"
#include "platform/sim/SimChannel.h"

#include <QtCore/QString>

#include <memory>

namespace platform {

// The pattern's name on the wire ("generic", "alignment", "levelChange").
QString toHapticPatternName(HapticPattern pattern);

// The simulated Mac's trackpad: each pattern is a "haptics.perform" request, recorded by ambrel-sim with its time
// (`ambrel-sim haptics`). perform() returns at once; the requests go out in order from a queue, so a drag never waits
// on the simulator. A request the simulator does not take is dropped unseen, as a Mac without a Force Touch trackpad
// plays nothing. Main thread only.
class SimHapticFeedback final : public HapticFeedback {
public:
    // channel must outlive this object. queue: where requests are sent from (one of its own when null); destroying
    // this object waits for the requests already queued.
    explicit SimHapticFeedback(SimChannel& channel, std::shared_ptr<SerialQueue> queue = nullptr);
    ~SimHapticFeedback() override;
    SimHapticFeedback(const SimHapticFeedback&) = delete;
    SimHapticFeedback& operator=(const SimHapticFeedback&) = delete;

    // Interface: HapticFeedback
    void perform(HapticPattern pattern) override;

private:
    SimChannel& channel_;
    std::shared_ptr<SerialQueue> queue_;
};

} // namespace platform
