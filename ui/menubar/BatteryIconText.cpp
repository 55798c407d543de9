/*
 * Decides what the battery glyph says and how that text is set. The wording is chosen first, from
 * the level and the caller's remaining-time string, and its kind then sets the font size, the
 * offsets and whether a bolt follows. Time strings are parsed strictly, and one that does not fit
 * falls back to the percentage or is shown unchanged, depending on the mode.
 */
#include "ui/menubar/BatteryIconText.h"

#include <QtCore/QStringList>

#include <climits>

using namespace kit;

namespace menubar {

namespace {

// A whole number the way the time texts write them: an optional sign, then decimal digits only.
std::optional<long long> parseWholeNumber(QStringView text)
{
    if (text.isEmpty()) {
        return std::nullopt;
    }
    qsizetype i = 0;
    bool negative = false;
    if (text[0] == u'+' || text[0] == u'-') {
        negative = text[0] == u'-';
        i = 1;
    }
    // A sign without digits is not a number.
    if (i == text.size()) {
        return std::nullopt;
    }
    long long value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        // Stops before the next digit could overflow. The limit assumes a 9, so the few largest
        // values of the type are refused too.
        if (value > (LLONG_MAX - 9) / 10) {
            return std::nullopt;
        }
        value = value * 10 + (c - u'0');
    }
    return negative ? -value : value;
}

QStringList splitDroppingEmpty(const QString& text)
{
    return text.split(u' ', Qt::SkipEmptyParts);
}

// The minutes of a "…m" part: the number before its first "m".
std::optional<long long> minutesOf(const QString& part)
{
    // Both callers check that the part contains an "m" first, so the index is valid here. "07m"
    // gives 7, and a bare "m" gives nullopt.
    return parseWholeNumber(QStringView(part).left(part.indexOf(u'm')));
}

} // namespace

QFont BatteryIconText::font(double scale) const
{
    return systemFont(fontSize * scale, weight);
}

BatteryIconText BatteryIconText::of(const BatteryIconSettings& settings, double iconHeight)
{
    const bool minimal = settings.style == MenuBarIconType::minimal;
    BatteryIconText t;
    t.text = displayText(settings);
    t.isTimeShown = isTimeTextShown(settings);
    t.weight = minimal ? FontWeight::semibold : FontWeight::regular;
    const bool infinity = t.text == u"\u221E";

    double factor = 0.62;
    // Infinity is tested first because it also counts as a time and would otherwise get the
    // smaller time size. At height 12 in the battery style it is 9 points, a time 6.24 and a
    // percentage 7.44.
    if (infinity) {
        factor = minimal ? 0.70 : 0.75;
    } else if (t.isTimeShown) {
        factor = settings.style == MenuBarIconType::batteryIndicator ? 0.52 : 0.50;
    } else if (minimal) {
        factor = settings.isCharging ? 0.60 : 0.72;
    }
    t.fontSize = iconHeight * factor;

    if (infinity) {
        t.offsetX = 0.5 * settings.scale;
        t.offsetY = -0.5 * settings.scale;
    } else {
        t.offsetX = minimal ? 0 : 0.25 * settings.scale;
        // This nudge applies only at a scale of exactly 1; at other scales the vertical offset
        // stays 0.
        if (minimal && !settings.isCharging && settings.scale == 1.0) {
            t.offsetY = t.isTimeShown ? 0.3 : 0.49;
        }
    }
    if (minimal && settings.isCharging && !t.isTimeShown) {
        t.inlineBoltPointSize = 0.4 * iconHeight;
    }
    return t;
}

bool BatteryIconText::isTimeTextShown(const BatteryIconSettings& settings)
{
    if (settings.style != MenuBarIconType::batteryIndicator && settings.style != MenuBarIconType::minimal) {
        return false;
    }
    // When both flags are set, this one decides alone. Without a usable clock time the result is
    // false, matching displayText, which then writes the level.
    if (settings.showTimeAndPercentage) {
        return settings.timeRemaining && clockTimeText(*settings.timeRemaining);
    }
    return settings.showTimeInsteadOfPercentage;
}

QString BatteryIconText::displayText(const BatteryIconSettings& settings)
{
    if (settings.showTimeAndPercentage && settings.timeRemaining) {
        if (const std::optional<QString> clock = clockTimeText(*settings.timeRemaining)) {
            return timeAndPercentageText(*clock, settings.batteryLevel);
        }
    }
    // Excluding time-and-percentage here makes that mode fall through to the bare level when its
    // time cannot be parsed, rather than show the time alone.
    if (settings.style != MenuBarIconType::staticLogo && !settings.showTimeAndPercentage &&
        settings.showTimeInsteadOfPercentage && settings.timeRemaining) {
        return compactTimeText(*settings.timeRemaining);
    }
    return QString::number(settings.batteryLevel);
}

QString BatteryIconText::timeAndPercentageText(const QString& clockTime, int batteryLevel)
{
    return clockTime + QStringLiteral(" \u00B7 ") + QString::number(batteryLevel) + u'%';
}

std::optional<QString> BatteryIconText::clockTimeText(const QString& timeRemaining)
{
    const QStringList parts = splitDroppingEmpty(timeRemaining);
    if (parts.isEmpty()) {
        return std::nullopt;
    }
    long long hours = 0;
    long long minutes = 0;
    for (const QString& part : parts) {
        // Dropping the last character removes the unit. A bare "h" or "∞" leaves nothing to parse
        // and so gives nullopt. Parts are never empty, since the split skips empty ones.
        const std::optional<long long> number = parseWholeNumber(QStringView(part).chopped(1));
        if (!number) {
            return std::nullopt;
        }
        if (part.endsWith(u'h')) {
            hours = *number;
        } else if (part.endsWith(u'm')) {
            minutes = *number;
        } else {
            return std::nullopt;
        }
    }
    // A missing unit stays 0 and minutes are not carried into hours: "45m" gives "0:45", "2h"
    // gives "2:00" and "90m" gives "0:90".
    return QString::asprintf("%lld:%02lld", hours, minutes);
}

QString BatteryIconText::compactTimeText(const QString& timeRemaining)
{
    const QStringList parts = splitDroppingEmpty(timeRemaining);
    if (parts.size() != 2 || !parts[1].contains(u'm')) {
        return timeRemaining;
    }
    const std::optional<long long> minutes = minutesOf(parts[1]);
    if (!minutes) {
        return timeRemaining;
    }
    // The first part is kept as written; only the minutes are rewritten, which drops leading zeros
    // and anything after the "m".
    return parts[0] + u' ' + QString::number(*minutes) + u'm';
}

bool BatteryIconText::isHoursAndOneDigitMinutes(const QString& timeRemaining)
{
    // Split on every space: a double space makes three parts, which is not this shape.
    const QStringList parts = timeRemaining.split(u' ');
    if (parts.size() != 2 || !parts[1].contains(u'm')) {
        return false;
    }
    const std::optional<long long> minutes = minutesOf(parts[1]);
    // The value is compared, not the digits, so "3h 07m" counts as one digit and "3h 12m" does
    // not.
    return minutes && *minutes < 10;
}

} // namespace menubar
