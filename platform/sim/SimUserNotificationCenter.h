#pragma once

#include "platform/Scheduler.h"
#include "platform/SerialQueue.h"
#include "platform/UserNotificationCenter.h"
#include "platform/sim/SimChannel.h"

#include <QtCore/QJsonObject>

#include <functional>
#include <memory>

namespace platform {

// The "notifications.add" request for one notification.
QJsonObject toNotificationsAddArguments(const UserNotificationRequest& request);

// The simulated Mac's notification centre: each request is sent to ambrel-sim, which keeps
// the delivered list (`ambrel-sim notifications`). add() returns at once; the requests go out
// in order from a queue, so the main thread never waits on the simulator. A request the
// simulator does not take is logged, once until one is taken again; the caller is never told,
// as on the Mac. Main thread only.
class SimUserNotificationCenter final : public UserNotificationCenter {
public:
    using LogSink = std::function<void(const QString&)>;

    // channel must outlive this object. queue: where requests are sent from (one of its own when
    // null); destroying this object waits for the requests already queued. log, when given, is
    // called on the main thread through the scheduler.
    SimUserNotificationCenter(SimChannel& channel, Scheduler& scheduler, LogSink log = {},
                              std::shared_ptr<SerialQueue> queue = nullptr);
    ~SimUserNotificationCenter() override;
    SimUserNotificationCenter(const SimUserNotificationCenter&) = delete;
    SimUserNotificationCenter& operator=(const SimUserNotificationCenter&) = delete;

    // Interface: UserNotificationCenter
    void add(const UserNotificationRequest& request) override;

private:
    struct Outcomes;

    SimChannel& channel_;
    Scheduler& scheduler_;
    std::shared_ptr<Outcomes> outcomes_;
    std::shared_ptr<SerialQueue> queue_;
};

} // namespace platform
