/*
 * Exercises the rules behind a charger history row as plain functions over one inputs value, then
 * builds two real rows to see that the weak verdict reaches their colours. The rule tests start
 * from a sound pairing and overwrite the fields their rule reads, so a changed result can be
 * traced to those fields. The current time is passed in as a fixed instant, which keeps the
 * relative dates independent of the machine's clock.
 */
#include "ui/power/ChargerHistoryRow.h"

#include "ui/kit/ColorScheme.h"
#include "ui/kit/SystemColor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace power;
using namespace powerui;
using namespace kit;

namespace {

using namespace ChargerHistoryRowRules;

// A UTC instant, so subtracting days and seconds from it crosses no daylight-saving change and
// each age comes out exactly as written.
const QDateTime kNow(QDate(2025, 6, 14), QTime(16, 30), Qt::UTC);

// A 96 W charger on a 100 W cable that reaches 96 W, last seen now, on a Mac without a known maximum.
ChargerHistoryRowInputs pair()
{
    ChargerHistoryRowInputs inputs;
    inputs.entry.connector = ChargerCheckSnapshot::Connector::usbC;
    inputs.entry.chargerTitle = QStringLiteral("96 W USB-C charger");
    inputs.entry.cableTitle = QStringLiteral("100 W cable");
    inputs.entry.chargerWatts = 96;
    inputs.entry.cableWatts = 100;
    inputs.entry.capableWatts = 96;
    inputs.entry.lastSeen = kNow;
    inputs.scaleWatts = 100;
    return inputs;
}

} // namespace

// Three separate conditions, any one of which makes a pair weak. Both limits are strict: a 66 W
// charger on a 60 W cable loses 6 W and is weak, while 65 W loses exactly 5 W and is not. Against
// a Mac that takes 140 W, 69 W is under the half of 70 W and 70 W is not.
TEST(ChargerHistoryRowRules, IsWeakByDrainCableOrMacRule)
{
    struct Row {
        const char* name;
        double chargerWatts;
        // An unknown wattage is nullopt rather than zero, because it has to switch its rule off; a
        // zero would count as a very low limit.
        std::optional<double> cableWatts;
        double capableWatts;
        std::optional<double> macMaxWatts;
        bool sawDraining;
        bool weak;
    };
    const std::vector<Row> rows{
        {"sound", 96, 100, 96, 96, false, false},
        {"once drained", 96, 100, 96, std::nullopt, true, true},
        {"cable caps the charger by more than 5 W", 66, 60, 60, std::nullopt, false, true},
        {"by exactly 5 W", 65, 60, 60, std::nullopt, false, false},
        {"no cable watts: no cable rule", 200, std::nullopt, 200, std::nullopt, false, false},
        {"under half of what the Mac takes", 69, 100, 69, 140, false, true},
        {"exactly half", 70, 100, 70, 140, false, false},
        {"no Mac maximum: no Mac rule", 10, 100, 10, std::nullopt, false, false},
    };
    for (const Row& row : rows) {
        // Built anew for each row, so the drain flag or a Mac maximum from one row cannot carry
        // over into the next.
        ChargerHistoryRowInputs inputs = pair();
        inputs.entry.chargerWatts = row.chargerWatts;
        inputs.entry.cableWatts = row.cableWatts;
        inputs.entry.capableWatts = row.capableWatts;
        inputs.entry.sawDraining = row.sawDraining;
        inputs.macMaxWatts = row.macMaxWatts;
        EXPECT_EQ(isWeak(inputs), row.weak) << row.name;
    }
}

TEST(ChargerHistoryRowRules, BarFractionAgainstTheSharedScaleWithAMinimumFill)
{
    struct Row {
        double capable;
        double scale;
        double fraction;
        double fill; // of the 90 pt track
    };
    // The scale is never taken below 1 W, so 0.25 W on a scale of 0 or 0.5 still gives 0.25 and
    // nothing divides by zero. The fraction is held between 0 and 1, with NaN counted as 0. The
    // fill is that fraction of 90 points but at least 4: 2 of 100 W would be 1.8 points and is
    // drawn as 4.
    const std::vector<Row> rows{
        {0, 100, 0, 4},        {2, 100, 0.02, 4},       {50, 100, 0.5, 45}, {100, 100, 1, 90}, {140, 100, 1, 90},
        {0.25, 0, 0.25, 22.5}, {0.25, 0.5, 0.25, 22.5}, {1, 0.5, 1, 90},    {NAN, 100, 0, 4},
    };
    for (const Row& row : rows) {
        ChargerHistoryRowInputs inputs = pair();
        inputs.entry.capableWatts = row.capable;
        inputs.scaleWatts = row.scale;
        EXPECT_DOUBLE_EQ(barFraction(inputs), row.fraction) << row.capable << " of " << row.scale;
        EXPECT_DOUBLE_EQ(barFillWidth(inputs), row.fill) << row.capable << " of " << row.scale;
    }
}

