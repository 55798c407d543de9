#pragma once

#include "platform/PowerSources.h"

#include <mutex>

// A power-source list and battery temperature set by the test. emitChange() stands in
// for the system's change notification. The reads and the setters are thread-safe, like
// the real snapshot call; emitChange() belongs to the main thread.
class FakePowerSources final : public platform::PowerSources {
public:
    using platform::PowerSources::PowerSources;

    // nullopt: the system gives no snapshot.
    void setSnapshot(std::optional<platform::PowerSourcesSnapshot> snapshot)
    {
        std::lock_guard lock(mutex_);
        snapshot_ = std::move(snapshot);
    }
    // A snapshot with these descriptions, providing "AC Power" or "Battery Power".
    void setDescriptions(std::vector<std::optional<platform::Value::Dictionary>> descriptions,
                         QString providing = QStringLiteral("Battery Power"))
    {
        setSnapshot(platform::PowerSourcesSnapshot{std::move(descriptions), std::move(providing)});
    }
    // What the joint read gives beside the snapshot, in °C; none by default, as on a Mac without the sensor.
    void setBatteryTemperature(std::optional<double> celsius)
    {
        std::lock_guard lock(mutex_);
        batteryTemperature_ = celsius;
    }
    void emitChange() { Q_EMIT powerSourcesChanged(); }

    // Snapshots read, alone or with the temperature.
    int snapshotCalls() const
    {
        std::lock_guard lock(mutex_);
        return snapshotCalls_;
    }

    // Interface: platform::PowerSources
    std::optional<platform::PowerSourcesSnapshot> copySnapshot() override
    {
        std::lock_guard lock(mutex_);
        ++snapshotCalls_;
        return snapshot_;
    }
    std::optional<platform::PowerSourcesReading> copySnapshotWithBatteryTemperature() override
    {
        std::lock_guard lock(mutex_);
        ++snapshotCalls_;
        if (!snapshot_) return std::nullopt;
        return platform::PowerSourcesReading{*snapshot_, batteryTemperature_};
    }

private:
    mutable std::mutex mutex_;
    std::optional<platform::PowerSourcesSnapshot> snapshot_ = platform::PowerSourcesSnapshot{};
    std::optional<double> batteryTemperature_;
    int snapshotCalls_ = 0;
};
