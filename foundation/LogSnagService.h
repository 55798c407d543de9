#pragma once

#include "platform/Setting.h"

#include <QtCore/QJsonObject>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <map>
#include <optional>

namespace platform {
class BundleInfo;
class SystemInfo;
class UserDefaults;
} // namespace platform

namespace foundation {

class DeviceIdentity;
class HttpPoster;
struct HttpPostReply;
class LogManager;

// The client of the outside event-logging service: a few events (how a user found
// the application, a rating of a translation, the charging helper going silent and
// coming back, an update of the application), each posted as one JSON object to
// the base URL + "/log" with the bearer token. A reply body is read only up to
// kDefaultMaxReplyBytes; a longer one is aborted with one log line.
//
// Senders return at once; nothing is retried, queued or stored, and failures reach
// the log. Only the translation feedback learns the outcome, through a completion
// that says whether the service answered with an HTTP success (2xx). The base URL and the
// token are settings read once, at construction; the token never appears in a log
// line, and a reply that echoes it has it replaced.
//
// The send operations may be called from any thread; the request itself is started
// on the thread the service lives on, which must be the poster's (the main thread).
// sendAppUpdateIfNeeded() reads and writes the user defaults and is main-thread only.
class LogSnagService : public QObject {
    Q_OBJECT

public:
    // Settings (standard user defaults). registerDefaults() gives them these values.
    static inline const platform::SettingKey<QString> kBaseURL{
        "logsnagBaseURL", QStringLiteral("https://api.logsnag.com/v1"), platform::settingread::macString};
    // The deployment supplies the token through the setting; there is none built in.
    static inline const platform::SettingKey<QString> kToken{"logsnagToken", QString(),
                                                             platform::settingread::macString};
    // version + " (" + build + ")" of the last launch that ran sendAppUpdateIfNeeded(); absent before it.
    static inline const platform::SettingKey<QString> kLastKnownVersion{"logsnag_lastKnownVersion", QString(),
                                                                        platform::settingread::macString};
    static constexpr const char* kProject = "ambrel";
    static constexpr int kTimeoutMilliseconds = 60'000;

    // The longest reply text quoted in the log.
    static constexpr qsizetype kLoggedResponseLength = 500;

    // What every event's texts include.
    struct Context {
        QString version; // "CFBundleShortVersionString", or "?"
        QString build;   // "CFBundleVersion", or "?"
        QString os;      // the human-readable OS version
    };

    // One event before the fields every event shares (project, user id, phId).
    struct Event {
        QString channel;
        QString event;
        QString description;
        QString icon;
        bool notify = false;
        std::map<QString, QString> tags;
        bool operator==(const Event&) const = default;
    };

    // Times are seconds since the named event.
    struct HelperUnreachable {
        QString trigger;
        int wedgedSessions = 0;
        bool inApplications = true;
        QString appPath;
        double sinceLaunch = 0;
        int serviceStatus = 0; // raw service-management status of the helper's daemon
        QString helperStatus;
        std::optional<QString> lastError;
        std::optional<double> sinceWake;
        std::optional<double> sinceReinstall;
    };

    // Registers the two settings with their built-in values.
    static void registerDefaults(platform::UserDefaults& defaults);

    // defaults: the standard domain, read here for the settings and later by
    // sendAppUpdateIfNeeded(). http must be used on this object's thread. All
    // references must outlive the service.
    LogSnagService(platform::UserDefaults& defaults, LogManager& logger, DeviceIdentity& identity, HttpPoster& http,
                   const platform::BundleInfo& bundle, const platform::SystemInfo& system, QObject* parent = nullptr);

    QString baseURL() const { return baseURL_; }
    QString project() const { return QString::fromLatin1(kProject); }
    Context context() const { return context_; }

    void sendUserDiscovery(const QString& source, const std::optional<QString>& detail);
    // Whether an event arrived: true only for an HTTP 2xx answer; false without a usable
    // URL or token, on a transport error or any other status. Runs on the service's thread.
    using Completion = std::function<void(bool sent)>;

    // languageName and flag as AppLanguage gives them for languageCode.
    void sendTranslationFeedback(const QString& languageCode, const QString& languageName, const QString& flag,
                                 int rating, const std::optional<QString>& comment, const QStringList& issues,
                                 Completion completion = {});
    void sendHelperUnreachable(const HelperUnreachable& report);
    void sendHelperRecovered(int wedgedSessions, const QString& healedBy, std::optional<double> unreachableFor);
    // Sends "App Updated" when a version was stored and differs from the running one;
    // stores the running one in every case.
    void sendAppUpdateIfNeeded();
    void send(const Event& event, Completion completion = {});

    // The events, as pure functions of their inputs.
    static Event userDiscoveryEvent(const Context& context, const QString& source,
                                    const std::optional<QString>& detail);
    static Event translationFeedbackEvent(const Context& context, const QString& languageCode,
                                          const QString& languageName, const QString& flag, int rating,
                                          const std::optional<QString>& comment, const QStringList& issues);
    static Event helperUnreachableEvent(const Context& context, const HelperUnreachable& report);
    static Event helperRecoveredEvent(const Context& context, int wedgedSessions, const QString& healedBy,
                                      std::optional<double> unreachableFor);
    static Event appUpdateEvent(const Context& context, const QString& from, const QString& to);

    // The JSON body of event: its fields plus project, user_id and phId.
    QJsonObject body(const Event& event) const;

    // "45s", "1m 5s", "1h 2m": rounded half away from zero, negatives as 0; "unknown"
    // for a value that is not a number or too large to count.
    static QString formatDuration(double seconds);
    // "<30s", "<2m", "<10m", "<1h" or "1h+", compared before rounding.
    static QString ageBucket(double seconds);

private:
    void startRequest(const QJsonObject& body, const Completion& completion);
    void handleReply(const HttpPostReply& reply, const Completion& completion);
    // Outside text made fit for a log line, with the token blanked out; reads no further than it keeps.
    QString forLog(const QString& text, qsizetype maxLength) const;

    platform::UserDefaults& defaults_;
    LogManager& logger_;
    DeviceIdentity& identity_;
    HttpPoster& http_;
    const QString baseURL_;
    const QString apiKey_;
    const Context context_;
};

} // namespace foundation
