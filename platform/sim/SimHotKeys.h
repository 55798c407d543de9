#pragma once

#include "platform/HotKeys.h"
#include "platform/Scheduler.h"
#include "platform/SerialQueue.h"
#include "platform/sim/SimChannel.h"

#include <map>
#include <memory>

namespace platform {

// The simulated Mac's global hot keys: registering is a "hotkeys.register" request, sent from a queue and answered
// through the scheduler, so the main thread never waits on the simulator; unregistering is sent from the same queue,
// in order. A press (`ambrel-sim key COMBO`) arrives as a "hotKeyPressed" event on the channel's thread and is
// emitted as pressed() on the main thread through the scheduler. Only presses of this object's own registrations
// count. When the channel reaches a new simulator after losing one, the registrations are made again there (a
// restarted Mac knows none), under the refs the caller already holds. Main thread only, but for the channel's own
// thread and the queue.
class SimHotKeys final : public HotKeys {
    Q_OBJECT
public:
    // Subscribes at once, until destroyed. The channel and the scheduler outlive this object. queue: where the
    // requests are sent from (one of its own when null); destroying this object waits for the requests queued.
    SimHotKeys(SimChannel& channel, Scheduler& scheduler, QObject* parent = nullptr,
               std::shared_ptr<SerialQueue> queue = nullptr);
    ~SimHotKeys() override;

    // Interface: HotKeys
    void registerHotKey(const MacKeyCombo& combo, HotKeyId id, RegisterDone done) override;
    void unregisterHotKey(HotKeyRef ref) override;

private:
    struct Registration {
        MacKeyCombo combo;
        HotKeyId id;
        HotKeyRef simRef = 0;  // 0: not held on the current simulator
        bool answered = false; // the first registration's answer has come back
    };

    void handlePress(HotKeyRef simRef);
    void reregister();
    void unregisterOnSimulator(HotKeyRef simRef);

    SimChannel& channel_;
    Scheduler& scheduler_;
    std::shared_ptr<SerialQueue> queue_;
    // By the ref handed out, which is this object's own and outlives a change of simulator.
    std::map<HotKeyRef, Registration> registrations_;
    HotKeyRef nextRef_ = 1;
    SimSubscription subscription_;
};

} // namespace platform
