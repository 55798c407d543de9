#pragma once

#include "battery/BatteryHealthReader.h"
#include "battery/BatteryReader.h"
#include "battery/ChargeHoldDetector.h"
#include "battery/DischargeSamples.h"
#include "battery/DrainOnACDetector.h"
#include "battery/PowerTelemetry.h"
#include "platform/Scheduler.h"
#include "platform/SerialQueue.h"
#include "platform/Value.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <cstdint>
#include <optional>
#include <set>
#include <type_traits>

namespace foundation {
class LogManager;
class SMCService;
} // namespace foundation

namespace platform {
class PowerSources;
class Registry;
class SystemInfo;
class UserDefaults;
} // namespace platform

namespace battery {

struct BatteryReading;

// The one observable model of the Mac's own battery and power adapter. It reads
// the power-source list every 30 s (5 s below 15 %) and at once on the system's
// change notification, the smart battery's registry entry at start-up, at most
// every 300 s and on request, and, while some view holds live power, the registry
// and the SMC once a second. It only reads; it never writes to the hardware.
//
// Every published property is readable right after construction (the constructor
// takes the first reading, unless its owner completes it later) and has a
// …Changed(value) signal, emitted only on a real change; changed() follows once after
// each operation that changed anything.
//
// Threads: the service lives on the main thread; its reads run off it, on its
// BatteryReader (whose header states their threads, coalescing and teardown), and
// everything is decided and published on the main thread. So refresh(),
// refreshHealthMetrics() and sampleLivePower() return before their result is
// published. Only the first reading is waited for (by the constructor or
// completeFirstReading()), at start-up and before any view exists, so that first state
// is a real one.
//
// A power-source read that fails publishes nothing and keeps every value as it was;
// the first failure of a streak is logged, and so is the read that ends it.
//
// Units: capacities mAh, voltage V, amperage A (positive while charging), temperature
// °C, powers W, percentages 0…100. Main thread only; the references must outlive it.
class BatteryService final : public QObject {
    Q_OBJECT
public:
    static constexpr const char* simulateNoBatteryKey = "simulateNoBattery";
    static constexpr const char* settingsChargersOwner = "settings-chargers";
    static constexpr const char* dropdownOwner = "dropdown";

    static constexpr std::int64_t lowBatteryThreshold = 15;
    static constexpr platform::Duration lowBatteryPollingInterval = std::chrono::seconds(5);
    static constexpr platform::Duration normalPollingInterval = std::chrono::seconds(30);
    static constexpr platform::Duration healthMetricsRefreshInterval = std::chrono::seconds(300);
    static constexpr platform::Duration livePowerInterval = std::chrono::seconds(1);
    static constexpr platform::Duration kDrainProbeInterval = std::chrono::seconds(2);
    static constexpr platform::Duration kPluggedInProbeDuration = std::chrono::seconds(30);
    static constexpr platform::Duration kDrainCandidateProbeDuration = std::chrono::seconds(20);

    // When the first reading is applied.
    enum class FirstReading {
        // Before the constructor returns.
        inConstructor,
        // By completeFirstReading(). The SMC is opened and the first reading taken on the reader's queue while the
        // caller goes on; until it is applied the service holds only its placeholders, so nothing may read it
        // before.
        whenCompleted,
    };

    BatteryService(platform::PowerSources& powerSources, platform::Registry& registry, platform::SystemInfo& systemInfo,
                   foundation::SMCService& smc, platform::UserDefaults& userDefaults, platform::Scheduler& scheduler,
                   foundation::LogManager& logger, QObject* parent = nullptr)
        : BatteryService(powerSources, registry, systemInfo, smc, userDefaults, scheduler, logger,
                         FirstReading::inConstructor, parent)
    {
    }
    BatteryService(platform::PowerSources& powerSources, platform::Registry& registry, platform::SystemInfo& systemInfo,
                   foundation::SMCService& smc, platform::UserDefaults& userDefaults, platform::Scheduler& scheduler,
                   foundation::LogManager& logger, FirstReading firstReading, QObject* parent = nullptr);
    ~BatteryService() override;

    // Waits for the first reading the constructor started, if it is still to come, and applies it; later calls do
    // nothing.
    void completeFirstReading();

