#include "sim/daemon/DeviceCommands.h"

namespace sim {

std::optional<platform::Result<SimCommand, QString>> parseBluetoothCommand(const QStringList& arguments)
{
    Q_UNUSED(arguments);
    return std::nullopt;
}

QString bluetoothCommandUsage()
{
    return {};
}

} // namespace sim
