#pragma once

#include "platform/PowerSources.h"
#include "platform/Scheduler.h"
#include "platform/sim/SimChannel.h"

#include <QtCore/QJsonValue>

#include <optional>

namespace platform {

// The reply of "powerSources.snapshot" as a snapshot. Null, a reply that is not an
// object, or one without a "descriptions" array gives nullopt; a description that
// is not a tagged dictionary is an absent entry; a missing "providing" is unknown ("").
std::optional<PowerSourcesSnapshot> toPowerSourcesSnapshot(const QJsonValue& reply);

// Power sources of the simulated Mac. Main thread only. Each "powerSourcesChanged"
// event of the channel becomes one powerSourcesChanged() signal, posted to the main
// thread through the scheduler (the channel delivers events on a thread of its own).
class SimPowerSources final : public PowerSources {
    Q_OBJECT
public:
    // Subscribes to the channel at once. The channel outlives this object, and the scheduler
    // outlives the channel (its thread may deliver an event until the channel is destroyed).
    SimPowerSources(SimChannel& channel, Scheduler& scheduler, QObject* parent = nullptr);
    ~SimPowerSources() override;

    // Interface: PowerSources
    std::optional<PowerSourcesSnapshot> copySnapshot() override;

private:
    SimChannel& channel_;
};

} // namespace platform
