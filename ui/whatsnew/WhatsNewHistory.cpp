/*
 * Turns a hand-written table of release notes into the list of versions that callers receive. The
 * table is kept in small local structs that hold only what an author has to write: a symbol, a
 * color, two texts and a reach per note, and a number, a title and a day per release. One pass
 * over it then adds what can be derived: fresh identifiers, the set of targets for each reach, and
 * a point in time for each day. Releases and notes keep the order of the table, which runs from
 * the newest release to the oldest. Nothing is filtered by channel or cached between calls.
 */
#include "ui/whatsnew/WhatsNewHistory.h"

#include "foundation/Localized.h"
#include "ui/kit/SystemColor.h"

#include <QtCore/QTimeZone>

#include <iterator>

using namespace kit;
using namespace foundation;

namespace whatsnew {

namespace {

// The channels an item reaches: all three, or all but the App Store.
enum class Reach { everywhere, outsideTheStore };

// One line of the notes, its texts already looked up.
struct Note {
    // The symbol's name, such as "bolt.fill". The struct does not own the characters, so it may
    // only point at something that outlives the table, as string literals do. The name is later
    // converted with fromLatin1() and is not checked here, so a misspelled one passes through
    // unnoticed.
    const char* icon;
    // A finished color, not a rule for finding one. Nearly all rows give six hex digits; the
    // "Clearer Charging Status" note takes the system orange of the light scheme. That one is
    // resolved while the table is built too, so it stays the light variant whatever scheme the
    // notes are shown in.
    QColor color;
    // Holds the result of localized(), not the English key. The conversion below copies it as it
    // stands, so a plain literal put here would appear untranslated in every language. Titles need
    // not be unique: "Fixes" heads a note in both 1.6.2 and 1.6.1.
    QString title;
    // Also looked up already. Title and description are both QString and stand next to each other,
    // so swapping them in a row compiles without complaint; the second argument of localized(),
    // which says "item title" or "item description", is the quickest way to check a row.
    QString description;
    // Stands last, and each row should spell it out. In aggregate initialization a missing last
    // value becomes the zero value of the enum, which is `everywhere`, so a note meant to stay out
    // of the store would reach all three channels without an error.
    Reach reach;
};

// One release as it is written in the table. Rows are initialized by position, so the order of
// these members is the order of the values in each row; moving a member means rewriting the rows.
// Identifiers, target sets and the time of day are absent because the conversion supplies them.
struct Release {
    // Text, and passed on exactly as written. The spelling varies between rows, with "1.6" in two
    // parts and "1.5.0" in three, and nothing here normalizes it: "1.6" and "1.6.0" would be two
    // different strings to whoever compares them.
    const char* number;
    // Written out for each release and not built from the number, so the two have to be kept in
    // step by hand. They may differ deliberately: "1.5.0" is titled "What's New in Ambrel 1.5",
    // and "1.0.0" has a welcome in place of the usual phrase.
    QString title;
    // A calendar day with neither time nor zone, written as year, month and day, with months
    // counted from 1. releaseDay() adds the time. A day that does not exist gives an invalid
    // QDate, which compiles and is noticed only there.
    QDate day;
    // Shown order is table order, since the conversion appends one item per note and sorts
    // nothing. The length is free: 1.2.1 has a single note and 1.6.2 has seven.
    std::vector<Note> notes;
};

// Expands the short form used in the table into the set that each item carries. Keeping the
// channels here, and not in the rows, means a change to what a reach covers is made once and
// applies to every release, old ones included.
std::set<WhatsNewTarget> targetsOf(Reach reach)
{
    // Leaves out only `mas`. "Keep Your Brightness" in 1.6.2 is such a note: its item carries
    // `direct` and `setapp`, so a reader that looks for `mas` in the set does not find it.
    if (reach == Reach::outsideTheStore) return {WhatsNewTarget::direct, WhatsNewTarget::setapp};
    // The answer for every reach not handled above, so a value added to the enum would count as
    // all three channels until it gets a branch of its own. A new target has to be added to these
    // lists by hand. The result is a std::set, so the order inside the braces has no effect.
    return {WhatsNewTarget::mas, WhatsNewTarget::direct, WhatsNewTarget::setapp};
}

// Noon, local time, of the release day; the moment of construction where the calendar forms no such time.
QDateTime releaseDay(QDate day)
{
    // Noon leaves a margin on both sides of the day. For a system one hour ahead of UTC it is
    // 11:00 UTC on the same day, while midnight would be 23:00 UTC on the day before and could
    // show the wrong day once converted. Clock changes usually fall in the night, so noon is also
    // unlikely to be an hour that is skipped. The instant depends on the system's zone, so two
    // machines can get different ones for the same release.
    const QDateTime noon(day, QTime(12, 0), QTimeZone::systemTimeZone());
    // The caller thus gets a valid time even for a day that does not exist. The price is that a
    // mistyped day raises no error: that release takes the current moment as its date, and a
    // different one on each call.
    return noon.isValid() ? noon : QDateTime::currentDateTime();
}

} // namespace

// Each text is looked up once, here, in the language in effect; the English text is the key and the fallback.
std::vector<WhatsNewVersion> whatsNewVersionHistory()
{
    using enum Reach;
    // Newest first, and the loops below keep that order, so a new release goes at the top. The
    // array is an ordinary local, not a static one: every call builds it again and looks the texts
    // up again, which lets a later call return another language. Making it static would freeze the
    // language of the first call. The enumerators appear without `Reach::` thanks to the using
    // declaration above.
    const Release releases[] = {
        {"1.6.2",
         localized(QStringLiteral("What's New in Ambrel 1.6.2"), "What's New version title (v1.6.2)"),
         {2026, 10, 9},
         {
             {"powerplug.fill", colorFromHex(u"10B981"),
              localized(QStringLiteral("Is Your Charger Keeping Up?"), "Changelog item title (v1.6.2, Charger Check)"),
              localized(QStringLiteral("Charger Check tells you when your adapter or cable can't keep up with your "
                                       "Mac, and what to try instead."),
                        "Changelog item description (v1.6.2, Charger Check)"),
              everywhere},
             {"chart.xyaxis.line", colorFromHex(u"3B82F6"),
              localized(QStringLiteral("A Sharper Battery Chart"),
                        "Changelog item title (v1.6.2, battery level chart)"),
              localized(QStringLiteral("Zoom into the last 6 or 12 hours, and spot at a glance when your Mac was "
                                       "plugged in but draining: those stretches show up in amber."),
                        "Changelog item description (v1.6.2, battery level chart)"),
              everywhere},
             {"airpods.pro", colorFromHex(u"8B5CF6"),
              localized(QStringLiteral("Your Devices, Live or Last Seen"),
                        "Changelog item title (v1.6.2, device freshness)"),
              localized(
                  QStringLiteral(
                      "Devices that are out of range now show when they were last seen instead of an old reading."),
                  "Changelog item description (v1.6.2, device freshness)"),
              everywhere},
             {"sun.max.fill", colorFromHex(u"EAB308"),
              localized(QStringLiteral("Keep Your Brightness"),
                        "Changelog item title (v1.6.2, Low Power Mode restore brightness)"),
              localized(QStringLiteral("Turning Low Power Mode off puts your display brightness back where it was."),
                        "Changelog item description (v1.6.2, Low Power Mode restore brightness)"),
              outsideTheStore},
             {"bolt.fill", colorFromHex(u"F59E0B"),
              localized(QStringLiteral("Charging Fixes"), "Changelog item title (v1.6.2, charging fixes)"),
              localized(QStringLiteral("Charge Limit holds steadier after sleep and no longer resumes charging early."),
                        "Changelog item description (v1.6.2, charging fixes)"),
              outsideTheStore},
             {"wrench.and.screwdriver.fill", colorFromHex(u"64748B"),
              localized(QStringLiteral("Fixes"), "Changelog item title (v1.6.2, general fixes)"),
              localized(QStringLiteral("A handful of smaller fixes and performance improvements throughout the app."),
                        "Changelog item description (v1.6.2, general fixes)"),
              everywhere},
             {"iphone", colorFromHex(u"0EA5E9"),
              localized(QStringLiteral("iPhone Fixes"), "Changelog item title (v1.6.2, iPhone fixes)"),
              localized(QStringLiteral("iPhone and iPad battery health reads more reliably over USB and Wi-Fi."),
                        "Changelog item description (v1.6.2, iPhone fixes)"),
              outsideTheStore},
         }},
        {"1.6.1",
         localized(QStringLiteral("What's New in Ambrel 1.6.1"), "What's New version title (v1.6.1)"),
         {2026, 9, 25},
         {
             {"bolt.shield.fill", colorFromHex(u"22C55E"),
              localized(QStringLiteral("Charge Limit on macOS 27"),
                        "Changelog item title (v1.6.1, macOS 27 charge limit)"),
              localized(QStringLiteral("Charge Limit works again on the latest macOS 27 builds."),
                        "Changelog item description (v1.6.1, macOS 27 charge limit)"),
              outsideTheStore},
             {"applewatch", colorFromHex(u"EC4899"),
              localized(QStringLiteral("Apple Watch Battery"), "Changelog item title (v1.6.1, Apple Watch)"),
              localized(QStringLiteral("Your Apple Watch's battery level shows up again in the Devices section."),
                        "Changelog item description (v1.6.1, Apple Watch)"),
              outsideTheStore},
             {"wrench.and.screwdriver.fill", colorFromHex(u"64748B"),
              localized(QStringLiteral("Fixes"), "Changelog item title (v1.6.1, general fixes)"),
              localized(QStringLiteral("Smaller fixes for stability and memory use."),
                        "Changelog item description (v1.6.1, general fixes)"),
              everywhere},
         }},

        {"1.6",
         localized(QStringLiteral("What's New in Ambrel 1.6"), "What's New version title (v1.6)"),
         {2026, 8, 25},
         {
             {"square.grid.2x2.fill", colorFromHex(u"3B82F6"),
              localized(QStringLiteral("Widgets Are Here"), "Changelog item title (v1.6, widgets launch)"),
              localized(QStringLiteral("Put your Mac's battery and your devices on the desktop or in "
                                       "Notification Center with three new widgets."),
                        "Changelog item description (v1.6, widgets launch)"),
              everywhere},
             {"rectangle.3.group.fill", colorFromHex(u"6366F1"),
              localized(QStringLiteral("A New Widgets Page in Settings"),
                        "Changelog item title (v1.6, widgets settings page)"),
              localized(QStringLiteral("Preview every widget size and pick what each one shows."),
                        "Changelog item description (v1.6, widgets settings page)"),
              everywhere},
             {"battery.25percent", colorFromHex(u"EF4444"),
              localized(QStringLiteral("Low Battery Alerts on a Weak Charger"),
                        "Changelog item title (v1.6, weak charger alerts)"),
              localized(QStringLiteral("You're warned when your Mac keeps losing charge even though it's plugged in."),
                        "Changelog item description (v1.6, weak charger alerts)"),
              everywhere},
             {"menubar.rectangle", colorFromHex(u"14B8A6"),
              localized(QStringLiteral("A Bigger Menu Bar Icon"), "Changelog item title (v1.6, icon size)"),
              localized(QStringLiteral("Choose a larger battery icon that's easier to read at a glance."),
                        "Changelog item description (v1.6, icon size)"),
              everywhere},
         }},
        {"1.5.6",
         localized(QStringLiteral("What's New in Ambrel 1.5.6"), "What's New version title (v1.5.6)"),
         {2026, 8, 20},
         {
             {"airpods", colorFromHex(u"8B5CF6"),
              localized(QStringLiteral("Your Devices in the Menu Bar"),
                        "Changelog item title (v1.5.6, pinned devices)"),
              localized(
                  QStringLiteral("Pin AirPods, a mouse or a keyboard next to your Mac's battery in the menu bar."),
                  "Changelog item description (v1.5.6, pinned devices)"),
              everywhere},
             {"command", colorFromHex(u"0EA5E9"),
              localized(QStringLiteral("Keyboard Shortcuts"), "Changelog item title (v1.5.6, shortcuts)"),
              localized(
                  QStringLiteral("Open Ambrel or toggle Low Power Mode from anywhere with a shortcut of your choice."),
                  "Changelog item description (v1.5.6, shortcuts)"),
              everywhere},
             {"slider.horizontal.3", colorFromHex(u"F97316"),
              localized(QStringLiteral("Arrange the Menu Your Way"), "Changelog item title (v1.5.6, menu order)"),
              localized(QStringLiteral(
                            "Drag the sections of the menu into the order you like, or hide the ones you don't use."),
                        "Changelog item description (v1.5.6, menu order)"),
              everywhere},
             {"bell.badge.fill", colorFromHex(u"EF4444"),
              localized(QStringLiteral("Low Battery Alerts Catch Up After Sleep"),
                        "Changelog item title (v1.5.6, wake alerts)"),
              localized(QStringLiteral("If your battery dropped while your Mac slept, the alert you missed shows "
                                       "right after it wakes."),
                        "Changelog item description (v1.5.6, wake alerts)"),
              everywhere},
             {"clock.fill", colorFromHex(u"22C55E"),
              localized(QStringLiteral("Time and Percentage, Together"),
                        "Changelog item title (v1.5.6, time and percentage)"),
              localized(QStringLiteral("Show the time remaining beside the percentage in the menu bar."),
                        "Changelog item description (v1.5.6, time and percentage)"),
              everywhere},
             {"sparkles", colorFromHex(u"EAB308"),
              localized(QStringLiteral("Interface Polish"), "Changelog item title (v1.5.6, interface polish)"),
              localized(QStringLiteral("Smoother animations, clearer labels and better spacing across the app."),
                        "Changelog item description (v1.5.6, interface polish)"),
              everywhere},
             {"battery.100percent", colorFromHex(u"10B981"),
              localized(QStringLiteral("Battery Reading Fixes for macOS 27"),
                        "Changelog item title (v1.5.6, macOS 27 readings)"),
              localized(QStringLiteral("Battery health and cycle counts read correctly on macOS 27."),
                        "Changelog item description (v1.5.6, macOS 27 readings)"),
              everywhere},
         }},
        {"1.5.5",
         localized(QStringLiteral("What's New in Ambrel 1.5.5"), "What's New version title (v1.5.5)"),
         {2026, 8, 3},
         {
             {"checkmark.shield.fill", colorFromHex(u"22C55E"),
              localized(QStringLiteral("Safer Charging on macOS Betas (27+)"),
                        "Changelog item title (v1.5.5, beta safety)"),
              localized(
                  QStringLiteral(
                      "On macOS betas, Ambrel checks that charge control answers as expected before it takes over."),
                  "Changelog item description (v1.5.5, beta safety)"),
              outsideTheStore},
             {"exclamationmark.shield.fill", colorFromHex(u"F59E0B"),
              localized(QStringLiteral("Automatic Discharge Safety Net"),
                        "Changelog item title (v1.5.5, discharge safety)"),
              localized(QStringLiteral("Automatic Discharge turns itself off if it detects repeated restarts or a "
                                       "battery that won't settle."),
                        "Changelog item description (v1.5.5, discharge safety)"),
              outsideTheStore},
             {"exclamationmark.triangle.fill", colorFromHex(u"F97316"),
              localized(QStringLiteral("Spots Conflicts with macOS's Own Limit"),
                        "Changelog item title (v1.5.5, native limit conflict)"),
              localized(
                  QStringLiteral("Ambrel tells you when macOS's own charge limit is on and could work against yours."),
                  "Changelog item description (v1.5.5, native limit conflict)"),
              outsideTheStore},
         }},
        {"1.5.4",
         localized(QStringLiteral("What's New in Ambrel 1.5.4"), "What's New version title (v1.5.4)"),
         {2026, 7, 29},
         {
             {"circle.lefthalf.filled", colorFromHex(u"6366F1"),
              localized(QStringLiteral("An Icon That Adapts to Any Background"),
                        "Changelog item title (v1.5.4, adaptive icon)"),
              localized(QStringLiteral(
                            "The menu bar icon switches between light and dark to stay readable over any wallpaper."),
                        "Changelog item description (v1.5.4, adaptive icon)"),
              everywhere},
             {"cpu", colorFromHex(u"3B82F6"),
              localized(QStringLiteral("Charge Limits Come to Intel Macs"),
                        "Changelog item title (v1.5.4, Intel charge limit)"),
              localized(QStringLiteral("Intel Macs can now hold their battery at a limit too."),
                        "Changelog item description (v1.5.4, Intel charge limit)"),
              outsideTheStore},
             {"bolt.batteryblock.fill", colorFromHex(u"22C55E"),
              localized(QStringLiteral("Charge Limit Bug Fixes"), "Changelog item title (v1.5.4, charge limit fixes)"),
              localized(QStringLiteral("Fixes for a limit that sometimes let the battery charge past it."),
                        "Changelog item description (v1.5.4, charge limit fixes)"),
              outsideTheStore},
             {"bluetooth", colorFromHex(u"0EA5E9"),
              localized(QStringLiteral("Bluetooth Device Fixes"), "Changelog item title (v1.5.4, Bluetooth fixes)"),
              localized(QStringLiteral("Devices with more than one battery now report each of them correctly."),
                        "Changelog item description (v1.5.4, Bluetooth fixes)"),
              everywhere},
             {"paintpalette.fill", colorFromHex(u"EC4899"),
              localized(QStringLiteral("Light, Dark, or Auto"), "Changelog item title (v1.5.4, appearance)"),
              localized(QStringLiteral("Choose how Ambrel looks, or let it follow your Mac."),
                        "Changelog item description (v1.5.4, appearance)"),
              everywhere},
             {"eye.slash.fill", colorFromHex(u"F59E0B"),
              localized(QStringLiteral("Can't See Ambrel in the Menu Bar?"),
                        "Changelog item title (v1.5.4, hidden icon help)"),
              localized(QStringLiteral("If the icon is hidden behind the notch or was removed, Ambrel now shows you "
                                       "how to bring it back."),
                        "Changelog item description (v1.5.4, hidden icon help)"),
              everywhere},
         }},
        {"1.5.3",
         localized(QStringLiteral("What's New in Ambrel 1.5.3"), "What's New version title (v1.5.3)"),
         {2026, 7, 21},
         {
             {"globe", colorFromHex(u"14B8A6"),
              localized(QStringLiteral("Ambrel Now Speaks Your Language"),
                        "Changelog item title (v1.5.3, localization)"),
              localized(QStringLiteral("Ambrel is now available in German, Spanish, French, Italian, Japanese, "
                                       "Korean, Portuguese, Russian and Chinese."),
                        "Changelog item description (v1.5.3, localization)"),
              everywhere},
             {"menubar.arrow.down.rectangle", colorFromHex(u"6366F1"),
              localized(QStringLiteral("Menu Bar Icon, Now Automatic"), "Changelog item title (v1.5.3)"),
              localized(QStringLiteral("The icon picks the style that fits your menu bar on its own."),
                        "Changelog item description (v1.5.3)"),
              everywhere},
             {"bolt.shield.fill", colorFromHex(u"22C55E"),
              localized(QStringLiteral("Charge Limit Fixes for the Latest macOS"), "Changelog item title (v1.5.3)"),
              localized(QStringLiteral("Charge Limit keeps working after the latest macOS update."),
                        "Changelog item description (v1.5.3)"),
              outsideTheStore},
             {"desktopcomputer", colorFromHex(u"64748B"),
              localized(QStringLiteral("Better on Desktop Macs"), "Changelog item title (v1.5.3)"),
              localized(QStringLiteral("On Macs without a battery, Ambrel focuses on your devices and power use."),
                        "Changelog item description (v1.5.3)"),
              everywhere},
             {"pause.circle.fill", systemColor(SystemColor::orange, ColorScheme::light),
              localized(QStringLiteral("Clearer Charging Status"), "Changelog item title (v1.5.3)"),
              localized(QStringLiteral("The menu now says plainly when charging is paused, and why."),
                        "Changelog item description (v1.5.3)"),
              outsideTheStore},
         }},
        {"1.5.0",
         localized(QStringLiteral("What's New in Ambrel 1.5"), "What's New version title (v1.5.0)"),
         {2026, 6, 15},
         {
             {"bolt.heart.fill", colorFromHex(u"22C55E"),
              localized(QStringLiteral("Charge Limit & Battery Care"), "Changelog item title (v1.5.0)"),
              localized(QStringLiteral("Keep your battery at a limit you choose to help it last longer."),
                        "Changelog item description (v1.5.0)"),
              outsideTheStore},
             {"chart.bar.fill", colorFromHex(u"3B82F6"),
              localized(QStringLiteral("Energy Use App & Battery Insights"), "Changelog item title (v1.5.0)"),
              localized(QStringLiteral("See which apps use the most energy and how your battery holds up over time."),
                        "Changelog item description (v1.5.0)"),
              outsideTheStore},
             {"bolt.circle.fill", colorFromHex(u"F59E0B"),
              localized(QStringLiteral("Power Flow Visualization"), "Changelog item title (v1.5.0)"),
              localized(QStringLiteral("Watch power flow live from the adapter to your Mac and its battery."),
                        "Changelog item description (v1.5.0)"),
              everywhere},
             {"ipad.and.iphone", colorFromHex(u"0EA5E9"),
              localized(QStringLiteral("iPhone & iPad Battery Health"), "Changelog item title (v1.5.0)"),
              localized(QStringLiteral("Check the battery health of an iPhone or iPad connected to your Mac."),
                        "Changelog item description (v1.5.0)"),
              outsideTheStore},
             {"menubar.rectangle", colorFromHex(u"8B5CF6"),
              localized(QStringLiteral("Make the Menu Bar Yours"), "Changelog item title (v1.5.0)"),
              localized(QStringLiteral("New icon styles, colors and sizes for the menu bar."),
                        "Changelog item description (v1.5.0)"),
              everywhere},
             {"sparkles", colorFromHex(u"EAB308"),
              localized(QStringLiteral("Polish & Fixes"), "Changelog item title (v1.5.0)"),
              localized(QStringLiteral("Many small improvements and fixes."), "Changelog item description (v1.5.0)"),
              everywhere},
         }},
        {"1.4.0",
         localized(QStringLiteral("What's New in Ambrel 1.4"), "What's New version title (v1.4.0)"),
         {2026, 4, 12},
         {
             {"airpods.pro", colorFromHex(u"8B5CF6"),
              localized(QStringLiteral("All Your Devices in One Place"), "Changelog item title (v1.4.0)"),
              localized(
                  QStringLiteral("AirPods, mice, keyboards and more, with their battery levels right in the menu."),
                  "Changelog item description (v1.4.0)"),
              everywhere},
             {"gauge", colorFromHex(u"22C55E"),
              localized(QStringLiteral("Smart Battery Dashboard"), "Changelog item title (v1.4.0)"),
              localized(QStringLiteral("Health, cycles, temperature and charge at a glance."),
                        "Changelog item description (v1.4.0)"),
              everywhere},
             {"gearshape.fill", colorFromHex(u"64748B"),
              localized(QStringLiteral("New Devices Settings"), "Changelog item title (v1.4.0)"),
              localized(QStringLiteral("Choose which devices Ambrel shows, and how."),
                        "Changelog item description (v1.4.0)"),
              everywhere},
             {"bell.fill", colorFromHex(u"EF4444"),
              localized(QStringLiteral("Per-Device Battery Alerts"), "Changelog item title (v1.4.0)"),
              localized(QStringLiteral("Set a low battery alert for each of your devices."),
                        "Changelog item description (v1.4.0)"),
              everywhere},
             {"bell.badge.fill", colorFromHex(u"F97316"),
              localized(QStringLiteral("Persistent Alerts Per Notification"), "Changelog item title (v1.4.0)"),
              localized(QStringLiteral("Choose for each alert whether it stays until you dismiss it."),
                        "Changelog item description (v1.4.0)"),
              everywhere},
             {"rectangle.on.rectangle.fill", colorFromHex(u"0EA5E9"),
              localized(QStringLiteral("Multi-Monitor Fix"), "Changelog item title (v1.4.0)"),
              localized(QStringLiteral("Alerts show on the right screen when you use more than one display."),
                        "Changelog item description (v1.4.0)"),
              everywhere},
             {"leaf.fill", colorFromHex(u"10B981"),
              localized(QStringLiteral("Easy on Your Mac"), "Changelog item title (v1.4.0)"),
              localized(QStringLiteral("Ambrel uses less energy and memory while it runs."),
                        "Changelog item description (v1.4.0)"),
              everywhere},
         }},
        {"1.3.0",
         localized(QStringLiteral("What's New in Ambrel 1.3"), "What's New version title (v1.3.0)"),
         {2026, 3, 29},
         {
             {"bell.slash.fill", colorFromHex(u"F59E0B"),
              localized(QStringLiteral("Auto-Dismiss Battery Notifications"), "Changelog item title (v1.3.0)"),
              localized(QStringLiteral("Ambrel can close the system's own battery notifications for you."),
                        "Changelog item description (v1.3.0)"),
              outsideTheStore},
             {"leaf.circle.fill", colorFromHex(u"EAB308"),
              localized(QStringLiteral("Low Power Mode Toggle"), "Changelog item title (v1.3.0)"),
              localized(QStringLiteral("Switch Low Power Mode on and off right from the menu."),
                        "Changelog item description (v1.3.0)"),
              outsideTheStore},
             {"sparkles", colorFromHex(u"6366F1"),
              localized(QStringLiteral("UI & UX Improvements"), "Changelog item title (v1.3.0)"),
              localized(QStringLiteral("A cleaner menu and smoother settings."), "Changelog item description (v1.3.0)"),
              everywhere},
         }},

        {"1.2.1",
         localized(QStringLiteral("What's New in Ambrel 1.2.1"), "What's New version title (v1.2.1)"),
         {2026, 1, 8},
         {
             {"moon.zzz.fill", colorFromHex(u"84CC16"),
              localized(QStringLiteral("Quieter Launches"), "Changelog item title (v1.2.1)"),
              localized(QStringLiteral("Ambrel no longer plays an alert sound when it starts."),
                        "Changelog item description (v1.2.1)"),
              everywhere},
         }},

        {"1.2.0",
         localized(QStringLiteral("What's New in Ambrel 1.2"), "What's New version title (v1.2.0)"),
         {2025, 12, 26},
         {
             {"pin.fill", colorFromHex(u"EF4444"),
              localized(QStringLiteral("Keep Alerts Until Dismissed"), "Changelog item title (v1.2.0)"),
              localized(QStringLiteral("Alerts can stay on screen until you close them."),
                        "Changelog item description (v1.2.0)"),
              everywhere},
             {"timer", colorFromHex(u"22C55E"),
              localized(QStringLiteral("Time Remaining in Menu Bar"), "Changelog item title (v1.2.0)"),
              localized(QStringLiteral("See how long your battery will last, right in the menu bar."),
                        "Changelog item description (v1.2.0)"),
              everywhere},
             {"checkmark.shield.fill", colorFromHex(u"3B82F6"),
              localized(QStringLiteral("Stability Improvements"), "Changelog item title (v1.2.0)"),
              localized(QStringLiteral("Fewer crashes and more reliable readings."),
                        "Changelog item description (v1.2.0)"),
              everywhere},
             {"rectangle.center.inset.filled", colorFromHex(u"EC4899"),
              localized(QStringLiteral("Adjustable Glow Border"), "Changelog item title (v1.2.0)"),
              localized(QStringLiteral("Make the screen glow of an alert subtler or stronger."),
                        "Changelog item description (v1.2.0)"),
              everywhere},
             {"waveform", colorFromHex(u"0EA5E9"),
              localized(QStringLiteral("Sound Settings Persist"), "Changelog item title (v1.2.0)"),
              localized(QStringLiteral("Your alert sounds are kept across restarts."),
                        "Changelog item description (v1.2.0)"),
              everywhere},
             {"paintpalette", colorFromHex(u"8B5CF6"),
              localized(QStringLiteral("Logo Color Picker"), "Changelog item title (v1.2.0)"),
              localized(QStringLiteral("Pick the color of the Ambrel logo in the menu bar."),
                        "Changelog item description (v1.2.0)"),
              everywhere},
         }},
        {"1.1.0",
         localized(QStringLiteral("What's New in Ambrel 1.1"), "What's New version title (v1.1.0)"),
         {2025, 12, 4},
         {
             {"waveform", colorFromHex(u"F97316"),
              localized(QStringLiteral("Custom Sounds"), "Changelog item title (v1.1.0)"),
              localized(QStringLiteral("Choose your own sound for each alert."), "Changelog item description (v1.1.0)"),
              everywhere},
             {"textformat.size", colorFromHex(u"3B82F6"),
              localized(QStringLiteral("Adjustable Alert Sizes"), "Changelog item title (v1.1.0)"),
              localized(QStringLiteral("Make alerts larger or smaller."), "Changelog item description (v1.1.0)"),
              everywhere},
             {"battery.75percent", colorFromHex(u"22C55E"),
              localized(QStringLiteral("Compact Battery Icon"), "Changelog item title (v1.1.0)"),
              localized(QStringLiteral("A slimmer battery icon for a crowded menu bar."),
                        "Changelog item description (v1.1.0)"),
              everywhere},
             {"wrench.and.screwdriver.fill", colorFromHex(u"64748B"),
              localized(QStringLiteral("More Ambrel Fixes"), "Changelog item title (v1.1.0)"),
              localized(QStringLiteral("Various fixes and improvements."), "Changelog item description (v1.1.0)"),
              everywhere},
         }},

        {"1.0.0",
         localized(QStringLiteral("Welcome to Ambrel!"), "What's New version title (v1.0.0)"),
         {2025, 10, 20},
         {
             {"battery.100percent.bolt", colorFromHex(u"22C55E"),
              localized(QStringLiteral("Smart Battery Monitoring"), "Changelog item title (v1.0.0)"),
              localized(QStringLiteral("Ambrel keeps an eye on your battery and tells you when it matters."),
                        "Changelog item description (v1.0.0)"),
              everywhere},
             {"bell.fill", colorFromHex(u"F97316"),
              localized(QStringLiteral("Customizable Alerts"), "Changelog item title (v1.0.0)"),
              localized(QStringLiteral("Get alerted at the charge levels you choose."),
                        "Changelog item description (v1.0.0)"),
              everywhere},
             {"heart.fill", colorFromHex(u"EF4444"),
              localized(QStringLiteral("Detailed Battery Health"), "Changelog item title (v1.0.0)"),
              localized(QStringLiteral("The health, cycle count and capacity of your battery."),
                        "Changelog item description (v1.0.0)"),
              everywhere},
             {"sparkles", colorFromHex(u"8B5CF6"),
              localized(QStringLiteral("Beautiful Notifications"), "Changelog item title (v1.0.0)"),
              localized(QStringLiteral("Clear, good-looking alerts that match your Mac."),
                        "Changelog item description (v1.0.0)"),
              everywhere},
         }},
    };

    // Filled from the table and returned by value. It holds every release with all its notes,
    // including those that do not reach the running channel; whoever shows the list has to pick by
    // the targets of each item.
    std::vector<WhatsNewVersion> history;
    // std::size() counts the rows of the array, so the reservation follows the table when a
    // release is added. It saves regrowth and the moving of finished versions; the result would be
    // the same without it.
    history.reserve(std::size(releases));
    // Rows are read by constant reference, so no release is copied as a whole. The texts taken
    // from them are QString values, which share their data until one of them is changed, so
    // copying them into the result is cheap.
    for (const Release& release : releases) {
        // Declared inside the loop, so each release starts with an empty vector. That matters
        // because the vector is moved away at the end of the pass and its content must not be
        // relied on afterwards.
        std::vector<WhatsNewItem> items;
        // Each note yields exactly one item, with none skipped or merged, so the number of notes
        // is the final size.
        items.reserve(release.notes.size());
        // The values are matched to the item's members by position: identifier, symbol, color,
        // title, description, targets. The identifier is random and made anew on every call, so
        // the same note has a different one in each returned list. It can tell items apart within
        // one list, but it cannot be used to recognize a note later, for example to remember that
        // it was read.
        for (const Note& note : release.notes)
            items.push_back({QUuid::createUuid(), QString::fromLatin1(note.icon), note.color, note.title,
                             note.description, targetsOf(note.reach)});
        // The version gets an identifier of its own, as random and short-lived as those of its
        // items; the release number is what stays the same between calls. Moving the items hands
        // over the vector's storage instead of copying every item, which is fine because nothing
        // reads it afterwards. The empty braces at the end give the last member its empty initial
        // value, as the table has nothing to put there.
        history.push_back({QUuid::createUuid(),
                           QString::fromLatin1(release.number),
                           release.title,
                           releaseDay(release.day),
                           std::move(items),
                           {}});
    }
    // The caller owns the list outright, and no copy is kept here. Each call repeats all the
    // lookups and makes new identifiers, so code that needs steady identifiers while it shows the
    // notes should hold on to one result and not call again.
    return history;
}

} // namespace whatsnew
