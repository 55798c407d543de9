#pragma once

#include "platform/PowerSources.h"

// A power-source list set by the test. emitChange() stands in for the system's
// change notification. Main thread only, like the real one.
class FakePowerSources final : public platform::PowerSources {
public:
    using platform::PowerSources::PowerSources;

    // nullopt: the system gives no snapshot.
    void setSnapshot(std::optional<platform::PowerSourcesSnapshot> snapshot) { snapshot_ = std::move(snapshot); }
    // A snapshot with these descriptions, providing "AC Power" or "Battery Power".
    void setDescriptions(std::vector<std::optional<platform::Value::Dictionary>> descriptions,
                         QString providing = QStringLiteral("Battery Power"))
    {
        snapshot_ = platform::PowerSourcesSnapshot{std::move(descriptions), std::move(providing)};
    }
    void emitChange() { Q_EMIT powerSourcesChanged(); }

    int snapshotCalls() const { return snapshotCalls_; }

    // Interface: platform::PowerSources
    std::optional<platform::PowerSourcesSnapshot> copySnapshot() override
    {
        ++snapshotCalls_;
        return snapshot_;
    }

private:
    std::optional<platform::PowerSourcesSnapshot> snapshot_ = platform::PowerSourcesSnapshot{};
    int snapshotCalls_ = 0;
};
