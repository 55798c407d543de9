/*
 * Sends each request as a D-Bus Notify call and keeps, per identifier, the id the server answered
 * with, so that a repeat replaces the notification already shown. add() leads to State::notify(),
 * which passes the message to the Sender; the reply reaches State::finished(), which stores the id
 * and sends the request that waited meanwhile. One call at most is in flight per identifier, since
 * a repeat sent before the first reply would have no id to replace. Replies hold the state weakly,
 * so one that arrives after the centre is gone is dropped.
 */
#include "platform/linux/FreedesktopUserNotificationCenter.h"

#include <QtCore/QStringList>
#include <QtCore/QVariantMap>
#include <QtDBus/QDBusError>
#include <QtDBus/QDBusPendingCallWatcher>
#include <QtDBus/QDBusPendingReply>

namespace platform {

namespace {

FreedesktopUserNotificationCenter::Sender busSender(QDBusConnection bus)
{
    return [bus](const QDBusMessage& notify,
                 std::function<void(const FreedesktopUserNotificationCenter::NotifyReply&)> done) {
        using Reply = FreedesktopUserNotificationCenter::NotifyReply;
        if (!bus.isConnected()) {
            // Here done runs before the sender returns; with a bus it runs later, from the event
            // loop.
            done(Reply::failure(QStringLiteral("no session bus")));
            return;
        }
        const QDBusPendingCall call =
            bus.asyncCall(notify, FreedesktopUserNotificationCenter::kCallTimeoutMilliseconds);
        auto* watcher = new QDBusPendingCallWatcher(call);
        QObject::connect(
            watcher, &QDBusPendingCallWatcher::finished, watcher,
            [done = std::move(done)](QDBusPendingCallWatcher* finished) {
                const QDBusPendingReply<std::uint32_t> reply = *finished;
                if (reply.isError())
                    done(Reply::failure(reply.error().name() + QStringLiteral(": ") + reply.error().message()));
                else
                    done(Reply::success(reply.value()));
                finished->deleteLater();
            });
    };
}

} // namespace

// Shared with the pending calls, which may answer after the centre is gone.
struct FreedesktopUserNotificationCenter::State {
    struct Shown {
        std::uint32_t serverId = 0; // 0: none yet
        bool inFlight = false;
        std::optional<UserNotificationRequest> waiting; // the newest repeat sent while in flight
    };

    Sender send;
    LogSink log;
    // Shared by all identifiers: the first failure is logged and sets it, and any success clears
    // it.
    bool failing = false;
    std::map<QString, Shown> byIdentifier;

    static void notify(const std::shared_ptr<State>& self, const UserNotificationRequest& request)
    {
        Shown& shown = self->byIdentifier[request.identifier];
        if (shown.inFlight) {
            // Overwrites an earlier waiting request: if B and then C arrive while A is in flight,
            // only C is sent after A.
            shown.waiting = request;
            return;
        }
        // Set before sending, because the reply may come inside send(). Set afterwards, it would
        // stay true and later requests for this identifier would wait forever.
        shown.inFlight = true;
        self->send(notifyMessage(request, shown.serverId),
                   [weak = std::weak_ptr<State>(self), identifier = request.identifier](const NotifyReply& reply) {
                       if (auto state = weak.lock()) finished(state, identifier, reply);
                   });
    }

    static void finished(const std::shared_ptr<State>& self, const QString& identifier, const NotifyReply& reply)
    {
        Shown& shown = self->byIdentifier[identifier];
        shown.inFlight = false;
        if (reply) {
            // A first call goes out with id 0; if the server answers 7, the next one replaces 7. A
            // failed call leaves the stored id as it was.
            shown.serverId = reply.value();
            self->failing = false;
        } else if (!self->failing) {
            self->failing = true;
            if (self->log)
                self->log(QStringLiteral("User notifications: Notify failed for %1 (%2); later failures are not logged "
                                         "until one is shown")
                              .arg(identifier, reply.error()));
        }
        // waiting is emptied and inFlight already cleared before this call; otherwise notify()
        // would only queue the request again.
        if (auto next = std::exchange(shown.waiting, std::nullopt)) notify(self, *next);
    }
};

FreedesktopUserNotificationCenter::FreedesktopUserNotificationCenter(QDBusConnection bus, LogSink log)
    : FreedesktopUserNotificationCenter(busSender(std::move(bus)), std::move(log))
{
}

FreedesktopUserNotificationCenter::FreedesktopUserNotificationCenter(Sender send, LogSink log)
    : state_(std::make_shared<State>())
{
    state_->send = std::move(send);
    state_->log = std::move(log);
}

FreedesktopUserNotificationCenter::~FreedesktopUserNotificationCenter() = default;

void FreedesktopUserNotificationCenter::add(const UserNotificationRequest& request)
{
    State::notify(state_, request);
}

QDBusMessage FreedesktopUserNotificationCenter::notifyMessage(const UserNotificationRequest& request,
                                                              std::uint32_t replacesId)
{
    QDBusMessage message =
        QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kObjectPath),
                                       QString::fromLatin1(kInterface), QString::fromLatin1(kMethod));
    QVariantMap hints;
    if (request.defaultSound) hints.insert(QString::fromLatin1(kSoundHint), QString::fromLatin1(kDefaultSound));
    // Notify reads its arguments by position: application name, replaced id, icon, summary, body,
    // actions, hints, expiry. fromValue() keeps the id an unsigned 32-bit integer, as the
    // signature requires.
    message << QString::fromLatin1(kAppName) << QVariant::fromValue(replacesId) << QString() << request.title
            << request.body << QStringList() << hints << QVariant::fromValue(kDefaultExpiry);
    return message;
}

} // namespace platform
