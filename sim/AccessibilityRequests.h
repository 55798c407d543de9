#pragma once

#include "platform/Result.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QString>

#include <optional>

namespace sim {

class Machine;

// Answers the "ax.*" requests of platform/sim/SimProtocol.h against the machine's Accessibility model (now dates the
// actions performed); empty for any other op.
std::optional<platform::Result<QJsonValue, QString>>
handleAccessibilityRequest(Machine& machine, const QString& op, const QJsonObject& arguments, const QDateTime& now);

} // namespace sim
