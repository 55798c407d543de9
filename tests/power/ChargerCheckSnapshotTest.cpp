/*
 * Checks what a charger snapshot derives from its own values, without a service, clock or
 * registry. Ratings, cable limits and the resulting usable watts come first, then the log summary,
 * equality, the pair key and the connector names. Two ways of making whole watts run through
 * these: the summary cuts fractions off, while the pair key rounds them. Equality and pair key
 * differ on purpose in scope: a changed offer makes two snapshots unequal but leaves the pair the
 * same.
 */
#include "power/ChargerCheckSnapshot.h"

#include "ChargerSnapshots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace power;

namespace {

using Snapshot = ChargerCheckSnapshot;
using Case = Snapshot::CableKind::Case;
using Connector = Snapshot::Connector;

using charger_snapshots::kindOf;
using charger_snapshots::usbC;

// The 140 W MagSafe charger without offers, name or port partner, on a Mac that takes 140 W.
Snapshot magSafe140()
{
    // Whatever is not set here keeps its default, and the summary test below relies on that for
    // its placeholders.
    Snapshot s;
    s.connector = Connector::magSafe;
    // With no offers and no nameplate, the 140 W rating rests on the negotiated power alone.
    s.charger.negotiatedWatts = 140;
    s.cable.kind = kindOf(Case::magSafe);
    s.macMaxWatts = 140;
    return s;
}

// One row of the table: a snapshot and the four values it must yield. An empty cable means that no
// cable limit is known, which is different from a limit of 0 W.
struct DerivedCase {
    const char* name;
    Snapshot snapshot;
    double rated;
    bool hidden;
    std::optional<double> cable;
    double capable;
};

TEST(ChargerCheckSnapshotDerived, RatingCableAndCapableWattsFollowTheCableKind)
{
    // The arguments are amps, volts, the active flag and the speed, in that order.
    const auto marked = Snapshot::CableKind::marked;
    // usbC takes the highest offer, the negotiated watts, the nameplate, the cable kind and
    // optionally the Mac's maximum. Capable watts are the smallest of the known limits: a 140 W
    // charger on a 5 A, 50 V cable (5 × 48 = 240 W) and a 96 W Mac gives 96. A threeAmp cable is
    // special, since the charger's offers are already capped by it. The nameplate then does not
    // raise the result: offers of 45 W with a 96 W nameplate give 45, and without a nameplate the
    // true rating counts as hidden.
    const DerivedCase cases[] = {
        {"the nameplate outranks offers and negotiation", usbC(65, 60, 67, kindOf(Case::notLimiting)), 67, false,
         std::nullopt, 67},
        {"nothing reported rates 0", usbC(0, 0, std::nullopt, kindOf(Case::unknown)), 0, false, std::nullopt, 0},
        {"negative readings never rate below 0", usbC(-5, -1, std::nullopt, kindOf(Case::unknown)), 0, false,
         std::nullopt, 0},
        {"threeAmp caps at 60 and ignores the nameplate", usbC(60, 60, 96, kindOf(Case::threeAmp)), 96, false, 60, 60},
        {"threeAmp without nameplate hides the rating", usbC(60, 60, std::nullopt, kindOf(Case::threeAmp)), 60, true,
         60, 60},
        {"threeAmp below 60 takes the flowing power", usbC(45, 30, 96, kindOf(Case::threeAmp)), 96, false, 60, 45},
        {"fiveAmp caps at 100", usbC(140, 140, std::nullopt, kindOf(Case::fiveAmp)), 140, false, 100, 100},
        {"fiveAmp under a small charger", usbC(65, 60, std::nullopt, kindOf(Case::fiveAmp)), 65, false, 100, 65},
        {"marked 3 A 20 V carries 60", usbC(96, 96, 96, marked(3, 20, false, 0)), 96, false, 60, 60},
        {"marked 5 A 20 V carries 100", usbC(140, 140, 140, marked(5, 20, false, 0)), 140, false, 100, 100},
        {"marked 50 V is held to 48 V", usbC(140, 140, 140, marked(5, 50, true, 3)), 140, false, 240, 140},
        {"marked 3 A 50 V carries 144", usbC(240, 240, 240, marked(3, 50, false, 0)), 240, false, 144, 144},
        {"marked 5 A 50 V on a 96 W Mac", usbC(140, 140, 140, marked(5, 50, false, 0), 96), 140, false, 240, 96},
        {"notLimiting capped by the Mac", usbC(140, 140, std::nullopt, kindOf(Case::notLimiting), 96), 140, false,
         std::nullopt, 96},
        {"unknown under the Mac's maximum", usbC(30, 30, std::nullopt, kindOf(Case::unknown), 96), 30, false,
         std::nullopt, 30},
        {"magSafe capped by the Mac", magSafe140(), 140, false, std::nullopt, 140},
        {"threeAmp capped by the Mac below 60", usbC(60, 60, std::nullopt, kindOf(Case::threeAmp), 30), 60, true, 60,
         30},
    };
    for (const DerivedCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(c.snapshot.ratedWatts(), c.rated);
        EXPECT_EQ(c.snapshot.ratingHidden(), c.hidden);
        // Compares optionals, so a missing limit must be missing and not merely 0.
        EXPECT_EQ(c.snapshot.cableWatts(), c.cable);
        EXPECT_DOUBLE_EQ(c.snapshot.capableWatts(), c.capable);
    }
}

TEST(ChargerCheckSnapshotSummary, MagSafeLineIsExact)
{
    // Shows the placeholders for absent values: a dash for nameplate and name, -1 for the IDs.
    // Absent offers appear as 0W, and the cable's IDs are left out because it is not a marked one.
    EXPECT_EQ(magSafe140().summary().toStdString(),
              "connector=magSafe charger menuMax=0W negotiated=140W nameplate=- only5V=false vid=-1 pid=-1 name=- "
              "| cable magsafe | mac=140W");
}

TEST(ChargerCheckSnapshotSummary, MarkedCableLineCutsWattsAndWritesFractions)
{
    // Fractions close to the next watt show the cutting: 59.9, 60.99 and 96.7 become 59, 60 and
    // 96, where rounding would give 60, 61 and 97. Amps and volts keep at least one decimal, so 5
    // is written as 5.0.
    Snapshot s = usbC(59.9, 60.99, 96.7, Snapshot::CableKind::marked(5, 50, true, 4));
    s.charger.only5V = true;
    s.charger.vendorID = 1452;
    s.charger.productID = 4418;
    s.charger.name = QStringLiteral("96W USB-C Power Adapter");
    // Only the vendor is set, so the product must still appear as -1; the Mac's maximum is unset
    // too and becomes a question mark.
    s.cable.vendorID = 10522;
    EXPECT_EQ(s.summary().toStdString(),
              "connector=usbC charger menuMax=59W negotiated=60W nameplate=96W only5V=true vid=1452 pid=4418 "
              "name=96W USB-C Power Adapter | cable marked 5.0A/50.0V active=true speed=4 vid=10522 pid=-1 | mac=?");
}

TEST(ChargerCheckSnapshotSummary, CableTextsAndEscapedName)
{
    // The closing bar in each text proves that nothing follows it within the cable part; vid and
    // pid belong to marked cables only.
    const struct {
        Snapshot::CableKind kind;
        const char* text;
    } cases[] = {
        {Snapshot::CableKind::marked(3.25, 20, false, 0), "| cable marked 3.25A/20.0V active=false speed=0 vid=-1 "
                                                          "pid=-1 |"},
        {kindOf(Case::fiveAmp), "| cable 5A (inferred from charger offer) |"},
        {kindOf(Case::threeAmp), "| cable 3A (charger capped) |"},
        {kindOf(Case::notLimiting), "| cable not limiting (no chip seen) |"},
        {kindOf(Case::unknown), "| cable unknown |"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_TRUE(usbC(0, 0, std::nullopt, c.kind).summary().contains(QString::fromUtf8(c.text)));
    }

    // A name from the adapter cannot start a log line of its own.
    Snapshot named = magSafe140();
    // The line break must come out as a backslash and an n, keeping the summary on one line.
    named.charger.name = QStringLiteral("Evil\nCharger Check: forged");
    EXPECT_TRUE(named.summary().contains(QStringLiteral("name=Evil\\nCharger Check: forged | cable")));
    EXPECT_FALSE(named.summary().contains(u'\n'));
}

TEST(ChargerCheckSnapshotEquality, EveryFieldCountsButStaleMarkingValuesDoNot)
{
    Snapshot a = usbC(96, 94, 96, kindOf(Case::notLimiting));
    a.charger.options = {{5, 3}, {20, 4.8}};
    // Points at the 20 V offer, so that index 0 below is a valid but different choice.
    a.charger.activeOptionIndex = 1;
    Snapshot b = a;
    EXPECT_EQ(a, b);

    // The service publishes only readings that differ, so a field left out of the comparison would
    // keep its changes from observers.
    b.charger.activeOptionIndex = 0;
    EXPECT_NE(a, b) << "a new active offer must be published";

    // Starts again from an equal copy, so the amps are the sole difference being tested.
    b = a;
    b.charger.options[1].amps = 4.7;
    EXPECT_NE(a, b);

    // Only a marked cable's values take part.
    Snapshot::CableKind stale = kindOf(Case::notLimiting);
    // Writes the field directly, as if it were left over from a marked cable; for other kinds it
    // must not influence equality.
    stale.maxAmps = 5;
    EXPECT_EQ(stale, kindOf(Case::notLimiting));
    EXPECT_NE(Snapshot::CableKind::marked(5, 20, false, 2), Snapshot::CableKind::marked(5, 20, false, 3));
    EXPECT_NE(Snapshot::CableKind::marked(5, 20, false, 2), Snapshot::CableKind::marked(5, 20, true, 2));
    EXPECT_NE(kindOf(Case::fiveAmp), kindOf(Case::threeAmp));
}

TEST(ChargerCheckSnapshotPairKey, IdentifiesConnectorChargerAndCable)
{
    // The key reads connector, then charger vendor, product and rounded rating, then cable. Here
    // 95.6 W becomes 96, and the marked cable adds an m with its own two IDs.
    Snapshot apple = usbC(95.6, 90, std::nullopt, Snapshot::CableKind::marked(5, 20, false, 2));
    apple.charger.vendorID = 1452;
    apple.charger.productID = 4418;
    apple.cable.vendorID = 1452;
    apple.cable.productID = 4419;

    // A half watt rounds up to 96, so small variations around 95.6 W keep the same key. The absent
    // product ID is written as 0 here, although the summary uses -1.
    Snapshot half = usbC(95.5, 0, std::nullopt, kindOf(Case::fiveAmp));
    half.charger.vendorID = 10522;

    Snapshot noIDs = usbC(60, 0, std::nullopt, Snapshot::CableKind::marked(3, 20, false, 0));
    Snapshot unknownConnector = usbC(30, 0, std::nullopt, kindOf(Case::unknown));
    unknownConnector.connector = Connector::unknown;

    const struct {
        const char* name;
        Snapshot snapshot;
        const char* key;
    } cases[] = {
        {"marked cable with IDs", apple, "usbC|1452:4418:96|m1452:4419"},
        {"MagSafe without a port partner", magSafe140(), "magSafe|0:0:140|magsafe"},
        {"95.5 rounds up, absent product ID is 0", half, "usbC|10522:0:96|5a"},
        {"marked cable without IDs", noIDs, "usbC|0:0:60|m0:0"},
        {"threeAmp", usbC(60, 60, std::nullopt, kindOf(Case::threeAmp)), "usbC|0:0:60|3a"},
        {"notLimiting", usbC(45, 45, std::nullopt, kindOf(Case::notLimiting)), "usbC|0:0:45|?"},
        {"unknown", unknownConnector, "unknown|0:0:30|?"},
    };
    // notLimiting and unknown both give a question mark, so the key does not tell these two cable
    // kinds apart.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.snapshot.pairKey().toStdString(), c.key);
    }

    // The marking values and the offers are not part of the pair's identity.
    Snapshot other = apple;
    // Amps, volts, active flag and speed all change while the cable's IDs stay, and the IDs are
    // what the key uses.
    other.cable.kind = Snapshot::CableKind::marked(3, 50, true, 4);
    other.charger.options = {{20, 4.75}};
    EXPECT_EQ(other.pairKey(), apple.pairKey());
}

TEST(ChargerCheckSnapshotConnector, RawValuesRoundTripAndOthersAreRejected)
{
    for (Connector c : {Connector::magSafe, Connector::usbC, Connector::unknown})
        EXPECT_EQ(connectorFromRawValue(connectorRawValue(c)), c);
    EXPECT_EQ(connectorRawValue(Connector::magSafe), QStringLiteral("magSafe"));
    EXPECT_EQ(connectorRawValue(Connector::usbC), QStringLiteral("usbC"));
    // Matching is exact in case and spacing. Unrecognized text gives no value rather than
    // Connector::unknown, so callers can tell the two apart.
    for (const char* raw : {"magsafe", "USBC", "", "unknown "})
        EXPECT_EQ(connectorFromRawValue(QString::fromLatin1(raw)), std::nullopt) << raw;
}

TEST(WholeWatts, RoundHalvesAwayFromZeroCutTowardZeroAndGuardNonFinite)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The same input goes through both functions: -59.9 rounds to -60 but is cut to -59. 1e19 lies
    // beyond the largest long long, about 9.22e18, where a plain conversion would be undefined, so
    // it gives 0; 9.2e18 still fits and must come through unchanged.
    const struct {
        double watts;
        long long rounded;
        long long truncated;
    } cases[] = {
        {0.5, 1, 0},    {-0.5, -1, 0},
        {95.5, 96, 95}, {95.49, 95, 95},
        {59.9, 60, 59}, {-59.9, -60, -59},
        {0.4, 0, 0},    {140, 140, 140},
        {nan, 0, 0},    {inf, 0, 0},
        {-inf, 0, 0},   {1e19, 0, 0},
        {-1e19, 0, 0},  {9.2e18, 9200000000000000000LL, 9200000000000000000LL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.watts);
        EXPECT_EQ(roundedWholeWatts(c.watts), c.rounded);
        EXPECT_EQ(truncatedWholeWatts(c.watts), c.truncated);
    }
}

TEST(ChargerCheckSnapshotSummary, OutOfRangeWattsAreWrittenAsZero)
{
    Snapshot s = magSafe140();
    s.charger.negotiatedWatts = std::numeric_limits<double>::quiet_NaN();
    // Finite but far too large for a whole number, so it takes the range check, while the NaN
    // above takes the non-finite one. The Mac's maximum is present, hence 0W and not a question
    // mark.
    s.macMaxWatts = 1e300;
    EXPECT_TRUE(s.summary().contains(QStringLiteral("negotiated=0W")));
    EXPECT_TRUE(s.summary().endsWith(QStringLiteral("| mac=0W")));
}

} // namespace
