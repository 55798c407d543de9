#pragma once

#include "platform/ApplicationActivation.h"
#include "platform/NotificationAuthorization.h"
#include "platform/Scheduler.h"
#include "platform/SerialQueue.h"
#include "platform/Updater.h"
#include "platform/sim/SimChannel.h"

#include <QtCore/QJsonObject>

#include <functional>
#include <memory>
#include <optional>

// The simulated Mac's side of the application runtime: the activation policy, the permission for notifications
// and the update framework (the "app.*", "notifications.requestAuthorization" and "updater.*" requests of
// SimProtocol.h). Requests go out in order from a queue, so the main thread never waits on the simulator; answers
// and events hop back to the main thread through the scheduler. The channel, the scheduler and the queue outlive
// these objects; destroying one waits for the requests it queued.

namespace platform {

// The "updater.start" arguments for a configuration.
QJsonObject toUpdaterStartArguments(const UpdaterConfiguration& configuration);
// The permission a "notifications.requestAuthorization" reply grants; none for a malformed reply.
std::optional<bool> toAuthorizationGranted(const QJsonValue& reply);

// The policy is kept here and told to the simulator, which shows it in `ambrel-sim status`.
class SimApplicationActivation final : public ApplicationActivation {
public:
    SimApplicationActivation(SimChannel& channel, std::shared_ptr<SerialQueue> queue);
    ~SimApplicationActivation() override;

    // Interface: ApplicationActivation
    ActivationPolicy activationPolicy() const override { return policy_; }
    void setActivationPolicy(ActivationPolicy policy) override;
    void activateIgnoringOtherApps() override;

private:
    SimChannel& channel_;
    std::shared_ptr<SerialQueue> queue_;
    ActivationPolicy policy_ = ActivationPolicy::accessory;
};

// The simulated user answers as `ambrel-sim notifications allow|deny` told them; an unreachable simulator answers
// unavailable.
class SimNotificationAuthorization final : public NotificationAuthorization {
public:
    SimNotificationAuthorization(SimChannel& channel, Scheduler& scheduler, std::shared_ptr<SerialQueue> queue);
    ~SimNotificationAuthorization() override;

    // Interface: NotificationAuthorization
    void requestAuthorization(const NotificationAuthorizationOptions& options, Completion completion) override;

private:
    SimChannel& channel_;
    Scheduler& scheduler_;
    std::shared_ptr<SerialQueue> queue_;
    // Answers still on their way are dropped once this goes.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The framework's stand-in: it never downloads or runs anything. Starting tells the simulator; an update exists only
// when `ambrel-sim update offer VERSION [--user]` announces one, and `ambrel-sim update finish` ends the session. A
// simulator reached again after a loss is told of the start again.
class SimUpdater final : public Updater {
    Q_OBJECT
public:
    using LogSink = std::function<void(const QString&)>;

    // Subscribes at once, until destroyed. log, when given, hears of requests the simulator did not take, on the
    // main thread.
    SimUpdater(SimChannel& channel, Scheduler& scheduler, std::shared_ptr<SerialQueue> queue, LogSink log = {},
               QObject* parent = nullptr);
    ~SimUpdater() override;

    // Interface: Updater
    Result<void, UpdaterError> start(const UpdaterConfiguration& configuration) override;
    void checkForUpdates() override;

private:
    void send(const char* op, const QJsonObject& arguments);
    void handleEvent(const QString& event, const QJsonObject& fields);

    SimChannel& channel_;
    Scheduler& scheduler_;
    std::shared_ptr<SerialQueue> queue_;
    LogSink log_;
    std::optional<UpdaterConfiguration> started_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    SimSubscription subscription_;
};

} // namespace platform
