/*
 * Collects a reply's bytes as they arrive, and once more whenever the body is asked for, through
 * one reading step that also cuts, logs and aborts.
 */
#include "foundation/BoundedReplyBody.h"

#include "foundation/LogManager.h"

#include <QtNetwork/QNetworkReply>

namespace foundation {

BoundedReplyBody* BoundedReplyBody::attach(QNetworkReply& reply, LogManager& logger, const QString& service)
{
    return new BoundedReplyBody(reply, logger, service);
}

BoundedReplyBody::BoundedReplyBody(QNetworkReply& reply, LogManager& logger, const QString& service)
    : QObject(&reply), reply_(reply), logger_(logger), service_(service)
{
    // One byte over the bound, so a body of exactly kMaxBytes is told apart from a longer one.
    reply_.setReadBufferSize(kMaxBytes + 1);
    connect(&reply_, &QNetworkReply::readyRead, this, &BoundedReplyBody::readAvailable);
}

QByteArray BoundedReplyBody::body()
{
    readAvailable();
    return body_;
}

void BoundedReplyBody::readAvailable()
{
    if (cut_ || !reply_.isOpen()) return;
    // With 8000 bytes held this asks for 193 more (8193 - 8000); the count never falls below 1
    // while the body is uncut.
    body_ += reply_.read(kMaxBytes + 1 - body_.size());
    if (body_.size() <= kMaxBytes) return;
    body_.truncate(kMaxBytes);
    // Set before abort(), which emits finished() at once: a handler that calls body() then gets
    // the cut text without another read.
    cut_ = true;
    logger_.log(QStringLiteral("⚠️ ") + service_ + QStringLiteral(" reply is longer than ") +
                QString::number(kMaxBytes) + QStringLiteral(" bytes; the rest was not read"));
    reply_.abort();
}

} // namespace foundation
