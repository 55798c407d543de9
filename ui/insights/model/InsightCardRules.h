#pragma once

#include "ui/insights/model/InsightChartMath.h"
#include "ui/insights/model/InsightChoices.h"
#include "ui/insights/model/InsightsHeader.h"

#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtCore/QString>
#include <QtCore/QTimeZone>

#include <array>
#include <optional>
#include <vector>

// The non-drawing rules of the Battery page's wear cards (health, cycles, temperature) and their explainers: which
// band row is highlighted, the value texts, and the temperature card's series, value ranges, line gradient and
// statistics. Plain functions of their inputs; the cards compute them anew on every rebuild and cache nothing.

namespace insights {

// The highlighted row of a band table, or kNoBand. Every lower bound is inclusive (health 80 is "Good", 300 cycles
// is "300–800", 38 °C is "Warm").
inline constexpr int kNoBand = -1;
// 90, 80, 70, 60 and below; none without health data.
int healthBandIndex(const InsightBatteryFields& fields);
// Below 300, 800, 1000 and from 1000; none for a count of 0 or below.
int cycleBandIndex(const InsightBatteryFields& fields);
// Below 30, 38, 43 and from 43 °C; none for a temperature not above 0 (a NaN included: no reading).
int temperatureBandIndex(const InsightBatteryFields& fields);

// The value truncated toward zero, in decimal digits without grouping, then `suffix` (plain): 4321.9 → "4321 mAh".
// A value that is not finite, or beyond what a 64-bit integer holds, reads "—".
QString integerText(double value, const QString& suffix = {});
// The number through the printf-style `format` (one double conversion) with no locale: always a full stop.
QString degreesText(const char* format, double value);

// The health card's value: "87%" with health data, else "—".
QString healthValueText(const InsightBatteryFields& fields);
// "4800 / 5000 mAh" (localized format) while both capacities are above 0; else nothing.
std::optional<QString> capacityText(const InsightBatteryFields& fields);
// The cycles card's "N cycles" while the count is above 0; else nothing.
std::optional<QString> cycleCountText(const InsightBatteryFields& fields);

// The temperature card's 24-hour series: one point per sample, in list order, none dropped or rounded.
std::vector<TrendPoint> temperatureTodaySeries(const std::vector<energy::EnergyStore::TempSample>& samples);
// A day with an average as a point at the start of its day (its key unreadable: `now`), banded by its minimum and
// maximum where present; nothing without an average.
std::optional<TrendPoint> temperaturePoint(const energy::EnergyStore::DailyBatterySnapshot& rollup,
                                           const QTimeZone& zone, const QDateTime& now);
std::vector<TrendPoint> temperatureTrendSeries(const std::vector<energy::EnergyStore::DailyBatterySnapshot>& rollups,
                                               const QTimeZone& zone, const QDateTime& now);

// trendYDomain of the sample temperatures.
ValueRange temperatureTodayRange(const std::vector<energy::EnergyStore::TempSample>& samples);
// trendYDomain of the present minima followed by the present maxima of the days with an average; the averages do
// not enter it.
ValueRange temperatureTrendRange(const std::vector<energy::EnergyStore::DailyBatterySnapshot>& rollups);

// The band colour of the 24-hour chart: that of the most recent sample alone (secondary without samples).
InsightTint temperatureTodayTint(const std::vector<energy::EnergyStore::TempSample>& samples);
// The band colour of the trend chart: that of the mean daily average (secondary without days).
InsightTint temperatureTrendTint(const std::vector<energy::EnergyStore::DailyBatterySnapshot>& rollups);

struct TemperatureStats {
    double avg = 0;
    double min = 0;
    double max = 0;
    bool operator==(const TemperatureStats&) const = default;
};
// Mean, lowest and highest sample; all 0 without samples.
TemperatureStats temperatureTodayStats(const std::vector<energy::EnergyStore::TempSample>& samples);
// Over the days with an average: the mean of the averages (each day weighs the same), the lowest minimum and the
// highest maximum, each 0 when no day has one.
TemperatureStats temperatureTrendStats(const std::vector<energy::EnergyStore::DailyBatterySnapshot>& rollups);

// One stop of the temperature line's gradient: a fraction of the value range, 0 at its bottom, 1 at its top.
struct GradientStop {
    double position = 0;
    InsightTint tint = InsightTint::secondary;
    bool operator==(const GradientStop&) const = default;
};
// Blue at 26 °C, green at 34, orange at 40, red at 45, each placed within `range` and held to 0…1 (a range of no
// height counts as 0.001 high; a position that is not a number counts as 0).
std::array<GradientStop, 4> temperatureLineGradient(const ValueRange& range);

// The x-axis labels of the charts: the abbreviated month and day of the trend charts ("Dec 15"), the hour of the
// 24-hour chart ("3 PM"); the 24-hour read-out's hour and minute ("3:45 PM").
QString monthDayLabel(const QDateTime& at, const QTimeZone& zone, const QLocale& locale);
QString hourLabel(const QDateTime& at, const QTimeZone& zone, const QLocale& locale);
QString timeOfDayLabel(const QDateTime& at, const QTimeZone& zone, const QLocale& locale);

} // namespace insights
