#include "ui/insights/model/InsightCardRules.h"

#include "foundation/Localized.h"
#include "ui/insights/model/BatteryInsightsModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

using namespace energy;
using namespace foundation;

namespace insights {

namespace {

QString missing()
{
    return QString::fromUtf16(kMissingValue);
}

// The days that count for the trend view: those with an average.
std::vector<const EnergyStore::DailyBatterySnapshot*>
trendDays(const std::vector<EnergyStore::DailyBatterySnapshot>& rollups)
{
    std::vector<const EnergyStore::DailyBatterySnapshot*> days;
    for (const auto& rollup : rollups)
        if (rollup.avgTempC) days.push_back(&rollup);
    return days;
}

} // namespace

int healthBandIndex(const InsightBatteryFields& fields)
{
    if (!fields.hasHealthData) return kNoBand;
    if (fields.batteryHealth >= 90) return 0;
    if (fields.batteryHealth >= 80) return 1;
    if (fields.batteryHealth >= 70) return 2;
    if (fields.batteryHealth >= 60) return 3;
    return 4;
}

int cycleBandIndex(const InsightBatteryFields& fields)
{
    if (fields.cycleCount <= 0) return kNoBand;
    if (fields.cycleCount < 300) return 0;
    if (fields.cycleCount < 800) return 1;
    if (fields.cycleCount < 1000) return 2;
    return 3;
}

int temperatureBandIndex(const InsightBatteryFields& fields)
{
    // "Not above 0" rather than "at most 0", so that a NaN reads as no reading.
    if (!(fields.temperature > 0)) return kNoBand;
    if (fields.temperature < 30) return 0;
    if (fields.temperature < 38) return 1;
    if (fields.temperature < 43) return 2;
    return 3;
}

QString integerText(double value, const QString& suffix)
{
    // A double beyond ±2^63 has no integer to truncate to; the conversion would be undefined.
    if (!std::isfinite(value) || std::fabs(value) >= 9.2e18) return missing();
    return QString::number(static_cast<qint64>(std::trunc(value))) + suffix;
}

QString degreesText(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return QString::fromUtf8(text);
}

QString healthValueText(const InsightBatteryFields& fields)
{
    return fields.hasHealthData ? QString::number(fields.batteryHealth) + u'%' : missing();
}

std::optional<QString> capacityText(const InsightBatteryFields& fields)
{
    if (fields.currentMaxCapacity <= 0 || fields.designCapacity <= 0) return std::nullopt;
    return formatLocalized(
        localized(QStringLiteral("%lld / %lld mAh"), "Health card: full-charge / design capacity"),
        {static_cast<long long>(fields.currentMaxCapacity), static_cast<long long>(fields.designCapacity)});
}

std::optional<QString> cycleCountText(const InsightBatteryFields& fields)
{
    if (fields.cycleCount <= 0) return std::nullopt;
    return formatLocalized(localized(QStringLiteral("battery_cycles_count"), "N cycles"),
                           {static_cast<long long>(fields.cycleCount)});
}

std::vector<TrendPoint> temperatureTodaySeries(const std::vector<EnergyStore::TempSample>& samples)
{
    std::vector<TrendPoint> points;
    points.reserve(samples.size());
    for (const auto& sample : samples)
        points.push_back({sample.ts, sample.tempC, std::nullopt, std::nullopt});
    return points;
}

std::optional<TrendPoint> temperaturePoint(const EnergyStore::DailyBatterySnapshot& rollup, const QTimeZone& zone,
                                           const QDateTime& now)
{
    if (!rollup.avgTempC) return std::nullopt;
    return TrendPoint{dayDate(rollup, zone, now), *rollup.avgTempC, rollup.minTempC, rollup.maxTempC};
}

std::vector<TrendPoint> temperatureTrendSeries(const std::vector<EnergyStore::DailyBatterySnapshot>& rollups,
                                               const QTimeZone& zone, const QDateTime& now)
{
    std::vector<TrendPoint> points;
    for (const auto& rollup : rollups)
        if (auto point = temperaturePoint(rollup, zone, now)) points.push_back(*point);
    return points;
}

ValueRange temperatureTodayRange(const std::vector<EnergyStore::TempSample>& samples)
{
    std::vector<double> values;
    values.reserve(samples.size());
    for (const auto& sample : samples)
        values.push_back(sample.tempC);
    return trendYDomain(values);
}

ValueRange temperatureTrendRange(const std::vector<EnergyStore::DailyBatterySnapshot>& rollups)
{
    std::vector<double> values;
    const auto days = trendDays(rollups);
    for (const auto* day : days)
        if (day->minTempC) values.push_back(*day->minTempC);
    for (const auto* day : days)
        if (day->maxTempC) values.push_back(*day->maxTempC);
    return trendYDomain(values);
}

InsightTint temperatureTodayTint(const std::vector<EnergyStore::TempSample>& samples)
{
    if (samples.empty()) return InsightTint::secondary;
    return temperatureTint(samples.back().tempC);
}

InsightTint temperatureTrendTint(const std::vector<EnergyStore::DailyBatterySnapshot>& rollups)
{
    if (trendDays(rollups).empty()) return InsightTint::secondary;
    return temperatureTint(temperatureTrendStats(rollups).avg);
}

TemperatureStats temperatureTodayStats(const std::vector<EnergyStore::TempSample>& samples)
{
    if (samples.empty()) return {};
    TemperatureStats stats{0, samples.front().tempC, samples.front().tempC};
    double sum = 0;
    for (const auto& sample : samples) {
        sum += sample.tempC;
        stats.min = std::min(stats.min, sample.tempC);
        stats.max = std::max(stats.max, sample.tempC);
    }
    stats.avg = sum / static_cast<double>(samples.size());
    return stats;
}

TemperatureStats temperatureTrendStats(const std::vector<EnergyStore::DailyBatterySnapshot>& rollups)
{
    TemperatureStats stats;
    const auto days = trendDays(rollups);
    if (days.empty()) return stats;
    double sum = 0;
    std::optional<double> lowest;
    std::optional<double> highest;
    for (const auto* day : days) {
        sum += *day->avgTempC;
        if (day->minTempC) lowest = lowest ? std::min(*lowest, *day->minTempC) : *day->minTempC;
        if (day->maxTempC) highest = highest ? std::max(*highest, *day->maxTempC) : *day->maxTempC;
    }
    stats.avg = sum / static_cast<double>(days.size());
    stats.min = lowest.value_or(0);
    stats.max = highest.value_or(0);
    return stats;
}

std::array<GradientStop, 4> temperatureLineGradient(const ValueRange& range)
{
    const double span = std::max(range.hi - range.lo, 0.001);
    const auto position = [&](double celsius) {
        const double at = (celsius - range.lo) / span;
        if (std::isnan(at)) return 0.0;
        return std::clamp(at, 0.0, 1.0);
    };
    return {GradientStop{position(26), InsightTint::blue}, GradientStop{position(34), InsightTint::green},
            GradientStop{position(40), InsightTint::orange}, GradientStop{position(45), InsightTint::red}};
}

QString monthDayLabel(const QDateTime& at, const QTimeZone& zone, const QLocale& locale)
{
    return locale.toString(at.toTimeZone(zone).date(), QStringLiteral("MMM d"));
}

// The level chart's axis and read-out already write the hour, and the hour and minute, in the locale's way; a span
// of one day picks those forms.
QString hourLabel(const QDateTime& at, const QTimeZone& zone, const QLocale& locale)
{
    return levelAxisLabel(at, 24 * 3600, zone, locale);
}

QString timeOfDayLabel(const QDateTime& at, const QTimeZone& zone, const QLocale& locale)
{
    return levelReadoutTime(at, false, zone, locale);
}

} // namespace insights
