/*
 * Asks the simulator over the channel for the login item's state, or for a change to it, and
 * decodes the JSON replies. Registering and unregistering share one path, which sorts the answer
 * into success, the framework's own error or a local error. Nothing is remembered between calls.
 */
#include "platform/sim/SimLoginItem.h"

#include "platform/sim/SimProtocol.h"

#include <QtCore/QJsonObject>

namespace platform {

namespace proto = simproto;

namespace {

using proto::integerField;

LoginItemError ownError(std::int64_t code, QString description)
{
    return {code, QString::fromLatin1(kSimLoginItemErrorDomain), std::move(description)};
}

} // namespace

std::optional<LoginItemStatus> toLoginItemStatus(const QJsonValue& reply)
{
    if (!reply.isObject()) return std::nullopt;
    const auto raw = integerField(reply.toObject(), proto::reply::kStatus);
    if (!raw) return std::nullopt;
    return static_cast<LoginItemStatus>(*raw);
}

Result<void, LoginItemError> toLoginItemResult(const QJsonValue& reply)
{
    using R = Result<void, LoginItemError>;
    // The status is tried first and its value is not looked at: {"status": 2} is a success, even
    // if error fields come with it.
    if (toLoginItemStatus(reply)) return R::success();
    const QJsonObject object = reply.toObject();
    const auto code = integerField(object, proto::reply::kErrorCode);
    const QJsonValue domain = object.value(QLatin1String(proto::reply::kErrorDomain));
    const QJsonValue description = object.value(QLatin1String(proto::reply::kErrorDescription));
    // All three fields must be there with the right type; a code without a description counts as
    // malformed. A reply that is no object gives an empty one above and ends there too.
    if (code && domain.isString() && description.isString())
        return R::failure({*code, domain.toString(), description.toString()});
    return R::failure(ownError(kSimServiceMalformedReply, QStringLiteral("The simulator sent a malformed reply")));
}

LoginItemStatus SimLoginItem::status()
{
    const auto reply = channel_.call(QString::fromLatin1(proto::kLoginItemStatus));
    if (!reply) return LoginItemStatus::notFound;
    // A reply without a usable status reads the same as a lost simulator.
    return toLoginItemStatus(reply.value()).value_or(LoginItemStatus::notFound);
}

Result<void, LoginItemError> SimLoginItem::registerItem()
{
    return change(proto::kLoginItemRegister);
}

Result<void, LoginItemError> SimLoginItem::unregisterItem()
{
    return change(proto::kLoginItemUnregister);
}

Result<void, LoginItemError> SimLoginItem::change(const char* op)
{
    const auto reply = channel_.call(QString::fromLatin1(op));
    if (!reply) return Result<void, LoginItemError>::failure(ownError(kSimServiceUnreachable, reply.error()));
    return toLoginItemResult(reply.value());
}

} // namespace platform
