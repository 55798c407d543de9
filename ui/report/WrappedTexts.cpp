/*
 * Turns the report's numbers into labels by testing fixed thresholds in order, the first match
 * deciding the wording. Energy text is built from fixed unit symbols, while durations, hours,
 * blurbs and health bands look their words up at each call, so a result keeps the language it was
 * made in.
 */
#include "ui/report/WrappedTexts.h"

#include "energy/EnergyModels.h"
#include "foundation/Localized.h"

#include <QtCore/QLocale>

#include <cmath>

using namespace energy;
using namespace foundation;
using namespace kit;

namespace report {

WrappedEnergyText wrappedEnergyText(double joules)
{
    // Must come first: an infinite amount would pass the MJ test, and a NaN would fail both tests
    // and reach the truncation.
    if (!std::isfinite(joules)) joules = 0;
    if (joules >= 1000000) {
        const double value = joules / 1000000;
        return {value, QStringLiteral("MJ"), formatFixedPoint(value, 1) + QStringLiteral(" MJ")};
    }
    if (joules >= 1000) {
        // The value stays unrounded while the text is rounded: 615,600 J gives 615.6 and "616 kJ".
        const double value = joules / 1000;
        return {value, QStringLiteral("kJ"), formatFixedPoint(value, 0) + QStringLiteral(" kJ")};
    }
    // Truncated toward zero; a sliver below zero is "0 J", not "-0 J".
    const double whole = std::trunc(joules);
    // Here too the value keeps its fraction: 999.9 J is shown as "999 J".
    return {joules, QStringLiteral("J"), formatFixedPoint(whole == 0 ? 0.0 : whole, 0) + QStringLiteral(" J")};
}

QString wrappedDurationText(int minutes, const QLocale& locale)
{
    // 119 still reads as minutes, 120 as 2 hours and 179 also as 2, so the hours text is never
    // used with 1.
    if (minutes >= 120)
        return formatLocalized(localized("wrapped_duration_hours", "Duration in hours"),
                               {locale.toString(minutes / 60)});
    return formatLocalized(localized("wrapped_duration_minutes", "Duration in minutes"), {minutes});
}

QString wrappedHourText(int hour)
{
    const QString suffix = hour < 12 ? localized("AM", "12-hour time suffix") : localized("PM", "12-hour time suffix");
    // Midnight's 0 becomes 12, noon's 12 stays 12 and 15 becomes 3; the suffix tells the two
    // twelves apart.
    const long long clock = hour == 0 ? 12 : hour <= 12 ? hour : static_cast<long long>(hour) - 12;
    return QString::number(clock) + u' ' + suffix;
}

QString wrappedPeakHourBlurb(int hour)
{
    if (hour >= 5 && hour <= 8)
        return localized("An early bird. The Mac's awake before the coffee. \u2615\uFE0F", "Wrapped peak hour blurb");
    if (hour >= 9 && hour <= 11)
        return localized("Peak morning focus. This is when the work gets done.", "Wrapped peak hour blurb");
    // The builder's fallback hour, 13, falls in this band.
    if (hour == 12 || hour == 13) return localized("Lunch-and-laptop kind of person, huh?", "Wrapped peak hour blurb");
    if (hour >= 14 && hour <= 17)
        return localized("Afternoon grind \u2014 your most productive stretch.", "Wrapped peak hour blurb");
    if (hour >= 18 && hour <= 21)
        return localized("An evening worker. The best ideas come after dark.", "Wrapped peak hour blurb");
    // Within a day this is reached by 22, 23 and 0 to 4, the hours the bands above leave out.
    return localized("A night owl. Your Mac glows while the world sleeps. \U0001F989", "Wrapped peak hour blurb");
}

WrappedHealthCategory wrappedHealthCategory(int healthPercent)
{
    // The bands meet without gaps for whole percents, and the builder's cap keeps its own reports
    // at 100 or below. Initializers follow the struct's field order: title, symbol, colour,
    // recommendation.
    if (healthPercent >= 90 && healthPercent <= 100)
        return {localized("Excellent shape", "Wrapped health category title"), "checkmark.seal.fill"_sym,
                SystemColor::green,
                localized("Your battery's in great condition. Keep doing what you're doing.",
                          "Wrapped health recommendation")};
    if (healthPercent >= 80 && healthPercent <= 89)
        return {
            localized("Healthy", "Wrapped health category title"), "heart.fill"_sym, SystemColor::green,
            localized("Solid health for a year's worth of use. No action needed.", "Wrapped health recommendation")};
    if (healthPercent >= 70 && healthPercent <= 79)
        return {localized("Aging gracefully", "Wrapped health category title"), "wave.3.right"_sym, SystemColor::yellow,
                localized("Capacity has dropped a bit. Avoid leaving it plugged in at 100% for long stretches.",
                          "Wrapped health recommendation")};
    if (healthPercent >= 60 && healthPercent <= 69)
        return {localized("Worth watching", "Wrapped health category title"), "exclamationmark.triangle.fill"_sym,
                SystemColor::orange,
                localized("Battery is showing wear. Ambrel's charge limits can help slow further decline.",
                          "Wrapped health recommendation")};
    return {localized("Consider servicing", "Wrapped health category title"), "exclamationmark.octagon.fill"_sym,
            SystemColor::red,
            localized("Capacity is well below new. A battery replacement at an Apple Store will likely bring it back.",
                      "Wrapped health recommendation")};
}

} // namespace report
