/*
 * Sends the application runtime's requests to the simulator from a serial queue and brings answers
 * and events back through the scheduler. Queued work captures the channel and scheduler by
 * reference and a weak alive flag, never the object itself. Work posted back checks that flag, or
 * a QPointer for events, before it calls anyone. Each destructor ends with an empty sync() on the
 * queue, which returns once the requests queued before it have run.
 */
#include "platform/sim/SimAppRuntime.h"

#include "platform/sim/SimProtocol.h"

#include <QtCore/QPointer>

namespace platform {

namespace ar = simproto::appruntime;

QJsonObject toUpdaterStartArguments(const UpdaterConfiguration& configuration)
{
    // The key is sent even without an override, as an explicit JSON null.
    const QJsonValue feed = configuration.feedURLOverride ? QJsonValue(configuration.feedURLOverride->toString())
                                                          : QJsonValue(QJsonValue::Null);
    return {{QLatin1String(ar::kGentleReminders), configuration.supportsGentleReminders},
            {QLatin1String(ar::kFeedURL), feed}};
}

std::optional<bool> toAuthorizationGranted(const QJsonValue& reply)
{
    // A reply that is no object reads as an empty one, so the value is undefined and fails the
    // isBool() test; false is returned only when the simulator really said false.
    const QJsonValue granted = reply.toObject().value(QLatin1String(ar::kGranted));
    if (!granted.isBool()) return std::nullopt;
    return granted.toBool();
}

// --- SimApplicationActivation ---

SimApplicationActivation::SimApplicationActivation(SimChannel& channel, std::shared_ptr<SerialQueue> queue)
    : channel_(channel), queue_(std::move(queue))
{
}

SimApplicationActivation::~SimApplicationActivation()
{
    queue_->sync([] {});
}

void SimApplicationActivation::setActivationPolicy(ActivationPolicy policy)
{
    // Stored before the request is queued, so activationPolicy() gives the new policy as soon as
    // this returns.
    policy_ = policy;
    const char* name = policy == ActivationPolicy::regular ? ar::kRegular : ar::kAccessory;
    // The window server's view is only shown, never read back: a lost request changes nothing here.
    queue_->async([&channel = channel_, name] {
        (void)channel.call(QString::fromLatin1(ar::kSetActivationPolicy),
                           {{QLatin1String(ar::kPolicy), QLatin1String(name)}});
    });
}

void SimApplicationActivation::activateIgnoringOtherApps()
{
    queue_->async([&channel = channel_] { (void)channel.call(QString::fromLatin1(ar::kActivate)); });
}

// --- SimNotificationAuthorization ---

SimNotificationAuthorization::SimNotificationAuthorization(SimChannel& channel, Scheduler& scheduler,
                                                           std::shared_ptr<SerialQueue> queue)
    : channel_(channel), scheduler_(scheduler), queue_(std::move(queue))
{
}

SimNotificationAuthorization::~SimNotificationAuthorization()
{
    *alive_ = false;
    // The flag is cleared before this wait: a request finishing during it can still post its
    // answer, which then finds the flag false or gone and drops the completion.
    queue_->sync([] {});
}

void SimNotificationAuthorization::requestAuthorization(const NotificationAuthorizationOptions& options,
                                                        Completion completion)
{
    const QJsonObject arguments{{QLatin1String(ar::kAlert), options.alert},
                                {QLatin1String(ar::kBadge), options.badge},
                                {QLatin1String(ar::kSound), options.sound}};
    queue_->async([&channel = channel_, &scheduler = scheduler_, alive = std::weak_ptr<bool>(alive_), arguments,
                   completion = std::move(completion)]() mutable {
        const auto reply = channel.call(QString::fromLatin1(ar::kRequestAuthorization), arguments);
        // A failed call and a malformed reply both become nullopt here, and so reach the
        // completion as unavailable rather than as a plain refusal.
        const std::optional<bool> granted = reply ? toAuthorizationGranted(reply.value()) : std::nullopt;
        scheduler.post([alive, granted, completion = std::move(completion)] {
            const auto living = alive.lock();
            if (!living || !*living || !completion) return;
            if (granted)
                completion(*granted, std::nullopt);
            else
                completion(false, NotificationAuthorizationError::unavailable);
        });
    });
}

// --- SimUpdater ---

SimUpdater::SimUpdater(SimChannel& channel, Scheduler& scheduler, std::shared_ptr<SerialQueue> queue, LogSink log,
                       QObject* parent)
    : Updater(parent), channel_(channel), scheduler_(scheduler), queue_(std::move(queue)), log_(std::move(log))
{
    // Events arrive on the channel's thread; the QPointer is checked on the main thread, where this object goes.
    QPointer<SimUpdater> self(this);
    subscription_ = channel.subscribe(
        {QString::fromLatin1(ar::kEventWillShowUpdate), QString::fromLatin1(ar::kEventSessionFinished)},
        [self, &scheduler](const QString& event, const QJsonObject& fields) {
            scheduler.post([self, event, fields] {
                if (self) self->handleEvent(event, fields);
            });
        });
}

SimUpdater::~SimUpdater()
{
    // The subscription goes first, so no further events are taken while the destructor waits for
    // the queue.
    subscription_.reset();
    *alive_ = false;
    queue_->sync([] {});
}

Result<void, UpdaterError> SimUpdater::start(const UpdaterConfiguration& configuration)
{
    // Only the first start counts: a later call with another configuration sends nothing, keeps
    // the first one and still reports success.
    if (!started_) {
        // Kept even if the request below fails, because handleEvent() sends it again after a
        // reattach.
        started_ = configuration;
        send(ar::kUpdaterStart, toUpdaterStartArguments(configuration));
    }
    // Returned before the queued request has run; a simulator that did not take it shows up only
    // in the log.
    return Result<void, UpdaterError>::success();
}

void SimUpdater::checkForUpdates()
{
    send(ar::kUpdaterCheck, {});
}

void SimUpdater::send(const char* op, const QJsonObject& arguments)
{
    // The log sink and the operation name are copied into the task, so it needs nothing from this
    // object while it runs.
    queue_->async([&channel = channel_, &scheduler = scheduler_, alive = std::weak_ptr<bool>(alive_), log = log_,
                   op = QString::fromLatin1(op), arguments] {
        const auto reply = channel.call(op, arguments);
        // Without a sink a failure has no listener, so nothing is posted to the main thread.
        if (reply || !log) return;
        scheduler.post([alive, log, op, error = reply.error()] {
            if (const auto living = alive.lock(); living && *living)
                log(QStringLiteral("Updater: the simulated Mac did not take %1 (%2)").arg(op, error));
        });
    });
}

void SimUpdater::handleEvent(const QString& event, const QJsonObject& fields)
{
    // Handled ahead of the started_ test below, and never emitted as a signal.
    if (event == QLatin1String(SimChannel::kReattachedEvent)) {
        // A simulator that came back knows no updater of ours.
        if (started_) send(ar::kUpdaterStart, toUpdaterStartArguments(*started_));
        return;
    }
    // The framework shows nothing for an updater that has not started.
    if (!started_) return;
    if (event == QLatin1String(ar::kEventWillShowUpdate)) {
        const QString version = fields.value(QLatin1String(ar::kVersion)).toString();
        // An announcement whose version is missing or not a string reads as empty and is dropped.
        if (version.isEmpty()) return;
        Q_EMIT willShowUpdate(version, fields.value(QLatin1String(ar::kUserInitiated)).toBool());
    } else if (event == QLatin1String(ar::kEventSessionFinished)) {
        Q_EMIT sessionFinished();
    }
}

} // namespace platform