TEST(ChargerHistoryRowRules, TitleIconAndWatts)
{
    // One value is changed step by step through the test, so each expectation depends on the
    // assignments above it.
    ChargerHistoryRowInputs inputs = pair();
    EXPECT_EQ(displayTitle(inputs), QStringLiteral("96 W USB-C charger"));
    inputs.entry.customName = QString();
    EXPECT_EQ(displayTitle(inputs), QStringLiteral("96 W USB-C charger")) << "an empty name shows the charger title";
    inputs.entry.customName = QStringLiteral("Desk");
    EXPECT_EQ(displayTitle(inputs), QStringLiteral("Desk"));

    EXPECT_EQ(iconName(inputs), QStringLiteral("cable.connector"));
    inputs.entry.connector = ChargerCheckSnapshot::Connector::magSafe;
    EXPECT_EQ(iconName(inputs), QStringLiteral("powerplug.fill"));

    // Rounded to whole watts; cutting the fraction off would show 59 W.
    inputs.entry.capableWatts = 59.5;
    EXPECT_EQ(wattsText(inputs), QStringLiteral("60 W"));
}

TEST(ChargerHistoryRowRules, SubtitleJoinsCableWhenAndDrain)
{
    ChargerHistoryRowInputs inputs = pair();
    inputs.isCurrent = true;
    inputs.entry.sawDraining = true;
    EXPECT_EQ(subtitle(inputs, kNow), QStringLiteral("100 W cable \u00B7 plugged in \u00B7 couldn't keep up"));

    // With the current flag off, the age of the last sighting takes the place of "plugged in", and
    // the drain phrase goes together with its separator.
    inputs.isCurrent = false;
    inputs.entry.sawDraining = false;
    inputs.entry.lastSeen = kNow.addDays(-3);
    EXPECT_EQ(subtitle(inputs, kNow), QStringLiteral("100 W cable \u00B7 3 days ago"));
}

TEST(ChargerHistoryRowRules, RelativeDatesAcrossTheirUnitBoundaries)
{
    constexpr qint64 minute = 60, hour = 3600, day = 86400;
    // Ages are cut down to whole units, so 119 seconds is still one minute. Months count as 30
    // days and years as 365, which is why 29 days gives 4 weeks (29 / 7), and 364 days gives 12
    // months (364 / 30) one day before "last year".
    const std::vector<std::pair<qint64, const char*>> rows{
        {0, "now"},
        {-90, "now"}, // after the reference: a clock set back
        {1, "1 second ago"},
        {59, "59 seconds ago"},
        {minute, "1 minute ago"},
        {2 * minute - 1, "1 minute ago"},
        {59 * minute + 59, "59 minutes ago"},
        {hour, "1 hour ago"},
        {23 * hour, "23 hours ago"},
        {day, "yesterday"},
        {2 * day - 1, "yesterday"},
        {2 * day, "2 days ago"},
        {6 * day, "6 days ago"},
        {7 * day, "last week"},
        {14 * day, "2 weeks ago"},
        {29 * day, "4 weeks ago"},
        {30 * day, "last month"},
        {60 * day, "2 months ago"},
        {364 * day, "12 months ago"},
        {365 * day, "last year"},
        {3 * 365 * day, "3 years ago"},
    };
    for (const auto& [secondsAgo, text] : rows)
        EXPECT_EQ(relativeDateText(kNow.addSecs(-secondsAgo), kNow).toStdString(), text) << secondsAgo;
    // An invalid date has no age to measure and reads as "now".
    EXPECT_EQ(relativeDateText(QDateTime(), kNow), QStringLiteral("now"));
}

TEST(ChargerHistoryRow, WeakPairsPaintOrangeAndSoundOnesGreen)
{
    ChargerHistoryRowInputs inputs = pair();
    ChargerHistoryRow sound(inputs, kNow);
    setWindowColorScheme(&sound, ColorScheme::light);
    EXPECT_EQ(sound.barFillColor(), systemColor(SystemColor::green, ColorScheme::light));
    EXPECT_EQ(sound.wattsColor(), systemColor(SystemColor::label, ColorScheme::light));

    // The drain flag alone tips the otherwise sound pair. A second row is built because the inputs
    // are handed over at construction.
    inputs.entry.sawDraining = true;
    ChargerHistoryRow weak(inputs, kNow);
    setWindowColorScheme(&weak, ColorScheme::light);
    EXPECT_EQ(weak.barFillColor(), systemColor(SystemColor::orange, ColorScheme::light));
    EXPECT_EQ(weak.wattsColor(), systemColor(SystemColor::orange, ColorScheme::light));
}
