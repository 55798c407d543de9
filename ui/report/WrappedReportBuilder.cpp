/*
 * Sums a year's daily battery rows and app totals into one report, filling gaps from the live
 * readings and then from constants. The year becomes a window of day keys, the store is read for
 * that window, and the composition then works on plain values. The asynchronous entry fixes the
 * time before it queues anything, so the window matches the moment of the request however long the
 * queue takes. The composition relies on the order of its inputs: rows by date, apps heaviest
 * first.
 */
#include "ui/report/WrappedReportBuilder.h"

#include "energy/DayKeyFormatter.h"
#include "foundation/LogManager.h"
#include "platform/Scheduler.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

using namespace energy;
using namespace foundation;

namespace report {

namespace {

// A whole number of minutes from a share of them: halves away from zero, anything out of range as 0.
int roundedMinutes(double minutes)
{
    const double rounded = std::round(minutes);
    // This test must precede the cast: converting a NaN or a value outside int's range to int is
    // undefined.
    if (!std::isfinite(rounded) || rounded > std::numeric_limits<int>::max() ||
        rounded < std::numeric_limits<int>::min())
        return 0;
    return static_cast<int>(rounded);
}

} // namespace

WrappedYearWindow wrappedYearWindow(int year, const QDateTime& now, const DayKeyFormatter& keys)
{
    const QTimeZone& zone = keys.timeZone();
    const QDate first(year, 1, 1);
    const QDate last(year, 12, 31);
    const QDateTime start = first.isValid() ? QDateTime(first, QTime(0, 0), zone) : now;
    QDateTime end = last.isValid() ? QDateTime(last, QTime(0, 0), zone) : now;
    // 31 December of a running year lies ahead, so now takes its place; a past year keeps its own
    // end. For a future year the end then falls before the start.
    if (!(end < now)) end = now;
    // The year of now is read in the keys' time zone, so around New Year it agrees with the day
    // keys.
    return {keys.key(start), keys.key(end), end, now.toTimeZone(zone).date().year() == year};
}

WrappedReport composeWrappedReport(int year, const WrappedReport::BatteryReadings& readings,
                                   const WrappedReportInputs& inputs, const WrappedYearWindow& window,
                                   const DayKeyFormatter& keys)
{
    const auto& rollups = inputs.rollups;

    int activeDays = 0;
    double consumedPct = 0;
    double onBatteryMinutes = 0;
    std::vector<int> cycles;
    std::optional<int> latestDesign;
    std::optional<int> latestMaxCapacity;
    const EnergyStore::DailyBatterySnapshot* healthRow = nullptr;
    std::map<int, double> monthScores;
    // Later rows overwrite earlier ones, so the last known capacity and health of the year win.
    for (const auto& day : rollups) {
        if (day.onBatteryMinutes > 0 || day.onACMinutes > 0 || day.batteryConsumedPct > 0 || day.screenOnMinutes > 0)
            ++activeDays;
        consumedPct += day.batteryConsumedPct;
        onBatteryMinutes += day.onBatteryMinutes;
        if (day.cycleCountEnd) cycles.push_back(*day.cycleCountEnd);
        if (day.designCapacityMah) latestDesign = day.designCapacityMah;
        if (day.maxCapacityMah) latestMaxCapacity = day.maxCapacityMah;
        if (day.healthPct) healthRow = &day;
        const QDate date = QDate::fromString(day.date, QStringLiteral("yyyy-MM-dd"));
        // A row whose date does not parse still counts in the sums above, but in no month.
        if (date.isValid())
            monthScores[date.month()] +=
                day.batteryConsumedPct > 0 ? day.batteryConsumedPct : static_cast<double>(day.onBatteryMinutes);
    }

    const int design = latestDesign                  ? *latestDesign
                       : readings.designCapacity > 0 ? readings.designCapacity
                                                     : kFallbackDesignCapacityMAh;
    const double voltage = readings.voltage > kMissingVoltageAtOrBelow ? readings.voltage : kFallbackVoltage;
    // In this order, as the estimate is defined: capacity in Ah times volts, the share of it drawn, in joules.
    const double wattHours = (design / 1000.0) * voltage;
    // consumedPct is summed over days and may pass 100. With 250 percent, 6000 mAh and 11.4 V: 6 ×
    // 11.4 = 68.4 Wh, times 2.5 and 3600 gives 615,600 J.
    const double totalJoules = (consumedPct / 100.0) * wattHours * 3600.0;

    int chargeCycles = 0;
    if (!cycles.empty()) {
        const auto [low, high] = std::minmax_element(cycles.begin(), cycles.end());
        // Counts of 300, 305 and 312 give 12; a single count gives 0.
        chargeCycles = std::max(0, *high - *low);
    }

    // The first of equal sums wins: the earliest month.
    int peakMonth = window.end.toTimeZone(keys.timeZone()).date().month();
    // Starting below any finite score lets a month with a sum of 0 win; without a dated row the
    // month of the window's end stands.
    double best = -std::numeric_limits<double>::infinity();
    for (const auto& [month, score] : monthScores) {
        if (score > best) {
            best = score;
            peakMonth = month;
        }
    }

    // The divisor covers all the apps read, not just the five shown: impacts of 50, 20, 10, 10, 5
    // and 5 give the first app half, and the five together 95 percent of the energy.
    double totalImpact = 0;
    for (const auto& app : inputs.aggregates)
        totalImpact += app.totalImpact;
    std::vector<WrappedReport::AppSummary> topApps;
    for (std::size_t i = 0; i < std::min(kTopApps, inputs.aggregates.size()); ++i) {
        const auto& app = inputs.aggregates[i];
        const double share = totalImpact > 0 ? app.totalImpact / totalImpact : 0;
        topApps.push_back({app.bundleId, app.displayName, share * totalJoules, roundedMinutes(share * onBatteryMinutes),
                           app.activeDays});
    }

    WrappedReport::BatterySnapshot snapshot;
    // healthRow is set only where healthPct has a value, so the dereference holds. The ceiling
    // applies to whichever source wins: 104 becomes 100.
    snapshot.healthPercent = std::min(kHealthCeiling, healthRow                    ? *healthRow->healthPct
                                                      : readings.batteryHealth > 0 ? readings.batteryHealth
                                                                                   : kFallbackHealthPercent);
    snapshot.cycleCount = cycles.empty() ? readings.cycleCount : cycles.back();
    // Design capacity comes from the row that gave the health when it has one, so the two belong
    // to the same day.
    snapshot.designCapacityMAh = healthRow && healthRow->designCapacityMah ? *healthRow->designCapacityMah : design;
    snapshot.currentCapacityMAh = latestMaxCapacity                 ? *latestMaxCapacity
                                  : readings.currentMaxCapacity > 0 ? readings.currentMaxCapacity
                                                                    : design;

    WrappedReport report;
    report.schemaVersion = kSchemaVersion;
    report.year = year;
    report.totalEnergyJoules = totalJoules;
    report.activeDays = activeDays;
    report.chargeCycles = chargeCycles;
    report.peakHourOfDay = inputs.peakHour.value_or(kFallbackPeakHour);
    report.peakMonth = peakMonth;
    report.topApps = std::move(topApps);
    report.batteryHealth = snapshot;
    return report;
}

WrappedReport buildWrappedReportOnQueue(EnergyStore& store, int year, const WrappedReport::BatteryReadings& readings,
                                        const QDateTime& now)
{
    const WrappedYearWindow window = wrappedYearWindow(year, now, store.dayKeys());
    WrappedReportInputs inputs;
    inputs.rollups = store.dailyBatteryRollupsInRange(window.firstKey, window.lastKey);
    inputs.aggregates = store.wrappedAppAggregates(window.firstKey, window.lastKey, kAppQueryLimit);
    if (window.isCurrentYear) inputs.peakHour = store.peakOnBatteryHour();
    return composeWrappedReport(year, readings, inputs, window, store.dayKeys());
}

void buildWrappedReport(EnergyStore& store, platform::Scheduler& scheduler, LogManager& log, platform::WorkOwner owner,
                        int year, const WrappedReport::BatteryReadings& readings,
                        std::function<void(WrappedReport)> done)
{
    const QDateTime now = scheduler.now();
    if (store.queue().isCurrent()) {
        log.log(QStringLiteral("Wrapped: report build refused on the energy store's queue, which it would wait for"));
        WrappedReport empty =
            composeWrappedReport(year, readings, {}, wrappedYearWindow(year, now, store.dayKeys()), store.dayKeys());
        // The owner is asked when the task runs, so one that goes away in the meantime is not
        // called.
        scheduler.post([owner = std::move(owner), done = std::move(done), empty = std::move(empty)]() mutable {
            if (owner.alive()) done(std::move(empty));
        });
        return;
    }
    // The work may run after this call has returned: readings and now are copied, but the store is
    // captured by reference and must outlive it.
    platform::runThenDeliver(
        store.queue(), scheduler, std::move(owner),
        [&store, year, readings, now] { return buildWrappedReportOnQueue(store, year, readings, now); },
        std::move(done));
}

} // namespace report
