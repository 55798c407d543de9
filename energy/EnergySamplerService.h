#pragma once

#include "platform/Setting.h"

#include <QtCore/QDateTime>
#include <QtCore/QHashFunctions>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <optional>
#include <vector>

namespace battery {
class BatteryService;
} // namespace battery

namespace energy {

// One app of the last successful sample, as the energy views list it. Its identity, for lists that need one, is
// bundleId; rows are not de-duplicated, so one sample may hold two rows of one bundle if the library reported it twice.
struct LiveEnergyRow {
    QString bundleId;
    QString displayName;
    std::optional<QString> appPath; // the app bundle's file path
    double energyImpact = 0;        // in the statistics library's units, over the sampled window
    double share = 0;               // 0…1: its part of the sample's total impact

    bool operator==(const LiveEnergyRow&) const = default;
};

// Combines the five fields in their order (an absent path apart from an empty one).
inline std::size_t qHash(const LiveEnergyRow& row, std::size_t seed = 0) noexcept
{
    return qHashMulti(seed, row.bundleId, row.displayName, row.appPath.has_value(), row.appPath.value_or(QString()),
                      row.energyImpact, row.share);
}

// The per-app energy sampler as the views observe it. The process services own the one instance (there is no global
// accessor); main thread only, and its signals are emitted there.
class EnergySamplerService : public QObject {
    Q_OBJECT
public:
    // Developer switches of the energy store; start-up removes both before the sampler starts.
    static constexpr platform::SettingKey<bool> kUseFakeEnergyData{"ambrel_useFakeEnergyData", false,
                                                                   platform::settingread::macBool};
    static constexpr platform::SettingKey<bool> kForceEmptyEnergyData{"ambrel_forceEmptyEnergyData", false,
                                                                      platform::settingread::macBool};

    using QObject::QObject;

    // Starts sampling, or stands down when the Mac cannot be sampled; acts once only. The battery
    // service must outlive this.
    virtual void start(battery::BatteryService& battery) = 0;
    // One sample now, if the sampler is available (the developer tools call it); returns before it is taken.
    virtual void sampleNow() = 0;

    // True once start() found the system-statistics library; the dropdown shows its energy section only then.
    bool isAvailable() const { return isAvailable_; }
    // The apps of the last successful sample, heaviest first, at most ten; empty before the first one.
    const std::vector<LiveEnergyRow>& liveTop() const { return liveTop_; }
    // When the last successful sample was taken (its tick, not its publication); none before the first one.
    const std::optional<QDateTime>& lastSampleAt() const { return lastSampleAt_; }

Q_SIGNALS:
    void isAvailableChanged(bool value);
    void liveTopChanged(const std::vector<LiveEnergyRow>& value);
    void lastSampleAtChanged(const std::optional<QDateTime>& value);

protected:
    void setAvailable(bool available)
    {
        if (available == isAvailable_) return;
        isAvailable_ = available;
        Q_EMIT isAvailableChanged(available);
    }
    void setLiveTop(std::vector<LiveEnergyRow> rows)
    {
        if (rows == liveTop_) return;
        liveTop_ = std::move(rows);
        Q_EMIT liveTopChanged(liveTop_);
    }
    void setLastSampleAt(std::optional<QDateTime> at)
    {
        if (at == lastSampleAt_) return;
        lastSampleAt_ = std::move(at);
        Q_EMIT lastSampleAtChanged(lastSampleAt_);
    }

private:
    bool isAvailable_ = false;
    std::vector<LiveEnergyRow> liveTop_;
    std::optional<QDateTime> lastSampleAt_;
};

} // namespace energy
