/*
 * Turns daily rollups into chart series: seriesOf() walks them in the given order, and the point
 * function passed to it supplies each day's point or leaves the day out.
 */
#include "ui/insights/model/InsightTrendSeries.h"

#include "ui/insights/model/BatteryInsightsModel.h"
#include "ui/insights/model/InsightsHeader.h"

#include <climits>

using namespace energy;

namespace insights {

namespace {

template <typename PointOf>
TrendSeries seriesOf(const std::vector<EnergyStore::DailyBatterySnapshot>& rollups, PointOf pointOf)
{
    TrendSeries series;
    for (const EnergyStore::DailyBatterySnapshot& rollup : rollups) {
        const std::optional<TrendPoint> point = pointOf(rollup);
        if (!point) continue;
        // Both vectors grow together, so values[i] matches points[i]; a skipped rollup adds to
        // neither.
        series.points.push_back(*point);
        series.values.push_back(point->value);
    }
    return series;
}

} // namespace

TrendSeries healthTrendSeries(const std::vector<EnergyStore::DailyBatterySnapshot>& rollups, const QTimeZone& zone,
                              const QDateTime& now)
{
    // Starts at the top of the int range so the first recorded capacity becomes the minimum. The
    // lambda holds it by reference, which carries it from day to day and makes the result depend
    // on the rollups' order.
    int runningMinimum = INT_MAX;
    return seriesOf(rollups, [&](const EnergyStore::DailyBatterySnapshot& rollup) {
        return capacityTrendPoint(rollup, runningMinimum, zone, now);
    });
}

TrendSeries cycleTrendSeries(const std::vector<EnergyStore::DailyBatterySnapshot>& rollups, const QTimeZone& zone,
                             const QDateTime& now)
{
    return seriesOf(
        rollups, [&](const EnergyStore::DailyBatterySnapshot& rollup) { return cycleTrendPoint(rollup, zone, now); });
}

} // namespace insights
