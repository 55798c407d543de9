#pragma once

#include "energy/EnergyStore.h"
#include "ui/insights/model/InsightChartMath.h"

#include <QtCore/QDateTime>
#include <QtCore/QTimeZone>

#include <vector>

// The data of the Battery page's health and cycles cards, made from the page's daily rollups (oldest first): the
// trend points and their values in the same order. A rollup without the card's figure is left out, never drawn as 0.

struct TrendSeries {
    std::vector<TrendPoint> points;
    std::vector<double> values; // the points' values, in order
    bool operator==(const TrendSeries&) const = default;
};

namespace insights {

// The maximum capacity as a line that never rises: each day's point is the lowest capacity seen up to that day, so
// 5000, 4990, 5010, 4980 mAh give 5000, 4990, 4990, 4980. Days in `zone`; an unparsable day key dates its point `now`.
TrendSeries healthTrendSeries(const std::vector<energy::EnergyStore::DailyBatterySnapshot>& rollups,
                              const QTimeZone& zone, const QDateTime& now);
// The cycle count at the end of each day that has one.
TrendSeries cycleTrendSeries(const std::vector<energy::EnergyStore::DailyBatterySnapshot>& rollups,
                             const QTimeZone& zone, const QDateTime& now);

} // namespace insights
