#pragma once

#include "platform/Result.h"

#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QString>

#include <optional>

namespace sim {

class Machine;

// The simulator's own requests about what powers the Mac; only ambrel-sim sends them, so they live here rather than
// in platform/sim/SimProtocol.h. Their arguments are the objects of PowerDeliveryValues.h.
namespace powerdelivery {
inline constexpr const char* kChargerSet = "charger.set"; // a whole charger; answers the charger and the cable
inline constexpr const char* kCableSet = "cable.set";     // a whole cable; answers the charger and the cable
inline constexpr const char* kStatus = "powerDelivery.status";
} // namespace powerdelivery

// Answers the requests above; empty for any other op. A request whose arguments do not fit changes nothing.
std::optional<platform::Result<QJsonValue, QString>> handlePowerDeliveryRequest(Machine& machine, const QString& op,
                                                                                const QJsonObject& arguments);

} // namespace sim
