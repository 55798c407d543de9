#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QJsonArray>
#include <QtCore/QString>

#include <cstddef>
#include <vector>

namespace sim {

// One feedback pattern the trackpad played.
struct PerformedHaptic {
    QString pattern; // "generic", "alignment" or "levelChange"
    QDateTime time;  // when the Mac received it (UTC)

    bool operator==(const PerformedHaptic&) const = default;
};

// The Force Touch trackpad's record of what it played, oldest first; only the newest kCapacity are kept, so a long
// session of drags cannot grow it without end.
class HapticModel {
public:
    static constexpr std::size_t kCapacity = 200;

    static bool isPattern(const QString& name);

    void perform(PerformedHaptic haptic);
    void clear() { performed_.clear(); }
    const std::vector<PerformedHaptic>& performed() const { return performed_; }

    // [{"pattern", "time" (ISO 8601, UTC, milliseconds)}, …], oldest first.
    QJsonArray toJson() const;

private:
    std::vector<PerformedHaptic> performed_;
};

} // namespace sim
