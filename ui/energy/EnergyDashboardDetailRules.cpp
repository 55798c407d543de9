/*
 * Turns one app's figures and its series of buckets into the texts, colours and choices of a
 * detail page, keeping no state between calls. For the tiles, a StatKind picks a case in a switch,
 * and hasBatteryCost() alone decides between the battery and the AC variant, so that tile, accent
 * and explanation agree for the same aggregate. For the chart, peakBucket() feeds peakLabel(),
 * while nearestBucket() and readoutTime() serve a chosen moment. An empty optional means there is
 * nothing to show.
 */
#include "ui/energy/EnergyDashboardDetailRules.h"

#include "foundation/Localized.h"

#include <cmath>
#include <cstdint>

using namespace kit;
using namespace foundation;
using namespace energy;

namespace energyui {

namespace energydetail {

QString rawValue(StatKind kind)
{
    // There is no default label, so a compiler with switch warnings on can point out a kind added
    // to the enum but not here.
    switch (kind) {
    case StatKind::battery:
        return QStringLiteral("battery");
    case StatKind::share:
        return QStringLiteral("share");
    case StatKind::peak:
        return QStringLiteral("peak");
    case StatKind::window:
        return QStringLiteral("window");
    }
    return {};
}

std::optional<StatKind> statKindFromRawValue(const QString& raw)
{
    // Searches through rawValue() instead of repeating the names, so the two directions cannot
    // drift apart. A new kind must join this list, or its name will not be read back. The match is
    // case-sensitive: "share" is found, "Share" is not.
    for (const StatKind kind : {StatKind::battery, StatKind::share, StatKind::peak, StatKind::window})
        if (rawValue(kind) == raw) return kind;
    return std::nullopt;
}

namespace {

// The three label functions serve both the tile and the title of its explanation, so the two carry
// the same wording.
QString batteryLabel()
{
    return localized(QStringLiteral("Battery cost"), "Stat tile label");
}
QString shareLabel()
{
    return localized(QStringLiteral("Share of total"), "Stat tile label");
}
QString peakScoreLabel()
{
    return localized(QStringLiteral("Peak score"), "Stat tile label");
}

// A cost that cannot be formatted (not a number, beyond any battery) reads as no cost.
bool hasBatteryCost(const EnergyAppAggregate& app)
{
    // The order matters: the optional is tested before it is dereferenced. A cost of 0 passes and
    // is shown as a battery figure; a missing one, an infinite one or 2e12 gives the AC variant.
    return app.batteryMinutesCost && std::isfinite(*app.batteryMinutesCost) && std::abs(*app.batteryMinutesCost) < 1e12;
}

} // namespace

std::optional<StatTileTexts> statTile(StatKind kind, const EnergyAppAggregate& app)
{
    switch (kind) {
    case StatKind::battery:
        // This test guards the dereference below, which needs a cost that is present and finite.
        if (!hasBatteryCost(app))
            return StatTileTexts{QStringLiteral("battery.50"), batteryLabel(),
                                 localized(QStringLiteral("On AC"), "Stat value when on power adapter"),
                                 SystemColor::gray};
        return StatTileTexts{QStringLiteral("battery.50"), batteryLabel(),
                             formatBatteryMinutes(*app.batteryMinutesCost), SystemColor::orange};
    case StatKind::share:
        return StatTileTexts{QStringLiteral("chart.pie.fill"), shareLabel(), formatSharePercent(app.share),
                             SystemColor::blue};
    case StatKind::peak:
        return StatTileTexts{QStringLiteral("flame.fill"), peakScoreLabel(), formatEnergyScore(app.peakImpact),
                             SystemColor::purple};
    case StatKind::window:
        break;
    }
    return std::nullopt;
}

QString statTileHelp(const QString& label)
{
    return formatLocalized(localized(QStringLiteral("Tap to learn what %@ means"), "Stat tile help text"),
                           {label.toLower()});
}

// Repeats the colours of statTile() and has to change together with them. Unlike statTile() it
// returns a colour for every kind, so a caller has no empty case to handle.
SystemColor statAccent(StatKind kind, const EnergyAppAggregate& app)
{
    switch (kind) {
    case StatKind::battery:
        return hasBatteryCost(app) ? SystemColor::orange : SystemColor::gray;
    case StatKind::share:
        return SystemColor::blue;
    case StatKind::peak:
        return SystemColor::purple;
    case StatKind::window:
        break;
    }
    return SystemColor::gray;
}

std::optional<StatKind> toggledStat(const std::optional<StatKind>& expanded, StatKind tapped)
{
    // An empty optional equals no kind, so the first tap opens a card. From none, tapping share
    // gives share, tapping peak then gives peak, and tapping peak again gives none.
    if (expanded == tapped) return std::nullopt;
    return tapped;
}

std::optional<StatExplanation> statExplanation(StatKind kind, const EnergyAppAggregate& app)
{
    switch (kind) {
    case StatKind::battery:
        if (!hasBatteryCost(app))
            return StatExplanation{
                QStringLiteral("powerplug.fill"),
                localized(QStringLiteral("On AC for this window"), "Stat explanation title"),
                localized(QStringLiteral("Battery cost is the time this app cost you while running on battery. "
                                         "You've been on AC for this whole window, so there's nothing to attribute. "
                                         "Share of total still reflects this app's energy weight, which is how it "
                                         "ranks in the dashboard above."),
                          "Stat explanation body (battery, on AC)")};
        return StatExplanation{
            QStringLiteral("battery.50"), batteryLabel(),
            localized(QStringLiteral("Time this app cost you of your battery during the window. Calculated as your "
                                     "battery-time × this app's share of energy. Lower is better; quitting heavy "
                                     "apps when not in use reduces this."),
                      "Stat explanation body (battery)")};
    case StatKind::share:
        return StatExplanation{
            QStringLiteral("chart.pie.fill"), shareLabel(),
            localized(QStringLiteral("This app's average energy use as a percentage of all your apps' total energy "
                                     "during the window. Higher means a bigger contributor to your Mac's overall "
                                     "load, and likely a bigger contributor to battery drain when unplugged."),
                      "Stat explanation body (share)")};
    case StatKind::peak:
        return StatExplanation{
            QStringLiteral("flame.fill"), peakScoreLabel(),
            localized(QStringLiteral("The highest single-moment energy load this app reached during the window. It's "
                                     "a relative score combining CPU, GPU, wakeups, and disk activity, where bigger "
                                     "means more intense moments. The chart below shows when those peaks happened."),
                      "Stat explanation body (peak)")};
    case StatKind::window:
        break;
    }
    return std::nullopt;
}

std::optional<EnergyBucket> peakBucket(const std::vector<EnergyBucket>& series)
{
    // A value that is not a number never peaks, so it cannot hide a real one after it.
    const EnergyBucket* peak = nullptr;
    // The strict comparison keeps the first of equal values: for 3, 7, 7 the second bucket is
    // returned.
    for (const EnergyBucket& bucket : series)
        if (std::isfinite(bucket.value) && (peak == nullptr || bucket.value > peak->value)) peak = &bucket;
    // A series of nothing but zeros ends here, as does one in which no value was finite.
    if (peak == nullptr || !(peak->value > 0)) return std::nullopt;
    return *peak;
}

QString shortTimeOfDay(const QTime& time, const QLocale& locale)
{
    // The chart speaks in minutes.
    return locale.toString(time, hourMinuteFormat(locale));
}

std::optional<QString> peakLabel(const std::vector<EnergyBucket>& series, const QLocale& locale, const QTimeZone& zone)
{
    const std::optional<EnergyBucket> peak = peakBucket(series);
    if (!peak) return std::nullopt;
    // The conversion comes before time(), which reads the clock in the date-time's own zone. A
    // bucket at 20:45 UTC shown in a zone five hours behind gives 15:45.
    const QString time = shortTimeOfDay(peak->ts.toTimeZone(zone).time(), locale);
    return QStringLiteral("Peak: ") + formatEnergyScore(peak->value) + QStringLiteral(" at ") + time;
}

std::optional<EnergyBucket> nearestBucket(const std::vector<EnergyBucket>& series, const QDateTime& at)
{
    // msecsTo() returns 0 for an invalid date-time, so without this check every distance would be
    // 0 and the first bucket would be chosen.
    if (!at.isValid()) return std::nullopt;
    const EnergyBucket* nearest = nullptr;
    std::int64_t best = 0;
    for (const EnergyBucket& bucket : series) {
        // The distance is absolute, so a bucket starting after the moment can win. With starts at
        // 10:00 and 11:00, 10:40 is 2,400,000 ms from the first and 1,200,000 ms from the second,
        // which is chosen.
        const std::int64_t distance = std::abs(bucket.ts.msecsTo(at));
        // On a tie the bucket met first stays, so the earlier one wins as long as the series runs
        // in time order.
        if (nearest == nullptr || distance < best) {
            nearest = &bucket;
            best = distance;
        }
    }
    if (nearest == nullptr) return std::nullopt;
    return *nearest;
}

QString readoutTime(const QDateTime& at, const QLocale& locale, const QTimeZone& zone)
{
    // Date and time are both taken from this one converted value, so they agree across midnight:
    // 02:30 UTC on Dec 16, five hours behind, reads as Dec 15 with 21:30.
    const QDateTime local = at.toTimeZone(zone);
    // The locale supplies the month's name, but the order of month before day is fixed; the time
    // of day follows the locale's own pattern.
    return locale.toString(local.date(), QStringLiteral("MMM d")) + QStringLiteral(", ") +
           shortTimeOfDay(local.time(), locale);
}

} // namespace energydetail

} // namespace energyui
