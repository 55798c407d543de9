/*
 * Turns service-management calls for a daemon's plist into requests on the simulator channel and
 * decodes the JSON replies. status() relies on toDaemonStatus(), while both registration calls
 * share change(), whose reply goes to toServiceResult(). That decoder in turn uses
 * toDaemonStatus() as its test for success. Nothing is cached, so each call asks the simulator
 * again.
 */
#include "platform/sim/SimServiceManagement.h"

#include "platform/sim/SimProtocol.h"

#include <QtCore/QJsonObject>

namespace platform {

namespace proto = simproto;

namespace {

using proto::integerField;

} // namespace

std::optional<DaemonStatus> toDaemonStatus(const QJsonValue& reply)
{
    // toObject() gives an empty object for any other JSON type, so the field can be read before
    // isObject() is tested.
    const auto raw = integerField(reply.toObject(), proto::reply::kStatus);
    if (!reply.isObject() || !raw) return std::nullopt;
    return static_cast<DaemonStatus>(*raw);
}

Result<void, ServiceError> toServiceResult(const QJsonValue& reply)
{
    using R = Result<void, ServiceError>;
    // An integer status means success whatever its value, even beside error fields; the value
    // itself is dropped.
    if (toDaemonStatus(reply)) return R::success();
    const QJsonObject object = reply.toObject();
    const auto code = integerField(object, proto::reply::kErrorCode);
    const QJsonValue description = object.value(QLatin1String(proto::reply::kErrorDescription));
    // Both parts are needed: an error code without a text description falls through to the
    // malformed-reply failure.
    if (code && description.isString()) return R::failure({*code, description.toString()});
    return R::failure({kSimServiceMalformedReply, QStringLiteral("The simulator sent a malformed reply")});
}

DaemonStatus SimServiceManagement::status(const QString& plistName)
{
    const auto reply =
        channel_.call(QString::fromLatin1(proto::kDaemonStatus), {{QLatin1String(proto::arg::kPlist), plistName}});
    // No reply gives kDaemonStatusUnreadable; a reply that lacks an integer status gives notFound.
    if (!reply) return kDaemonStatusUnreadable;
    return toDaemonStatus(reply.value()).value_or(DaemonStatus::notFound);
}

Result<void, ServiceError> SimServiceManagement::registerDaemon(const QString& plistName)
{
    return change(proto::kDaemonRegister, plistName);
}

Result<void, ServiceError> SimServiceManagement::unregisterDaemon(const QString& plistName)
{
    return change(proto::kDaemonUnregister, plistName);
}

Result<void, ServiceError> SimServiceManagement::change(const char* op, const QString& plistName)
{
    // The simulator identifies the registering program by hashing its whole image, which takes seconds for a large
    // build on a busy machine; the system's own registration can take as long.
    const auto reply = channel_.callAllowing(kChangeReplyTimeout, QString::fromLatin1(op),
                                             {{QLatin1String(proto::arg::kPlist), plistName}});
    // The channel's own error text becomes the description.
    if (!reply) return Result<void, ServiceError>::failure({kSimServiceUnreachable, reply.error()});
    return toServiceResult(reply.value());
}

} // namespace platform
