#include "sim/daemon/DeviceCommands.h"

namespace sim {

std::optional<platform::Result<SimCommand, QString>> parseHidCommand(const QStringList& arguments)
{
    Q_UNUSED(arguments);
    return std::nullopt;
}

QString hidCommandUsage()
{
    return {};
}

} // namespace sim
