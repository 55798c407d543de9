/*
 * Turns battery readings into what the detail blocks show: a verdict with symbol, colour and
 * label, or a finished number text. Each verdict is a chain of tests in which the first match
 * returns, so the order of the tests is part of the rule. Number texts go through fillNumberFormat
 * into one shared template, which checks the translated format, prints the number on its own and
 * splices it in. Apart from a locale handle made once, nothing is remembered between calls, so the
 * functions can be called in any order.
 */
#include "ui/dropdown/battery/BatteryDetailRules.h"

#include "battery/BatteryService.h"
#include "foundation/Localized.h"

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <locale.h>

using namespace kit;
using namespace foundation;
using namespace battery;

namespace dropdownbattery {

namespace {

// The health, cycle and capacity texts return this dash untranslated; celsiusText looks its own
// dash up in the table, so a translation can change that one only.
const QString kMissing = QStringLiteral("\u2014");

// printf under the "C" numeric locale of this thread only: QCoreApplication calls setlocale(LC_ALL, "") on Unix, so
// a plain snprintf would print "," in a German session, and QString::asprintf rounds exact ties unlike printf.
template <typename T> QString printC(const char* conversion, T value)
{
    // Made on the first call for each T and kept for the life of the process. Threads can share
    // the handle because uselocale switches only the calling thread. If newlocale fails the handle
    // is null, and the number is printed under whatever locale is current.
    static const locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", locale_t(0));
    const locale_t previous = cLocale ? uselocale(cLocale) : locale_t(0);
    char buffer[64];
    // The conversion is a run-time string, so the compiler cannot check it against T: "%lld" needs
    // a long long and "%.1f" a double, and a mismatch is undefined behaviour.
    const int length = std::snprintf(buffer, sizeof buffer, conversion, value);
    // Restored before either return, so the thread's other formatting keeps the session's locale.
    if (cLocale) uselocale(previous);
    if (length < 0) return QString();
    // snprintf returns the length the whole text would have had, not what fitted. 1e100 under
    // "%.1f" reports 103 characters while the buffer holds 63 and the terminator, so the length is
    // cut to 63 to keep the read inside the buffer.
    return QString::fromLatin1(buffer, std::min<int>(length, int(sizeof buffer) - 1));
}

// Whether `format` holds `conversion` exactly once and no other conversion ("%%" aside).
bool holdsOnly(const QString& format, const QString& conversion)
{
    int found = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format.at(i) != u'%') continue;
        // Both characters of "%%" are stepped over together, or the second would be taken for the
        // start of a conversion. For "%lld%%" the scan counts "%lld", skips the pair and ends with
        // one found.
        if (i + 1 < format.size() && format.at(i + 1) == u'%') {
            ++i;
            continue;
        }
        // A single percent sign at the very end also fails here, because mid returns a string
        // shorter than the conversion.
        if (format.mid(i, conversion.size()) != conversion) return false;
        ++found;
        i += conversion.size() - 1;
    }
    // None would lose the figure and two would print it twice, so both counts reject the
    // translation.
    return found == 1;
}

// One body for both number types. Only the translation is checked; the English format is the
// fallback and is used as given, so it must hold the conversion itself.
template <typename T>
QString fill(const QString& localizedFormat, const char* englishFormat, const char* conversion, T value)
{
    const QString spec = QString::fromLatin1(conversion);
    // The English text is decoded as UTF-8 because some formats hold characters such as "°" and
    // "ⓘ".
    const QString format = holdsOnly(localizedFormat, spec) ? localizedFormat : QString::fromUtf8(englishFormat);
    const QString number = printC(conversion, value);
    QString out;
    // The format is never handed to printf: one pass copies it and puts the printed number in as
    // plain text. With "%lld%%" and 87 the output grows from "87" to "87%".
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format.at(i) != u'%') {
            out += format.at(i);
        } else if (i + 1 < format.size() && format.at(i + 1) == u'%') {
            out += u'%';
            ++i;
        } else if (format.mid(i, spec.size()) == spec) {
            out += number;
            i += spec.size() - 1;
        } else {
            // Reached only with the English format, since a translation that passed holdsOnly has
            // no other percent sign. The sign is copied as it stands.
            out += format.at(i);
        }
    }
    return out;
}

