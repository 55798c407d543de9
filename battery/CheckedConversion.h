#pragma once

#include "platform/Value.h"

#include <QtCore/QString>

#include <cstdint>
#include <optional>

namespace battery {

// Conversions of numbers that come from the Mac (registry properties, power-source
// descriptions, SMC values) and of the arithmetic done on them. A float-to-integer
// conversion of NaN, an infinity or a value outside the target range is undefined
// behaviour in C++, so every such conversion in the battery model goes through
// checkedTruncate().

// The value truncated toward zero, or nullopt when it is not finite or does not fit.
std::optional<std::int64_t> checkedTruncate(double value);

// The value truncated toward zero and clamped into [lowest, highest]; nullopt only
// when it is not finite.
std::optional<std::int64_t> checkedTruncateClamped(double value, std::int64_t lowest, std::int64_t highest);

// Any numeric kind as a double, or nullopt when the value is not a number or not finite.
std::optional<double> finiteNumber(const platform::Value& value);

// A number "read as an integer by truncation": integers as they are (an unsigned
// value beyond the signed range does not fit and gives nullopt), a double through
// checkedTruncate().
std::optional<std::int64_t> truncatedInteger(const platform::Value& value);

// A registry current in mA as a signed 64-bit integer. The registry stores negative
// currents in an unsigned 64-bit number, so an unsigned value is taken by its bits
// (two's complement). Values whose magnitude exceeds 4294967295 mA are not real
// readings and give nullopt, as do non-numbers.
std::optional<std::int64_t> signedMilliamps(const platform::Value& value);

// A finite value truncated toward zero as decimal text, for log lines ("-200").
// Never converts to an integer type, so any finite value prints.
QString truncatedText(double value);

} // namespace battery
