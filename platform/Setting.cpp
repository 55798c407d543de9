#include "platform/Setting.h"

#include <cmath>

namespace platform::settingread {

std::optional<bool> boolOnly(const Value& value)
{
    return value.asBool();
}

std::optional<std::int64_t> integerOnly(const Value& value)
{
    return value.asInt64();
}

std::optional<QString> stringOnly(const Value& value)
{
    return value.asString();
}

std::optional<QDateTime> dateOnly(const Value& value)
{
    return value.asDate();
}

std::optional<double> numberOnly(const Value& value)
{
    return value.isNumber() ? value.asNumber() : std::nullopt;
}

std::optional<bool> boolOrInteger(const Value& value)
{
    if (const auto b = value.asBool()) return *b;
    if (value.isInteger()) return value.asNumber().value_or(0) != 0;
    return std::nullopt;
}

std::optional<bool> boolOrNumber(const Value& value)
{
    if (const auto b = value.asBool()) return *b;
    if (value.isNumber()) return UserDefaults::boolFromValue(value);
    return std::nullopt;
}

std::optional<std::int64_t> integerOrReal(const Value& value)
{
    if (const auto i = value.asInt64()) return *i;
    if (const auto d = value.asDouble(); d && std::isfinite(*d) && std::abs(*d) < 1e15)
        return static_cast<std::int64_t>(*d);
    return std::nullopt;
}

std::optional<bool> macBool(const Value& value)
{
    return UserDefaults::boolFromValue(value);
}

std::optional<std::int64_t> macInteger(const Value& value)
{
    return UserDefaults::integerFromValue(value);
}

std::optional<double> macDouble(const Value& value)
{
    return UserDefaults::doubleFromValue(value);
}

std::optional<QString> macString(const Value& value)
{
    return UserDefaults::stringFromValue(value);
}

} // namespace platform::settingread
