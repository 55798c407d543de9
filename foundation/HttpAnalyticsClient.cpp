#include "foundation/HttpAnalyticsClient.h"

#include "foundation/BoundedReplyBody.h"
#include "foundation/LogManager.h"
#include "foundation/OutsideEndpoint.h"
#include "platform/LogEscaping.h"
#include "platform/UserDefaults.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

namespace foundation {

void HttpAnalyticsClient::registerDefaults(platform::UserDefaults& defaults)
{
    defaults.registerDefaults({{kEndpoint.key(), kEndpoint.defaultValue}});
}

HttpAnalyticsClient::HttpAnalyticsClient(platform::UserDefaults& defaults, LogManager& logger,
                                         QNetworkAccessManager& network, QObject* parent)
    : QObject(parent), logger_(logger), network_(network), endpointText_(kEndpoint.readFrom(defaults))
{
}

std::shared_ptr<AnalyticsConfiguration> HttpAnalyticsClient::makeConfiguration(const QString& appID)
{
    return std::make_shared<AnalyticsConfiguration>(appID);
}

void HttpAnalyticsClient::initialize(std::shared_ptr<AnalyticsConfiguration> configuration)
{
    if (configuration_ || !configuration) return;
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
        endpoint_.reset();
        logger_.log(QStringLiteral("Analytics: no application identifier set; signals are not sent"));
    }
}

void HttpAnalyticsClient::send(const QString& signalName, const AnalyticsParameters& parameters)
{
    if (!configuration_ || !endpoint_ || configuration_->analyticsDisabled()) return;

    AnalyticsParameters merged = configuration_->defaultParameters();
    for (const auto& [key, value] : parameters)
        merged[key] = value;
    QJsonObject parameterObject;
    for (const auto& [key, value] : merged)
        parameterObject.insert(key, value);
    const QJsonObject body{{QStringLiteral("appID"), configuration_->appID()},
                           {QStringLiteral("user"), configuration_->defaultUser()},
                           {QStringLiteral("signal"), signalName},
                           {QStringLiteral("parameters"), parameterObject}};

    QNetworkRequest request(*endpoint_);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setTransferTimeout(kTimeoutMilliseconds);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = network_.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    // The body is never used; reading it under the bound keeps an endless one from filling memory.
    BoundedReplyBody::attach(*reply, logger_, QStringLiteral("Analytics"));
    connect(reply, &QNetworkReply::finished, this, [this, reply] { handleReply(reply); });
}

void HttpAnalyticsClient::handleReply(QNetworkReply* reply)
{
    reply->deleteLater();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        if (reply->error() != QNetworkReply::NoError)
            logger_.log(QStringLiteral("⚠️ Analytics request failed: ") +
                        platform::escapedForLog(reply->errorString()));
        return;
    }
    const int code = status.toInt();
    if (code < 200 || code > 299)
        logger_.log(QStringLiteral("⚠️ Analytics returned status code: ") + QString::number(code));
}

} // namespace foundation
