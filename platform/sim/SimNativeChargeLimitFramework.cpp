/*
 * Forwards each framework call to the simulator as one channel request and turns the JSON reply
 * into the type the interface wants. Object references come out of alloc() and
 * initWithClientName() as numbers and are sent back with the calls on that object. The calls on a
 * ready object go through invoke(), which also picks up an error from the reply. Failed requests
 * and unusable replies collapse into neutral defaults, so the decoding helpers need no error path
 * of their own.
 */
#include "platform/sim/SimNativeChargeLimitFramework.h"

#include "platform/sim/SimProtocol.h"

#include <cmath>

namespace platform {

namespace proto = simproto::powerui;

namespace {

QJsonObject objectArgument(NativeChargeLimitFramework::ObjectRef object)
{
    // Sent as qint64, the widest integer QJsonValue takes, since references accepted by
    // toObjectResult() reach 4294967295 and would not fit an int.
    return {{QLatin1String(proto::kObject), static_cast<qint64>(object)}};
}

std::optional<std::uint64_t> unsignedOf(const Value& value)
{
    if (const auto u = value.asUInt64()) return u;
    return std::nullopt;
}

} // namespace

NativeChargeLimitFramework::ObjectResult toObjectResult(const QJsonValue& reply)
{
    using Kind = NativeChargeLimitFramework::ObjectResult::Kind;
    const QJsonObject object = reply.toObject();
    const QString kind = object.value(QLatin1String(proto::kKind)).toString();
    // A missing or non-numeric reference becomes -1, which the range check below refuses.
    const double ref = object.value(QLatin1String(proto::kObject)).toDouble(-1);
    // Tested before the reference is checked, as this answer needs none.
    if (kind == QLatin1String(proto::kKindNotAnObject)) return {Kind::notAnObject, NativeChargeLimitFramework::kNil};
    // The range and the whole-number test come before the cast, which would otherwise be undefined
    // for a double out of range or silently drop a fraction. 7 passes; 0, 7.5 and 4294967296 do
    // not.
    if (kind != QLatin1String(proto::kKindObject) || !(ref > 0) || std::trunc(ref) != ref || ref > 4294967295.0)
        return {};
    return {Kind::object, static_cast<NativeChargeLimitFramework::ObjectRef>(ref)};
}

std::optional<QJsonValue> SimNativeChargeLimitFramework::request(const char* op, const QJsonObject& arguments)
{
    auto reply = channel_.call(QString::fromLatin1(op), arguments);
    // The channel's error text is dropped here, so callers cannot tell a refusal from a lost
    // simulator.
    if (!reply) return std::nullopt;
    return std::move(reply).value();
}

bool SimNativeChargeLimitFramework::load(const QString& libraryPath)
{
    const auto reply = request(proto::kLoad, {{QLatin1String(proto::kPath), libraryPath}});
    // Only a JSON true counts; a string or a number reads as false, as does a failed request.
    return reply && reply->toBool(false);
}

NativeChargeLimitFramework::ClassLookup SimNativeChargeLimitFramework::lookUpClass(const QString& className)
{
    const auto reply = request(proto::kClass, {{QLatin1String(proto::kName), className}});
    const QString answer = reply ? reply->toString() : QString();
    if (answer == QLatin1String(proto::kClassFound)) return ClassLookup::found;
    if (answer == QLatin1String(proto::kClassNotAnObjectClass)) return ClassLookup::notAnObjectClass;
    // An unknown answer lands here together with a failed request and a real "absent".
    return ClassLookup::absent;
}

std::optional<NativeChargeLimitFramework::Method> SimNativeChargeLimitFramework::instanceMethod(const QString& selector)
{
    const auto reply = request(proto::kMethod, {{QLatin1String(proto::kSelector), selector}});
    if (!reply || !reply->isObject()) return std::nullopt;
    const QJsonValue encoding = reply->toObject().value(QLatin1String(proto::kTypeEncoding));
    // Two levels of absence: no object in the reply means no method, while an object without a
    // string encoding is a method whose encoding is unknown. An empty object {} therefore still
    // gives a Method.
    return Method{encoding.isString() ? std::optional<QString>(encoding.toString()) : std::nullopt};
}

bool SimNativeChargeLimitFramework::hasClassMethod(const QString& selector)
{
    const auto reply = request(proto::kClassMethod, {{QLatin1String(proto::kSelector), selector}});
    return reply && reply->toBool(false);
}

NativeChargeLimitFramework::ObjectResult SimNativeChargeLimitFramework::alloc()
{
    const auto reply = request(proto::kAlloc);
    return reply ? toObjectResult(*reply) : ObjectResult{};
}

NativeChargeLimitFramework::ObjectResult SimNativeChargeLimitFramework::initWithClientName(ObjectRef allocated,
                                                                                           const QString& clientName)
{
    QJsonObject arguments = objectArgument(allocated);
    arguments.insert(QLatin1String(proto::kClientName), clientName);
    // The reference to use afterwards is the one in this reply; it is not assumed to equal the
    // allocated one.
    const auto reply = request(proto::kInit, arguments);
    return reply ? toObjectResult(*reply) : ObjectResult{};
}

bool SimNativeChargeLimitFramework::hasImplementation(ObjectRef object, const QString& selector)
{
    QJsonObject arguments = objectArgument(object);
    arguments.insert(QLatin1String(proto::kSelector), selector);
    const auto reply = request(proto::kImplementation, arguments);
    return reply && reply->toBool(false);
}

Value SimNativeChargeLimitFramework::invoke(ObjectRef object, const QString& selector, std::optional<Error>& error,
                                            QJsonObject extra)
{
    // Written into extra last, so these two keys replace entries of the same name that a caller
    // passed in.
    extra.insert(QLatin1String(proto::kObject), static_cast<qint64>(object));
    extra.insert(QLatin1String(proto::kSelector), selector);
    const auto reply = request(proto::kInvoke, extra);
    // Returns with error untouched, as does a reply without a numeric code. A caller should pass
    // error in empty, or an earlier failure would look like one of this call.
    if (!reply || !reply->isObject()) return {};
    const QJsonObject answer = reply->toObject();
    const QJsonValue code = answer.value(QLatin1String(proto::kErrorCode));
    // Setting the error does not end the call: the result is still decoded and returned beside it.
    if (code.isDouble())
        error = Error{static_cast<std::int64_t>(code.toDouble()),
                      answer.value(QLatin1String(proto::kErrorDescription)).toString()};
    // A result that cannot be decoded becomes an empty Value, which the typed wrappers below turn
    // into false or 0.
    return Value::fromTaggedJson(answer.value(QLatin1String(proto::kResult))).value_or(Value());
}

bool SimNativeChargeLimitFramework::isMCLSupported(ObjectRef object)
{
    // The interface gives this call no error parameter, so an error in the reply is lost and the
    // answer rests on the result alone.
    std::optional<Error> ignored;
    return invoke(object, QStringLiteral("isMCLSupported"), ignored).asBool().value_or(false);
}

Value SimNativeChargeLimitFramework::availableChargeLimits(ObjectRef object, std::optional<Error>& error)
{
    return invoke(object, QStringLiteral("availableChargeLimitsWithError:"), error);
}

std::uint64_t SimNativeChargeLimitFramework::isMCLCurrentlyEnabled(ObjectRef object, std::optional<Error>& error)
{
    // 0 can be the framework's answer, a result that is no unsigned number or a failed request;
    // error is set only if the reply carried a code.
    return unsignedOf(invoke(object, QStringLiteral("isMCLCurrentlyEnabled:"), error)).value_or(0);
}

std::uint8_t SimNativeChargeLimitFramework::getMCLLimit(ObjectRef object, std::optional<Error>& error)
{
    const auto limit = unsignedOf(invoke(object, QStringLiteral("getMCLLimitWithError:"), error)).value_or(0);
    // A limit that does not fit a byte becomes 0 instead of wrapping: 80 stays 80, while a bare
    // cast would turn 300 into 44.
    return limit <= 255 ? static_cast<std::uint8_t>(limit) : 0;
}

bool SimNativeChargeLimitFramework::setMCLLimit(ObjectRef object, std::uint8_t limit, std::optional<Error>& error)
{
    // The limit travels as an extra argument next to the object and selector that invoke() adds.
    // False covers a refusal, a result that is no boolean and a failed request alike.
    return invoke(object, QStringLiteral("setMCLLimit:error:"), error,
                  {{QLatin1String(proto::kLimit), static_cast<int>(limit)}})
        .asBool()
        .value_or(false);
}

bool SimNativeChargeLimitFramework::callReturningBool(ObjectRef object, const QString& selector,
                                                      std::optional<Error>& error)
{
    return invoke(object, selector, error).asBool().value_or(false);
}

} // namespace platform