// The cast drops any part of a minute: an interval of 90 seconds would be named as 1.
qint64 refreshMinutes()
{
    return std::chrono::duration_cast<std::chrono::minutes>(BatteryService::healthMetricsRefreshInterval).count();
}

} // namespace

QString fillNumberFormat(const QString& localizedFormat, const char* englishFormat, const char* conversion,
                         double value)
{
    return fill(localizedFormat, englishFormat, conversion, value);
}

// Callers holding a std::int64_t cast it to long long first. Where that type is a plain long, an
// uncast argument would fit this overload and the double one equally well, and the call would not
// compile.
QString fillNumberFormat(const QString& localizedFormat, const char* englishFormat, const char* conversion,
                         long long value)
{
    return fill(localizedFormat, englishFormat, conversion, value);
}

// A forced discharge on the adapter gives false here, so chargeState goes on to its current tests
// and reports −1.5 A as "Discharging", not as "Draining on charger".
bool isDrainingOnCharger(bool isCharging, bool isDrainingOnAC, bool isDischargingByUs)
{
    return isCharging && isDrainingOnAC && !isDischargingByUs;
}

// --- health block ---

DetailStatus healthStatus(bool hasHealthData, std::int64_t health)
{
    // Must come first: without data the number means nothing, and a 0 would otherwise reach the
    // red verdict.
    if (!hasHealthData) return {"questionmark.circle.fill"_sym, SystemColor::secondaryLabel, kMissing, QString()};
    // The tests run downwards, so each needs only its lower bound: 79 fails this one and passes
    // the next, 60 is still fair and 59 falls through to the last return.
    if (health >= 80)
        return {"checkmark.circle.fill"_sym, SystemColor::green,
                localized(QStringLiteral("Good"), "Battery condition in the dropdown: health 80 % or more"),
                localized(QStringLiteral("No action needed"), "Dropdown health advice for a good battery")};
    if (health >= 60)
        return {"exclamationmark.triangle.fill"_sym, SystemColor::yellow,
                localized(QStringLiteral("Fair"), "Battery condition in the dropdown: health 60 to 79 %"),
                localized(QStringLiteral("Consider servicing your battery with Apple"),
                          "Dropdown health advice for a fair battery")};
    return {"xmark.circle.fill"_sym, SystemColor::red,
            localized(QStringLiteral("Service Needed"), "Battery condition in the dropdown: health below 60 %"),
            localized(QStringLiteral("Apple recommends service"), "Dropdown health advice below 60 %")};
}

// Only the flag decides whether a value is missing, so a health of 0 with data prints "0%".
// Nothing is capped either: 103 prints "103%" while healthFillWidth stops at the full track.
QString healthPercentText(bool hasHealthData, std::int64_t health)
{
    if (!hasHealthData) return kMissing;
    return fillNumberFormat(localized(QStringLiteral("%lld%%"), "A percentage"), "%lld%%", "%lld",
                            static_cast<long long>(health));
}

QString cycleCountText(std::int64_t cycleCount)
{
    if (cycleCount <= 0) return kMissing;
    return fillNumberFormat(localized(QStringLiteral("%lld/1000"), "Charge cycles against the rated 1000"), "%lld/1000",
                            "%lld", static_cast<long long>(cycleCount));
}

// The bound of 80 repeats the one in healthStatus and has to move with it. If it were higher here,
// the advice for a good battery would appear; if lower, part of the fair range would lose its
// line.
QString healthAdviceLine(bool hasHealthData, std::int64_t health)
{
    // Decided by the status, not by the advice text: a translation of "No action needed" never shows.
    if (!hasHealthData || health >= 80) return QString();
    return healthStatus(hasHealthData, health).advice;
}

