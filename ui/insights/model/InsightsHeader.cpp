/*
 * Derives the texts, tints and points at the top of the Battery page from values passed in, and
 * keeps no state of its own. statTiles() combines the label and tint functions with the formatted
 * figures of one snapshot. lastCharge() builds on chargingRuns() to find the window in which it
 * looks for the highest level. capacityTrendPoint() dates its points through dayDate() and leaves
 * its running minimum with the caller.
 */
#include "ui/insights/model/InsightsHeader.h"

#include "foundation/Localized.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace energy;
using namespace foundation;

namespace insights {

namespace {

QString missing()
{
    return QString::fromUtf16(kMissingValue);
}

} // namespace

QString headerSubtitle()
{
    return localized(QStringLiteral("Daily usage, health, cycle, and temperature trends about your Mac over time"),
                     "Battery insights header subtitle");
}

QString healthLabel(const InsightBatteryFields& fields)
{
    if (!fields.hasHealthData) return missing();
    if (fields.batteryHealth >= 80) return localized(QStringLiteral("Good"), "Health label");
    if (fields.batteryHealth >= 60) return localized(QStringLiteral("Fair"), "Health label");
    return localized(QStringLiteral("Service Recommended"), "Health label");
}

// Uses the same bounds as healthLabel(), so a change to 80 or 60 has to be made in both, or a tile
// would pair "Good" with yellow.
InsightTint healthTint(const InsightBatteryFields& fields)
{
    if (!fields.hasHealthData) return InsightTint::secondary;
    if (fields.batteryHealth >= 80) return InsightTint::green;
    if (fields.batteryHealth >= 60) return InsightTint::yellow;
    return InsightTint::orange;
}

// Written as "not below" so that a NaN falls through every band to the hottest.
QString temperatureLabel(double celsius)
{
    if (celsius < 1) return QStringLiteral(" ");
    if (celsius < 30) return localized(QStringLiteral("Cool"), "Temperature label");
    if (celsius < 38) return localized(QStringLiteral("Normal"), "Temperature label");
    if (celsius < 43) return localized(QStringLiteral("Warm"), "Temperature label");
    return localized(QStringLiteral("Hot"), "Temperature label");
}

// Shares the bounds 30, 38 and 43 with temperatureLabel() but has no band for a missing reading: 0
// gets a blank label and still a blue tint.
InsightTint temperatureTint(double celsius)
{
    if (celsius < 30) return InsightTint::blue;
    if (celsius < 38) return InsightTint::green;
    if (celsius < 43) return InsightTint::orange;
    return InsightTint::red;
}

std::array<StatTile, 3> statTiles(const InsightBatteryFields& fields)
{
    StatTile health{localized(QStringLiteral("Health"), "Stat tile title"), QStringLiteral("heart.fill"),
                    fields.hasHealthData ? QString::number(fields.batteryHealth) + u'%' : missing(),
                    healthLabel(fields), healthTint(fields)};

    QString temperature = missing();
    // 0 is the value before the first reading and keeps the dash.
    if (fields.temperature > 0) {
        // The C library's %.1f prints any double, infinities included, without an integer conversion.
        char text[64];
        // snprintf stops at the buffer's size and terminates the text, so a very large value is
        // cut short and cannot overrun it.
        std::snprintf(text, sizeof text, "%.1f\u00b0C", fields.temperature);
        temperature = QString::fromUtf8(text);
    }
    StatTile heat{localized(QStringLiteral("Temperature"), "Stat tile title"), QStringLiteral("thermometer.medium"),
                  temperature, temperatureLabel(fields.temperature), temperatureTint(fields.temperature)};

    StatTile cycles{localized(QStringLiteral("Cycles"), "Stat tile title"),
                    QStringLiteral("arrow.triangle.2.circlepath"),
                    fields.cycleCount > 0 ? QString::number(fields.cycleCount) : missing(),
                    localized(QStringLiteral("of 1000 rated"), "Cycles subtitle"), InsightTint::blue};
    return {health, heat, cycles};
}

// Expects samples in time order. The pair in open holds the first and last charging time of the
// current run, and a sample that is not charging ends it. Charging at 10:00 and 10:05, then not at
// 10:10, gives 9:57:30 to 10:07:30; a single charging sample still gives five minutes.
std::vector<ChargeInterval> chargingRuns(const std::vector<LevelSample>& samples)
{
    std::vector<ChargeInterval> runs;
    std::optional<std::pair<QDateTime, QDateTime>> open;
    const auto record = [&] {
        runs.push_back({open->first.addSecs(-150), open->second.addSecs(150), false});
        open.reset();
    };
    for (const LevelSample& sample : samples) {
        if (sample.charging) {
            if (!open) open.emplace(sample.ts, sample.ts);
            open->second = sample.ts;
        } else if (open) {
            record();
        }
    }
    // A run that lasts to the final sample has nothing after it to end it, so it is recorded here.
    if (open) record();
    return runs;
}

std::optional<LastCharge> lastCharge(const std::vector<LevelSample>& daySamples)
{
    // Searching from the back finds the newest charging sample, provided the samples are oldest
    // first.
    const auto lastCharging =
        std::find_if(daySamples.rbegin(), daySamples.rend(), [](const LevelSample& sample) { return sample.charging; });
    if (lastCharging == daySamples.rend()) return std::nullopt;
    const QDateTime lastChargingAt = lastCharging->ts;
    const std::vector<ChargeInterval> runs = chargingRuns(daySamples);
    // The run's start already includes the 150 s widening, so a reading shortly before the first
    // charging sample takes part too. With charging at 10:00 (80 %) and 10:05 (84 %), then 85 % at
    // 10:10 and 83 % at 10:20 off the charger, the window is 9:57:30 to 10:15 and the result is 85
    // % at 10:10.
    const QDateTime from = runs.empty() ? lastChargingAt : runs.back().start;
    const QDateTime until = lastChargingAt.addSecs(600); // a reading just after the charger came off still counts

    std::optional<LastCharge> best;
    for (const LevelSample& sample : daySamples) {
        if (sample.ts < from || sample.ts > until) continue;
        // A strict comparison keeps the first of equal levels, the moment the peak was reached.
        if (!best || sample.pct > best->pct) best = LastCharge{sample.pct, sample.ts};
    }
    return best;
}

QString lastChargedText(int pct)
{
    return formatLocalized(localized(QStringLiteral("Last charged to %lld%%"), ""), {pct});
}

QString lastChargedDateText(const QDateTime& at, const QDateTime& now, const QTimeZone& zone, const QLocale& locale)
{
    // Both times are moved to the zone before their dates are compared, so calendar days decide,
    // not elapsed hours: 11:50 PM seen at 12:10 AM is already "Yesterday".
    const QDateTime local = at.toTimeZone(zone);
    const QDate today = now.toTimeZone(zone).date();
    const QString format = hourMinuteFormat(locale);
    const QString time = locale.toString(local.time(), format);
    if (local.date() == today) return localized(QStringLiteral("Today, "), "Last charged label prefix") + time;
    if (local.date() == today.addDays(-1))
        return localized(QStringLiteral("Yesterday, "), "Last charged label prefix") + time;
    return locale.toString(local, QStringLiteral("ddd ") + format);
}

QDateTime dayDate(const EnergyStore::DailyBatterySnapshot& rollup, const QTimeZone& zone, const QDateTime& now)
{
    // The day keys are "yyyy-MM-dd" on the ISO calendar, as DayKeyFormatter writes them.
    const QDate day = QDate::fromString(rollup.date, QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid()) return now;
    // Asks for the first moment of the day instead of assuming 00:00, which some zones skip when
    // clocks change.
    const QDateTime start = day.startOfDay(zone);
    return start.isValid() ? start : now;
}

// The caller's variable is the only link between calls, so it must serve one pass over one series;
// reused for a second, it would cap that one at the first's lowest capacity.
std::optional<TrendPoint> capacityTrendPoint(const EnergyStore::DailyBatterySnapshot& rollup, int& runningMinimum,
                                             const QTimeZone& zone, const QDateTime& now)
{
    if (!rollup.maxCapacityMah) return std::nullopt;
    runningMinimum = std::min(runningMinimum, *rollup.maxCapacityMah);
    return TrendPoint{dayDate(rollup, zone, now), static_cast<double>(runningMinimum), std::nullopt, std::nullopt};
}

} // namespace insights
