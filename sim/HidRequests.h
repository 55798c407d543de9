#pragma once

#include "platform/Result.h"

#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QString>

#include <optional>

namespace sim {

class Machine;

// Answers the "hid.*" and "registry notification" requests of platform/sim/SimProtocol.h (the HID entries of the
// registry and the registry's notification ports) for the process pid. Empty for any other op.
std::optional<platform::Result<QJsonValue, QString>> handleHidRequest(Machine& machine, const QString& op,
                                                                      const QJsonObject& arguments, qint64 pid);

} // namespace sim