double healthFillWidth(bool hasHealthData, std::int64_t health, double trackWidth)
{
    // Besides the missing data, this keeps std::clamp valid, whose lower bound must not exceed its
    // upper one, as it would with a negative width.
    if (!hasHealthData || trackWidth <= 0) return 0;
    // On a track of 200 points, health 87 gives 87 × 200 ÷ 100 = 174, and 103 gives 206, which is
    // cut to 200.
    return std::clamp(static_cast<double>(health) * trackWidth / 100.0, 0.0, trackWidth);
}

// --- temperature block ---

DetailStatus temperatureStatus(double t)
{
    // The unrounded reading is tested: 35.04 prints as "35.0°C" and is already warm.
    if (t <= 35)
        return {"checkmark.circle.fill"_sym, SystemColor::green,
                localized(QStringLiteral("Normal"), "Battery temperature status up to 35 °C"),
                localized(QStringLiteral("Optimal performance"), "Dropdown temperature advice up to 35 °C")};
    if (t <= 45)
        return {"exclamationmark.triangle.fill"_sym, SystemColor::yellow,
                localized(QStringLiteral("Warm"), "Battery temperature status up to 45 °C"),
                localized(QStringLiteral("Monitor usage"), "Dropdown temperature advice up to 45 °C")};
    if (t <= 55)
        return {"flame.fill"_sym, SystemColor::orange,
                localized(QStringLiteral("Hot"), "Battery temperature status up to 55 °C"),
                localized(QStringLiteral("Close intensive apps"), "Dropdown temperature advice up to 55 °C")};
    return {"exclamationmark.octagon.fill"_sym, SystemColor::red,
            localized(QStringLiteral("Critical"), "Battery temperature status above 55 °C"),
            localized(QStringLiteral("Shut down immediately"), "Dropdown temperature advice above 55 °C")};
}

QString celsiusText(double t)
{
    // Exactly 0 is the service's value before any reading; it stores only readings above 0.5 °C.
    if (t == 0) return localized(QStringLiteral("—"), "A value not available");
    return fillNumberFormat(localized(QStringLiteral("%.1f°C"), "A temperature in degrees Celsius"), "%.1f°C", "%.1f",
                            t);
}

// An empty optional, not a dash, lets the caller tell that there is no second figure; converting
// the 0 would have given "32.0°F".
std::optional<QString> fahrenheitText(double t)
{
    if (t == 0) return std::nullopt;
    // Converted from the full reading, not from the rounded Celsius text: 36.64 gives 97.952 and
    // prints "98.0°F", whereas the shown 36.6 would have led to "97.9°F".
    return fillNumberFormat(localized(QStringLiteral("%.1f°F"), "A temperature in degrees Fahrenheit"), "%.1f°F",
                            "%.1f", t * 9 / 5 + 32);
}

// --- electrical block ---

DetailStatus chargeState(const ChargeStateInputs& in)
{
    // Has to precede the current tests: a battery that drains on the charger may well show a
    // negative current, and the plain "Discharging" would then win.
    if (in.drainingOnCharger)
        return {"battery.25"_sym, SystemColor::orange,
                localized(QStringLiteral("Draining on charger"), "Charge state: plugged in but the battery drains"),
                QString()};
    if (in.amperage > 0.1)
        return {"bolt.fill"_sym, SystemColor::green,
                localized(QStringLiteral("Charging"), "Charge state: current flows into the battery"), QString()};
    if (in.amperage < -0.1)
        return {"battery.50"_sym, SystemColor::secondaryLabel,
                localized(QStringLiteral("Discharging"), "Charge state: current flows out of the battery"), QString()};
    // Only currents within ±0.1 A get this far. At 0.05 A on the adapter the state is "Not
    // Charging", although currentText prints "50 mA" and currentArrowUp is true.
    if (in.pluggedIn)
        return {"pause.fill"_sym, SystemColor::secondaryLabel,
                localized(QStringLiteral("Not Charging"), "Charge state: plugged in, no current to speak of"),
                QString()};
    return {"pause.fill"_sym, SystemColor::secondaryLabel,
            localized(QStringLiteral("Idle"), "Charge state: on battery, no current to speak of"), QString()};
}

