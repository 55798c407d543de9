#pragma once

#include "platform/Setting.h"

#include "foundation/AnalyticsClient.h"

#include <QtCore/QObject>
#include <QtCore/QUrl>

#include <optional>

namespace platform {
class UserDefaults;
}

namespace foundation {

class HttpPoster;
struct HttpPostReply;
class LogManager;

// The analytics client that posts each signal as one JSON object to the endpoint
// named by the "analyticsEndpoint" setting:
//
//   {"appID": "…", "user": "<default user>", "signal": "App.updated",
//    "parameters": {"distributionTarget": "direct", "fromVersion": "…", …}}
//
// With no endpoint set (the built-in default) or an application identifier missing,
// the client stays silent: signals are dropped after one log line at initialize().
// Failures are logged and otherwise ignored; nothing is retried or stored. A reply
// body longer than kDefaultMaxReplyBytes is aborted with one log line.
// Main thread only (the poster's thread).
class HttpAnalyticsClient final : public QObject, public AnalyticsClient {
    Q_OBJECT

public:
    // Registered empty: no endpoint, nothing sent.
    static inline const platform::SettingKey<QString> kEndpoint{"analyticsEndpoint", QString(),
                                                                platform::settingread::macString};
    static constexpr int kTimeoutMilliseconds = 60'000;

    // Registers the endpoint setting with its built-in value.
    static void registerDefaults(platform::UserDefaults& defaults);

    // Reads the endpoint setting once. The references must outlive the client.
    HttpAnalyticsClient(platform::UserDefaults& defaults, LogManager& logger, HttpPoster& http,
                        QObject* parent = nullptr);

    // Interface: AnalyticsClient
    std::shared_ptr<AnalyticsConfiguration> makeConfiguration(const QString& appID) override;
    void initialize(std::shared_ptr<AnalyticsConfiguration> configuration) override;
    void send(const QString& signalName, const AnalyticsParameters& parameters) override;

private:
    void handleReply(const HttpPostReply& reply);

    LogManager& logger_;
    HttpPoster& http_;
    const QString endpointText_;
    std::optional<QUrl> endpoint_;
    std::shared_ptr<AnalyticsConfiguration> configuration_;
};

} // namespace foundation
