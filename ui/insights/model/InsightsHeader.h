#pragma once

#include "ui/insights/model/ChargeIntervals.h"
#include "ui/insights/model/InsightChartMath.h"
#include "ui/insights/model/InsightChoices.h"

#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtCore/QString>
#include <QtCore/QTimeZone>

#include <array>
#include <climits>
#include <optional>
#include <vector>

// The non-drawing rules of the top of the Battery page: the subtitle, the three stat tiles, the last-charged line
// and the trend points made of daily rollups. Plain functions of their inputs; texts through localized() except
// those marked plain.

// A colour the views map to the kit's system colour of the same name.
enum class InsightTint { secondary, green, yellow, orange, red, blue };

namespace insights {

// The plain dash of a missing value.
inline constexpr char16_t kMissingValue[] = u"\u2014";

QString headerSubtitle();

// "—" (plain) without health data; else "Good" from 80 %, "Fair" from 60 %, below that "Service Recommended".
QString healthLabel(const InsightBatteryFields& fields);
InsightTint healthTint(const InsightBatteryFields& fields);
// " " below 1 °C (the missing reading), "Cool" below 30, "Normal" below 38, "Warm" below 43, else — a NaN too —
// "Hot". Blue below 30, green, orange, red.
QString temperatureLabel(double celsius);
InsightTint temperatureTint(double celsius);

struct StatTile {
    QString title;  // localized; the view shows it in upper case
    QString symbol; // system symbol name
    QString value;
    QString label;
    InsightTint tint = InsightTint::secondary;
    bool operator==(const StatTile&) const = default;
};
// Health, Temperature, Cycles. The temperature reads "%.1f°C" through the C library, always with a full stop.
std::array<StatTile, 3> statTiles(const InsightBatteryFields& fields);

struct LastCharge {
    int pct = 0;
    QDateTime at;
    bool operator==(const LastCharge&) const = default;
};
// Runs of charging samples (no gap rule), each widened by 150 s on both sides; never draining.
std::vector<ChargeInterval> chargingRuns(const std::vector<LevelSample>& samples);
// The highest level (the earliest of equal highs) from the start of the last charging run up to 600 s after the last
// charging sample; nothing without a charging sample.
std::optional<LastCharge> lastCharge(const std::vector<LevelSample>& daySamples);
// "Last charged to 85%".
QString lastChargedText(int pct);
// "Today, 9:41 AM", "Yesterday, 11:50 PM" or "Mon 9:41 AM", in `zone` (the current calendar's) relative to `now`.
QString lastChargedDateText(const QDateTime& at, const QDateTime& now,
                            const QTimeZone& zone = QTimeZone::systemTimeZone(), const QLocale& locale = QLocale());

// The start of the rollup's day ("yyyy-MM-dd") in `zone`; `now` for a key that does not parse.
QDateTime dayDate(const energy::EnergyStore::DailyBatterySnapshot& rollup, const QTimeZone& zone, const QDateTime& now);
// The capacity point of a rollup at the running minimum of maxCapacityMah, which it lowers; nothing (and the
// minimum untouched) without a capacity. Start the minimum at INT_MAX and map the rollups oldest first.
std::optional<TrendPoint> capacityTrendPoint(const energy::EnergyStore::DailyBatterySnapshot& rollup,
                                             int& runningMinimum, const QTimeZone& zone, const QDateTime& now);

} // namespace insights
