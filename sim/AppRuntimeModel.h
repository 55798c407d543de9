#pragma once

#include "platform/Result.h"

#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QString>

#include <functional>
#include <map>
#include <optional>

namespace sim {

// What the window server, the notification centre and the update framework keep of each application process: its
// activation policy and activations, whether it asked for notification permission, and its updater. Also the
// simulated user's answer to the permission question, and the update the framework is showing. Nothing here
// downloads or runs code: an update is only a version text that `ambrel-sim update offer` announces.
class AppRuntimeModel {
public:
    struct Process {
        bool regular = false; // the activation policy: every process starts as an accessory
        int activations = 0;
        int authorizationRequests = 0;
        bool updaterStarted = false;
        bool gentleReminders = false;
        std::optional<QString> feedURL;
        int userChecks = 0;
    };
    struct Offer {
        QString version;
        bool userInitiated = false;
    };

    void setActivationPolicy(qint64 pid, bool regular) { processes_[pid].regular = regular; }
    void activate(qint64 pid) { ++processes_[pid].activations; }
    // Counts the request and answers as the user was told to.
    bool requestAuthorization(qint64 pid);
    void setAuthorizationAllowed(bool allowed) { authorizationAllowed_ = allowed; }
    void startUpdater(qint64 pid, bool gentleReminders, std::optional<QString> feedURL);
    void checkForUpdates(qint64 pid) { ++processes_[pid].userChecks; }
    // The number of started updaters that are told.
    int offer(Offer offer);
    int finishSession();
    // The process has gone: what it held goes with it.
    void forget(qint64 pid) { processes_.erase(pid); }

    const std::map<qint64, Process>& processes() const { return processes_; }
    const std::optional<Offer>& shownOffer() const { return shown_; }
    // {"applications": [{"pid", "policy", "activations", "updater": {...}}], "notificationAuthorization": {"answer",
    // "requests"}, "updater": {"inSession", "lastOffer"}}
    QJsonObject toJson() const;

private:
    int startedUpdaters() const;

    std::map<qint64, Process> processes_;
    bool authorizationAllowed_ = true;
    std::optional<Offer> shown_;
    std::optional<Offer> last_;
};

// Answers the "app.*", "updater.*", "appruntime.status" and notification-permission requests of
// platform/sim/SimProtocol.h for the process pid; an offer and the end of a session are told through sendEvent.
// Empty for any other op.
std::optional<platform::Result<QJsonValue, QString>>
handleAppRuntimeRequest(AppRuntimeModel& model, const QString& op, const QJsonObject& arguments, qint64 pid,
                        const std::function<void(const QString&, const QJsonObject&)>& sendEvent);

} // namespace sim
