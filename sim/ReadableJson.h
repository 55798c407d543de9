#pragma once

#include "platform/Value.h"

#include <QtCore/QJsonValue>

namespace sim {

// A value as plain JSON for people to read (status, registry dump): numbers as numbers
// (integers beyond 2^53 as decimal text, so none is rounded), data as hex text, dates
// as ISO text. Lossy about types; the wire uses platform::Value's tagged form instead.
QJsonValue readableJson(const platform::Value& value);

} // namespace sim
