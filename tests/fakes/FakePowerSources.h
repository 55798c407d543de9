#pragma once

#include "platform/PowerSources.h"

#include <mutex>

// A power-source list set by the test. emitChange() stands in for the system's
// change notification. copySnapshot() and the setters are thread-safe, like the real
// snapshot call; emitChange() belongs to the main thread.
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
    void emitChange() { Q_EMIT powerSourcesChanged(); }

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

private:
    mutable std::mutex mutex_;
    std::optional<platform::PowerSourcesSnapshot> snapshot_ = platform::PowerSourcesSnapshot{};
    int snapshotCalls_ = 0;
};
