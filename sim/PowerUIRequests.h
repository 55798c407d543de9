#pragma once

#include "platform/Result.h"

#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QString>

#include <optional>

namespace sim {

class Machine;

// Answers the "powerui.*" requests of platform/sim/SimProtocol.h against the machine's PowerUI model; empty for
// any other op. Calls that change the limit let the machine's physics follow.
std::optional<platform::Result<QJsonValue, QString>> handlePowerUIRequest(Machine& machine, const QString& op,
                                                                          const QJsonObject& arguments);

} // namespace sim
