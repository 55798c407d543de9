/*
 * Converts a platform value to plain JSON by switching on its type and calling itself for the
 * items of arrays and dictionaries. What a JSON number cannot carry faithfully becomes text
 * instead.
 */
#include "sim/ReadableJson.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

#include <cmath>
#include <cstdint>

namespace sim {

namespace {

constexpr std::uint64_t kLargestExactInteger = 1ULL << 53;

} // namespace

QJsonValue readableJson(const platform::Value& value)
{
    using Type = platform::Value::Type;
    switch (value.type()) {
    case Type::null:
        return QJsonValue(QJsonValue::Null);
    case Type::boolean:
        return *value.asBool();
    case Type::integer: {
        const std::int64_t n = *value.asInt64();
        // Adding 1 before negating keeps the smallest 64-bit integer from overflowing. It also
        // lets -2^53 through as a number, while +2^53 already becomes text.
        if (static_cast<std::uint64_t>(n < 0 ? -(n + 1) : n) < kLargestExactInteger) return static_cast<qint64>(n);
        return QString::number(n);
    }
    case Type::unsignedInteger: {
        const std::uint64_t n = *value.asUInt64();
        if (n < kLargestExactInteger) return static_cast<qint64>(n);
        return QString::number(n);
    }
    case Type::real: {
        const double d = *value.asDouble();
        // JSON has no form for NaN or infinity, so these go out as text.
        if (std::isfinite(d)) return d;
        return value.debugString();
    }
    case Type::string:
        return *value.asString();
    case Type::data:
        return QString::fromLatin1(value.asData()->toHex());
    case Type::date:
        return value.debugString();
    case Type::array: {
        QJsonArray out;
        for (const auto& item : *value.asArray())
            out.append(readableJson(item));
        return out;
    }
    case Type::dictionary: {
        QJsonObject out;
        for (const auto& [key, item] : *value.asDictionary())
            out.insert(key, readableJson(item));
        return out;
    }
    }
    // Fallback for a type value outside the enumerators.
    return QJsonValue(QJsonValue::Null);
}

} // namespace sim
