#pragma once

#include "platform/Result.h"

#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QString>

#include <optional>

namespace sim {

class Machine;

// Answers the "lockdown.*" requests of platform/sim/SimProtocol.h (the lockdown shim's reads of the phones and their
// watches), the "phone.*" and "watch.*" control requests and the "tools.*" requests of the device tools, sending the
// device events they cause through the machine. Empty for any other op.
std::optional<platform::Result<QJsonValue, QString>> handlePhoneRequest(Machine& machine, const QString& op,
                                                                        const QJsonObject& arguments);

} // namespace sim
