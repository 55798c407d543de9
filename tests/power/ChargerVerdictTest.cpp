/*
 * Checks how a charger snapshot becomes the words a user reads: the verdict on the weak link, the
 * charger and cable titles, and the brand behind a vendor ID. The helpers build a snapshot through
 * charger_snapshots::usbC and, for the verdict, a matching battery state. Tables then run their
 * rows through one call and compare the text exactly. Many rows satisfy two rules at once, so they
 * pin the order of the rules as well as their wording; reordering the checks in the tested code
 * shows up here as a different sentence or title.
 */
#include "power/ChargerCheckReader.h"
#include "power/ChargerCheckSnapshot.h"

#include "ChargerSnapshots.h"

#include <gtest/gtest.h>

using namespace power;

// No localization manager is installed, so every text is its English key, filled in.

namespace {

using Snapshot = ChargerCheckSnapshot;
using Case = Snapshot::CableKind::Case;
using Connector = Snapshot::Connector;

// A charger offering and negotiating `watts`.
Snapshot charger(double watts, Snapshot::CableKind kind, std::optional<double> nameplate = std::nullopt,
                 std::optional<double> macMax = std::nullopt)
{
    // The same figure goes in as menu maximum and as negotiated power, so a table row does not
    // tell which of the two a rule reads. A test that needs them apart overwrites one field
    // afterwards, as the MagSafe title case does.
    return charger_snapshots::usbC(watts, watts, nameplate, kind, macMax);
}

using charger_snapshots::kindOf;

// A 15 W charger on a 96 W Mac is also below half of what the Mac takes. While charging at 50 % it
// would therefore fit the small-charger rule too, and the row that uses it shows that the 5 V rule
// is asked first.
Snapshot only5V()
{
    Snapshot s = charger(15, kindOf(Case::notLimiting), std::nullopt, 96);
    s.charger.only5V = true;
    return s;
}

// With the default outflow of 0 the battery drains by an amount that rounds to nothing, which
// selects the sentence without a battery share.
ChargerVerdictInputs draining(double outflow = 0)
{
    ChargerVerdictInputs in;
    in.isDraining = true;
    in.batteryOutflowWatts = outflow;
    return in;
}

// The percentage matters because a slow charge near full is normal: the same charger is blamed at
// 80 % and not at 95 %.
ChargerVerdictInputs charging(int percent)
{
    ChargerVerdictInputs in;
    in.batteryCharging = true;
    in.percent = percent;
    return in;
}

// Compared character for character with the verdict's sentence, so a change of wording in the
// tested code has to be made here as well.
const QString kBasicUSB =
    QStringLiteral("Only basic USB power on offer (15 W at most). Hubs and monitors often do this.");
const QString kThreeAmpDraining = QStringLiteral(
    "This setup tops out at 60 W. Cables without a 5 A chip carry 60 W at most, so try a 100 W or 240 W cable first.");

ChargerVerdict blameCharger(const QString& sentence)
{
    return {ChargerWeakLink::charger, sentence};
}
ChargerVerdict blameCable(const QString& sentence)
{
    return {ChargerWeakLink::cable, sentence};
}

// An empty expected value means that no rule may match; it is a result in its own right, not a row
// left unfilled.
struct VerdictCase {
    const char* name;
    Snapshot snapshot;
    ChargerVerdictInputs inputs;
    std::optional<ChargerVerdict> expected;
};

// The rows follow the order of the rules: our own discharge, 5 V only, draining, a cable below the
// nameplate, then a charger too small for the Mac. Draining asks about the cable before the
// charger, which is why a 20 W charger over a 60 W cable still blames the cable.
TEST(ChargerVerdict, FirstMatchingRuleGivesTheLinkAndSentence)
{
    // With isDischargingByUs unset, this drain on a 5 V charger would get the basic-USB sentence.
    // The row fails if the check for our own discharge is moved below that rule.
    ChargerVerdictInputs forced = draining(20);
    forced.isDischargingByUs = true;
    // Neither charging nor draining is set, so what remains for these rows is the comparison of
    // cable and nameplate.
    ChargerVerdictInputs idle;
    idle.percent = 50;
    ChargerVerdictInputs trickle = charging(50);

    // Limits compare exact watts while sentences show rounded ones. Half of 96 W is 48 W, so 48
    // passes and 47.9 is blamed, though its sentence says 48 W. A nameplate of 65 W is too close
    // to a 60 W cable to matter; 96 W is not. A 5 A, 20 V cable carries 100 W: enough for a 96 W
    // Mac whatever the 140 W nameplate says, but the bottleneck for a 140 W Mac.
    const VerdictCase cases[] = {
        {"our own forced discharge silences every rule", only5V(), forced, std::nullopt},
        {"5 V only, neither charging nor draining", only5V(), idle, std::nullopt},
        {"5 V only while charging", only5V(), trickle, blameCharger(kBasicUSB)},
        {"5 V only while draining beats the draining rules", only5V(), draining(10), blameCharger(kBasicUSB)},
        {"draining over threeAmp blames the cable even for a small charger", charger(20, kindOf(Case::threeAmp)),
         draining(15), blameCable(kThreeAmpDraining)},
        {"draining with 0.4 W outflow gives the short sentence", charger(30, kindOf(Case::notLimiting)), draining(0.4),
         blameCharger(QStringLiteral("The 30 W charger can't keep up with your Mac right now."))},
        {"draining with 0.5 W outflow rounds to 1", charger(30, kindOf(Case::notLimiting)), draining(0.5),
         blameCharger(QStringLiteral("The 30 W charger can't keep up, so the battery covers the other 1 W. A bigger "
                                     "charger keeps it topped up."))},
        {"draining names the rounded rating and share", charger(66.5, kindOf(Case::fiveAmp)), draining(12.4),
         blameCharger(QStringLiteral("The 67 W charger can't keep up, so the battery covers the other 12 W. A bigger "
                                     "charger keeps it topped up."))},
        {"96 W nameplate over threeAmp, no Mac maximum", charger(60, kindOf(Case::threeAmp), 96), idle,
         blameCable(QStringLiteral("This cable tops out at 60 W. A 100 W or 240 W USB-C cable lets the charger give "
                                   "its full 96 W."))},
        {"65 W nameplate is within the margin of 60", charger(60, kindOf(Case::threeAmp), 65), idle, std::nullopt},
        {"140 W over 5 A 20 V on a 96 W Mac", charger(100, Snapshot::CableKind::marked(5, 20, false, 0), 140, 96), idle,
         std::nullopt},
        {"140 W over 5 A 20 V on a 140 W Mac", charger(100, Snapshot::CableKind::marked(5, 20, false, 0), 140, 140),
         idle,
         blameCable(QStringLiteral("This cable tops out at 100 W. A 100 W or 240 W USB-C cable lets the charger give "
                                   "its full 140 W."))},
        {"a cable that sets no limit is never blamed", charger(60, kindOf(Case::notLimiting), 140), idle, std::nullopt},
        {"no nameplate, no cable sentence", charger(60, kindOf(Case::threeAmp)), idle, std::nullopt},
        {"cable cap comes before the small charger", charger(60, kindOf(Case::threeAmp), 96, 140), charging(50),
         blameCable(QStringLiteral("This cable tops out at 60 W. A 100 W or 240 W USB-C cable lets the charger give "
                                   "its full 96 W."))},
        {"30 W charging at 80 % on a 96 W Mac", charger(30, kindOf(Case::notLimiting), std::nullopt, 96), charging(80),
         blameCharger(QStringLiteral("Charging slowly. This 30 W charger is well under the 96 W your Mac can take."))},
        {"at 95 % a slow charge is expected", charger(30, kindOf(Case::notLimiting), std::nullopt, 96), charging(95),
         std::nullopt},
        {"48 W is not below half of 96", charger(48, kindOf(Case::notLimiting), std::nullopt, 96), charging(50),
         std::nullopt},
        {"47.9 W compares unrounded", charger(47.9, kindOf(Case::notLimiting), std::nullopt, 96), charging(50),
         blameCharger(QStringLiteral("Charging slowly. This 48 W charger is well under the 96 W your Mac can take."))},
        {"a small charger while not charging", charger(30, kindOf(Case::notLimiting), std::nullopt, 96), idle,
         std::nullopt},
        {"an unknown Mac never gets the small-charger sentence", charger(30, kindOf(Case::notLimiting)), charging(20),
         std::nullopt},
    };
    for (const VerdictCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<ChargerVerdict> got = c.snapshot.verdict(c.inputs);
        // Stops the test on a mismatch, so the lines below never read an empty optional; the rows
        // after a failing one are not run.
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (!got) continue;
        EXPECT_EQ(got->link, c.expected->link);
        EXPECT_EQ(got->sentence.toStdString(), c.expected->sentence.toStdString());
    }
}

// The title takes the first that applies: the system's name, the hidden rating of a threeAmp cable
// without nameplate, the vendor's brand, then the connector. The plus in "60 W+" says that the
// charger may be able to give more than the cable lets through.
TEST(ChargerTitles, ChargerTitleByNameHiddenRatingBrandAndConnector)
{
    Snapshot named = charger(60, kindOf(Case::threeAmp));
    named.charger.name = QStringLiteral("Studio Dock");
    // 95.5 W is shown as 96 W, so this row covers the rounding as well as the brand.
    Snapshot apple = charger(95.5, kindOf(Case::notLimiting));
    apple.charger.vendorID = 0x05AC;
    // Differs from the Apple snapshot above in its cable: threeAmp hides the true rating, and that
    // outranks the brand.
    Snapshot appleHidden = charger(60, kindOf(Case::threeAmp));
    appleHidden.charger.vendorID = 0x05AC;
    Snapshot zeroVendor = charger(30, kindOf(Case::notLimiting));
    zeroVendor.charger.vendorID = 0;
    // The menu maximum is 0 here, so the 140 W in the expected title can only come from the
    // negotiated power.
    Snapshot magSafe = charger(0, kindOf(Case::magSafe));
    magSafe.connector = Connector::magSafe;
    magSafe.charger.negotiatedWatts = 140;
    magSafe.charger.vendorID = 0x1234;
    Snapshot unknown = charger(20, kindOf(Case::unknown));
    unknown.connector = Connector::unknown;

    const struct {
        const char* name;
        Snapshot snapshot;
        const char* title;
    } cases[] = {
        {"the system's name wins, even over threeAmp", named, "Studio Dock"},
        {"threeAmp without nameplate", charger(60, kindOf(Case::threeAmp)), "60 W+ USB-C charger"},
        {"a hidden rating comes before the brand", appleHidden, "60 W+ USB-C charger"},
        {"known brand", apple, "Apple 96 W charger"},
        {"vendor 0 falls through to the connector", zeroVendor, "30 W USB-C charger"},
        {"MagSafe with an unknown vendor", magSafe, "140 W MagSafe charger"},
        {"unknown connector reads as USB-C", unknown, "20 W USB-C charger"},
        {"a nameplate shows the full rating", charger(60, kindOf(Case::threeAmp), 96), "96 W USB-C charger"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.snapshot.chargerTitle().toStdString(), c.title);
    }
}

// The wattage appears when the cable is the limit or carries a marking; fiveAmp and notLimiting
// get the plain name. A brand is put in front when the vendor ID is known, and an unknown ID is
// dropped without a trace in the title.
TEST(ChargerTitles, CableTitleByKindAndBrand)
{
    Snapshot anker = charger(60, Snapshot::CableKind::marked(3, 20, false, 0));
    anker.cable.vendorID = 0x291A;
    // 5 A at 50 V multiplies to 250 W, yet the expected title says 240 W, so the plain product is
    // not what is shown.
    Snapshot strangeVendor = charger(100, Snapshot::CableKind::marked(5, 50, true, 3));
    strangeVendor.cable.vendorID = 0x9999;

    const struct {
        const char* name;
        Snapshot snapshot;
        const char* title;
    } cases[] = {
        {"fiveAmp", charger(100, kindOf(Case::fiveAmp)), "USB-C cable"},
        {"notLimiting", charger(30, kindOf(Case::notLimiting)), "USB-C cable"},
        {"threeAmp", charger(60, kindOf(Case::threeAmp)), "60 W cable"},
        {"magSafe", charger(140, kindOf(Case::magSafe)), "MagSafe cable"},
        {"unknown", charger(20, kindOf(Case::unknown)), "Unknown cable"},
        {"marked with a known brand", anker, "Anker 60 W cable"},
        {"marked without a vendor", charger(60, Snapshot::CableKind::marked(3, 20, false, 0)), "60 W cable"},
        {"marked with an unknown vendor", strangeVendor, "240 W cable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.snapshot.cableTitle().toStdString(), c.title);
    }
}

// The lookup takes the whole number and nothing near it, and gives an empty optional rather than a
// placeholder text.
TEST(ChargerBrands, KnownVendorIDsOnly)
{
    const struct {
        int vendorID;
        const char* brand;
    } known[] = {
        {0x03F0, "HP"},     {0x045E, "Microsoft"}, {0x04E8, "Samsung"}, {0x050D, "Belkin"}, {0x054C, "Sony"},
        {0x05AC, "Apple"},  {0x0B05, "ASUS"},      {0x1004, "LG"},      {0x12D1, "Huawei"}, {0x17EF, "Lenovo"},
        {0x18D1, "Google"}, {0x2717, "Xiaomi"},    {0x291A, "Anker"},   {0x413C, "Dell"},
    };
    for (const auto& k : known)
        EXPECT_EQ(ChargerCheckReader::brandName(k.vendorID), QString::fromLatin1(k.brand)) << k.vendorID;
    // 0x105AC holds Apple's ID in its low 16 bits and -0x05AC is its negative, so cutting the
    // number to 16 bits or dropping the sign would wrongly find a brand. 0x05AD is the direct
    // neighbour.
    for (int other : {0, -1, -0x05AC, 0x05AD, 0x105AC, 0xFFFF})
        EXPECT_EQ(ChargerCheckReader::brandName(other), std::nullopt) << other;
}

} // namespace
