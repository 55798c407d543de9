#pragma once

#include "platform/PowerAssertions.h"
#include "platform/sim/SimChannel.h"

#include <QtCore/QJsonValue>

#include <optional>

namespace platform {

// The identifier in a reply of "assertions.create", or nullopt when it is not a usable one (missing, 0, too large).
std::optional<PowerAssertionId> toPowerAssertionId(const QJsonValue& reply);

// The simulated Mac's power manager: each call is one request to ambrel-sim, which keeps the assertions of this
// process (`ambrel-sim assertions`, and "powerAssertions" in `ambrel-sim status`) and drops them when the process's
// last connection to it closes. A failed request (refused, or no simulator to ask: the channel tells them apart only in
// its text) is refused; a reply without a usable identifier is unavailable.
class SimPowerAssertions final : public PowerAssertions {
public:
    // channel must outlive this object.
    explicit SimPowerAssertions(SimChannel& channel) : channel_(channel) {}

    // Interface: PowerAssertions
    Result<PowerAssertionId, PowerAssertionError> create(const QString& type, const QString& name) override;
    bool release(PowerAssertionId id) override;

private:
    SimChannel& channel_;
};

} // namespace platform
