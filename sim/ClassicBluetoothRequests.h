#pragma once

#include "platform/Result.h"

#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QString>

#include <optional>

namespace sim {

class Machine;

// Answers the "classic.*" requests of platform/sim/SimProtocol.h (the paired classic-Bluetooth devices and their
// notifications) for the process pid. Empty for any other op.
std::optional<platform::Result<QJsonValue, QString>>
handleClassicBluetoothRequest(Machine& machine, const QString& op, const QJsonObject& arguments, qint64 pid);

} // namespace sim
