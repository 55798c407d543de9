#include "sim/BluetoothRequests.h"

#include "sim/Machine.h"

namespace sim {

std::optional<platform::Result<QJsonValue, QString>> handleBluetoothRequest(Machine& machine, const QString& op,
                                                                            const QJsonObject& arguments, qint64 pid)
{
    Q_UNUSED(machine);
    Q_UNUSED(op);
    Q_UNUSED(arguments);
    Q_UNUSED(pid);
    return std::nullopt;
}

} // namespace sim
