/*
 * Checks the charger reader from its smallest parts up to a whole read of a registry. The first
 * tests call the pure functions that decode cable words, infer a cable from the offers, find a
 * rating in a name and look up a Mac model; the next ones turn property dictionaries into
 * chargers, port partners and e-markers. Later tests search a fake registry, then choose the
 * connector and cable from parts passed in directly, and the fixture at the end runs the same path
 * through read(). Most tests loop over a table whose row name is added to the failure message. The
 * helpers before the tests build the words, offers and port entries that the tables share.
 */
#include "power/ChargerCheckReader.h"

#include "fakes/FakeRegistry.h"
#include "fakes/FakeSystemInfo.h"

#include <cmath>
#include <limits>
#include <ostream>

using namespace power;

namespace power {

// Readable failures for the cable kinds (found by argument-dependent lookup; this file only).
static void PrintTo(const ChargerCheckSnapshot::CableKind& kind, std::ostream* out)
{
    // Indexed by the enumerator's number, so the names have to stand in the order of the Case
    // enumeration. A case added there without a name here would read past the end of the array.
    static const char* const kNames[] = {"marked", "fiveAmp", "threeAmp", "notLimiting", "magSafe", "unknown"};
    *out << kNames[static_cast<int>(kind.value)];
    // The other kinds carry no figures worth printing; a marked cable differs from another one
    // only in these four.
    if (kind.is(ChargerCheckSnapshot::CableKind::Case::marked))
        *out << "(" << kind.maxAmps << " A, " << kind.maxVolts << " V, active " << kind.active << ", speed "
             << kind.usbSpeed << ")";
}

} // namespace power