    // Published state.
    bool detectedHasBattery() const { return detectedHasBattery_; }
    bool simulateNoBattery() const { return simulateNoBattery_; }
    bool isSystemHoldingCharge() const { return isSystemHoldingCharge_; }
    bool isActuallyCharging() const { return isActuallyCharging_; }
    bool isDrainingOnAC() const { return isDrainingOnAC_; }
    std::int64_t percent() const { return percent_; }
    // On AC power, whether or not current flows into the battery.
    bool isCharging() const { return isCharging_; }
    bool isLowPowerMode() const { return isLowPowerMode_; }
    // "∞", "2h 5m", "45m"; none before the first complete read.
    const std::optional<QString>& timeRemaining() const { return timeRemaining_; }
    // The value percent had before its last change.
    std::int64_t previousPercent() const { return previousPercent_; }
    std::int64_t cycleCount() const { return statistics_.cycleCount; }
    std::int64_t designCapacity() const { return statistics_.designCapacity; }
    std::int64_t currentMaxCapacity() const { return statistics_.currentMaxCapacity; }
    std::int64_t remainingCapacity() const { return statistics_.remainingCapacity; }
    std::int64_t batteryHealth() const { return statistics_.batteryHealth; }
    bool hasHealthData() const { return statistics_.hasHealthData; }
    double voltage() const { return statistics_.voltage; }
    double amperage() const { return amperage_; }
    double temperature() const { return statistics_.temperature; }
    double powerUsage() const { return statistics_.powerUsage; }
    const QString& batterySerialNumber() const { return statistics_.batterySerialNumber; }
    const QString& manufactureDate() const { return statistics_.manufactureDate; }
    const PowerTelemetry& powerTelemetry() const { return powerTelemetry_; }
    bool fakeBatteryEnabled() const { return fakeBatteryEnabled_; }
    std::int64_t fakeBatteryPercent() const { return fakeBatteryPercent_; }
    bool fakeIsCharging() const { return fakeIsCharging_; }
    bool fakeIsLowPowerMode() const { return fakeIsLowPowerMode_; }

    // The fake values while the fake battery is on, else the real ones.
    std::int64_t effectivePercent() const { return fakeBatteryEnabled_ ? fakeBatteryPercent_ : percent_; }
    bool effectiveIsCharging() const { return fakeBatteryEnabled_ ? fakeIsCharging_ : isCharging_; }
    bool effectiveIsLowPowerMode() const { return fakeBatteryEnabled_ ? fakeIsLowPowerMode_ : isLowPowerMode_; }
    // Plugged in, and draining or neither charging nor held by the system.
    bool isPluggedInNotCharging() const;
    // How long the battery lasts at the current drain on AC; none unless draining.
    std::optional<QString> drainOnACTimeText() const;
    // "Updated N min ago" / "Updated just now" for the last detailed health read.
    QString lastUpdatedText() const;
    // The period of the polling timer now in force.
    platform::Duration pollingInterval() const { return currentPollingInterval_; }
    bool isLivePowerRunning() const { return livePowerTimer_.isActive(); }

    // Reads the power sources now and publishes what changed once the read is back.
    void refresh();
    // The detailed registry read on the user's request.
    void refreshHealthMetrics();
    // Live power is held by owner names; sampling runs every second while any remains.
    void startLivePower(const QString& owner);
    void stopLivePower(const QString& owner);
    // One live sample of the registry and the SMC.
    void sampleLivePower();

    // The queue the reads run on; see BatteryReader::queue().
    platform::SerialQueue& readQueue() { return reader_.queue(); }

