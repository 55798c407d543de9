#pragma once

#include "platform/PowerSources.h"
#include "platform/Scheduler.h"
#include "platform/sim/SimChannel.h"

#include <QtCore/QJsonValue>

#include <mutex>
#include <optional>

namespace platform {

// The reply of "powerSources.snapshot" as a snapshot. Null, a reply that is not an
// object, or one without a "descriptions" array gives nullopt; a description that
// is not a tagged dictionary is an absent entry; a missing "providing" is unknown ("").
std::optional<PowerSourcesSnapshot> toPowerSourcesSnapshot(const QJsonValue& reply);
// The reply of "powerSources.reading": the snapshot as above, and a "batteryTemperature" that is not a number is no
// reading.
std::optional<PowerSourcesReading> toPowerSourcesReading(const QJsonValue& reply);

// Power sources of the simulated Mac; copySnapshot() from any thread, through the
// thread-safe channel. Each "powerSourcesChanged"
// event of the channel becomes one powerSourcesChanged() signal, posted to the main
// thread through the scheduler (the channel delivers events on a thread of its own).
// So does the channel's reattachment to a simulator after a loss, since the sources
// may have changed unannounced meanwhile.
class SimPowerSources final : public PowerSources {
    Q_OBJECT
public:
    // Subscribes to the channel at once, until destroyed. The channel and the scheduler outlive
    // this object.
    SimPowerSources(SimChannel& channel, Scheduler& scheduler, QObject* parent = nullptr);
    ~SimPowerSources() override;

    // Interface: PowerSources
    std::optional<PowerSourcesSnapshot> copySnapshot() override;
    std::optional<PowerSourcesReading> copySnapshotWithBatteryTemperature() override;

private:
    SimChannel& channel_;
    SimSubscription subscription_;

    // The last reading's reply and what it decoded to: a poll of a battery that has not changed gets the same reply
    // again (on a socket channel the very object), which decodes to the same reading. Any thread.
    std::mutex lastReadingMutex_;
    QJsonValue lastReadingReply_;
    std::optional<PowerSourcesReading> lastReading_;
};

} // namespace platform
