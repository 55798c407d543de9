/*
 * Keeps per-process bookkeeping in a map keyed by pid, and turns requests into changes of that map
 * or into a JSON snapshot of it. A request is matched against the known ops in turn; its arguments
 * are read and checked before the model changes, so a refused request leaves the state as it was.
 * An offer and the end of a session update the model first and are then announced through the
 * callback. A pid needs no registration, because its first use creates an entry with default
 * values.
 */
#include "sim/AppRuntimeModel.h"

#include "platform/sim/SimProtocol.h"
#include "sim/RequestArguments.h"

#include <QtCore/QJsonArray>

namespace sim {

namespace ar = platform::simproto::appruntime;

namespace {

using Reply = platform::Result<QJsonValue, QString>;

// A version is shown in a notification and the status; it need not be long.
constexpr qsizetype kMaxVersionLength = 64;
// Counted in QString units, UTF-16 code units: 2048 is accepted, 2049 is refused.
constexpr qsizetype kMaxFeedURLLength = 2048;

// No offer becomes a JSON null, so the key stays in the snapshot and a reader can tell "never
// offered" from a missing field.
QJsonValue offerJson(const std::optional<AppRuntimeModel::Offer>& offer)
{
    if (!offer) return QJsonValue();
    return QJsonObject{{QLatin1String(ar::kVersion), offer->version},
                       {QLatin1String(ar::kUserInitiated), offer->userInitiated}};
}

} // namespace

bool AppRuntimeModel::requestAuthorization(qint64 pid)
{
    // Counted before the answer is looked at, so a denied request raises the count too.
    ++processes_[pid].authorizationRequests;
    return authorizationAllowed_;
}

void AppRuntimeModel::startUpdater(qint64 pid, bool gentleReminders, std::optional<QString> feedURL)
{
    Process& process = processes_[pid];
    // The first start wins: a second one with another feed URL changes nothing, though the request
    // handler still answers success.
    if (process.updaterStarted) return;
    process.updaterStarted = true;
    process.gentleReminders = gentleReminders;
    process.feedURL = std::move(feedURL);
}

int AppRuntimeModel::startedUpdaters() const
{
    // An entry can exist because of an activation or a policy change alone, so the size of the map
    // would count too many.
    int count = 0;
    for (const auto& [pid, process] : processes_)
        if (process.updaterStarted) ++count;
    return count;
}

int AppRuntimeModel::offer(Offer offer)
{
    // Copy first, move second: the other order would store a moved-from version as the shown
    // offer. A new offer replaces one still on show.
    shown_ = offer;
    last_ = std::move(offer);
    return startedUpdaters();
}

int AppRuntimeModel::finishSession()
{
    // Only the shown offer is cleared; the last one stays for the status. With no session open
    // this changes nothing and still returns the count.
    shown_.reset();
    return startedUpdaters();
}

QJsonObject AppRuntimeModel::toJson() const
{
    QJsonArray applications;
    int requests = 0;
    for (const auto& [pid, process] : processes_) {
        // The total is summed from the live entries, so forget() lowers it: with 2 and 1 requests
        // it is 3, and 1 once the first process is gone.
        requests += process.authorizationRequests;
        QJsonObject updater{{QLatin1String(ar::kStarted), process.updaterStarted},
                            {QLatin1String(ar::kUserChecks), process.userChecks}};
        // These settings mean something only after a start. A null feed URL then says that the
        // updater was started without one.
        if (process.updaterStarted) {
            updater.insert(QLatin1String(ar::kGentleReminders), process.gentleReminders);
            updater.insert(QLatin1String(ar::kFeedURL), process.feedURL ? QJsonValue(*process.feedURL) : QJsonValue());
        }
        applications.append(
            QJsonObject{{QLatin1String(ar::kPid), pid},
                        {QLatin1String(ar::kPolicy), QLatin1String(process.regular ? ar::kRegular : ar::kAccessory)},
                        {QLatin1String(ar::kActivations), process.activations},
                        {QLatin1String(ar::kRequests), process.authorizationRequests},
                        {QLatin1String(ar::kUpdater), updater}});
    }
    return {{QLatin1String(ar::kApplications), applications},
            {QLatin1String(ar::kNotificationAuthorization),
             QJsonObject{{QLatin1String(ar::kAnswer), QLatin1String(authorizationAllowed_ ? ar::kAllow : ar::kDeny)},
                         {QLatin1String(ar::kRequests), requests}}},
            {QLatin1String(ar::kUpdater), QJsonObject{{QLatin1String(ar::kInSession), shown_.has_value()},
                                                      {QLatin1String(ar::kLastOffer), offerJson(last_)}}}};
}

std::optional<Reply> handleAppRuntimeRequest(AppRuntimeModel& model, const QString& op, const QJsonObject& arguments,
                                             qint64 pid,
                                             const std::function<void(const QString&, const QJsonObject&)>& sendEvent)
{
    const auto is = [&op](const char* name) { return op == QLatin1String(name); };
    const auto send = [&sendEvent](const char* event, const QJsonObject& fields) {
        // The callback may be empty, and calling an empty std::function throws.
        if (sendEvent) sendEvent(QString::fromLatin1(event), fields);
    };
    RequestArguments a(arguments);
    if (is(ar::kStatus)) return Reply::success(model.toJson());
    if (is(ar::kSetActivationPolicy)) {
        const QString policy = a.text(ar::kPolicy);
        if (a.failed()) return Reply::failure(a.error());
        // An unknown word is refused here; otherwise the comparison below would quietly turn it
        // into accessory.
        if (policy != QLatin1String(ar::kRegular) && policy != QLatin1String(ar::kAccessory))
            return Reply::failure(QStringLiteral("\"policy\" is regular or accessory, not \"%1\"").arg(policy));
        model.setActivationPolicy(pid, policy == QLatin1String(ar::kRegular));
        return Reply::success(true);
    }
    if (is(ar::kActivate)) {
        model.activate(pid);
        return Reply::success(true);
    }
    if (is(ar::kRequestAuthorization)) {
        // The options are the application's business; the simulated user answers the same whatever is asked.
        return Reply::success(QJsonObject{{QLatin1String(ar::kGranted), model.requestAuthorization(pid)}});
    }
    if (is(ar::kSetAuthorizationAnswer)) {
        const QString answer = a.text(ar::kAnswer);
        if (a.failed()) return Reply::failure(a.error());
        if (answer != QLatin1String(ar::kAllow) && answer != QLatin1String(ar::kDeny))
            return Reply::failure(QStringLiteral("\"answer\" is allow or deny, not \"%1\"").arg(answer));
        model.setAuthorizationAllowed(answer == QLatin1String(ar::kAllow));
        return Reply::success(true);
    }
    if (is(ar::kUpdaterStart)) {
        const bool gentle = a.boolean(ar::kGentleReminders);
        std::optional<QString> feed;
        // An absent feedURL and an explicit null both mean none; any other value is read as text.
        if (a.has(ar::kFeedURL) && !a.isNull(ar::kFeedURL)) feed = a.text(ar::kFeedURL);
        // One check after both reads covers the flag and the URL.
        if (a.failed()) return Reply::failure(a.error());
        if (feed && feed->size() > kMaxFeedURLLength) return Reply::failure(QStringLiteral("\"feedURL\" is too long"));
        model.startUpdater(pid, gentle, std::move(feed));
        return Reply::success(true);
    }
    if (is(ar::kUpdaterCheck)) {
        model.checkForUpdates(pid);
        return Reply::success(true);
    }
    if (is(ar::kUpdaterOffer)) {
        const QString version = a.text(ar::kVersion);
        const bool userInitiated = a.has(ar::kUserInitiated) ? a.boolean(ar::kUserInitiated) : false;
        if (a.failed()) return Reply::failure(a.error());
        // Trimming serves only the emptiness test: a version of blanks is refused, but surrounding
        // spaces in others are kept and count toward the 64.
        if (version.trimmed().isEmpty() || version.size() > kMaxVersionLength)
            return Reply::failure(QStringLiteral("\"version\" needs 1 to %1 characters").arg(kMaxVersionLength));
        // The model changes before the event goes out, so a status request made in response
        // already sees the session. The event is sent even when the count is 0, and the count is
        // of started updaters, not of confirmed receipts.
        const int delivered = model.offer({version, userInitiated});
        send(ar::kEventWillShowUpdate,
             {{QLatin1String(ar::kVersion), version}, {QLatin1String(ar::kUserInitiated), userInitiated}});
        return Reply::success(QJsonObject{{QLatin1String(ar::kDelivered), delivered}});
    }
    if (is(ar::kUpdaterFinish)) {
        const int delivered = model.finishSession();
        send(ar::kEventSessionFinished, {});
        return Reply::success(QJsonObject{{QLatin1String(ar::kDelivered), delivered}});
    }
    // Not a failure: the empty result tells the caller that the op is none of these, so it can be
    // tried elsewhere.
    return std::nullopt;
}

} // namespace sim
