/*
 * Checks the rules behind an alert card by plain function calls, with no widget built: the summary
 * tags, the colours and symbol of a type, the texts, when the charge-limit section shows, slider
 * rounding and the editing copy. Three of the tests walk a table of cases and print the case's
 * name on a mismatch, so a new rule there is a new row. The summary test needs an AlertHarness for
 * its sound registry; the others build their input in place.
 */
#include "ui/settings/alerts/AlertCardRules.h"

#include "battery/AlertHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace battery;
using namespace alertspage;
using namespace kit;

namespace {

// A built-in sound the harness's registry knows.
QString knownSoundFile(const SoundRegistry& registry)
{
    // Entries with an empty file name are passed over, because an empty name yields no Sound tag.
    // If nothing usable is found the result is empty too, which the caller must check.
    for (const AlertSound& sound : registry.availableSounds())
        if (!sound.filename.isEmpty()) return sound.filename;
    return {};
}

TEST(AlertCardRules, SummaryTagsFollowTheCopyInFixedOrder)
{
    AlertHarness h;
    const QString known = knownSoundFile(*h.registry);
    // With an empty name the rows that expect a Sound tag would repeat the empty-name row and fail
    // for the wrong reason.
    ASSERT_FALSE(known.isEmpty());

    struct Case {
        const char* name;
        AlertPosition position;
        bool glow;
        bool persistent;
        QString sound;
        QStringList tags;
    };
    // The Sound tag depends on an exact, case-sensitive match in the registry, so an unknown file
    // and an upper-cased known one both lose it. The other tags keep their order when one between
    // them is missing.
    const Case cases[] = {
        {"everything on, at the top",
         AlertPosition::top,
         true,
         true,
         known,
         {"Top of Screen", "Border Glow", "Persistent", "Sound"}},
        {"centred, sound only", AlertPosition::center, false, false, known, {"Center of Screen", "Sound"}},
        {"the No Sound entry's file name",
         AlertPosition::top,
         true,
         false,
         AlertSound::noSound().filename,
         {"Top of Screen", "Border Glow"}},
        {"an empty file name", AlertPosition::top, false, true, QString(), {"Top of Screen", "Persistent"}},
        {"a file the registry does not know",
         AlertPosition::top,
         false,
         false,
         QStringLiteral("gone.wav"),
         {"Top of Screen"}},
        {"a known name in another case", AlertPosition::top, false, false, known.toUpper(), {"Top of Screen"}},
    };
    // The four fields under test are overwritten on a fresh alert in each pass. The line is the
    // same tags joined by bullets: the centred row gives "Center of Screen • Sound".
    for (const Case& c : cases) {
        BatteryAlert alert = low(20);
        alert.position = c.position;
        alert.showGlow = c.glow;
        alert.keepUntilDismissed = c.persistent;
        alert.soundFilename = c.sound;
        const AlertSummary summary = alertSummary(alert, *h.registry);
        EXPECT_EQ(summary.tags, c.tags) << c.name;
        EXPECT_EQ(summary.line, c.tags.join(QStringLiteral(" • "))) << c.name;
    }
}

TEST(AlertCardRules, SwatchesAndSymbolFollowTheType)
{
    EXPECT_EQ(alertSwatches(AlertType::lowBattery), (std::array{AlertColor::red, AlertColor::orange}));
    EXPECT_EQ(alertSwatches(AlertType::charged), (std::array{AlertColor::green, AlertColor::yellow}));
    EXPECT_EQ(alertTypeSymbol(AlertType::lowBattery), "battery.25"_sym);
    EXPECT_EQ(alertTypeSymbol(AlertType::charged), "battery.100.bolt"_sym);
}

TEST(AlertCardRules, TextsFillTheirNumbers)
{
    EXPECT_EQ(percentPillText(15), QStringLiteral("15%"));
    // Two different limits show that the number comes from the argument. Once the limit is on, the
    // text names no number, so the 85 passed below leaves no trace.
    EXPECT_EQ(chargeLimitExplanation(false, 80),
              QStringLiteral("Turn on to have Ambrel actually stop charging at 80%: only one Charged Alert can do this "
                             "at a time."));
    EXPECT_EQ(chargeLimitExplanation(false, 85),
              QStringLiteral("Turn on to have Ambrel actually stop charging at 85%: only one Charged Alert can do this "
                             "at a time."));
    EXPECT_EQ(chargeLimitExplanation(true, 85),
              QStringLiteral("Ambrel is enforcing this limit at the hardware level."));
}

TEST(AlertCardRules, ChargeLimitSectionOnlyForALinkableMacChargedAlert)
{
    struct Case {
        const char* name;
        BatteryAlert alert;
        bool hasCallback;
        bool shows;
    };
    // The first row meets every condition and the others each fail for one reason. The linked
    // low-battery row shows that a set link doesn't bring the section back for the wrong type.
    const Case cases[] = {
        {"charged Mac alert with a callback", charged(80), true, true},
        {"low-battery alert", low(20), true, false},
        {"linked low-battery alert", linked(low(20)), true, false},
        {"device alert", alertOf(AlertType::charged, 80, QStringLiteral("AirPods")), true, false},
        {"no callback", charged(80), false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(showsChargeLimitSection(c.alert, c.hasCallback), c.shows) << c.name;
}

TEST(AlertCardRules, SliderWritesTruncateTowardZero)
{
    EXPECT_EQ(sliderPercentage(51.0), 51);
    // Rounding to nearest would give 85 here; the fraction is cut off instead.
    EXPECT_EQ(sliderPercentage(84.99), 84);
    EXPECT_EQ(sliderPercentage(1.0), 1);
    // NaN has no whole-number value, and converting it to an integer is undefined in C++, so the
    // answer is an empty optional.
    EXPECT_EQ(sliderPercentage(std::numeric_limits<double>::quiet_NaN()), std::nullopt);
}

TEST(AlertCardRules, EditingCopyTransitions)
{
    // The other two alerts are copies of this one, so they share its id and differ in a single
    // field: the glow, or 85 in place of 80.
    const BatteryAlert stored = charged(80);
    BatteryAlert storedElsewhere = stored;
    storedElsewhere.showGlow = true;
    BatteryAlert edited = stored;
    edited.percentage = 85;

    struct Case {
        const char* name;
        std::function<void(AlertEditingState&)> steps;
        BatteryAlert copy;
        bool unsaved;
    };
    const auto edit85 = [](AlertEditingState& s) { s.edit([](BatteryAlert& a) { a.percentage = 85; }); };
    // The unsaved mark is a flag set by the act of editing, not a comparison with the stored
    // alert: writing 80 over 80 still sets it.
    const Case cases[] = {
        {"an edit marks the copy unsaved", edit85, edited, true},
        {"writing the value already there still marks it unsaved",
         [](AlertEditingState& s) { s.edit([](BatteryAlert& a) { a.percentage = 80; }); }, stored, true},
        {"a changed stored alert drops the edits",
         [&](AlertEditingState& s) {
             // The edit comes first so that there is something to lose: the 85 gives way to the
             // stored 80 with the glow on.
             edit85(s);
             EXPECT_TRUE(s.storedAlertChanged(storedElsewhere));
         },
         storedElsewhere, false},
        {"an equal stored alert keeps the edits",
         [&](AlertEditingState& s) {
             // Being told of the same stored alert again must not cost the user the 85 already
             // entered.
             edit85(s);
             EXPECT_FALSE(s.storedAlertChanged(stored));
         },
         edited, true},
        {"save hands the copy over and clears the flag",
         [&](AlertEditingState& s) {
             edit85(s);
             EXPECT_EQ(s.save(), edited);
         },
         edited, false},
        {"the switch hands over unsaved edits once",
         [&](AlertEditingState& s) {
             edit85(s);
             EXPECT_EQ(s.takeUnsavedEdits(), edited);
             // The first call cleared the flag, so a second hand-over finds nothing, while the
             // copy itself stays at 85.
             EXPECT_EQ(s.takeUnsavedEdits(), std::nullopt);
         },
         edited, false},
    };
    for (const Case& c : cases) {
        AlertEditingState state(stored);
        c.steps(state);
        EXPECT_EQ(state.copy(), c.copy) << c.name;
        EXPECT_EQ(state.hasUnsavedChanges(), c.unsaved) << c.name;
    }
}

} // namespace
