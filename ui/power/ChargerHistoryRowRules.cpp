/*
 * Turns one remembered charger-and-cable pair into what its row shows: a weak-or-not verdict, a
 * bar length, a title, a subtitle, a watt text and a symbol name. The functions are free of state
 * and work from the inputs alone, and the current time is passed in, so equal arguments in the
 * same language give equal results. The bar goes from a clamped fraction to a width in points, and
 * the subtitle takes its date from the relative-date ladder at the end, which picks a unit by
 * elapsed seconds.
 */
#include "ui/power/ChargerHistoryRowRules.h"

#include "foundation/Localized.h"
#include "ui/kit/SymbolName.h"
#include "ui/power/ChargerChainRules.h"

#include <QtCore/QStringList>

#include <algorithm>
#include <cmath>

using namespace kit;
using namespace foundation;
using namespace power;

namespace powerui {

namespace {

// All in seconds, to compare directly with the result of secsTo. Months and years are fixed spans
// of 30 and 365 days, so no calendar is consulted.
constexpr qint64 kMinute = 60;
constexpr qint64 kHour = 60 * kMinute;
constexpr qint64 kDay = 24 * kHour;
constexpr qint64 kWeek = 7 * kDay;
constexpr qint64 kMonth = 30 * kDay;
constexpr qint64 kYear = 365 * kDay;

// One count of a unit: the singular text for 1, the plural format otherwise.
QString counted(qint64 count, const QString& one, const QString& many)
{
    // The cast gives the argument the type that %lld in the plural formats expects.
    return count == 1 ? one : formatLocalized(many, {static_cast<long long>(count)});
}

} // namespace

namespace ChargerHistoryRowRules {

bool isWeak(const ChargerHistoryRowInputs& inputs)
{
    const ChargerHistoryEntry& entry = inputs.entry;
    // A recorded drain decides on its own, whatever the watt figures say.
    if (entry.sawDraining) return true;
    // The margin is strict: with a 60 W cable a 65 W charger passes, while a 66 W one counts as
    // held back. With no known cable limit this test is skipped.
    if (entry.cableWatts && entry.chargerWatts > *entry.cableWatts + 5) return true;
    // Also strict: a Mac that takes 140 W marks a pair of 69 W as weak, but not one of exactly 70
    // W.
    return inputs.macMaxWatts && *inputs.macMaxWatts / 2 > entry.capableWatts;
}

double barFraction(const ChargerHistoryRowInputs& inputs)
{
    // The floor of 1 keeps a zero or negative scale from dividing by zero or flipping the bar's
    // sign.
    const double scale = std::max(inputs.scaleWatts, 1.0);
    const double fraction = inputs.entry.capableWatts / scale;
    // Must come before the clamp, because std::clamp hands a NaN straight through and would turn
    // infinity into a full bar.
    if (!std::isfinite(fraction)) return 0;
    return std::clamp(fraction, 0.0, 1.0);
}

double barFillWidth(const ChargerHistoryRowInputs& inputs, double trackWidth)
{
    // The minimum applies to points after scaling, not to the fraction: 30 W on a 140 W scale
    // fills about 19 of 90 points, and 0 W still fills 4.
    return std::max(trackWidth * barFraction(inputs), kMinimumFillWidth);
}

QString displayTitle(const ChargerHistoryRowInputs& inputs)
{
    const std::optional<QString>& name = inputs.entry.customName;
    return name && !name->isEmpty() ? *name : inputs.entry.chargerTitle;
}

QString subtitle(const ChargerHistoryRowInputs& inputs, const QDateTime& now)
{
    QStringList parts{inputs.entry.cableTitle};
    // A pair in use shows no date at all, so its lastSeen does not matter here.
    parts << (inputs.isCurrent
                  ? localized(QStringLiteral("plugged in"), "Charger Check row subtitle: charger connected right now")
                  : relativeDateText(inputs.entry.lastSeen, now));
    if (inputs.entry.sawDraining) {
        parts << localized(QStringLiteral("couldn't keep up"),
                           "Charger Check row subtitle: this charger once left the battery draining");
    }
    return parts.join(QStringLiteral(" \u00B7 "));
}

QString wattsText(const ChargerHistoryRowInputs& inputs)
{
    // Formatted by the charger chain's own rule, so the row and the chain word the same watts
    // alike.
    return ChargerChainRules::wattsText(inputs.entry.capableWatts);
}

QString iconName(const ChargerHistoryRowInputs& inputs)
{
    return inputs.entry.connector == ChargerCheckSnapshot::Connector::magSafe ? ("powerplug.fill"_sym).toString()
                                                                              : ("cable.connector"_sym).toString();
}

QString relativeDateText(const QDateTime& date, const QDateTime& now)
{
    // An invalid date on either side becomes 0 and a future one is negative; both fall into the
    // "now" branch below.
    const qint64 seconds = date.isValid() && now.isValid() ? date.secsTo(now) : 0;
    if (seconds < 1) {
        return localized(QStringLiteral("now"), "Relative date: this very moment");
    }
    if (seconds < kMinute) {
        return counted(seconds, localized(QStringLiteral("1 second ago"), "Relative date: one second in the past"),
                       localized(QStringLiteral("%lld seconds ago"),
                                 "Relative date: seconds in the past; %lld = number of seconds"));
    }
    if (seconds < kHour) {
        // Each branch starts at its own divisor, so the whole-number division yields at least 1
        // and drops the rest: 90 seconds reads "1 minute ago".
        return counted(seconds / kMinute,
                       localized(QStringLiteral("1 minute ago"), "Relative date: one minute in the past"),
                       localized(QStringLiteral("%lld minutes ago"),
                                 "Relative date: minutes in the past; %lld = number of minutes"));
    }
    if (seconds < kDay) {
        return counted(
            seconds / kHour, localized(QStringLiteral("1 hour ago"), "Relative date: one hour in the past"),
            localized(QStringLiteral("%lld hours ago"), "Relative date: hours in the past; %lld = number of hours"));
    }
    if (seconds < kWeek) {
        // Counts full 24-hour spans, not midnights: 47 hours is still "yesterday", 48 hours is "2
        // days ago".
        return counted(
            seconds / kDay, localized(QStringLiteral("yesterday"), "Relative date: the day before today"),
            localized(QStringLiteral("%lld days ago"), "Relative date: days in the past; %lld = number of days"));
    }
    if (seconds < kMonth) {
        return counted(
            seconds / kWeek, localized(QStringLiteral("last week"), "Relative date: the week before this one"),
            localized(QStringLiteral("%lld weeks ago"), "Relative date: weeks in the past; %lld = number of weeks"));
    }
    if (seconds < kYear) {
        // Since 12 months of 30 days end before the year does, 360 to 364 days read "12 months
        // ago".
        return counted(
            seconds / kMonth, localized(QStringLiteral("last month"), "Relative date: the month before this one"),
            localized(QStringLiteral("%lld months ago"), "Relative date: months in the past; %lld = number of months"));
    }
    return counted(
        seconds / kYear, localized(QStringLiteral("last year"), "Relative date: the year before this one"),
        localized(QStringLiteral("%lld years ago"), "Relative date: years in the past; %lld = number of years"));
}

} // namespace ChargerHistoryRowRules

} // namespace powerui
