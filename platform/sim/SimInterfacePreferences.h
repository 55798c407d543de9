#pragma once

#include "platform/InterfacePreferences.h"
#include "platform/Scheduler.h"
#include "platform/SerialQueue.h"
#include "platform/sim/SimChannel.h"

#include <QtCore/QJsonValue>

#include <memory>

namespace platform {

// The scroller style in a reply of "interface.preferences"; overlay, the Mac's default, for anything but "legacy".
ScrollerStyle toScrollerStyle(const QJsonValue& reply);
// Reduce Motion in a reply of "interface.preferences"; off unless it says true.
bool toReduceMotion(const QJsonValue& reply);

// The simulated Mac's interface preferences, the settings "system.scrollerStyle" (`ambrel-sim set
// system.scrollerStyle legacy`) and "accessibility.reduceMotion". The views read them on every layout and animation,
// so a read never waits on the simulator: it answers the last values the simulator gave (the Mac's defaults before
// the first answer, and while it gives none) and asks again from a queue, the answer hopping back through the
// scheduler; a change thus shows from the read after it arrives.
// Main thread only.
class SimInterfacePreferences final : public InterfacePreferences {
public:
    // channel must outlive this object. queue: where requests are sent from (one of its own when null); destroying
    // this object waits for the request under way.
    SimInterfacePreferences(SimChannel& channel, Scheduler& scheduler, std::shared_ptr<SerialQueue> queue = nullptr);
    ~SimInterfacePreferences() override;
    SimInterfacePreferences(const SimInterfacePreferences&) = delete;
    SimInterfacePreferences& operator=(const SimInterfacePreferences&) = delete;

    // Interface: InterfacePreferences
    ScrollerStyle preferredScrollerStyle() const override;
    bool reduceMotion() const override;

private:
    struct Known {
        ScrollerStyle style = ScrollerStyle::overlay;
        bool reduceMotion = false;
        bool asking = false;
    };

    void ask() const;

    SimChannel& channel_;
    Scheduler& scheduler_;
    std::shared_ptr<Known> known_;
    std::shared_ptr<SerialQueue> queue_;
};

} // namespace platform
