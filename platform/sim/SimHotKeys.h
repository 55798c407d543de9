#pragma once

#include "platform/HotKeys.h"
#include "platform/Scheduler.h"
#include "platform/sim/SimChannel.h"

#include <map>
#include <memory>

namespace platform {

// The simulated Mac's global hot keys: registering is a "hotkeys.register" request answered at once; a press
// (`ambrel-sim key COMBO`) arrives as a "hotKeyPressed" event on the channel's thread and is emitted as pressed() on
// the main thread through the scheduler. Only presses of this object's own registrations count. When the channel
// reaches a new simulator after losing one, the registrations are made again there (a restarted Mac knows none),
// under the refs the caller already holds. Main thread only, but for the channel's own thread.
class SimHotKeys final : public HotKeys {
    Q_OBJECT
public:
    // Subscribes at once, until destroyed. The channel and the scheduler outlive this object.
    SimHotKeys(SimChannel& channel, Scheduler& scheduler, QObject* parent = nullptr);
    ~SimHotKeys() override;

    // Interface: HotKeys
    Result<HotKeyRef, HotKeyError> registerHotKey(const MacKeyCombo& combo, HotKeyId id) override;
    void unregisterHotKey(HotKeyRef ref) override;

private:
    struct Registration {
        MacKeyCombo combo;
        HotKeyId id;
        HotKeyRef simRef = 0; // 0: not held on the current simulator
    };

    Result<HotKeyRef, HotKeyError> registerOnSimulator(const MacKeyCombo& combo, HotKeyId id);
    void handlePress(HotKeyRef simRef);
    void reregister();

    SimChannel& channel_;
    // By the ref handed out, which is this object's own and outlives a change of simulator.
    std::map<HotKeyRef, Registration> registrations_;
    HotKeyRef nextRef_ = 1;
    SimSubscription subscription_;
};

} // namespace platform
