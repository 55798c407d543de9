/*
 * Sends notifications from a serial queue and brings each outcome back through the scheduler,
 * where a shared Outcomes object decides whether to log it. The posted results hold that object
 * only weakly, so one that arrives after the centre is destroyed is dropped.
 */
#include "platform/sim/SimUserNotificationCenter.h"

#include "platform/sim/SimProtocol.h"

namespace platform {

QJsonObject toNotificationsAddArguments(const UserNotificationRequest& request)
{
    return {{QLatin1String(simproto::arg::kIdentifier), request.identifier},
            {QLatin1String(simproto::arg::kTitle), request.title},
            {QLatin1String(simproto::arg::kBody), request.body},
            {QLatin1String(simproto::arg::kSound), request.defaultSound}};
}

// Main thread only: results hop back through the scheduler before they touch it.
struct SimUserNotificationCenter::Outcomes {
    LogSink log;
    bool failing = false;

    void note(const UserNotificationRequest& request, const Result<QJsonValue, QString>& reply)
    {
        if (reply) {
            failing = false;
            return;
        }
        // Fail, fail, success, fail logs twice: the second failure is silent, and the success
        // clears the flag for the last one.
        if (failing) return;
        failing = true;
        if (log)
            log(QStringLiteral("User notifications: the simulated Mac did not take %1 (%2); later failures are "
                               "not logged until one is delivered")
                    .arg(request.identifier, reply.error()));
    }
};

SimUserNotificationCenter::SimUserNotificationCenter(SimChannel& channel, Scheduler& scheduler, LogSink log,
                                                     std::shared_ptr<SerialQueue> queue)
    : channel_(channel), scheduler_(scheduler), outcomes_(std::make_shared<Outcomes>()), queue_(std::move(queue))
{
    outcomes_->log = std::move(log);
    if (!queue_) queue_ = std::make_shared<SerialQueue>(QStringLiteral("sim-user-notifications"));
}

SimUserNotificationCenter::~SimUserNotificationCenter()
{
    // The queued requests still use the channel; they finish before it can go.
    queue_->sync([] {});
}

void SimUserNotificationCenter::add(const UserNotificationRequest& request)
{
    // Captures no this, and copies request because the caller's reference may be gone when the job
    // runs.
    queue_->async([&channel = channel_, &scheduler = scheduler_, weak = std::weak_ptr<Outcomes>(outcomes_), request] {
        auto reply =
            channel.call(QString::fromLatin1(simproto::kNotificationsAdd), toNotificationsAddArguments(request));
        scheduler.post([weak, request, reply = std::move(reply)] {
            // The destructor waits for the queue but not for tasks already posted, so this can run
            // after it.
            if (auto outcomes = weak.lock()) outcomes->note(request, reply);
        });
    });
}

} // namespace platform
