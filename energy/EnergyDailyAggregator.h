#pragma once

#include "energy/DayKeyFormatter.h"
#include "energy/EnergyStore.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"

#include <QtCore/QDateTime>
#include <QtCore/QMetaObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QTimeZone>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace foundation {
class LogManager;
} // namespace foundation

namespace battery {
class BatteryService;
} // namespace battery

namespace energy {

// The running summary of the Mac's own battery for the current calendar day, written to daily_battery_rollups on
// every tick, beside the temperature and level readings of temp_samples and level_samples; and the per-app day
// rollup with the retention prunes, started at start() and at each change of day.
//
// It has no timer: the sampler starts it once and ticks it from each of its samples. Until start() hands it a
// battery model every operation does nothing. The process services own the one instance (the system's single
// shared aggregator); nothing else makes one.
//
// Threads: main thread only (the scheduler's callbacks), including the battery model's change events and the
// screens' notifications. Store calls are queued on the store's queue and never waited for: writes go unanswered,
// and the two reads (today's row at the first tick, the app rollup's count of days for its log line) come back
// through the scheduler. None of these may be called on that queue. Deferred work holds the aggregator weakly and
// does nothing once it is gone.
//
// Units: minutes and seconds of the Mac's clock (scheduler.now()); percentages 0…100; temperatures °C.
class EnergyDailyAggregator final {
public:
    struct Dependencies {
        platform::Scheduler& scheduler;              // now(), post() for work deferred onto the main thread
        platform::NotificationCenter& notifications; // the screens' sleep and wake arrive here
        foundation::LogManager& log;
        EnergyStore& store;             // every call queued on store.queue()
        const DayKeyFormatter& dayKeys; // the store's dayKeys() in the application
        // The Mac's current time zone for the rollup's day boundaries (read at each run); the system zone when empty.
        std::function<QTimeZone()> currentZone;
        // The most rows one step of the retention deletes (see rollUpAppEnergy()).
        int pruneBatchRows = kPruneBatchRows;
    };

    // Least spacing of level samples written for a level, charging or draining change.
    static constexpr double levelChangeMinSpacing = 60.0;
    // Least spacing of the level samples written by a tick.
    static constexpr double kTickLevelSampleSpacing = 300.0;
    // Least spacing of temperature samples.
    static constexpr double kTempSampleSpacing = 300.0;
    // The longest interval one tick credits; a longer gap (a system sleep) counts this much.
    static constexpr double kMaxTickInterval = 600.0;

    // The rollup's first-run window and the retention of the three high-volume tables.
    static constexpr int kFirstRunDays = 30;
    static constexpr double kSampleRetention = 2'592'000.0;      // 30 days
    static constexpr double kTempSampleRetention = 604'800.0;    // 7 days
    static constexpr double kLevelSampleRetention = 1'209'600.0; // 14 days
    // A step of the retention: a few milliseconds of deletes on the store's queue, so a view's read queued behind it
    // waits no longer than that, even when a year of samples has aged out at once.
    static constexpr int kPruneBatchRows = 4000;

    // The references must outlive the aggregator.
    explicit EnergyDailyAggregator(Dependencies dependencies);
    ~EnergyDailyAggregator();
    EnergyDailyAggregator(const EnergyDailyAggregator&) = delete;
    EnergyDailyAggregator& operator=(const EnergyDailyAggregator&) = delete;

    // Takes the battery model (which must outlive the aggregator or be destroyed before its next use), watches its
    // level, charging and draining for level samples and the screens' notifications, and defers the catch-up of
    // rollUpAppEnergy() onto the main thread. Called once by the sampler.
    void start(battery::BatteryService& battery);
    // Credits the time since the last tick to today, folds in the battery's readings, writes the samples that are
    // due and rewrites today's row; on a new day, first closes the old day and defers the catch-up. The first tick
    // of a run asks for today's stored row and runs once it has come (ticks meanwhile do nothing).
    void tick();
    // Writes one level sample unless one was written less than minSpacing seconds ago (the reading is then dropped).
    void recordLevelSample(double minSpacing);
    // Writes the day's row from today's counters and the battery's readings now; a final write is logged.
    void finalizeDay(const QString& dayKey, bool final);
    // Rolls every complete day without a per-app rollup into one (starting 30 days back when none exists), then
    // prunes samples, temperature and level readings past their retention, all on the store's queue. Reads and
    // writes no field. The prune runs in steps of at most pruneBatchRows rows, each a job of its own queued once the
    // one before has answered, so reads queued meanwhile run between them; the cut-offs are taken once, before the
    // first step. done (may be empty) runs on the main thread after the last step; not at all once the aggregator is
    // gone, which stops the steps too (the next run deletes what is left).
    void rollUpAppEnergy(std::function<void()> done = {});

    // The workspace's screens-did-sleep and screens-did-wake notifications.
    void screensDidSleep() { screenIsAsleep_ = true; }
    void screensDidWake() { screenIsAsleep_ = false; }

    bool isStarted() const { return !battery_.isNull(); }
    bool screenIsAsleep() const { return screenIsAsleep_; }
    // The day key of the last tick; empty before the first.
    const QString& lastTickDay() const { return lastTickDay_; }

private:
    void watchLevelChanges(battery::BatteryService& battery);
    void deferRollUp();
    struct PruneCutoffs {
        std::int64_t samples = 0;
        std::int64_t tempSamples = 0;
        std::int64_t levelSamples = 0;
    };
    // Queues the next step of the retention, table by table in the order of EnergyStore::PruneTable.
    void pruneStep(PruneCutoffs cutoffs, EnergyStore::PruneTable table, std::function<void()> done);
    void resumeToday(const QString& todayKey);
    void applyResumedRow(const EnergyStore::DailyBatterySnapshot& row);
    void resetToday();

    Dependencies deps_;
    // Deferred tasks hold this weakly.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);

    QPointer<battery::BatteryService> battery_;
    // Today's stored row, read at the first tick of a run.
    enum class Resume { notAsked, waiting, done };
    Resume resume_ = Resume::notAsked;
    bool screenIsAsleep_ = false;
    QDateTime lastTickAt_;
    QString lastTickDay_;
    int todayOnBatteryMinutes_ = 0;
    int todayOnACMinutes_ = 0;
    double todayScreenOnSeconds_ = 0;
    std::optional<int> todayStartPct_;
    std::optional<int> todayMinPct_;
    std::optional<int> todayMaxPct_;
    double todayConsumedPct_ = 0;
    std::optional<int> lastSeenPct_;
    double todayTempSum_ = 0;
    int todayTempCount_ = 0;
    std::optional<double> todayMinTemp_;
    std::optional<double> todayMaxTemp_;
    // Absent stands for the distant past: the first reading of a run is always due.
    std::optional<QDateTime> lastTempSampleAt_;
    std::optional<QDateTime> lastLevelSampleAt_;

    // The last value seen of each watched property, so an equal assignment is no event.
    std::int64_t seenPercent_ = 0;
    bool seenIsCharging_ = false;
    bool seenIsDrainingOnAC_ = false;
    std::vector<QMetaObject::Connection> levelChangeObservers_;
    platform::ObserverToken screensSleepToken_;
    platform::ObserverToken screensWakeToken_;
};

} // namespace energy
