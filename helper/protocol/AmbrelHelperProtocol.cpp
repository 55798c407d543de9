#include "helper/protocol/AmbrelHelperProtocol.h"

#include <array>
#include <string_view>

namespace helperproto {

namespace {

using platform::Value;

enum class ArgType { boolean, integer, string };

struct MethodShape {
    Method method;
    const char* name;
    std::string_view arguments; // one letter per argument: b bool, i integer, s string
};

constexpr std::array<MethodShape, 9> kMethods{{
    {Method::setChargingAllowed, "setChargingAllowed", "b"},
    {Method::chargingAllowed, "chargingAllowed", ""},
    {Method::setBatteryDischarge, "setBatteryDischarge", "b"},
    {Method::probeSMCKeys, "probeSMCKeys", "s"},
    {Method::writeLEDKey, "writeLEDKey", "si"},
    {Method::setFirmwareChargeLimit, "setFirmwareChargeLimit", "i"},
    {Method::setFirmwareManagedChargeLimit, "setFirmwareManagedChargeLimit", "ii"},
    {Method::setLowPowerMode, "setLowPowerMode", "b"},
    {Method::helperInfo, "helperInfo", ""},
}};

const MethodShape* shapeOf(std::int32_t method)
{
    for (const auto& shape : kMethods)
        if (static_cast<std::int32_t>(shape.method) == method) return &shape;
    return nullptr;
}

bool hasType(const Value& value, char letter)
{
    switch (letter) {
    case 'b':
        return value.type() == Value::Type::boolean;
    case 'i':
        return value.type() == Value::Type::integer;
    case 's':
        return value.type() == Value::Type::string;
    }
    return false;
}

const char* typeWord(char letter)
{
    switch (letter) {
    case 'b':
        return "a Boolean";
    case 'i':
        return "an integer";
    default:
        return "a string";
    }
}

bool isStringOrNull(const Value& value)
{
    return value.isString() || value.isNull();
}

} // namespace

platform::Result<Call, QString> validateCall(std::int32_t method, const Value::Array& arguments)
{
    using R = platform::Result<Call, QString>;
    const MethodShape* shape = shapeOf(method);
    if (!shape) return R::failure(QStringLiteral("unknown method %1").arg(method));
    const auto expected = shape->arguments.size();
    if (arguments.size() != expected) {
        return R::failure(QStringLiteral("%1: expects %2 argument(s), got %3")
                              .arg(QLatin1String(shape->name))
                              .arg(expected)
                              .arg(arguments.size()));
    }
    for (std::size_t i = 0; i < expected; ++i) {
        if (!hasType(arguments[i], shape->arguments[i])) {
            return R::failure(QStringLiteral("%1: argument %2 must be %3, got %4")
                                  .arg(QLatin1String(shape->name))
                                  .arg(i + 1)
                                  .arg(QLatin1String(typeWord(shape->arguments[i])),
                                       QLatin1String(platform::typeName(arguments[i].type()))));
        }
    }
    return R::success(Call{shape->method, arguments});
}

std::optional<Method> methodFromName(const QString& name)
{
    for (const auto& shape : kMethods)
        if (name == QLatin1String(shape.name)) return shape.method;
    return std::nullopt;
}

QString methodName(Method method)
{
    const MethodShape* shape = shapeOf(static_cast<std::int32_t>(method));
    return shape ? QLatin1String(shape->name) : QString::number(static_cast<std::int32_t>(method));
}

Value::Array statusReply(bool success, const std::optional<QString>& message)
{
    return {Value(success), message ? Value(*message) : Value()};
}

std::optional<StatusReply> decodeStatusReply(const Value::Array& values)
{
    if (values.size() != 2 || !values[0].isBool() || !isStringOrNull(values[1])) return std::nullopt;
    return StatusReply{*values[0].asBool(), values[1].asString()};
}

Value::Array helperInfoReply(const HelperInfo& info)
{
    return {Value(static_cast<long long>(info.protocolVersion)), Value(info.helperVersion)};
}

std::optional<HelperInfo> decodeHelperInfoReply(const Value::Array& values)
{
    if (values.size() != 2 || values[0].type() != Value::Type::integer || !values[1].isString()) return std::nullopt;
    return HelperInfo{*values[0].asInt64(), *values[1].asString()};
}

std::optional<QString> decodeProbeReply(const Value::Array& values)
{
    if (values.size() != 1 || !values[0].isString()) return std::nullopt;
    return values[0].asString();
}

} // namespace helperproto