// Judges the unrounded volts, so 10.796 prints as "10.80 V" but counts as getting low. There is no
// case for a missing value: 0 V ends in the last return.
DetailStatus voltageStatus(double volts)
{
    if (volts >= 10.8)
        return {"checkmark.circle.fill"_sym, SystemColor::green,
                localized(QStringLiteral("Normal voltage"), "Battery voltage status from 10.8 V"), QString()};
    if (volts >= 10.2)
        return {"exclamationmark.circle.fill"_sym, SystemColor::yellow,
                localized(QStringLiteral("Getting low"), "Battery voltage status from 10.2 V"), QString()};
    return {"exclamationmark.triangle.fill"_sym, SystemColor::red,
            localized(QStringLiteral("Critical — plug in soon"), "Battery voltage status below 10.2 V"), QString()};
}

// Keeps the sign, unlike currentText: −12.34 prints "-12.3 W".
QString powerText(double watts)
{
    return fillNumberFormat(localized(QStringLiteral("%.1f W"), "A power in watts"), "%.1f W", "%.1f", watts);
}

QString voltageText(double volts)
{
    return fillNumberFormat(localized(QStringLiteral("%.2f V"), "A voltage in volts"), "%.2f V", "%.2f", volts);
}

// Takes amperes and prints milliamperes. The sign is dropped because the arrow beside the figure
// carries the direction: −1.5 A prints "1500 mA" with the arrow down.
QString currentText(double amperes)
{
    return fillNumberFormat(localized(QStringLiteral("%.0f mA"), "A current in milliamperes"), "%.0f mA", "%.0f",
                            std::fabs(amperes * 1000));
}

bool currentArrowUp(double amperes)
{
    return amperes > 0;
}

// The condition groups as (isCharging && !drainingOnCharger). A forced discharge on the adapter
// does not count as draining there, so the title stays green.
SystemColor electricalTitleColor(bool isCharging, bool drainingOnCharger)
{
    return isCharging && !drainingOnCharger ? SystemColor::green : SystemColor::orange;
}

// --- capacity block ---

QString formatMAh(std::int64_t mah)
{
    // Zero and negative values both count as not read, so a capacity never prints as "0 mAh".
    if (mah <= 0) return kMissing;
    return fillNumberFormat(localized(QStringLiteral("%lld mAh"), "A capacity in milliampere-hours"), "%lld mAh",
                            "%lld", static_cast<long long>(mah));
}

// The English sentence stands here twice, as the lookup key and as the fallback. Both must be
// edited together, or the fallback would differ from the text that was translated.
QString capacityRefreshNote()
{
    return fillNumberFormat(localized(QStringLiteral("ⓘ We refresh your battery health stats every %lld min"),
                                      "Note under the dropdown's capacities; tapping it refreshes them"),
                            "ⓘ We refresh your battery health stats every %lld min", "%lld",
                            static_cast<long long>(refreshMinutes()));
}

QString refreshRowTooltip()
{
    return fillNumberFormat(
        localized(QStringLiteral("Manually refresh battery health metrics (auto-refreshes every %lld minutes)"),
                  "Tooltip of the dropdown's refresh row"),
        "Manually refresh battery health metrics (auto-refreshes every %lld minutes)", "%lld",
        static_cast<long long>(refreshMinutes()));
}

// --- the info buttons' texts ---

