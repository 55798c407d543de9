#pragma once

#include "ui/insights/model/ChargeIntervals.h"
#include "ui/insights/model/InsightChartMath.h"
#include "ui/insights/model/InsightChoices.h"

#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtCore/QString>
#include <QtCore/QTimeZone>

#include <optional>
#include <vector>

// What the Battery insights page holds besides its live battery snapshot, and the inputs it hands to the level
// chart. Values only: the page's view owns one, resets it when it is rebuilt (none of it is stored) and replaces the
// history lists on each reload, which it reads off the main thread.

struct BatteryInsightsPageState {
    BatteryTrendWindow window = BatteryTrendWindow::month; // constant for the page's life
    TempScale tempScale = TempScale::today;
    BatteryLevelRange levelRange = BatteryLevelRange::day;
    std::vector<energy::EnergyStore::DailyBatterySnapshot> rollups;    // the window's days, oldest first
    std::vector<energy::EnergyStore::TempSample> tempSamples;          // the last 24 hours, oldest first
    std::vector<energy::EnergyStore::LevelSample> levelSamples;        // the last 24 hours, oldest first
    std::vector<energy::EnergyStore::LevelSample> historyLevelSamples; // the last 336 hours, oldest first
    QDateTime levelNow; // the time of the last reload: the level chart's present
    bool showHealthExplainer = false;
    bool showCyclesExplainer = false;
    bool showTempExplainer = false;
    bool chargersCardVisible = false;

    // A new page's state, its level history's present at `now`.
    static BatteryInsightsPageState initial(const QDateTime& now);
    bool operator==(const BatteryInsightsPageState&) const = default;
};

// The level chart's four inputs; the chart redraws only when they differ, and derives its bars from them.
struct LevelChartInputs {
    std::vector<energy::EnergyStore::LevelSample> samples; // the range's samples, oldest first
    std::vector<ChargeInterval> intervals;
    double windowHours = 24;
    QDateTime now;
    bool operator==(const LevelChartInputs&) const = default;
};

namespace insights {

// The chart's inputs for the page's selected range, or nothing while the card shows its collecting placeholder.
std::optional<LevelChartInputs> levelChartInputs(const BatteryInsightsPageState& state);

// A daily rollup's cycle count as a trend point at the start of its day; nothing without a count.
std::optional<TrendPoint> cycleTrendPoint(const energy::EnergyStore::DailyBatterySnapshot& rollup,
                                          const QTimeZone& zone, const QDateTime& now);

// The level as "50%", the y axis's and the read-out's text.
QString levelPercentText(int pct);
// An x-axis label of the level chart: the abbreviated month and day over more than 36 hours ("Mar 5"), else the
// hour with the locale's day-period marker ("3 PM").
QString levelAxisLabel(const QDateTime& at, double spanSeconds, const QTimeZone& zone, const QLocale& locale);
// The read-out's time: "Tue 3:45 PM" over more than 36 hours, else "3:45 PM"; hours and minutes only.
QString levelReadoutTime(const QDateTime& at, bool multiDay, const QTimeZone& zone, const QLocale& locale);
// The trend read-out's date: "Tue, Dec 15".
QString trendDateLabel(const QDateTime& at, const QTimeZone& zone, const QLocale& locale);

} // namespace insights
