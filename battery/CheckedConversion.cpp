/*
 * Turns doubles and platform values into integers without an undefined cast. The finite and range
 * checks sit in checkedTruncate, through which the other integer readers pass their doubles; what
 * cannot be converted comes back as nullopt.
 */
#include "battery/CheckedConversion.h"

#include <cmath>
#include <limits>

namespace battery {

namespace {

// 2^63 is exactly representable; every double below it (and at or above -2^63) fits an int64.
constexpr double kTwoTo63 = 9223372036854775808.0;
constexpr std::int64_t kMaxPlausibleMilliamps = 4294967295;

} // namespace

std::optional<std::int64_t> checkedTruncate(double value)
{
    if (!std::isfinite(value)) return std::nullopt;
    const double truncated = std::trunc(value);
    // The upper bound is exclusive: 2^63 is one past the largest int64, while -2^63 is the
    // smallest and fits.
    if (truncated < -kTwoTo63 || truncated >= kTwoTo63) return std::nullopt;
    return static_cast<std::int64_t>(truncated);
}

std::optional<std::int64_t> checkedTruncateClamped(double value, std::int64_t lowest, std::int64_t highest)
{
    if (!std::isfinite(value)) return std::nullopt;
    // Bounds are tested before truncating, so with 0 and 100, 1e30 gives 100 and 99.7 gives 99.
    if (value <= static_cast<double>(lowest)) return lowest;
    if (value >= static_cast<double>(highest)) return highest;
    return checkedTruncate(value);
}

std::optional<double> finiteNumber(const platform::Value& value)
{
    const std::optional<double> number = value.asNumber();
    if (!number || !std::isfinite(*number)) return std::nullopt;
    return number;
}

std::optional<std::int64_t> truncatedInteger(const platform::Value& value)
{
    if (value.isInteger()) return value.asInt64();
    if (const std::optional<double> number = value.asDouble()) return checkedTruncate(*number);
    return std::nullopt;
}

std::optional<std::int64_t> signedMilliamps(const platform::Value& value)
{
    std::optional<std::int64_t> milliamps;
    // Unsigned values branch off first because truncatedInteger gives nullopt for
    // 18446744073709551416, which is -200 by its bits.
    if (value.type() == platform::Value::Type::unsignedInteger) {
        // Well defined since C++20: the conversion is modulo 2^64.
        milliamps = static_cast<std::int64_t>(*value.asUInt64());
    } else {
        milliamps = truncatedInteger(value);
    }
    // Testing both bounds avoids negating the smallest int64, which would overflow.
    if (!milliamps || *milliamps < -kMaxPlausibleMilliamps || *milliamps > kMaxPlausibleMilliamps) return std::nullopt;
    return milliamps;
}

QString truncatedText(double value)
{
    // + 0.0 turns the -0 of a small negative value into 0.
    return QString::number(std::trunc(value) + 0.0, 'f', 0);
}

} // namespace battery