namespace {

using platform::Value;
using CableKind = ChargerCheckSnapshot::CableKind;
using Case = CableKind::Case;
using Connector = ChargerCheckSnapshot::Connector;
using PDOption = ChargerCheckSnapshot::PDOption;
using ChargerCheckReader::EMarker;
using ChargerCheckReader::PortPartner;

// The discover-identity words of a cable plug: the product type in the ID header (word 0), the current, voltage
// and speed codes in the cable descriptor (word 3). Words 1 and 2 carry noise that must be ignored.
std::vector<std::uint32_t> cableWords(std::uint32_t productType, std::uint32_t currentCode, std::uint32_t voltageCode,
                                      std::uint32_t speed)
{
    // The product type sits from bit 27 up in word 0. Word 3 holds the speed from bit 0, the
    // current code from bit 5 and the voltage code from bit 9. cableWords(3, 2, 0, 2) gives
    // 0x180005AC in word 0 and 2 | 0x40 = 0x42 in word 3. The low bits of word 0 are filled too,
    // so a decoder must shift the type out instead of comparing the whole word.
    return {productType << 27 | 0x05AC, 0xFFFFFFFF, 0xFFFFFFFF, speed | currentCode << 5 | voltageCode << 9};
}

// The reverse of vdoWord for a full word: 0x640 becomes the bytes 40 06 00 00, least significant
// first.
QByteArray littleEndian(std::uint32_t word)
{
    QByteArray bytes;
    // Shifting the value instead of copying its memory keeps the byte order the same on any host.
    for (int i = 0; i < 4; ++i)
        bytes.append(static_cast<char>((word >> (8 * i)) & 0xFF));
    return bytes;
}

// Each word becomes a data item of its own in the list, which is the form eMarkerFrom expects
// under "VDOs" inside "Metadata".
Value vdoList(const std::vector<std::uint32_t>& words)
{
    Value::Array list;
    for (const auto word : words)
        list.push_back(littleEndian(word));
    return list;
}

// One "UsbHvcMenu" entry, in volts and amps.
Value offer(double volts, double amps)
{
    // The registry entry is in millivolts and milliamps, so offer(20, 3) stores 20000 and 3000,
    // and the reader has to divide both by 1000 to get back to 20 V and 3 A.
    return Value::dictionary({{"MaxVoltage", volts * 1000}, {"MaxCurrent", amps * 1000}});
}

// An entry that portPartnerFrom accepts: address "SOP" with both port keys. The IDs are optional,
// and one that is not given leaves its key out altogether instead of storing an empty value.
Value::Dictionary portEntry(int portType, int portNumber, std::optional<int> vid = {}, std::optional<int> pid = {})
{
    Value::Dictionary entry{
        {"AddressDescription", "SOP"}, {"ParentPortType", portType}, {"ParentPortNumber", portNumber}};
    if (vid) entry["Vendor ID"] = *vid;
    if (pid) entry["Product ID"] = *pid;
    return entry;
}

// Missing bytes count as zero and bytes after the fourth are ignored, so data of any length gives
// a word and there is no failure to report. The row with 0xf0 in the top byte needs the result to
// stay unsigned.
TEST(ChargerCheckReaderVdoWord, ReadsUpToFourBytesLeastSignificantFirst)
{
    const struct {
        const char* name;
        // The rows pass the length explicitly because some data holds zero bytes, at which a plain
        // C string would end.
        QByteArray data;
        std::uint32_t word;
    } cases[] = {
        {"empty", {}, 0},
        {"one byte", QByteArray("\x7f", 1), 0x7f},
        {"two bytes", QByteArray("\x34\x12", 2), 0x1234},
        {"four bytes", QByteArray("\x78\x56\x34\x12", 4), 0x12345678},
        {"high byte above 0x7f", QByteArray("\x00\x00\x00\xf0", 4), 0xf0000000},
        {"six bytes: first four", QByteArray("\x01\x02\x03\x04\x05\x06", 6), 0x04030201},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChargerCheckReader::vdoWord(c.data), c.word) << c.name;
}

// Word 3 decides the figures: current codes 1 and 2 mean 3 A and 5 A, voltage codes 0 to 3 mean
// 20, 30, 40 and 50 V. For the active 5 A row it is 3 | 2 << 5 | 3 << 9 = 0x643, which reads back
// as speed 3, 5 A and 50 V. Product type 3 is a passive cable and 4 an active one.
TEST(ChargerCheckReaderCableKind, ReadsTheEMarkerBitFields)
{
    const struct {
        const char* name;
        std::vector<std::uint32_t> words;
        // Empty when the words tell nothing: another product type, a current code other than 1 or
        // 2, or fewer than four words, since the descriptor is the fourth. The speed code is never
        // a reason to refuse; 7 is passed on.
        std::optional<CableKind> kind;
    } cases[] = {
        {"passive 3 A 20 V USB 2", cableWords(3, 1, 0, 0), CableKind::marked(3, 20, false, 0)},
        {"active 5 A 50 V 40 Gbps", cableWords(4, 2, 3, 3), CableKind::marked(5, 50, true, 3)},
        {"30 V", cableWords(3, 2, 1, 1), CableKind::marked(5, 30, false, 1)},
        {"40 V", cableWords(3, 1, 2, 2), CableKind::marked(3, 40, false, 2)},
        {"speed code kept as it is", cableWords(3, 1, 0, 7), CableKind::marked(3, 20, false, 7)},
        {"product type 2 is not a cable", cableWords(2, 1, 0, 0), std::nullopt},
        {"product type 5 is not a cable", cableWords(5, 2, 0, 0), std::nullopt},
        {"current code 0", cableWords(3, 0, 0, 0), std::nullopt},
        {"current code 3", cableWords(4, 3, 0, 0), std::nullopt},
        {"three words", {3u << 27, 0, 0}, std::nullopt},
        {"no words", {}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChargerCheckReader::cableKindFromVDOs(c.words), c.kind) << c.name;
}

// An offer above 3.05 A proves a 5 A cable before anything else is looked at. Otherwise threeAmp
// needs a large enough menu maximum and an offer of at least 19.5 V within 0.05 A of 3 A.
// Everything else, an empty list included, is notLimiting.
TEST(ChargerCheckReaderCableKind, InfersTheCableFromTheOffers)
{
    const struct {
        const char* name;
        // Passed separately from the offers, so a row can set it apart from them: 10 W beside a 20
        // V, 5 A offer shows that the 5 A rule does not look at it.
        double menuMaxWatts;
        // Voltage and current must meet in one and the same offer. With 19.4 V at 3 A and 20 V at
        // 2.5 A, one offer has the current and the other the voltage, so the result is notLimiting
        // although the menu maximum is 60 W.
        std::vector<PDOption> options;
        Case kind;
    } cases[] = {
        {"no offers", 100, {}, Case::notLimiting},
        {"5 A whatever the menu maximum", 10, {{5, 3}, {20, 5}}, Case::fiveAmp},
        {"just above 3.05 A", 10, {{5, 3.06}}, Case::fiveAmp},
        {"3.05 A is not above it, and within 0.05 of 3", 61, {{20, 3.05}}, Case::threeAmp},
        {"20 V at 3 A, 60 W", 60, {{5, 3}, {20, 3}}, Case::threeAmp},
        {"19.5 V at 2.96 A", 57.72, {{19.5, 2.96}}, Case::threeAmp},
        {"below 55 W", 54.9, {{20, 3}}, Case::notLimiting},
        {"15 V at 3 A, 45 W", 45, {{15, 3}}, Case::notLimiting},
        {"3 A only below 19.5 V", 60, {{19.4, 3}, {20, 2.5}}, Case::notLimiting},
        {"2.9 A is not within 0.05", 58, {{20, 2.9}}, Case::notLimiting},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChargerCheckReader::inferredCableKind(c.menuMaxWatts, c.options), CableKind::of(c.kind)) << c.name;
}

// A rating is two or three digits, at most one space and a capital W, and the first one in the
// name wins. The digits need not start a number: in "1400W" the match is the "400" next to the W,
// hence 400. "5W" has too few digits to count.
TEST(ChargerCheckReaderNameplate, ReadsTheFirstTwoOrThreeDigitRating)
{
    const struct {
        const char* name;
        std::optional<double> watts;
    } cases[] = {
        {"USB-C 96W Power Adapter", 96},
        {"140 W", 140},
        {"Apple 30W then 61W", 30},
        {"Power Adapter", std::nullopt},
        {"5W", std::nullopt},
        {"96w lower case", std::nullopt},
        {"1400W", 400},
        {"96  W two spaces", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChargerCheckReader::nameplateWatts(QString::fromUtf8(c.name)), c.watts) << c.name;
}

// The lookup takes the whole identifier and minds its case: "mac15,6" finds nothing, while the
// same model with a capital M gives 96 W in the next test. A model that is not in the table gives
// no value instead of a default.
TEST(ChargerCheckReaderMacModel, LooksUpTheModelTable)
{
    EXPECT_EQ(ChargerCheckReader::macModelWatts(QStringLiteral("MacBookAir10,1")), 30);
    EXPECT_EQ(ChargerCheckReader::macModelWatts(QStringLiteral("MacBookPro17,1")), 61);
    EXPECT_EQ(ChargerCheckReader::macModelWatts(QStringLiteral("Mac14,7")), 67);
    EXPECT_EQ(ChargerCheckReader::macModelWatts(QStringLiteral("Mac16,7")), 140);
    EXPECT_EQ(ChargerCheckReader::macModelWatts(QStringLiteral("Mac16,13")), 70);
    EXPECT_EQ(ChargerCheckReader::macModelWatts(QStringLiteral("Mac16,2")), std::nullopt);
    EXPECT_EQ(ChargerCheckReader::macModelWatts(QStringLiteral("mac15,6")), std::nullopt);
}

// One fake system goes through all the steps, each replacing the hw.model value of the one before.
// The steps vary how the bytes end as well as which model they name.
TEST(ChargerCheckReaderMacModel, ReadsHwModelFromTheSystem)
{
    FakeSystemInfo system;
    EXPECT_EQ(ChargerCheckReader::macMaxWatts(system), 96); // Mac15,6

    system.setSysctlText("hw.model", "MacBookPro18,2");
    EXPECT_EQ(ChargerCheckReader::macMaxWatts(system), 140);

    system.setSysctlBytes("hw.model", QByteArray("Mac14,7")); // no terminating zero
    EXPECT_EQ(ChargerCheckReader::macMaxWatts(system), 67);

    // The length of 12 keeps the zero and the four bytes after it in the value. The model must be
    // cut at that zero to read "Mac14,2" and give 70.
    system.setSysctlBytes("hw.model", QByteArray("Mac14,2\0junk", 12));
    EXPECT_EQ(ChargerCheckReader::macMaxWatts(system), 70);

    system.setSysctlText("hw.model", "Mac99,1");
    EXPECT_EQ(ChargerCheckReader::macMaxWatts(system), std::nullopt);

    // A value that is present but empty and, below, a name that does not exist at all both end as
    // no wattage.
    system.setSysctlBytes("hw.model", QByteArray());
    EXPECT_EQ(ChargerCheckReader::macMaxWatts(system), std::nullopt);

    system.removeSysctl("hw.model");
    EXPECT_EQ(ChargerCheckReader::macMaxWatts(system), std::nullopt);
}

// menuMaxWatts is the largest volts times amps of the offers: for 5 V and 9 V at 3 A each it is
// max(15, 27) = 27. only5V needs at least one offer with a real voltage and none of those above
// plain USB level. Offers of 0 V are left out of that question, so on their own they do not make a
// charger 5 V only.
TEST(ChargerCheckReaderCharger, ReadsOffersAndTheirPlainUSBFlag)
{
    const struct {
        const char* name;
        Value menu;
        double menuMaxWatts;
        bool only5V;
    } cases[] = {
        {"5 V only", Value::array({offer(5, 3)}), 15, true},
        {"5.5 V still plain USB", Value::array({offer(5.5, 2)}), 11, true},
        {"5 and 9 V", Value::array({offer(5, 3), offer(9, 3)}), 27, false},
        {"empty list", Value::array({}), 0, false},
        {"only a zero voltage", Value::array({offer(0, 3)}), 0, false},
        {"5 V and a zero voltage", Value::array({offer(0, 3), offer(5, 2)}), 10, true},
    };
    for (const auto& c : cases) {
        // The 30 W keep the charger present in the rows whose menu adds up to nothing; without
        // them chargerFrom would return no charger and there would be no fields to compare.
        const auto charger = ChargerCheckReader::chargerFrom({{"Watts", 30}, {"UsbHvcMenu", c.menu}});
        // An ASSERT leaves the test at once, which is needed here because the lines below
        // dereference the result. Rows after a failing one are therefore not run.
        ASSERT_TRUE(charger) << c.name;
        EXPECT_DOUBLE_EQ(charger->menuMaxWatts, c.menuMaxWatts) << c.name;
        EXPECT_EQ(charger->only5V, c.only5V) << c.name;
    }
}

// Three wattages stay apart: the negotiated one comes from "Watts", the menu maximum is computed
// as 20 × 4.7 = 94, and the nameplate's 96 is read from the name.
TEST(ChargerCheckReaderCharger, KeepsTheAdapterFieldsAsReported)
{
    const auto charger = ChargerCheckReader::chargerFrom({
        {"Watts", 94},
        {"Name", "96W USB-C Power Adapter"},
        {"UsbHvcMenu", Value::array({offer(5, 3), offer(15, 3), offer(20, 4.7)})},
        {"UsbHvcHvcIndex", 7},
    });
    ASSERT_TRUE(charger);
    EXPECT_EQ(charger->negotiatedWatts, 94);
    EXPECT_DOUBLE_EQ(charger->menuMaxWatts, 94);
    EXPECT_EQ(charger->options, (std::vector<PDOption>{{5, 3}, {15, 3}, {20, 4.7}}));
    // Out of the list's range, yet reported as is.
    EXPECT_EQ(charger->activeOptionIndex, 7);
    EXPECT_EQ(charger->name, QStringLiteral("96W USB-C Power Adapter"));
    EXPECT_EQ(charger->nameplateWatts, 96);
    // The adapter details do not supply the vendor. It is filled in later by snapshotFrom, from
    // the port partner.
    EXPECT_FALSE(charger->vendorID);
}

// A charger exists when either the reported watts or the menu maximum is above zero.
TEST(ChargerCheckReaderCharger, ReportsNoChargerWithoutPower)
{
    EXPECT_FALSE(ChargerCheckReader::chargerFrom({}));
    // The rating in the name is not evidence of power: 96W in the text does not make up for 0
    // watts.
    EXPECT_FALSE(ChargerCheckReader::chargerFrom({{"Watts", 0}, {"Name", "USB-C 96W Power Adapter"}}));
    // Negative watts count as none, and the offer adds 0 V × 3 A = 0 W, so neither source shows
    // power.
    EXPECT_FALSE(ChargerCheckReader::chargerFrom({{"Watts", -5}, {"UsbHvcMenu", Value::array({offer(0, 3)})}}));
    // Here the menu alone is enough: 5 V × 1 A = 5 W while the reported watts are 0.
    EXPECT_TRUE(ChargerCheckReader::chargerFrom({{"Watts", 0}, {"UsbHvcMenu", Value::array({offer(5, 1)})}}));
    EXPECT_TRUE(ChargerCheckReader::chargerFrom({{"Watts", 0.5}}));
}

// One bad field costs only that field. The charger is still returned, with 0 watts, no index, no
// options or no name in place of what could not be read.
TEST(ChargerCheckReaderCharger, JunkValuesTakeTheirDefaults)
{
    // Given to the rows whose watts are unreadable. Its 60 W keep the charger present there, so
    // the fallback to 0 watts can be observed.
    const Value menu = Value::array({offer(20, 3)});
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* name;
        Value::Dictionary details;
        // Only finite numbers count, signed or unsigned. A string, a Bool, NaN or infinity gives
        // 0; true is not taken as 1 watt.
        double negotiatedWatts;
        // A real is cut toward zero, so 2.9 gives 2 and -0.5 gives 0. A value that does not fit an
        // int, such as 3,000,000,000, gives no index instead of a wrapped one.
        std::optional<int> activeOptionIndex;
        // A menu that is not a list, or that has one entry that is not a dictionary, is dropped
        // whole. A dictionary with unusable values keeps its place and reads them as 0, so the
        // list still has two offers: {0, 0} and {0, 3}. Keeping the place matters because
        // activeOptionIndex counts along this list.
        std::vector<PDOption> options;
        // An empty text counts as no name, the same as a value that is not text.
        std::optional<QString> chargerName;
    } cases[] = {
        {"watts as a string", {{"Watts", "60"}, {"UsbHvcMenu", menu}}, 0, {}, {{20, 3}}, {}},
        {"watts as a Bool", {{"Watts", true}, {"UsbHvcMenu", menu}}, 0, {}, {{20, 3}}, {}},
        {"NaN watts", {{"Watts", nan}, {"UsbHvcMenu", menu}}, 0, {}, {{20, 3}}, {}},
        {"infinite watts", {{"Watts", -inf}, {"UsbHvcMenu", menu}}, 0, {}, {{20, 3}}, {}},
        {"unsigned watts", {{"Watts", 60u}}, 60, {}, {}, {}},
        {"index beyond int", {{"Watts", 60}, {"UsbHvcHvcIndex", 3'000'000'000LL}}, 60, {}, {}, {}},
        {"index beyond int64", {{"Watts", 60}, {"UsbHvcHvcIndex", 18'446'744'073'709'551'615ULL}}, 60, {}, {}, {}},
        {"index as a huge real", {{"Watts", 60}, {"UsbHvcHvcIndex", 1e20}}, 60, {}, {}, {}},
        {"index as a NaN", {{"Watts", 60}, {"UsbHvcHvcIndex", nan}}, 60, {}, {}, {}},
        {"index as a real, cut", {{"Watts", 60}, {"UsbHvcHvcIndex", 2.9}}, 60, 2, {}, {}},
        {"index as a negative real, cut", {{"Watts", 60}, {"UsbHvcHvcIndex", -0.5}}, 60, 0, {}, {}},
        {"index as a string", {{"Watts", 60}, {"UsbHvcHvcIndex", "1"}}, 60, {}, {}, {}},
        {"menu not a list", {{"Watts", 60}, {"UsbHvcMenu", Value::dictionary({{"MaxVoltage", 5000}})}}, 60, {}, {}, {}},
        {"menu with a non-dictionary", {{"Watts", 60}, {"UsbHvcMenu", Value::array({offer(5, 3), 7})}}, 60, {}, {}, {}},
        {"offer values of the wrong kind",
         {{"Watts", 60},
          {"UsbHvcMenu", Value::array({Value::dictionary({{"MaxVoltage", "5000"}, {"MaxCurrent", nan}}),
                                       Value::dictionary({{"MaxCurrent", 3000}})})}},
         60,
         {},
         {{0, 0}, {0, 3}},
         {}},
        {"empty name", {{"Watts", 60}, {"Name", ""}}, 60, {}, {}, {}},
        {"name not a string", {{"Watts", 60}, {"Name", 96}}, 60, {}, {}, {}},
        {"name", {{"Watts", 60}, {"Name", "Charger"}}, 60, {}, {}, QStringLiteral("Charger")},
    };
    for (const auto& c : cases) {
        const auto charger = ChargerCheckReader::chargerFrom(c.details);
        ASSERT_TRUE(charger) << c.name;
        EXPECT_EQ(charger->negotiatedWatts, c.negotiatedWatts) << c.name;
        EXPECT_EQ(charger->activeOptionIndex, c.activeOptionIndex) << c.name;
        EXPECT_EQ(charger->options, c.options) << c.name;
        EXPECT_EQ(charger->name, c.chargerName) << c.name;
        EXPECT_FALSE(charger->nameplateWatts) << c.name;
        // A NaN current in an offer must not spread through volts times amps into the maximum,
        // which later comparisons depend on.
        EXPECT_TRUE(std::isfinite(charger->menuMaxWatts)) << c.name;
    }
}

// The address must be exactly "SOP", and both port keys must be numbers; a string, a Bool or NaN
// drops the entry. A real port number is cut, so 1.7 becomes port 1.
TEST(ChargerCheckReaderEntries, ReadsPortPartnersOnlyFromSOPEntriesWithAPort)
{
    const struct {
        const char* name;
        Value::Dictionary properties;
        // An ID of the wrong kind is left empty while the partner is kept, since the port type and
        // number alone are enough to tell where the charger is.
        std::optional<PortPartner> partner;
    } cases[] = {
        {"complete", portEntry(2, 1, 0x05AC, 0x7204), PortPartner{2, 1, 0x05AC, 0x7204}},
        {"without IDs", portEntry(17, 3), PortPartner{17, 3, {}, {}}},
        {"real port number",
         {{"AddressDescription", "SOP"}, {"ParentPortType", 2.0}, {"ParentPortNumber", 1.7}},
         PortPartner{2, 1, {}, {}}},
        {"IDs of the wrong kind",
         {{"AddressDescription", "SOP"},
          {"ParentPortType", 2},
          {"ParentPortNumber", 1},
          {"Vendor ID", "1452"},
          {"Product ID", std::numeric_limits<double>::infinity()}},
         PortPartner{2, 1, {}, {}}},
        {"SOP' is the cable", {{"AddressDescription", "SOP'"}, {"ParentPortType", 2}, {"ParentPortNumber", 1}}, {}},
        {"no address description", {{"ParentPortType", 2}, {"ParentPortNumber", 1}}, {}},
        {"port type missing", {{"AddressDescription", "SOP"}, {"ParentPortNumber", 1}}, {}},
        {"port number a string", {{"AddressDescription", "SOP"}, {"ParentPortType", 2}, {"ParentPortNumber", "1"}}, {}},
        {"port type a Bool", {{"AddressDescription", "SOP"}, {"ParentPortType", true}, {"ParentPortNumber", 1}}, {}},
        {"port type NaN",
         {{"AddressDescription", "SOP"},
          {"ParentPortType", std::numeric_limits<double>::quiet_NaN()},
          {"ParentPortNumber", 1}},
         {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChargerCheckReader::portPartnerFrom(c.properties), c.partner) << c.name;
}

// Unlike portPartnerFrom, this does not check the address; the caller picks these entries by their
// registry class. The port type and number are still required.
TEST(ChargerCheckReaderEntries, ReadsEMarkersWithTheirWords)
{
    // The words only have to come through unchanged and in order here; eMarkerFrom does not decode
    // them. That is left to cableKindFromVDOs, which the tests further up cover.
    const Value words = vdoList({0x18000000, 1, 2, 0x640});
    const struct {
        const char* name;
        Value::Dictionary properties;
        // Unreadable words leave the marker in place with an empty list. One item that is not data
        // empties the list as a whole, since skipping it would move the later words to the wrong
        // positions.
        std::optional<EMarker> marker;
    } cases[] = {
        {"any address description",
         {{"AddressDescription", "SOP'"},
          {"ParentPortType", 2},
          {"ParentPortNumber", 1},
          {"Vendor ID", 0x2B1D},
          {"Metadata", Value::dictionary({{"VDOs", words}})}},
         EMarker{2, 1, 0x2B1D, {}, {0x18000000, 1, 2, 0x640}}},
        {"no metadata", {{"ParentPortType", 2}, {"ParentPortNumber", 1}}, EMarker{2, 1, {}, {}, {}}},
        {"a word that is not data",
         {{"ParentPortType", 2},
          {"ParentPortNumber", 1},
          {"Metadata", Value::dictionary({{"VDOs", Value::array({littleEndian(1), 7})}})}},
         EMarker{2, 1, {}, {}, {}}},
        {"VDOs not a list",
         {{"ParentPortType", 2}, {"ParentPortNumber", 1}, {"Metadata", Value::dictionary({{"VDOs", "x"}})}},
         EMarker{2, 1, {}, {}, {}}},
        {"no port number", {{"ParentPortType", 2}, {"Metadata", Value::dictionary({{"VDOs", words}})}}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChargerCheckReader::eMarkerFrom(c.properties), c.marker) << c.name;
}

// A registry whose every lookup fails, as when IOServiceMatching gives no dictionary.
class FailingRegistry final : public platform::Registry {
public:
    std::vector<platform::RegistryEntryId> matchingServices(const QString&) override { return {}; }
    // A failure is a different result from an empty list, and the reader has to handle it without
    // taking a value out of it.
    platform::Result<std::vector<platform::RegistryEntryId>, platform::RegistryMatchError>
    lookupServices(const QString&) override
    {
        return platform::Result<std::vector<platform::RegistryEntryId>, platform::RegistryMatchError>::failure(
            platform::RegistryMatchError::listingFailed);
    }
    std::optional<QString> className(platform::RegistryEntryId) override { return std::nullopt; }
    // Nothing can be read by ID either, so read() cannot find adapter details in this registry by
    // another route.
    std::optional<Value::Dictionary> properties(platform::RegistryEntryId) override { return std::nullopt; }
    std::optional<Value> property(platform::RegistryEntryId, const QString&) override { return std::nullopt; }
    platform::RegistryEntryId serviceRoot() override { return 1; }
    std::vector<platform::RegistryEntryId> children(platform::RegistryEntryId) override { return {}; }
};

// Entries come back in the order they were added. An entry that cannot be read is passed over
// without using up the limit: numbers(2) gives 1 and 3, although entry 2 was found between them.
TEST(ChargerCheckReaderRegistry, MatchingPropertiesKeepsOrderSkipsUnreadableAndStopsAtTheLimit)
{
    FakeRegistry registry;
    const QString kClass = QStringLiteral("IOPort");
    registry.add(kClass, {{"n", 1}});
    registry.makeUnreadable(registry.add(kClass, {{"n", 2}}));
    registry.add(QStringLiteral("IOPortSomethingElse"), {{"n", 9}});
    // Registered under another class name but listed as also being a kClass, so it has to match.
    // The entry before it only shares the first letters of the name and must not.
    registry.add(QStringLiteral("IOService"), {{"n", 3}}, FakeRegistry::kRootId, {kClass});
    registry.add(kClass, {{"n", 4}});

    // Reduces each result to its "n", which every entry added above holds as an integer; the
    // dereference relies on that.
    const auto numbers = [&](int limit) {
        std::vector<int> found;
        for (const auto& properties : ChargerCheckReader::matchingProperties(registry, kClass, limit))
            found.push_back(static_cast<int>(*properties.at(QStringLiteral("n")).asInt64()));
        return found;
    };
    EXPECT_EQ(numbers(10), (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(numbers(2), (std::vector<int>{1, 3}));
    // A limit of zero or below gives nothing; it does not mean unlimited.
    EXPECT_EQ(numbers(0), std::vector<int>{});
    EXPECT_EQ(numbers(-1), std::vector<int>{});

    // A failed lookup is treated like one without matches: no entries, and from read() no
    // snapshot.
    FailingRegistry failing;
    EXPECT_TRUE(ChargerCheckReader::matchingProperties(failing, kClass, 10).empty());
    EXPECT_FALSE(ChargerCheckReader::read(failing, 96));
}

// Each block builds its own registry because both the entries and their order decide the answer.
// The 96 W and 30 W details tell which entry was used.
TEST(ChargerCheckReaderRegistry, AdapterDetailsPreferTheSmartBattery)
{
    const QString kBattery = QStringLiteral("AppleSmartBattery");
    const QString kPowerSource = QStringLiteral("IOPMPowerSource");
    const Value::Dictionary batteryDetails{{"Watts", 96}};
    const Value::Dictionary sourceDetails{{"Watts", 30}};
    {
        FakeRegistry registry;
        registry.add(kPowerSource, {{"AdapterDetails", sourceDetails}});
        // Added after the power source on purpose: the battery has to win by its class, not by
        // coming first.
        registry.add(kBattery, {{"AdapterDetails", batteryDetails}}, FakeRegistry::kRootId, {kPowerSource});
        EXPECT_EQ(ChargerCheckReader::adapterDetails(registry), batteryDetails);
    }
    {
        FakeRegistry registry;
        registry.add(kPowerSource, {{"AdapterDetails", sourceDetails}});
        EXPECT_EQ(ChargerCheckReader::adapterDetails(registry), sourceDetails);
    }
    {
        // Details of the wrong kind on the battery fall back to the first power source.
        FakeRegistry registry;
        // This battery is not listed as an IOPMPowerSource as well, so the first match of the
        // fallback is the other entry and its 30 W are found. In the next block the battery is
        // that first match.
        registry.add(kBattery, {{"AdapterDetails", Value::array({1})}});
        registry.add(kPowerSource, {{"AdapterDetails", sourceDetails}});
        EXPECT_EQ(ChargerCheckReader::adapterDetails(registry), sourceDetails);
    }
    {
        // The battery is the first power source too: only it is asked, and it has no details.
        FakeRegistry registry;
        registry.add(kBattery, {}, FakeRegistry::kRootId, {kPowerSource});
        registry.add(kPowerSource, {{"AdapterDetails", sourceDetails}});
        EXPECT_EQ(ChargerCheckReader::adapterDetails(registry), std::nullopt);
    }
    {
        // Only the first battery is asked.
        FakeRegistry registry;
        // No entry here is an IOPMPowerSource, so the fallback finds nothing and the second
        // battery's details stay unused.
        registry.add(kBattery, {});
        registry.add(kBattery, {{"AdapterDetails", batteryDetails}});
        EXPECT_EQ(ChargerCheckReader::adapterDetails(registry), std::nullopt);
    }
}

// Both conditions must hold on the same port, with the right kinds: the type as the number 17 and
// the flag as a true Bool, for which the number 1 does not stand in. The first row also shows that
// an active port of another type does not end the search.
TEST(ChargerCheckReaderRegistry, MagSafeNeedsAnActivePortOfType17)
{
    const struct {
        const char* name;
        std::vector<Value::Dictionary> ports;
        bool connected;
    } cases[] = {
        {"active MagSafe after a USB-C port",
         {{{"PortType", 2}, {"ConnectionActive", true}}, {{"PortType", 17}, {"ConnectionActive", true}}},
         true},
        {"inactive MagSafe", {{{"PortType", 17}, {"ConnectionActive", false}}}, false},
        {"active flag as a number", {{{"PortType", 17}, {"ConnectionActive", 1}}}, false},
        {"port type as a string", {{{"PortType", "17"}, {"ConnectionActive", true}}}, false},
        {"no ports", {}, false},
    };
    for (const auto& c : cases) {
        // A new registry for each row, or the ports of earlier rows would still be found.
        FakeRegistry registry;
        for (const auto& port : c.ports)
            registry.add(QStringLiteral("IOPort"), port);
        EXPECT_EQ(ChargerCheckReader::magSafeConnected(registry), c.connected) << c.name;
    }
}

// The charger the connection cases start from: 60 W at 20 V and 3 A, so an inferred cable reads threeAmp.
ChargerCheckSnapshot::Charger sixtyWattCharger()
{
    // The vendor and product are left empty, so any that appear in a snapshot were put there by
    // snapshotFrom.
    ChargerCheckSnapshot::Charger charger;
    charger.menuMaxWatts = 60;
    charger.negotiatedWatts = 60;
    charger.options = {{5, 3}, {20, 3}};
    return charger;
}

// The order is: a MagSafe partner, an active MagSafe port, exactly one USB-C partner, and last an
// unknown connector. For USB-C the cable comes from the e-marker on the same port, or else is
// inferred from the offers.
TEST(ChargerCheckReaderConnection, ChoosesTheConnectionInOrder)
{
    // What goodMarker's words decode to: current code 2 is 5 A, voltage code 0 is 20 V, type 3 is
    // passive, and the speed is 2.
    const auto marked = CableKind::marked(5, 20, false, 2);
    const auto goodMarker = [](int port, std::optional<int> vid = 0x2B1D, std::optional<int> pid = 0x0100) {
        return EMarker{2, port, vid, pid, cableWords(3, 2, 0, 2)};
    };
    const struct {
        const char* name;
        // Of several MagSafe partners the first gives the vendor. With two USB-C partners nothing
        // tells which one is the charger, so port, vendor and cable all stay unknown, even if one
        // port has a good e-marker.
        std::vector<PortPartner> partners;
        // A marker belongs to the partner only if both port type and port number match. Only the
        // first such marker is used: when it decodes to nothing, the cable is inferred as threeAmp
        // from the offers, and a good second marker on the port is not tried.
        std::vector<EMarker> markers;
        bool magSafeActive = false;
        Connector connector;
        // Set only for a single USB-C partner; the MagSafe rows expect it empty even though their
        // partner entries carry a port number.
        std::optional<int> portNumber;
        std::optional<int> chargerVendor;
        ChargerCheckSnapshot::Cable cable;
    } cases[] = {
        {"a MagSafe partner wins over USB-C",
         {{2, 1, 0x1111, 0x2222}, {17, 4, 0x05AC, 0x7206}, {17, 5, 0x3333, 0x4444}},
         {goodMarker(1)},
         false,
         Connector::magSafe,
         {},
         0x05AC,
         {CableKind::of(Case::magSafe), {}, {}}},
        {"an active MagSafe port without a partner",
         {},
         {},
         true,
         Connector::magSafe,
         {},
         {},
         {CableKind::of(Case::magSafe), {}, {}}},
        {"an active MagSafe port beats a USB-C partner",
         {{2, 1, 0x1111, 0x2222}},
         {},
         true,
         Connector::magSafe,
         {},
         {},
         {CableKind::of(Case::magSafe), {}, {}}},
        {"one USB-C partner with its e-marker",
         {{2, 2, 0x1111, 0x2222}},
         {goodMarker(1, 0x9999, 0x8888), goodMarker(2)},
         false,
         Connector::usbC,
         2,
         0x1111,
         {marked, 0x2B1D, 0x0100}},
        {"an e-marker on another port only",
         {{2, 2, 0x1111, 0x2222}},
         {goodMarker(1)},
         false,
         Connector::usbC,
         2,
         0x1111,
         {CableKind::of(Case::threeAmp), {}, {}}},
        {"an e-marker of another port type",
         {{2, 2, {}, {}}},
         {EMarker{17, 2, 1, 1, cableWords(3, 2, 0, 2)}},
         false,
         Connector::usbC,
         2,
         {},
         {CableKind::of(Case::threeAmp), {}, {}}},
        {"the first e-marker on the port tells nothing",
         {{2, 1, 0x1111, 0x2222}},
         {EMarker{2, 1, 0x2B1D, 0x0100, cableWords(3, 0, 0, 2)}, goodMarker(1)},
         false,
         Connector::usbC,
         1,
         0x1111,
         {CableKind::of(Case::threeAmp), {}, {}}},
        {"partners of other port types are ignored",
         {{5, 1, 0x1111, 0x2222}, {2, 3, 0x5555, 0x6666}},
         {},
         false,
         Connector::usbC,
         3,
         0x5555,
         {CableKind::of(Case::threeAmp), {}, {}}},
        {"two USB-C partners",
         {{2, 1, 0x1111, 0x2222}, {2, 2, 0x5555, 0x6666}},
         {goodMarker(1)},
         false,
         Connector::usbC,
         {},
         {},
         {CableKind::of(Case::unknown), {}, {}}},
        {"no partner and 3 A offers", {}, {goodMarker(1)}, false, Connector::unknown, {}, {}, {}},
    };
    for (const auto& c : cases) {
        int magSafeAsked = 0;
        const auto snapshot = ChargerCheckReader::snapshotFrom(
            sixtyWattCharger(), c.partners, c.markers,
            [&] {
                // Counts the calls, because the question is passed as a function so that it is
                // asked only when the answer is needed.
                ++magSafeAsked;
                return c.magSafeActive;
            },
            96);
        EXPECT_EQ(snapshot.connector, c.connector) << c.name;
        EXPECT_EQ(snapshot.portNumber, c.portNumber) << c.name;
        EXPECT_EQ(snapshot.charger.vendorID, c.chargerVendor) << c.name;
        EXPECT_EQ(snapshot.cable, c.cable) << c.name;
        EXPECT_EQ(snapshot.macMaxWatts, 96) << c.name;
        EXPECT_EQ(snapshot.charger.options, sixtyWattCharger().options) << c.name;
        const bool partnerOnMagSafe =
            std::any_of(c.partners.begin(), c.partners.end(), [](const PortPartner& p) { return p.portType == 17; });
        // A MagSafe partner already settles the connector, so the ports are not asked about. In
        // every other row they are asked exactly once, also when a USB-C partner is present, since
        // an active MagSafe port outranks it.
        EXPECT_EQ(magSafeAsked, partnerOnMagSafe ? 0 : 1) << c.name;
    }
}

// The offers of 5 V and 20 V at 3 A would infer threeAmp next to a USB-C partner. Without one the
// connector is unknown, so that guess is dropped and only the 5 A result is kept. An empty menu
// also gives unknown here, not notLimiting.
TEST(ChargerCheckReaderConnection, WithoutAPartnerOnlyAFiveAmpOfferNamesTheCable)
{
    // Calls snapshotFrom with no partners, no markers and no active MagSafe port, which leaves the
    // offers as the only source for the cable.
    const auto cableFor = [](std::vector<PDOption> options, double menuMaxWatts) {
        ChargerCheckSnapshot::Charger charger;
        charger.negotiatedWatts = 60;
        charger.menuMaxWatts = menuMaxWatts;
        charger.options = std::move(options);
        return ChargerCheckReader::snapshotFrom(
                   charger, {}, {}, [] { return false; }, std::nullopt)
            .cable;
    };
    EXPECT_EQ(cableFor({{5, 3}, {20, 5}}, 100).kind, CableKind::of(Case::fiveAmp));
    EXPECT_EQ(cableFor({{5, 3}, {20, 3}}, 60).kind, CableKind::of(Case::unknown));
    EXPECT_EQ(cableFor({}, 0).kind, CableKind::of(Case::unknown));
}

// Puts the separate registry entries in place that read() has to join: adapter details, port
// partners and e-markers. GoogleTest makes a new fixture for each test, so each one starts with an
// empty registry.
class ChargerCheckReaderRead : public ::testing::Test {
protected:
    void addAdapter(Value::Dictionary details)
    {
        // Listed under both classes, so the same entry answers as the battery and as the first
        // power source.
        registry.add(QStringLiteral("AppleSmartBattery"), {{"AdapterDetails", std::move(details)}},
                     FakeRegistry::kRootId, {QStringLiteral("IOPMPowerSource")});
    }
    void addPartner(Value::Dictionary entry)
    {
        registry.add(QStringLiteral("IOPortTransportComponentCCUSBPDSOP"), entry);
    }
    // The port type is always 2, so the marker is matched with a partner made by portEntry(2,
    // port).
    void addEMarker(int port, const std::vector<std::uint32_t>& words)
    {
        registry.add(QStringLiteral("IOPortTransportComponentCCUSBPDSOPp"),
                     {{"AddressDescription", "SOP'"},
                      {"ParentPortType", 2},
                      {"ParentPortNumber", port},
                      {"Vendor ID", 0x2B1D},
                      {"Product ID", 0x0100},
                      {"Metadata", Value::dictionary({{"VDOs", vdoList(words)}})}});
    }

    FakeRegistry registry;
};

// The whole USB-C path: the details give the charger, the one "SOP" entry gives the port and
// vendor, and the marker on that port gives the cable.
TEST_F(ChargerCheckReaderRead, ReadsAUSBCChargerWithAMarkedCable)
{
    addAdapter({{"Watts", 94},
                {"Name", "USB-C 96W Power Adapter"},
                {"UsbHvcMenu", Value::array({offer(5, 3), offer(9, 3), offer(20, 4.7)})},
                {"UsbHvcHvcIndex", 2}});
    addPartner(portEntry(2, 1, 0x05AC, 0x7204));
    // A partner entry of the cable's address is not a second charger.
    addPartner({{"AddressDescription", "SOP'"}, {"ParentPortType", 2}, {"ParentPortNumber", 2}});
    addEMarker(1, cableWords(3, 2, 0, 2));

    const auto snapshot = ChargerCheckReader::read(registry, 140);
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->connector, Connector::usbC);
    // Had the entry with the cable's address counted as a partner, there would be two of them, and
    // the port would be empty and the cable unknown.
    EXPECT_EQ(snapshot->portNumber, 1);
    EXPECT_EQ(snapshot->charger.vendorID, 0x05AC);
    EXPECT_EQ(snapshot->charger.productID, 0x7204);
    EXPECT_EQ(snapshot->charger.nameplateWatts, 96);
    EXPECT_EQ(snapshot->charger.activeOptionIndex, 2);
    // These IDs are the cable's, taken from the e-marker; the charger's own come from the partner
    // entry and differ.
    EXPECT_EQ(snapshot->cable, (ChargerCheckSnapshot::Cable{CableKind::marked(5, 20, false, 2), 0x2B1D, 0x0100}));
    EXPECT_EQ(snapshot->macMaxWatts, 140);
}

// There is no partner entry, so the active port alone makes this MagSafe and nothing supplies a
// vendor. The 140 watts are enough for a charger without a menu, and a missing Mac wattage passes
// through as missing.
TEST_F(ChargerCheckReaderRead, ReadsMagSafeFromTheActivePort)
{
    addAdapter({{"Watts", 140}});
    registry.add(QStringLiteral("IOPort"), {{"PortType", 17}, {"ConnectionActive", true}});

    const auto snapshot = ChargerCheckReader::read(registry, std::nullopt);
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->connector, Connector::magSafe);
    EXPECT_EQ(snapshot->cable.kind, CableKind::of(Case::magSafe));
    EXPECT_FALSE(snapshot->charger.vendorID);
    EXPECT_FALSE(snapshot->macMaxWatts);
}

// With no battery entry the details come from the power source. They hold no "Watts", so the
// charger rests on its menu: 20 V × 5 A = 100 W, with 0 negotiated. The connector is unknown
// without a partner, yet the 5 A offer still names the cable.
TEST_F(ChargerCheckReaderRead, FallsBackToThePowerSourceDetails)
{
    registry.add(QStringLiteral("IOPMPowerSource"),
                 {{"AdapterDetails", Value::dictionary({{"UsbHvcMenu", Value::array({offer(5, 3), offer(20, 5)})}})}});

    const auto snapshot = ChargerCheckReader::read(registry, 96);
    ASSERT_TRUE(snapshot);
    EXPECT_DOUBLE_EQ(snapshot->charger.menuMaxWatts, 100);
    EXPECT_EQ(snapshot->charger.negotiatedWatts, 0);
    EXPECT_EQ(snapshot->connector, Connector::unknown);
    EXPECT_EQ(snapshot->cable.kind, CableKind::of(Case::fiveAmp));
}

TEST_F(ChargerCheckReaderRead, GivesNoSnapshotWithoutPowerEvenWithAPartner)
{
    EXPECT_FALSE(ChargerCheckReader::read(registry, 96)); // no adapter details at all

    // Details are present now, but with 0 watts and no menu. Neither the 96W in the name nor the
    // partner added next counts as power, so there is still no snapshot.
    addAdapter({{"Watts", 0}, {"Name", "USB-C 96W Power Adapter"}});
    addPartner(portEntry(2, 1, 0x05AC, 0x7204));
    EXPECT_FALSE(ChargerCheckReader::read(registry, 96));
}

} // namespace
