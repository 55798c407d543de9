/*
 * Pins down the texts, fact rows and weak flags that the chain rules derive from a
 * ChargerChainInputs value, without creating a widget. The tests start from one of two builders,
 * usbCCharger() or hiddenRating(), and change just the fields that should tip a rule. Most of them
 * then walk a table of rows, with SCOPED_TRACE naming the row that fails. Several rules are
 * ordered, so some rows meet the conditions of two rules at once and show which one wins. Texts
 * are compared as UTF-8 std::string where a readable failure message matters.
 */
#include "ui/power/ChargerChainRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace power;
using namespace powerui;

namespace {

using Snapshot = ChargerCheckSnapshot;
using Case = Snapshot::CableKind::Case;
using Facts = std::vector<std::pair<QString, QString>>;
using namespace ChargerChainRules;

// A USB-C charger offering 5–20 V at up to 3.25 A (65 W), over a cable of `kind`, on a Mac that takes 96 W.
ChargerChainInputs usbCCharger(Snapshot::CableKind kind = Snapshot::CableKind::of(Case::notLimiting))
{
    // The baseline for most rows: no weak link, no settling and no draining is set, so those
    // fields keep their defaults. The top offer, 20 V at 3.25 A, gives the same 65 W as the three
    // watt fields, so a test that needs to tell these sources apart has to change them.
    ChargerChainInputs inputs;
    inputs.snapshot.connector = Snapshot::Connector::usbC;
    inputs.snapshot.charger.options = {{5, 3}, {9, 3}, {15, 3}, {20, 3.25}};
    inputs.snapshot.charger.menuMaxWatts = 65;
    inputs.snapshot.charger.negotiatedWatts = 65;
    inputs.snapshot.charger.nameplateWatts = 65;
    inputs.snapshot.cable.kind = kind;
    inputs.snapshot.macMaxWatts = 96;
    return inputs;
}

// Behind a 3 A cable without a nameplate: offers top out at 60 W and it negotiated 45 W.
ChargerChainInputs hiddenRating()
{
    // Three watt figures that differ on purpose: no nameplate, 60 W as the best offer (20 V at 3
    // A) and 45 W negotiated. A rule that read the negotiated value would show 45 W, so the "60
    // W+" and "At least 60 W" expected below prove that the best offer is used.
    ChargerChainInputs inputs = usbCCharger(Snapshot::CableKind::of(Case::threeAmp));
    inputs.snapshot.charger.nameplateWatts.reset();
    inputs.snapshot.charger.options = {{5, 3}, {9, 3}, {15, 3}, {20, 3}};
    inputs.snapshot.charger.menuMaxWatts = 60;
    inputs.snapshot.charger.negotiatedWatts = 45;
    return inputs;
}

// Reduces the facts to their row labels, for the failure message in CableDetailByKind; the
// comparison itself uses the full pairs.
QStringList labels(const ChargerLinkContent& content)
{
    QStringList out;
    for (const auto& fact : content.facts)
        out << fact.first;
    return out;
}

} // namespace

// The halves decide the rounding rule: 59.5 becomes 60 and -2.5 becomes -3, where rounding half up
// would give -2. NaN and infinity have no whole number to show, so both give the dash.
TEST(ChargerChainRules, WattsTextRoundsHalvesAwayFromZeroAndDashesNonFiniteValues)
{
    struct Row {
        double watts;
        const char* text;
    };
    for (const Row& row : std::vector<Row>{
             {59.5, "60 W"}, {59.4, "59 W"}, {0.49, "0 W"}, {-2.5, "-3 W"}, {NAN, "\u2014"}, {INFINITY, "\u2014"}}) {
        EXPECT_EQ(wattsText(row.watts).toStdString(), row.text) << row.watts;
    }
}

// Codes 0 to 4 have a text. 5 is the first value past the table, 7 lies further out and -1 lies
// below it, so a lookup without checks at both ends would fail here.
TEST(ChargerChainRules, DataSpeedTextCoversEveryCodeAndDashesTheRest)
{
    const std::vector<std::pair<int, const char*>> rows{{0, "USB 2 (480 Mbps)"}, {1, "5 Gbps"},  {2, "10 Gbps"},
                                                        {3, "40 Gbps"},          {4, "80 Gbps"}, {5, "\u2014"},
                                                        {7, "\u2014"},           {-1, "\u2014"}};
    for (const auto& [code, text] : rows)
        EXPECT_EQ(dataSpeedText(code).toStdString(), text) << code;
}

