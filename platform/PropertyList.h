#pragma once

#include "platform/Value.h"

#include <QtCore/QByteArray>

#include <cstdint>
#include <optional>

namespace platform {

// A property list in XML or binary form as a Value: dictionaries (string keys), arrays, strings, integers (64-bit
// ones read as two's complement), reals, Booleans, data and dates. None when the bytes are no property list.
std::optional<Value> readPropertyList(const QByteArray& bytes);

// Any number as an integer: an integer as it is, a real truncated toward zero, a Boolean as 1 or 0. None for any
// other value and for a real outside the 64-bit range or not finite.
std::optional<std::int64_t> propertyListInteger(const Value& value);

// A Value as an XML property list (null entries left out), the form a device's lockdown service and its tools print.
// None for a null root.
std::optional<QByteArray> writePropertyListXml(const Value& value);

} // namespace platform
