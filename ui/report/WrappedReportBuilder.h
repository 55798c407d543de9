#pragma once

#include "energy/EnergyStore.h"
#include "platform/BackgroundWork.h"
#include "ui/report/WrappedReport.h"

#include <QtCore/QDateTime>

#include <functional>
#include <optional>
#include <vector>

namespace energy {
class DayKeyFormatter;
} // namespace energy
namespace foundation {
class LogManager;
} // namespace foundation
namespace platform {
class Scheduler;
} // namespace platform

namespace report {

// The days a report covers: 1 January of the year to 31 December, or to today while the year runs, as day keys of
// the energy history, in the key formatter's time zone.
struct WrappedYearWindow {
    QString firstKey;
    QString lastKey;
    QDateTime end;              // 31 December at midnight, or now when that is later (the current and future years)
    bool isCurrentYear = false; // the year of now
};
// A year the calendar cannot make (0, or beyond QDate's range) takes now for both ends.
WrappedYearWindow wrappedYearWindow(int year, const QDateTime& now, const energy::DayKeyFormatter& keys);

// What the report is made of: the year's stored daily battery rows (by date), its app totals (heaviest first, at
// most kAppQueryLimit) and the peak on-battery hour.
struct WrappedReportInputs {
    std::vector<energy::EnergyStore::DailyBatterySnapshot> rollups;
    std::vector<energy::EnergyStore::WrappedAppAggregate> aggregates;
    std::optional<int> peakHour;
};

inline constexpr int kSchemaVersion = 1;
inline constexpr int kAppQueryLimit = 50;
inline constexpr std::size_t kTopApps = 5;
inline constexpr int kFallbackDesignCapacityMAh = 6000;
inline constexpr double kMissingVoltageAtOrBelow = 3.0;
inline constexpr double kFallbackVoltage = 11.4;
inline constexpr int kFallbackPeakHour = 13;
inline constexpr int kFallbackHealthPercent = 100;
inline constexpr int kHealthCeiling = 100;

// The report of `year` from its inputs and the battery readings, with every fallback for what the history lacks. A
// pure function: the same inputs give the same report.
WrappedReport composeWrappedReport(int year, const WrappedReport::BatteryReadings& readings,
                                   const WrappedReportInputs& inputs, const WrappedYearWindow& window,
                                   const energy::DayKeyFormatter& keys);

// Reads the year's inputs and composes its report, synchronously: must run on store.queue(). The peak hour query
// covers every sample the store still holds (about 30 days), whatever their date, so it is asked only for the
// current year; another year gets the fallback hour.
WrappedReport buildWrappedReportOnQueue(energy::EnergyStore& store, int year,
                                        const WrappedReport::BatteryReadings& readings, const QDateTime& now);

// The report of `year`, built off the main thread: the three reads and the composition run in one block on the
// store's queue, and `done` receives the report on the main thread through the scheduler, unless owner has gone.
// Called on the store's queue itself, where it would have to wait for itself, it refuses: one log line, and `done`
// receives the report of no history (the readings with their fallbacks), posted likewise. Never waits.
void buildWrappedReport(energy::EnergyStore& store, platform::Scheduler& scheduler, foundation::LogManager& log,
                        platform::WorkOwner owner, int year, const WrappedReport::BatteryReadings& readings,
                        std::function<void(WrappedReport)> done);

} // namespace report