TEST(ChargerChainRules, LinkRawValuesRoundTrip)
{
    for (ChargerChainLink link : {ChargerChainLink::charger, ChargerChainLink::cable, ChargerChainLink::mac})
        EXPECT_EQ(chargerChainLinkFromRawValue(chargerChainLinkRawValue(link)), link);
    // The round trip alone would still pass if both directions changed together, so one literal is
    // fixed as well. The next line shows that matching is case-sensitive and that an unknown
    // string gives an empty optional.
    EXPECT_EQ(chargerChainLinkRawValue(ChargerChainLink::mac), QStringLiteral("mac"));
    EXPECT_FALSE(chargerChainLinkFromRawValue(QStringLiteral("Mac")));
}

TEST(ChargerChainRules, ChipValuesFollowTheFirstRuleThatApplies)
{
    struct Row {
        const char* name;
        ChargerChainInputs inputs;
        const char* charger;
        const char* cable;
    };
    ChargerChainInputs fiveVolt = usbCCharger();
    fiveVolt.snapshot.charger.only5V = true;
    fiveVolt.snapshot.cable.kind = Snapshot::CableKind::of(Case::threeAmp); // 5 V only beats the hidden rating
    ChargerChainInputs weakCable = usbCCharger(Snapshot::CableKind::of(Case::magSafe));
    // The kind stays MagSafe, which by itself reads "MagSafe" in a later row. With the weak link
    // set to the cable the chip reads "Limiting", so the verdict is looked at before the kind.
    weakCable.weakLink = ChargerWeakLink::cable;
    // An unknown cable has two readings: an ellipsis while the check is still settling and a dash
    // once it is over. Only isSettling differs between the two rows.
    ChargerChainInputs settling = usbCCharger(Snapshot::CableKind::of(Case::unknown));
    settling.isSettling = true;
    ChargerChainInputs roundedUp = usbCCharger(Snapshot::CableKind::marked(5, 20, false, 2));
    // The nameplate is set apart from the 30 W menu and negotiated values, so the expected "60 W"
    // can only come from 59.5 rounded up.
    roundedUp.snapshot.charger.nameplateWatts = 59.5;
    roundedUp.snapshot.charger.menuMaxWatts = 30;
    roundedUp.snapshot.charger.negotiatedWatts = 30;

    const std::vector<Row> rows{
        {"plain", usbCCharger(), "65 W", "OK"},
        {"5 V only", fiveVolt, "5 V only", "Up to 60 W"},
        {"hidden rating", hiddenRating(), "60 W+", "Up to 60 W"},
        {"weak cable reads Limiting whatever its kind", weakCable, "65 W", "Limiting"},
        {"MagSafe", usbCCharger(Snapshot::CableKind::of(Case::magSafe)), "65 W", "MagSafe"},
        {"unknown while settling", settling, "65 W", "\u2026"},
        {"unknown after settling", usbCCharger(Snapshot::CableKind::of(Case::unknown)), "65 W", "\u2014"},
        {"marked", roundedUp, "60 W", "OK"},
        {"five amp", usbCCharger(Snapshot::CableKind::of(Case::fiveAmp)), "65 W", "OK"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(chargerValue(row.inputs).toStdString(), row.charger);
        EXPECT_EQ(cableValue(row.inputs).toStdString(), row.cable);
    }
}

TEST(ChargerChainRules, WeakStateOfChipsAndConnectors)
{
    ChargerChainInputs inputs = usbCCharger();
    inputs.weakLink = ChargerWeakLink::charger;
    EXPECT_TRUE(isWeak(inputs, ChargerChainLink::charger));
    EXPECT_FALSE(isWeak(inputs, ChargerChainLink::cable));
    // A connector is named by the link it leads to: cable means the one between charger and cable,
    // mac the one between cable and Mac. A weak cable colours the connector before it but not the
    // one after it, as the checks below show.
    EXPECT_FALSE(isConnectorWeak(inputs, ChargerChainLink::cable)) << "a weak charger leaves the first connector plain";

    inputs.weakLink = ChargerWeakLink::cable;
    EXPECT_FALSE(isWeak(inputs, ChargerChainLink::charger));
    EXPECT_TRUE(isWeak(inputs, ChargerChainLink::cable));
    EXPECT_TRUE(isConnectorWeak(inputs, ChargerChainLink::cable));
    EXPECT_FALSE(isConnectorWeak(inputs, ChargerChainLink::mac));
    EXPECT_FALSE(isWeak(inputs, ChargerChainLink::mac));

    // The Mac chip depends on a known maximum. Clearing macMaxWatts hides it even though the weak
    // link is unchanged.
    EXPECT_TRUE(showsMacChip(inputs));
    inputs.snapshot.macMaxWatts.reset();
    EXPECT_FALSE(showsMacChip(inputs));
}

TEST(ChargerChainRules, ChargerFactsListOnlyWhatTheReadingShows)
{
    struct Row {
        const char* name;
        ChargerChainInputs inputs;
        Facts facts;
    };
    // The active option index counts from zero, so 3 picks the fourth offer, 20 V at 3.25 A. The
    // current is shown with one decimal, as 3.2 A, while the delivered 42.6 W is rounded to a
    // whole 43 W.
    ChargerChainInputs delivering = usbCCharger();
    delivering.deliveringWatts = 42.6;
    delivering.snapshot.charger.activeOptionIndex = 3;
    ChargerChainInputs justHalfAWatt = usbCCharger();
    // Half a watt does not count as delivery, so "Giving now" is left out. Index 4 is one past the
    // last of four offers, and the "Connected at" row must disappear instead of reading outside
    // the list.
    justHalfAWatt.deliveringWatts = 0.5;
    justHalfAWatt.snapshot.charger.activeOptionIndex = 4; // beyond the offers
    ChargerChainInputs nearlyEqualVolts = usbCCharger();
    // Both voltages round to 5 V, leaving one distinct value. The "Offers" row appears only when
    // there is more than one voltage to list, so just the rating remains.
    nearlyEqualVolts.snapshot.charger.options = {{5.0, 3}, {5.1, 2}};
    ChargerChainInputs hidden = hiddenRating();
    hidden.snapshot.charger.activeOptionIndex = 2;

    const std::vector<Row> rows{
        {"all rows",
         delivering,
         {{"Rated", "65 W"},
          {"Giving now", "43 W"},
          {"Connected at", "20 V \u00B7 3.2 A"},
          {"Offers", "5 V, 9 V, 15 V, 20 V"}}},
        {"no delivery, index beyond the offers",
         justHalfAWatt,
         {{"Rated", "65 W"}, {"Offers", "5 V, 9 V, 15 V, 20 V"}}},
        {"one voltage after rounding", nearlyEqualVolts, {{"Rated", "65 W"}}},
        {"hidden rating",
         hidden,
         {{"Rated", "At least 60 W"}, {"Connected at", "15 V \u00B7 3.0 A"}, {"Offers", "5 V, 9 V, 15 V, 20 V"}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ChargerLinkContent content = chargerDetail(row.inputs);
        // Compares the whole list, so a missing row, an extra row or a changed order fails too.
        EXPECT_EQ(content.facts, row.facts);
        EXPECT_EQ(content.icon, QStringLiteral("powerplug.fill"));
        EXPECT_EQ(content.title, row.inputs.snapshot.chargerTitle());
    }
}

TEST(ChargerChainRules, ChargerWhyTakesTheFirstRuleThatApplies)
{
    struct Row {
        const char* name;
        ChargerChainInputs inputs;
        const char* startsWith;
    };
    // Meets two conditions at once, the hidden rating and draining. The cable sentence must win,
    // so moving the draining check ahead of it would break this row.
    ChargerChainInputs hiddenDraining = hiddenRating();
    hiddenDraining.isDraining = true;
    hiddenDraining.batteryOutflowWatts = 12.5;
    // Draining and 5 V only both hold here, and draining is expected to win. The outflow of 12.5 W
    // appears in the sentence as 13 W, by the same rounding as elsewhere.
    ChargerChainInputs draining = usbCCharger();
    draining.isDraining = true;
    draining.batteryOutflowWatts = 12.5;
    draining.snapshot.charger.only5V = true;
    ChargerChainInputs fiveVolt = usbCCharger();
    fiveVolt.snapshot.charger.only5V = true;
    // The limit is strict: 65 - 61.9 is 3.1 W and selects the "only takes what it needs" text,
    // while 65 - 62 is exactly 3 W and does not. The idle case is 64.5 W under the rating, yet 0.5
    // W counts as no delivery and so does not select that text either.
    ChargerChainInputs below = usbCCharger();
    below.deliveringWatts = 61.9; // more than 3 W under 65
    ChargerChainInputs near = usbCCharger();
    near.deliveringWatts = 62; // exactly 3 W under
    ChargerChainInputs idle = usbCCharger();
    idle.deliveringWatts = 0.5;

    const std::vector<Row> rows{
        {"hidden rating beats draining", hiddenDraining, "This cable carries 60 W at most"},
        {"draining beats 5 V only", draining,
         "Your Mac is using more power than this charger can give, so the battery makes up the other 13 W."},
        {"5 V only", fiveVolt, "This port only offers basic 5 V USB power."},
        {"under the rating", below, "Your Mac only takes what it needs. A 65 W charger runs"},
        {"within 3 W of the rating", near, "This charger is running close to its rating."},
        {"nothing delivered", idle, "This charger is running close to its rating."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString why = chargerDetail(row.inputs).why;
        // Only the start of the sentence is compared, so the rest of the wording may change
        // without touching the table.
        EXPECT_TRUE(why.startsWith(QString::fromUtf8(row.startsWith))) << why.toStdString();
    }
}

TEST(ChargerChainRules, CableDetailByKind)
{
    struct Row {
        const char* name;
        ChargerChainInputs inputs;
        Facts facts;
        const char* whyStart;
    };
    // Rated power uses at most 48 V: 5 A times 48 V gives 240 W, where 50 V would give 250 W. The
    // "Voltage" row still shows the marked 50 V.
    ChargerChainInputs marked = usbCCharger(Snapshot::CableKind::marked(5, 50, true, 3));
    marked.snapshot.cable.vendorID = 0x05AC;
    // 3 A times 20 V gives 60 W. Speed code 6 is unknown, yet the "Data" row stays and shows a
    // dash, whereas "Type" is dropped for a cable that is not active and "Made by" for a maker
    // without a brand.
    ChargerChainInputs plainMarked = usbCCharger(Snapshot::CableKind::marked(3, 20, false, 6));
    plainMarked.snapshot.cable.vendorID = 0x7FFF; // a maker without a brand
    ChargerChainInputs settling = usbCCharger(Snapshot::CableKind::of(Case::unknown));
    settling.isSettling = true;

    const std::vector<Row> rows{
        {"marked 5 A 50 V counts 48 V",
         marked,
         {{"Rated", "240 W"},
          {"Current", "5 A"},
          {"Voltage", "50 V"},
          {"Data", "40 Gbps"},
          {"Type", "Active cable"},
          {"Made by", "Apple"}},
         "Cables that carry more than 60 W"},
        {"marked 3 A 20 V, unknown maker",
         plainMarked,
         {{"Rated", "60 W"}, {"Current", "3 A"}, {"Voltage", "20 V"}, {"Data", "\u2014"}},
         "Cables that carry more than 60 W"},
        {"five amp",
         usbCCharger(Snapshot::CableKind::of(Case::fiveAmp)),
         {{"Rated", "100 W or more"}},
         "Your charger read this cable's chip itself"},
        {"three amp",
         usbCCharger(Snapshot::CableKind::of(Case::threeAmp)),
         {{"Rated", "About 60 W"}},
         "The charger capped itself at 3 A"},
        {"not limiting", usbCCharger(), {}, "This charger doesn't need a high-power cable"},
        {"MagSafe", usbCCharger(Snapshot::CableKind::of(Case::magSafe)), {}, "MagSafe cables are made"},
        {"unknown while settling", settling, {}, "Checking the cable. This takes a few seconds after plugging in."},
        {"unknown afterwards",
         usbCCharger(Snapshot::CableKind::of(Case::unknown)),
         {},
         "Ambrel can't tell which port is charging your Mac right now"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ChargerLinkContent content = cableDetail(row.inputs);
        EXPECT_EQ(content.facts, row.facts) << labels(content).join(u',').toStdString();
        EXPECT_TRUE(content.why.startsWith(QString::fromUtf8(row.whyStart))) << content.why.toStdString();
        EXPECT_EQ(content.icon, QStringLiteral("cable.connector"));
        // No row sets a weak link, so the kind alone, even a 3 A cable, must not mark the detail
        // as weak.
        EXPECT_FALSE(content.weak);
    }
}

TEST(ChargerChainRules, DetailsMarkOnlyTheWeakLink)
{
    // Goes through detail(), which picks the content by link, so this also covers the weak flag on
    // the route the popover content takes by link. Moving the verdict from cable to charger must
    // move the flag along with it.
    ChargerChainInputs inputs = usbCCharger();
    inputs.weakLink = ChargerWeakLink::cable;
    EXPECT_TRUE(detail(inputs, ChargerChainLink::cable).weak);
    EXPECT_FALSE(detail(inputs, ChargerChainLink::charger).weak);
    inputs.weakLink = ChargerWeakLink::charger;
    EXPECT_TRUE(detail(inputs, ChargerChainLink::charger).weak);
    EXPECT_FALSE(detail(inputs, ChargerChainLink::mac).weak);
}

TEST(ChargerChainRules, MacDetailShowsWhatTheMacTakes)
{
    ChargerChainInputs inputs = usbCCharger();
    // 139.5 sits on the rounding edge: the fact row and the chip value must both say 140 W, so the
    // popover and the chip cannot disagree.
    inputs.snapshot.macMaxWatts = 139.5;
    const ChargerLinkContent mac = macDetail(inputs);
    EXPECT_EQ(mac.icon, QStringLiteral("laptopcomputer"));
    EXPECT_EQ(mac.title, QStringLiteral("Your Mac"));
    EXPECT_EQ(mac.facts, (Facts{{"Takes up to", "140 W"}}));
    EXPECT_EQ(macValue(inputs), QStringLiteral("140 W"));
    EXPECT_TRUE(mac.why.startsWith(QStringLiteral("The most power this Mac accepts")));
}
