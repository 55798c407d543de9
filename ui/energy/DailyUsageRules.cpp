/*
 * Holds the rules behind the daily usage charts as free functions without state: which ranges
 * exist, whether there is enough data, what the status line says, and how rows of daily snapshots
 * become a chart. Callers pass in the current time, the locale and the colour scheme, so results
 * follow from the arguments and the translations. The chart builder relies on the smaller
 * functions: one converts a row into a bar height, one picks the labelled days, and two write the
 * axis texts. Rows are used in the order given, and a row's index is its position on the x axis.
 */
#include "ui/energy/DailyUsageRules.h"

#include "foundation/Localized.h"
#include "ui/kit/SystemFont.h"

#include <QtCore/QDate>

#include <algorithm>
#include <cmath>
#include <cstdint>

using namespace kit;
using namespace foundation;
using namespace energy;

namespace energyui {

namespace dailyusage {

namespace {

constexpr int kLabelledDays = 5;
constexpr int kYMarks = 4;

QString filled(const QString& format, std::int64_t count)
{
    // The cast names the exact type the formatter is given, since std::int64_t is long rather than
    // long long on some platforms.
    return formatLocalized(format, {static_cast<long long>(count)});
}

} // namespace

// The untranslated key of a range, which rangeFromRaw() reads back; the text for the user comes
// from displayName().
QString rawValue(Range range)
{
    switch (range) {
    case Range::last7d:
        return QStringLiteral("last7d");
    case Range::last30d:
        return QStringLiteral("last30d");
    case Range::last90d:
        return QStringLiteral("last90d");
    }
    return {};
}

// Compares against rawValue() for the known ranges, so the keys are spelled in one place. The
// match is exact: "Last7d" or an empty string gives nothing.
std::optional<Range> rangeFromRaw(const QString& raw)
{
    for (Range range : kAllRanges)
        if (rawValue(range) == raw) return range;
    return std::nullopt;
}

int days(Range range)
{
    switch (range) {
    case Range::last7d:
        return 7;
    case Range::last30d:
        return 30;
    case Range::last90d:
        return 90;
    }
    return 7;
}

QString displayName(Range range)
{
    constexpr const char* comment = "Daily usage range display name";
    switch (range) {
    case Range::last7d:
        return localized(QStringLiteral("7d"), comment);
    case Range::last30d:
        return localized(QStringLiteral("30d"), comment);
    case Range::last90d:
        return localized(QStringLiteral("90d"), comment);
    }
    return {};
}

// Needs two days that each pass one of the limits, and both limits are strict: a day with 15
// minutes and 1.0 % does not count, while 16 minutes or 1.1 % alone is enough.
bool hasEnoughData(const Rows& rows)
{
    const auto qualifying = std::count_if(rows.begin(), rows.end(), [](const auto& row) {
        return row.screenOnMinutes > 15 || row.batteryConsumedPct > 1.0;
    });
    return qualifying >= 2;
}

// A lower bar than in hasEnoughData(): 2 minutes of screen time or 0.1 % of battery makes a day
// count, so several days can be collected while that function still says no. One minute with no
// consumption is left out.
int daysCollected(const Rows& rows)
{
    return static_cast<int>(std::count_if(rows.begin(), rows.end(), [](const auto& row) {
        return row.screenOnMinutes > 1 || row.batteryConsumedPct > 0;
    }));
}

StatusDot statusDot(const std::optional<QDateTime>& lastSampleAt, const QDateTime& now)
{
    if (!lastSampleAt) return StatusDot::grey;
    // The age in seconds, with its fraction. The limits belong to the older state: 89.9 s is
    // green, 90 s yellow and 600 s orange. A sample dated after now has a negative age and is
    // green.
    const double age = static_cast<double>(lastSampleAt->msecsTo(now)) / 1000.0;
    if (age < 90) return StatusDot::green;
    if (age < 600) return StatusDot::yellow;
    return StatusDot::orange;
}

SystemColor statusDotColor(StatusDot dot)
{
    switch (dot) {
    case StatusDot::grey:
        return SystemColor::gray;
    case StatusDot::green:
        return SystemColor::green;
    case StatusDot::yellow:
        return SystemColor::yellow;
    case StatusDot::orange:
        return SystemColor::orange;
    }
    return SystemColor::gray;
}

QString statusText(const std::optional<QDateTime>& lastSampleAt, const QDateTime& now)
{
    if (!lastSampleAt) return localized(QStringLiteral("Waiting for first sample"), "Live status text");
    // Whole seconds toward zero: 4.9 s is still "just collected", -3 s (a clock set back) too.
    const std::int64_t seconds = lastSampleAt->msecsTo(now) / 1000;
    if (seconds <= 4) return localized(QStringLiteral("Just collected"), "Live status text");
    if (seconds < 60)
        return filled(localized(QStringLiteral("status_collected_seconds_ago"), "Collected N seconds ago"), seconds);
    // Whole minutes, rounded down: 60 s and 119 s both give 1. There is no larger unit, so two
    // hours read as 120 minutes.
    return filled(localized(QStringLiteral("status_collected_minutes_ago"), "Collected N minutes ago"), seconds / 60);
}

QString statusTooltip()
{
    return localized(QStringLiteral("Ambrel samples every 60s while on battery, every 5 min on AC"),
                     "Live status tooltip");
}

// Rounds once, after adding: two days of 40.4 % make 80.8 and read "81% total", where rounding
// each day first would give 80. The sum can pass 100, and no rows give "0% total".
QString energyTotalText(const Rows& rows)
{
    double sum = 0;
    for (const auto& row : rows)
        sum += row.batteryConsumedPct;
    return QString::asprintf("%.0f%% total", sum);
}

QString screenOnTotalText(const Rows& rows)
{
    std::int64_t minutes = 0;
    for (const auto& row : rows)
        minutes += row.screenOnMinutes;
    const std::int64_t hours = minutes / 60;
    // What is left after the full hours, 0 to 59 for a sum that is not negative: 125 minutes
    // become "2h 5m total", 120 become "2h total" and 45 become "0h 45m total".
    const std::int64_t rest = minutes - 60 * hours;
    if (rest == 0) return QStringLiteral("%1h total").arg(hours);
    return QStringLiteral("%1h %2m total").arg(hours).arg(rest);
}

QString totalText(ChartKind kind, const Rows& rows)
{
    return kind == ChartKind::energy ? energyTotalText(rows) : screenOnTotalText(rows);
}

// One day above the limit is enough. The energy limit is strict, so days of 0.5 % or less leave
// the chart hidden, whereas a single minute of screen time shows the other one. Without rows the
// answer is no for both.
bool showsChart(ChartKind kind, const Rows& rows)
{
    if (kind == ChartKind::energy)
        return std::any_of(rows.begin(), rows.end(), [](const auto& row) { return row.batteryConsumedPct > 0.5; });
    return std::any_of(rows.begin(), rows.end(), [](const auto& row) { return row.screenOnMinutes > 0; });
}

double barValue(ChartKind kind, const EnergyStore::DailyBatterySnapshot& row)
{
    // Percent for energy, hours for screen time. Dividing by 60.0 keeps the fraction, so 90
    // minutes give a bar of 1.5.
    return kind == ChartKind::energy ? row.batteryConsumedPct : row.screenOnMinutes / 60.0;
}

// Row indexes that get a label, starting with the first: 30 rows give a stride of 6 and the
// positions 0, 6, 12, 18 and 24. The division rounds down, so there can be more than five labels:
// 9 rows have a stride of 1 and label all nine. Below five rows the quotient would be 0 and the
// loop would never advance, hence the fixed 1.
std::vector<int> dayAxisPositions(int rowCount)
{
    // The stride follows the rows, not the range: a sparse 90 days labels every day it has.
    const int stride = rowCount >= kLabelledDays ? rowCount / kLabelledDays : 1;
    std::vector<int> positions;
    for (int position = 0; position < rowCount; position += stride)
        positions.push_back(position);
    return positions;
}

std::vector<QString> dayAxisKeys(const Rows& rows)
{
    std::vector<QString> keys;
    for (int position : dayAxisPositions(static_cast<int>(rows.size())))
        keys.push_back(rows[static_cast<std::size_t>(position)].date);
    return keys;
}

QString dayAxisLabel(const QString& dayKey, const QLocale& locale)
{
    // Day keys have a fixed width; anything else is not one of ours, however lenient the parser.
    const QDate day = dayKey.size() == 10 ? QDate::fromString(dayKey, QStringLiteral("yyyy-MM-dd")) : QDate();
    // A key of the right length can still name no real day, such as "2024-02-30"; it gets an empty
    // label. "2024-03-05" reads "Mar 5" in an English locale.
    if (!day.isValid()) return {};
    return locale.toString(day, QStringLiteral("MMM d"));
}

QString yAxisLabel(ChartKind kind, double value)
{
    // Has to come before the cast: converting NaN or infinity to an integer is undefined
    // behaviour.
    if (!std::isfinite(value)) return {};
    const auto whole = static_cast<long long>(std::trunc(value));
    const QString number = formatLocalized(localized(QStringLiteral("%lld"), "A number alone"), {whole});
    // The unit is joined on after formatting and is not part of the translated text. A value of
    // 1.9 reads "1%" or "1h".
    return number + (kind == ChartKind::energy ? QStringLiteral("%") : QStringLiteral("h"));
}

ChartTexts chartTexts(ChartKind kind)
{
    // The strings fill the result by position: title, caption, then title and body of the empty
    // state. Both branches must keep that order, or texts would silently swap places.
    if (kind == ChartKind::energy) {
        return {
            localized(QStringLiteral("Energy Usage"), "Chart title"),
            localized(QStringLiteral("Percent of a full battery used each day. Above 100% means you charged and used "
                                     "more than one battery's worth."),
                      "Energy chart caption"),
            localized(QStringLiteral("Mostly on AC during this period"), "Energy chart empty state title"),
            localized(QStringLiteral("Battery discharge will appear once you run on battery for a while. Plug-in "
                                     "time isn't a problem; it just means there's nothing to attribute yet."),
                      "Energy chart empty state body"),
        };
    }
    return {
        localized(QStringLiteral("Screen On Usage"), "Chart title"),
        localized(QStringLiteral("Hours per day with the screen awake. Sleep, lid-closed, and display-off time isn't "
                                 "counted."),
                  "Screen chart caption"),
        localized(QStringLiteral("No screen activity captured yet"), "Screen chart empty state title"),
        localized(QStringLiteral("Ambrel starts counting screen-on time after its first sample tick. Should show up "
                                 "within a minute."),
                  "Screen chart empty state body"),
    };
}

SymbolName emptySymbol(ChartKind kind)
{
    return kind == ChartKind::energy ? "powerplug.fill"_sym : "moon.zzz.fill"_sym;
}

// Bars and day labels share one coordinate, the row index, so a label at 6 stands under the bar of
// the seventh row. Days missing from the rows leave no gap.
charts::Chart dailyUsageChart(ChartKind kind, const Rows& rows, ColorScheme scheme, const QLocale& locale)
{
    const QColor secondary = systemColor(SystemColor::secondaryLabel, scheme);
    charts::Chart chart;
    chart.x = charts::Categories{static_cast<int>(rows.size())};

    // Found with barValue(), as the bar heights are, so scale and bars share a unit. It stays 0
    // for no rows or for rows of zeros, and the domain then runs to at least 1 so that it has a
    // height.
    double highest = 0;
    for (const auto& row : rows)
        highest = std::max(highest, barValue(kind, row));
    // Automatic, from zero: a day above 100 % stretches the energy chart; nothing caps it.
    chart.y = charts::niceDomain(0, highest > 0 ? highest : 1, kYMarks);

    charts::Axis yAxis;
    // Labels truncate to whole numbers, so a mark between two of them would repeat its neighbour's text (0.2 h,
    // 0.4 h … all reading "0h"); only whole marks are kept.
    for (double value : charts::niceTicks(chart.y.lo, chart.y.hi, kYMarks))
        if (value == std::trunc(value)) yAxis.values.push_back(value);
    yAxis.label = [kind](double value) { return yAxisLabel(kind, value); };
    yAxis.font = systemFont(9);
    yAxis.labelColor = secondary;
    yAxis.grid = charts::GridStyle{withOpacity(secondary, 0.15), 1, {}};
    chart.yAxis = std::move(yAxis);
    chart.yAxisSide = charts::YAxisSide::trailing;

    charts::Axis xAxis;
    for (int position : dayAxisPositions(static_cast<int>(rows.size())))
        xAxis.values.push_back(position);
    // The returned chart keeps this function, so rows and locale are captured by value instead of
    // referring to the arguments. The index check gives an empty label for a position past the
    // last row.
    xAxis.label = [rows, locale](double position) {
        const auto index = static_cast<std::size_t>(position);
        return index < rows.size() ? dayAxisLabel(rows[index].date, locale) : QString();
    };
    xAxis.font = systemFont(9);
    xAxis.labelColor = secondary;
    chart.xAxis = std::move(xAxis);

    const QColor fill = systemColor(kind == ChartKind::energy ? SystemColor::green : SystemColor::blue, scheme);
    chart.marks.reserve(rows.size());
    for (std::size_t index = 0; index < rows.size(); ++index) {
        charts::BarMark bar;
        bar.x = static_cast<double>(index);
        bar.y = barValue(kind, rows[index]);
        bar.width = 0; // the category band's width
        bar.cornerRadius = 2;
        bar.paint = charts::MarkPaint::standard(fill);
        chart.marks.emplace_back(bar);
    }
    return chart;
}

} // namespace dailyusage

} // namespace energyui
