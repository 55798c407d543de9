/*
 * Turns the page's state into the level chart's inputs, a daily rollup into a trend point, and
 * times and levels into chart texts. The samples for the selected range are picked first, then
 * tested for enough history, and only then grouped into charge intervals. The time texts convert
 * to the given zone before formatting, since both date and hour depend on it.
 */
#include "ui/insights/model/BatteryInsightsModel.h"

#include "foundation/Localized.h"
#include "ui/insights/model/InsightsHeader.h"

#include <QtCore/QRegularExpression>

using namespace energy;
using namespace foundation;

// Sets only the level chart's present; everything else keeps its default, with empty lists until
// the first reload.
BatteryInsightsPageState BatteryInsightsPageState::initial(const QDateTime& now)
{
    BatteryInsightsPageState state;
    state.levelNow = now;
    return state;
}

namespace insights {

namespace {

// The locale's hour without minutes: its short time format with the minutes (and seconds) and their separators
// taken out, so "h:mm AP" gives "h AP" and "HH:mm" gives "HH".
QString hourFormat(const QLocale& locale)
{
    QString format = locale.timeFormat(QLocale::ShortFormat);
    // The excluded letters and the space protect the hour and the day-period marker, so a match
    // starts at the separator: "HH.mm.ss" loses ".mm.ss" and leaves "HH".
    static const QRegularExpression minutes(QStringLiteral("[^hHapAP ]*m+(?:[^hHapAP ]*s+)?"));
    format.remove(minutes);
    return format.trimmed();
}

} // namespace

std::optional<LevelChartInputs> levelChartInputs(const BatteryInsightsPageState& state)
{
    std::vector<EnergyStore::LevelSample> samples =
        levelSamplesForRange(state.levelRange, state.levelSamples, state.historyLevelSamples);
    // The test sees the samples already cut to the range, so one range can have a chart while
    // another has none.
    if (!showsLevelChart(state.levelRange, samples)) return std::nullopt;
    const double windowHours = hours(state.levelRange);
    std::vector<ChargeInterval> intervals = chargeIntervals(samples, windowHours);
    // The samples are moved only now, after the intervals were computed from them.
    return LevelChartInputs{std::move(samples), std::move(intervals), windowHours, state.levelNow};
}

std::optional<TrendPoint> cycleTrendPoint(const EnergyStore::DailyBatterySnapshot& rollup, const QTimeZone& zone,
                                          const QDateTime& now)
{
    if (!rollup.cycleCountEnd) return std::nullopt;
    // The two empty values leave the point without a minimum and maximum.
    return TrendPoint{dayDate(rollup, zone, now), static_cast<double>(*rollup.cycleCountEnd), std::nullopt,
                      std::nullopt};
}

QString levelPercentText(int pct)
{
    return formatLocalized(localized(QStringLiteral("%lld%%"), "Percentage value"), {pct});
}

QString levelAxisLabel(const QDateTime& at, double spanSeconds, const QTimeZone& zone, const QLocale& locale)
{
    const QDateTime local = at.toTimeZone(zone);
    if (isMultiDay(spanSeconds)) return locale.toString(local.date(), QStringLiteral("MMM d"));
    return locale.toString(local.time(), hourFormat(locale));
}

QString levelReadoutTime(const QDateTime& at, bool multiDay, const QTimeZone& zone, const QLocale& locale)
{
    const QDateTime local = at.toTimeZone(zone);
    // Written as the last-charged line writes it: no seconds, even where the locale's short form has them.
    const QString time = locale.toString(local.time(), hourMinuteFormat(locale));
    return multiDay ? locale.toString(local.date(), QStringLiteral("ddd")) + u' ' + time : time;
}

QString trendDateLabel(const QDateTime& at, const QTimeZone& zone, const QLocale& locale)
{
    return locale.toString(at.toTimeZone(zone).date(), QStringLiteral("ddd, MMM d"));
}

} // namespace insights
