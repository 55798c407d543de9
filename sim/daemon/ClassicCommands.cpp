#include "sim/daemon/DeviceCommands.h"

namespace sim {

std::optional<platform::Result<SimCommand, QString>> parseClassicCommand(const QStringList& arguments)
{
    Q_UNUSED(arguments);
    return std::nullopt;
}

QString classicCommandUsage()
{
    return {};
}

} // namespace sim