    // Developer tools. The desktop-Mac switch is stored and logged on change; the
    // service keeps reading the real battery.
    void setSimulateNoBattery(bool simulate);
    void setFakeBatteryState(std::int64_t percent, bool isCharging, bool isLowPowerMode);
    void resetFakeBatteryState();
    void setFakeBatteryEnabled(bool enabled);
    void setFakeBatteryPercent(std::int64_t percent);
    void setFakeIsCharging(bool isCharging);
    void setFakeIsLowPowerMode(bool isLowPowerMode);

Q_SIGNALS:
    void detectedHasBatteryChanged(bool value);
    void simulateNoBatteryChanged(bool value);
    void isSystemHoldingChargeChanged(bool value);
    void isActuallyChargingChanged(bool value);
    void isDrainingOnACChanged(bool value);
    void percentChanged(std::int64_t value);
    void isChargingChanged(bool value);
    void isLowPowerModeChanged(bool value);
    void timeRemainingChanged(const std::optional<QString>& value);
    void previousPercentChanged(std::int64_t value);
    void cycleCountChanged(std::int64_t value);
    void designCapacityChanged(std::int64_t value);
    void currentMaxCapacityChanged(std::int64_t value);
    void remainingCapacityChanged(std::int64_t value);
    void batteryHealthChanged(std::int64_t value);
    void hasHealthDataChanged(bool value);
    void voltageChanged(double value);
    void amperageChanged(double value);
    void temperatureChanged(double value);
    void powerUsageChanged(double value);
    void batterySerialNumberChanged(const QString& value);
    void manufactureDateChanged(const QString& value);
    void powerTelemetryChanged(const PowerTelemetry& value);
    void fakeBatteryEnabledChanged(bool value);
    void fakeBatteryPercentChanged(std::int64_t value);
    void fakeIsChargingChanged(bool value);
    void fakeIsLowPowerModeChanged(bool value);
    // After any published change.
    void changed();

private:
    // The results of the reader's reads.
    void applyPowerSources(const BatteryReader::PowerSourcesRead& read);
    void applySnapshot(const BatteryReader::PowerSourcesRead& read);
    void applyHealth(const BatteryReader::HealthRead& read);
    void applyDetailedHealth(const BatteryHealthReader::DetailedRead& read);
    void applyLiveSample(const BatteryReader::LiveRead& read);
    void applyDrainProbe(const BatteryReader::DrainProbeRead& battery);

    template <typename T, typename Signal> void publish(T& field, const std::type_identity_t<T>& value, Signal signal);
    void publishStatistics(const BatteryStatistics& statistics);
    void finishChanges();

    void applyReading(const BatteryReading& reading, bool lowPowerMode);
    void handlePowerSourceChange();
    bool unchangedReadWouldDecide() const;
    void retimePolling();
    void updateDrainOnAC(double currentMA, bool pluggedIn);
    void startDrainProbe(platform::Duration duration);
    void drainProbeTick();
    void stopDrainProbe();
    void log(const QString& message);
    void logSmcOpening(bool opened);
    void applyFirstReading(const BatteryReader::FirstRead& first);

    platform::PowerSources& powerSources_;
    foundation::SMCService& smc_;
    platform::UserDefaults& userDefaults_;
    platform::Scheduler& scheduler_;
    foundation::LogManager& logger_;

    // Published.
    bool detectedHasBattery_ = true;
    bool simulateNoBattery_ = false;
    bool isSystemHoldingCharge_ = false;
    bool isActuallyCharging_ = false;
    bool isDrainingOnAC_ = false;
    std::int64_t percent_ = 100;
    bool isCharging_ = false;
    bool isLowPowerMode_ = false;
    std::optional<QString> timeRemaining_;
    std::int64_t previousPercent_ = 100;
    BatteryStatistics statistics_;
    double amperage_ = 0.0;
    PowerTelemetry powerTelemetry_;
    bool fakeBatteryEnabled_ = false;
    std::int64_t fakeBatteryPercent_ = 50;
    bool fakeIsCharging_ = false;
    bool fakeIsLowPowerMode_ = false;

    // Private state. Times are the scheduler's monotonic elapsed time.
    ChargeHoldDetector chargeHold_;
    DrainOnACDetector drainOnAC_;
    DischargeSamples dischargeSamples_;
    platform::TimerHandle timer_;
    platform::Duration currentPollingInterval_ = normalPollingInterval;
    platform::TimerHandle livePowerTimer_;
    std::set<QString> livePowerOwners_;
    platform::TimerHandle drainProbeTimer_;
    std::optional<platform::Duration> drainProbeUntil_;
    platform::Duration lastHealthMetricsUpdate_{0};
    QMetaObject::Connection notificationConnection_;
    // A burst of change notifications asks for one read: set while its hop to the main queue is pending.
    bool notificationPending_ = false;
    // The last power-source read that was applied, so a notified read that finds the same is dropped.
    std::optional<BatteryReader::PowerSourcesRead> lastPowerSources_;
    // Another read has touched the statistics or the drain detector since the last power-source read was applied,
    // so the next one re-applies its values even when it repeats the last.
    bool otherReadsSinceSnapshot_ = false;
    bool changePending_ = false;
    bool powerSourcesFailing_ = false;
    bool firstReadingPending_ = false;

    // Declared last, so it goes first, before anything its handlers use.
    BatteryReader reader_;
};

} // namespace battery
