#include "foundation/http/QtHttpPoster.h"

#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <algorithm>

namespace foundation {

namespace {

// Qt also reports a 4xx or 5xx status as an error of its own; that says nothing the status does not.
bool restatesStatus(QNetworkReply::NetworkError error)
{
    return (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError) ||
           (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
}

} // namespace

QtHttpPoster::QtHttpPoster() : ownNetwork_(std::make_unique<QNetworkAccessManager>()), network_(*ownNetwork_) {}

QtHttpPoster::QtHttpPoster(QNetworkAccessManager& network) : network_(network) {}

QtHttpPoster::~QtHttpPoster() = default;

void QtHttpPoster::post(HttpPostRequest request, std::function<void(HttpPostReply)> done)
{
    QNetworkRequest outgoing(request.url);
    for (const auto& [name, value] : request.headers)
        outgoing.setRawHeader(name, value);
    outgoing.setTransferTimeout(request.timeoutMilliseconds);
    // A redirect would carry the headers (a bearer token) wherever the reply points; it is reported as its status.
    outgoing.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Qt starts every request that is not synchronous from its event loop, so finished() never comes inside post().
    QNetworkReply* reply = network_.post(outgoing, request.body);

    const qsizetype bound = std::max<qsizetype>(request.maxReplyBytes, 0);
    // One byte over the bound, so a body of exactly the bound is told apart from a longer one.
    reply->setReadBufferSize(bound + 1);
    auto answer = std::make_shared<HttpPostReply>();
    const auto readAvailable = [reply, answer, bound] {
        if (answer->bodyWasCut || !reply->isOpen()) return;
        answer->body += reply->read(bound + 1 - answer->body.size());
        if (answer->body.size() <= bound) return;
        answer->body.truncate(bound);
        answer->bodyWasCut = true;
        // Emits finished() before it returns.
        reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::readyRead, &handlers_, readAvailable);
    QObject::connect(
        reply, &QNetworkReply::finished, &handlers_, [reply, answer, readAvailable, done = std::move(done)] {
            reply->deleteLater();
            readAvailable();
            const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            if (status.isValid()) answer->status = status.toInt();
            const QNetworkReply::NetworkError error = reply->error();
            // The cut is the poster's own abort, not a failure of the transfer.
            if (error != QNetworkReply::NoError && !answer->bodyWasCut && !(answer->status && restatesStatus(error)))
                answer->errorText = reply->errorString();
            done(std::move(*answer));
        });
}

} // namespace foundation