QString healthPopoverText()
{
    return localized(
        QStringLiteral(
            "Think of this like your Mac's fitness level! 💪 When new, your battery was at 100% health. As you use it "
            "daily, this gradually decreases.\n\nNote: Ambrel uses its own health calculation, so it may not exactly "
            "match the percentage shown in macOS Battery settings. \n\nThis is intentional as macOS can report "
            "different “health” signals depending on model and system heuristics, while Ambrel focuses on a "
            "consistent, easy-to-compare estimate based on the capacity data your Mac exposes.\n\nPractical Usage "
            "Thresholds:\n\n🟢 • 90-100% = Excellent - No noticeable impact\n\n🟡 80-89% = Good - Slight "
            "reduction "
            "in battery life\n\n🟠 70-79% = Fair - Noticeably shorter battery life\n\n🔴 60-69% = Poor - "
            "Significantly reduced battery life\n\n⚠️ Below 60% = Very Poor - May cause unexpected "
            "shutdowns\n\nKey Indicators of Battery Degradation:\n\n🔧 Service Recommended: Appears when health drops "
            "below 80%\n\n💥 Unexpected shutdowns during normal usage\n\n📉 Rapid battery drain even with light "
            "usage\n\n🎈 Swelling (physical expansion of the battery)\n\n🔄 Most experts recommend replacing when "
            "health drops below 80% or you experience unexpected shutdowns impacting your workflow."),
        "Popover of the dropdown's health block");
}

// The ranges are typed into the prose, not taken from temperatureStatus: a change to its bounds of
// 35, 45 and 55 has to be repeated here and in the translations.
QString temperaturePopoverText()
{
    return localized(
        QStringLiteral("Your battery's temperature directly affects your Mac's performance and "
                       "speed.\n\n🟢 0-35°C: Perfect! Your Mac runs at full speed\n\n🟡 36-45°C: Getting "
                       "warm - maybe close some apps\n\n🟠 46-55°C: Too hot! Your Mac may slow down to "
                       "cool off\n\n🔴 55°C+: Danger zone - shut down immediately\n\nHot batteries age "
                       "faster and can be permanently damaged. Keep your Mac cool for best performance!"),
        "Popover of the dropdown's temperature block");
}

// The refresh rate and the watt ranges are fixed words in the text; unlike the minutes in
// capacityRefreshNote, they do not follow a constant.
QString electricalPopoverText()
{
    return localized(
        QStringLiteral(
            "See exactly how much power your Mac is using right now!\n\n⚡ Power Usage: Like your Mac's speedometer - "
            "shows watts being consumed. Higher = more battery drain.\n\n🔋 Voltage: Your battery's 'pressure' - "
            "should stay around 11-12V when healthy.\n\n📊 Current: The flow direction - positive when charging from "
            "wall, negative when running on battery.\n\n🌊 Power Flow: Real-time visualization of where your watts "
            "are going — into the battery, powering the Mac, or both. Hover the card to activate live updates "
            "(1-second refresh).\n\n📏 What's a normal draw? For Apple Silicon Macs:\n  • 3–8 W: Idle or light "
            "browsing\n  • 8–15 W: Web, docs, video playback\n  • 15–30 W: Normal multitasking\n  • 30–55 W: Active "
            "work, media editing\n  • 55–85 W: Heavy — compiling, rendering\n  • 85 W+: Sustained intensive "
            "tasks\n\nWatching these helps you understand which apps drain battery fastest!"),
        "Popover of the dropdown's power and electrical block");
}

QString capacityPopoverText()
{
    return localized(QStringLiteral("Think of your battery like a fuel tank!\n\n⛽ Remaining: How much 'fuel' you have "
                                    "right now\n\n🔋 Current Full: Your tank's current max capacity (shrinks with "
                                    "age)\n\n🏭 Design: Your original tank size when brand new\n\nAs batteries age, "
                                    "the 'tank' gets smaller - that's why older Macs don't last as long on a charge. "
                                    "These numbers show exactly how much capacity you've lost over time."),
                     "Popover of the dropdown's capacity block");
}

} // namespace dropdownbattery
