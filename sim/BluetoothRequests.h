#pragma once

#include "platform/Result.h"

#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QString>

#include <optional>

namespace sim {

class Machine;

// Answers the "bt.*", "ble.*" and "gatt.*" requests of platform/sim/SimProtocol.h (the radio, the app's permission,
// the centrals and their connections, the advertisers and the GATT peripherals) for the process pid. Empty for any
// other op.
std::optional<platform::Result<QJsonValue, QString>> handleBluetoothRequest(Machine& machine, const QString& op,
                                                                            const QJsonObject& arguments, qint64 pid);

} // namespace sim
