#pragma once

#include "platform/Result.h"

#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QString>

#include <optional>

namespace sim {

class Machine;

// Answers the "statistics.*", "energy.*" and "processes.*" requests of platform/sim/SimProtocol.h, and the
// workspace's bundle lookups ("workspace.urlForApplication", "workspace.bundleInfo"), against the machine's running
// apps; empty for any other op.
std::optional<platform::Result<QJsonValue, QString>> handleAppEnergyRequest(Machine& machine, const QString& op,
                                                                            const QJsonObject& arguments);

} // namespace sim
