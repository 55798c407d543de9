/*
 * Posts each analytics signal as a JSON object and logs how the request went wrong, if it did. The
 * constructor takes the endpoint text, initialize() turns it into a URL, and send() posts only
 * while both a configuration and that URL are present. Replies come back through handleReply(),
 * which affects nothing but the log.
 */
#include "foundation/HttpAnalyticsClient.h"

#include "foundation/HttpPoster.h"
#include "foundation/LogManager.h"
#include "foundation/OutsideEndpoint.h"
#include "platform/LogEscaping.h"
#include "platform/UserDefaults.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QPointer>

namespace foundation {

void HttpAnalyticsClient::registerDefaults(platform::UserDefaults& defaults)
{
    defaults.registerDefaults({{kEndpoint.key(), kEndpoint.defaultValue}});
}

HttpAnalyticsClient::HttpAnalyticsClient(platform::UserDefaults& defaults, LogManager& logger, HttpPoster& http,
                                         QObject* parent)
    : QObject(parent), logger_(logger), http_(http), endpointText_(kEndpoint.readFrom(defaults))
{
}

std::shared_ptr<AnalyticsConfiguration> HttpAnalyticsClient::makeConfiguration(const QString& appID)
{
    return std::make_shared<AnalyticsConfiguration>(appID);
}

void HttpAnalyticsClient::initialize(std::shared_ptr<AnalyticsConfiguration> configuration)
{
    // The first non-null configuration wins. A null one leaves the client uninitialized, so a
    // later call can still supply one.
    if (configuration_ || !configuration) return;
    // Kept even when a check below fails, so a second initialize() neither tries again nor repeats
    // the log line.
    configuration_ = std::move(configuration);
    if (endpointText_.trimmed().isEmpty()) {
        logger_.log(QStringLiteral("Analytics: no endpoint set; signals are not sent"));
        return;
    }
    endpoint_ = outsideEndpointURL(endpointText_.trimmed());
    // The URL is not logged: a relay's address may carry a key in its query.
    if (!endpoint_) {
        logger_.log(QStringLiteral("⚠️ Analytics: the endpoint is not an https URL; signals are not sent"));
        return;
    }
    if (configuration_->appID().isEmpty()) {
        // send() does not look at the identifier; clearing the endpoint is what stops it.
        endpoint_.reset();
        logger_.log(QStringLiteral("Analytics: no application identifier set; signals are not sent"));
    }
}

void HttpAnalyticsClient::send(const QString& signalName, const AnalyticsParameters& parameters)
{
    // The disabled flag is asked for at each signal, not remembered from initialize().
    if (!configuration_ || !endpoint_ || configuration_->analyticsDisabled()) return;

    AnalyticsParameters merged = configuration_->defaultParameters();
    // The signal's own parameters override defaults of the same name: defaults {a: 1, b: 2} with
    // {b: 3} send {a: 1, b: 3}.
    for (const auto& [key, value] : parameters)
        merged[key] = value;
    QJsonObject parameterObject;
    for (const auto& [key, value] : merged)
        parameterObject.insert(key, value);
    const QJsonObject body{{QStringLiteral("appID"), configuration_->appID()},
                           {QStringLiteral("user"), configuration_->defaultUser()},
                           {QStringLiteral("signal"), signalName},
                           {QStringLiteral("parameters"), parameterObject}};

    HttpPostRequest request;
    request.url = *endpoint_;
    request.headers = {{"Content-Type", "application/json"}};
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    request.timeoutMilliseconds = kTimeoutMilliseconds;
    // The body is never used; reading it under the bound keeps an endless one from filling memory.
    request.maxReplyBytes = kDefaultMaxReplyBytes;
    // The poster may outlive this client, so the callback holds a QPointer, which turns null when
    // the client is destroyed; the reply is then dropped.
    http_.post(std::move(request), [self = QPointer<HttpAnalyticsClient>(this)](const HttpPostReply& reply) {
        if (self) self->handleReply(reply);
    });
}

void HttpAnalyticsClient::handleReply(const HttpPostReply& reply)
{
    // Does not end the handling: a cut reply with status 500 logs this line and the status line.
    if (reply.bodyWasCut) logger_.log(replyCutLogLine(QStringLiteral("Analytics"), kDefaultMaxReplyBytes));
    if (!reply.status) {
        if (!reply.errorText.isEmpty())
            logger_.log(QStringLiteral("⚠️ Analytics request failed: ") + platform::escapedForLog(reply.errorText));
        return;
    }
    // 204 passes silently, while 302 is logged, since the poster hands redirects back instead of
    // following them.
    if (*reply.status < 200 || *reply.status > 299)
        logger_.log(QStringLiteral("⚠️ Analytics returned status code: ") + QString::number(*reply.status));
}

} // namespace foundation
