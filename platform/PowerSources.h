#pragma once

#include "platform/Value.h"

#include <QtCore/QObject>

#include <optional>
#include <vector>

namespace platform {

// One snapshot of the power-source information: the list of sources and, for
// each, its description dictionary ("Type", "Current Capacity", "Max Capacity",
// "Power Source State", "Is Charging", "Time to Empty", …) as the Mac gives it.
struct PowerSourcesSnapshot {
    // A source whose description could not be read is an absent entry.
    std::vector<std::optional<Value::Dictionary>> descriptions;
    // "AC Power", "Battery Power" or "UPS Power" (the providing source type); empty when unknown.
    QString providingPowerSourceType;

    friend bool operator==(const PowerSourcesSnapshot&, const PowerSourcesSnapshot&) = default;
};

// A snapshot together with the battery's temperature sensor, as the battery service reads them on each poll.
struct PowerSourcesReading {
    PowerSourcesSnapshot snapshot;
    // The SMC's battery sensor ("TB0T") in °C, decoded but not checked for plausibility; nullopt when this Mac has no
    // such key, no SMC that would serve us, or the read failed.
    std::optional<double> batteryTemperature;

    friend bool operator==(const PowerSourcesReading&, const PowerSourcesReading&) = default;
};

// The power-source list and its change notification. The object lives on the main
// thread; copySnapshot() may block on the Mac and is callable from any thread (the
// battery service reads on a queue of its own).
class PowerSources : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~PowerSources() override = default;

    // A fresh snapshot, or nullopt when the system gives none.
    virtual std::optional<PowerSourcesSnapshot> copySnapshot() = 0;
    // copySnapshot() with the battery temperature, in one call to the Mac where the backend can; the same thread
    // rules. nullopt when the system gives no snapshot, whatever the sensor says.
    virtual std::optional<PowerSourcesReading> copySnapshotWithBatteryTemperature() = 0;

Q_SIGNALS:
    // Emitted on the main thread whenever a description changes (plug, unplug,
    // a new level, a change of state): once per change, never for an unchanged list.
    void powerSourcesChanged();
};

} // namespace platform
