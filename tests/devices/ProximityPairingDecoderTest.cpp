/*
 * Checks the decoder that turns the bytes of a proximity pairing advertisement and a peripheral
 * name into a device with battery levels, or into a rejection reason. Tests start from one
 * ten-byte advertisement, change single bytes or the model id through chained setters, and compare
 * the outcome with a table. Byte 7 says which nibble of byte 8 is the left bud; byte 9 holds the
 * case level in its low nibble and the charging flags above it. The last tests go one layer out,
 * to a whole discovery and to bytes made by the simulator's encoder.
 */
#include "devices/ProximityPairingDecoder.h"

#include "sim/BluetoothModel.h"

#include "support/QtPrinters.h"

#include <QtCore/QTimeZone>

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <ostream>
#include <vector>

using namespace devices;

using namespace ProximityPairingDecoder;
using Slot = BluetoothBattery::Slot;

// Beside its type, where the printer's lookup finds it.
namespace devices {
// A percent without a value prints as none, so a slot with no reading cannot be mistaken for one
// at 0 in a failing comparison.
inline void PrintTo(const BluetoothBattery& battery, std::ostream* out)
{
    *out << '{' << BluetoothBattery::rawValue(battery.slot).toStdString() << ' '
         << (battery.percent ? std::to_string(*battery.percent) : std::string("none"))
         << (battery.isCharging ? " charging" : "") << (battery.isApproximate ? " approximate" : "") << '}';
}
} // namespace devices

namespace {

// Passed to the decoder as the current time, so lastSeen can be compared exactly, whatever the
// host's clock or zone.
const QDateTime kNow(QDate(2025, 3, 14), QTime(9, 26, 53), QTimeZone::utc());

// The worked example's advertisement: AirPods Pro, left 90 % charging, right 70 %, case 50 %.
struct Advert {
    // Offsets 0 and 1 are the company, 2 the message type, 5 and 6 the model. Status 0x2B contains
    // 0x20, so the high nibble of 0x97 is the left bud, 90 %, and the low one the right, 70 %.
    // 0x15 is the left charging flag 0x10 plus a case nibble of 5, 50 %.
    std::array<std::uint8_t, 10> bytes{0x4C, 0x00, 0x07, 0x19, 0x01, 0x0E, 0x20, 0x2B, 0x97, 0x15};

    // Writes the id high byte first: 0x0E20 becomes 0x0E at offset 5 and 0x20 at offset 6.
    Advert& model(std::uint16_t id)
    {
        bytes[5] = static_cast<std::uint8_t>(id >> 8);
        bytes[6] = static_cast<std::uint8_t>(id & 0xFF);
        return *this;
    }
    // Returns the object itself so calls can be chained on a temporary; the result has to be
    // copied or used within the same full expression. The offset is not checked and must be 0 to
    // 9.
    Advert& set(std::size_t offset, std::uint8_t value)
    {
        bytes[offset] = value;
        return *this;
    }
    // The length is passed because byte 1 is 0x00, where a null-terminated read would stop. The
    // constructor copies, so the bytes stay valid after a temporary Advert is gone.
    QByteArray data() const { return QByteArray(reinterpret_cast<const char*>(bytes.data()), bytes.size()); }
};

DecodeResult decode(const Advert& advert, std::optional<QString> name = QStringLiteral("AirPods Pro"))
{
    return decodeAdvert(advert.data(), name, kNow);
}

// Sets isApproximate, the last field, so a comparison with this value also requires the decoder to
// mark its readings as approximate.
BluetoothBattery batteryOf(Slot slot, int percent, bool charging = false)
{
    return BluetoothBattery{slot, percent, charging, true};
}

// A rejection gives an empty list instead of reading a value that is not there. The tables that
// use this expect at least one battery in each row, so a rejection still fails the comparison.
std::vector<BluetoothBattery> batteriesOf(const DecodeResult& result)
{
    return result.ok() ? result.value().batteries : std::vector<BluetoothBattery>{};
}

} // namespace

// Compares the device as a whole, so a field filled unexpectedly fails too. The name goes in with
// a trailing space, which must be gone from both the id and the name.
TEST(ProximityPairingDecoderTest, WorkedExampleGivesTheWholeDevice)
{
    QByteArray data = Advert().data();
    data.append("\x01\x02\x03\xFF", 4); // bytes from offset 10 on are not read
    const DecodeResult result = decodeAdvert(data, QStringLiteral("AirPods Pro "), kNow);

    ASSERT_TRUE(result.ok());
    BluetoothDevice expected;
    expected.id = QStringLiteral("ble:n:airpods pro:e20");
    expected.aliasIDs = {expected.id};
    expected.name = QStringLiteral("AirPods Pro");
    expected.kind = DeviceKind::airpodsPro;
    expected.batteries = {batteryOf(Slot::left, 90, true), batteryOf(Slot::right, 70),
                          batteryOf(Slot::caseCompartment, 50)};
    expected.isConnected = true;
    expected.isReadingLive = true;
    expected.lastSeen = kNow;
    expected.source = BluetoothDevice::Source::bleContinuity;
    EXPECT_EQ(result.value(), expected);
}

// The header is checked first, then the model, then the name and the levels, which share one
// reason. Rows with two defects pin the order: type 0x06 without a name gives wrongType, and model
// 0x0320 without levels or a name gives unknownModel.
TEST(ProximityPairingDecoderTest, RejectionsFollowTheCheckOrder)
{
    const QByteArray nineBytes = Advert().data().first(9);
    // Nine bytes are rejected although their header is right, since offset 9 is missing. The rows
    // with 0x7F and 0x70 in byte 9 set the three charging flags: a flag without a level does not
    // count as a battery.
    const struct {
        const char* label;
        QByteArray data;
        std::optional<QString> name;
        RejectionReason reason;
    } cases[] = {
        {"no manufacturer data", QByteArray(), QStringLiteral("AirPods"), RejectionReason::wrongType},
        {"nine bytes with a correct header", nineBytes, QStringLiteral("AirPods"), RejectionReason::wrongType},
        {"company low byte", Advert().set(0, 0x4D).data(), QStringLiteral("AirPods"), RejectionReason::wrongType},
        {"company high byte", Advert().set(1, 0x01).data(), QStringLiteral("AirPods"), RejectionReason::wrongType},
        {"message type 0x10", Advert().set(2, 0x10).data(), QStringLiteral("AirPods"), RejectionReason::wrongType},
        {"wrong type before a missing name", Advert().set(2, 0x06).data(), std::nullopt, RejectionReason::wrongType},
        {"model 0x0320", Advert().model(0x0320).data(), QStringLiteral("AirPods"), RejectionReason::unknownModel},
        {"model bytes reversed", Advert().model(0x200E).data(), QStringLiteral("AirPods"),
         RejectionReason::unknownModel},
        {"unknown model before no battery", Advert().model(0x0320).set(8, 0xFF).set(9, 0x0F).data(), std::nullopt,
         RejectionReason::unknownModel},
        {"all nibbles 15", Advert().set(8, 0xFF).set(9, 0x7F).data(), QStringLiteral("AirPods"),
         RejectionReason::noBattery},
        {"all nibbles 0", Advert().set(8, 0x00).set(9, 0x70).data(), QStringLiteral("AirPods"),
         RejectionReason::noBattery},
        {"all nibbles 14", Advert().set(8, 0xEE).set(9, 0x0E).data(), QStringLiteral("AirPods"),
         RejectionReason::noBattery},
        {"no battery on a single-battery kind", Advert().model(0x0A20).set(8, 0xF0).set(9, 0x0F).data(),
         QStringLiteral("AirPods Max"), RejectionReason::noBattery},
        {"no name", Advert().data(), std::nullopt, RejectionReason::noBattery},
        {"empty name", Advert().data(), QString(), RejectionReason::noBattery},
        {"name of spaces", Advert().data(), QStringLiteral("   "), RejectionReason::noBattery},
        {"name of tabs and spaces", Advert().data(), QStringLiteral("\t \t"), RejectionReason::noBattery},
        {"name of no-break spaces", Advert().data(), QStringLiteral(u"\u00A0\u2007"), RejectionReason::noBattery},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const DecodeResult result = decodeAdvert(c.data, c.name, kNow);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error(), c.reason);
    }
}

// Nibbles 1 to 10 give tens of percent, 11 to 13 are held at 100, and 0, 14 and 15 mean no
// reading, so the slot is left out instead of showing 0 %.
TEST(ProximityPairingDecoderTest, NibbleGivesTensOfPercentCappedAtFull)
{
    const std::optional<int> expected[16] = {std::nullopt, 10, 20,  30,  40,  50,  60,           70,
                                             80,           90, 100, 100, 100, 100, std::nullopt, std::nullopt};
    for (std::uint8_t nibble = 0; nibble < 16; ++nibble) {
        SCOPED_TRACE(testing::Message() << "nibble " << int(nibble));
        // Left in the high nibble, right in the low one (1) and the case (2) keep every advertisement accepted.
        const DecodeResult result = decode(Advert().set(8, static_cast<std::uint8_t>(nibble << 4 | 0x1)).set(9, 0x02));
        ASSERT_TRUE(result.ok());
        std::vector<BluetoothBattery> batteries{batteryOf(Slot::right, 10), batteryOf(Slot::caseCompartment, 20)};
        // Left goes in front because the batteries come as left, right, case and the vectors are
        // compared in order. Nibble 9 gives left 90, right 10, case 20; nibble 15 gives just the
        // last two.
        if (expected[nibble]) batteries.insert(batteries.begin(), batteryOf(Slot::left, *expected[nibble]));
        EXPECT_EQ(result.value().batteries, batteries);

        // The case nibble follows the same rule.
        const DecodeResult inCase = decode(Advert().set(8, 0x11).set(9, nibble));
        ASSERT_TRUE(inCase.ok());
        // The size proves that a case without a reading is dropped. It is checked before back(),
        // which would otherwise look at the right bud.
        ASSERT_EQ(inCase.value().batteries.size(), expected[nibble] ? 3u : 2u);
        if (expected[nibble]) {
            EXPECT_EQ(inCase.value().batteries.back(), batteryOf(Slot::caseCompartment, *expected[nibble]));
        }
    }
}

// With 0x20 set the high nibble of byte 8 is the left bud, with it clear the right one. The flags
// in byte 9 belong to fixed slots, so the left bud is charging at 90 % in the first row and still
// charging at 70 % in the second.
TEST(ProximityPairingDecoderTest, StatusBitSwapsTheBudsButNotTheirChargingFlags)
{
    // High nibble 9, low nibble 7; left and case charging.
    const Advert advert = Advert().set(8, 0x97).set(9, 0x55);
    const struct {
        const char* label;
        std::uint8_t status;
        std::vector<BluetoothBattery> batteries;
    } cases[] = {
        {"set: left is the high nibble",
         0x20,
         {batteryOf(Slot::left, 90, true), batteryOf(Slot::right, 70), batteryOf(Slot::caseCompartment, 50, true)}},
        {"clear: left is the low nibble",
         0x00,
         {batteryOf(Slot::left, 70, true), batteryOf(Slot::right, 90), batteryOf(Slot::caseCompartment, 50, true)}},
        {"other status bits are not read",
         0xDF,
         {batteryOf(Slot::left, 70, true), batteryOf(Slot::right, 90), batteryOf(Slot::caseCompartment, 50, true)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(batteriesOf(decode(Advert(advert).set(7, c.status))), c.batteries);
    }
}

// A slot without a level has no entry and its charging flag is lost with it: in the first row 0x74
// sets the three flags, but both bud nibbles are 15, so the case at 40 % stands alone. In the
// second, nibble 0 drops the left bud and 14 the case.
TEST(ProximityPairingDecoderTest, EarbudKindLeavesOutSlotsWithoutAReading)
{
    const struct {
        const char* label;
        std::uint8_t buds;
        std::uint8_t caseAndFlags;
        std::vector<BluetoothBattery> batteries;
    } cases[] = {
        {"only the case", 0xFF, 0x74, {batteryOf(Slot::caseCompartment, 40, true)}},
        {"only the right bud", 0x0A, 0x2E, {batteryOf(Slot::right, 100, true)}},
        {"buds without the case", 0x35, 0x10, {batteryOf(Slot::left, 30, true), batteryOf(Slot::right, 50)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(batteriesOf(decode(Advert().set(8, c.buds).set(9, c.caseAndFlags))), c.batteries);
    }
}

// The first level in the order left, right, case wins, not the highest: 0x26 gives 20 although the
// right nibble says 60. The three flags are joined, so 0x13 means charging through the left flag
// even though the left nibble, 15, has no level.
TEST(ProximityPairingDecoderTest, SingleBatteryTakesTheFirstReadingAndAnyChargingFlag)
{
    // AirPods Max; status bit set, so the high nibble is the left one.
    const struct {
        const char* label;
        std::uint8_t buds;
        std::uint8_t caseAndFlags;
        BluetoothBattery single;
    } cases[] = {
        {"left missing: the right's reading", 0xF6, 0x03, batteryOf(Slot::single, 60)},
        {"left charging flag", 0xF6, 0x13, batteryOf(Slot::single, 60, true)},
        {"right charging flag", 0xF6, 0x23, batteryOf(Slot::single, 60, true)},
        {"case charging flag", 0xF6, 0x43, batteryOf(Slot::single, 60, true)},
        {"bit 7 is not read", 0xF6, 0x83, batteryOf(Slot::single, 60)},
        {"left first", 0x26, 0x03, batteryOf(Slot::single, 20)},
        {"only the case", 0x0F, 0x04, batteryOf(Slot::single, 40)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const DecodeResult result = decode(Advert().model(0x0A20).set(8, c.buds).set(9, c.caseAndFlags));
        ASSERT_TRUE(result.ok());
        EXPECT_EQ(result.value().kind, DeviceKind::airpodsMax);
        EXPECT_EQ(result.value().batteries, std::vector<BluetoothBattery>{c.single});
    }
}

// Checked in both directions: each row must map to its kind, and a scan of the whole id range must
// find as many known ids as there are rows. As the rows are distinct, no other id can be known, so
// a model added to the decoder needs a row here.
TEST(ProximityPairingDecoderTest, ModelTableGivesEachKindAndItsBatteryLayout)
{
    const struct {
        std::uint16_t model;
        DeviceKind kind;
    } table[] = {
        {0x0220, DeviceKind::airpods},         {0x0520, DeviceKind::powerbeats},      {0x0620, DeviceKind::beats},
        {0x0920, DeviceKind::beatsSolo},       {0x0A20, DeviceKind::airpodsMax},      {0x0B20, DeviceKind::beats},
        {0x0C20, DeviceKind::beats},           {0x0D20, DeviceKind::beatsStudioBuds}, {0x0E20, DeviceKind::airpodsPro},
        {0x0F20, DeviceKind::airpodsGen2},     {0x1020, DeviceKind::beats},           {0x1120, DeviceKind::beats},
        {0x1320, DeviceKind::airpodsGen3},     {0x1420, DeviceKind::airpodsPro2},     {0x1720, DeviceKind::beatsFit},
        {0x1820, DeviceKind::beats},           {0x1920, DeviceKind::airpodsGen4},     {0x1B20, DeviceKind::airpodsGen4},
        {0x1D20, DeviceKind::beatsStudioBuds}, {0x1F20, DeviceKind::airpodsMax},      {0x2420, DeviceKind::airpodsPro2},
    };
    int known = 0;
    // The counter has to be wider than 16 bits: a 16-bit one would wrap from 0xFFFF to 0 and the
    // loop would not end.
    for (std::uint32_t model = 0; model <= 0xFFFF; ++model)
        if (kindForModel(static_cast<std::uint16_t>(model))) ++known;
    EXPECT_EQ(known, static_cast<int>(std::size(table))) << "no model id outside the table is known";

    for (const auto& row : table) {
        SCOPED_TRACE(testing::Message() << "model 0x" << std::hex << row.model);
        EXPECT_EQ(kindForModel(row.model), std::optional<DeviceKind>(row.kind));
        const DecodeResult result = decode(Advert().model(row.model));
        ASSERT_TRUE(result.ok());
        EXPECT_EQ(result.value().kind, row.kind);
        const std::vector<BluetoothBattery> expected =
            row.kind.isEarbud() ? std::vector{batteryOf(Slot::left, 90, true), batteryOf(Slot::right, 70),
                                              batteryOf(Slot::caseCompartment, 50)}
                                : std::vector{batteryOf(Slot::single, 90, true)};
        EXPECT_EQ(result.value().batteries, expected);
    }
}

// The id takes the trimmed name in lower case while the name keeps its spelling, so two spellings
// share one id. The model has no leading zeros: 0x0E20 ends the id as e20. Lower-casing reaches
// beyond ASCII, so Ä becomes ä.
TEST(ProximityPairingDecoderTest, IdIsTheTrimmedLowerCaseNameAndTheModelInHex)
{
    const struct {
        const char* label;
        std::uint16_t model;
        QString name;
        QString id;
        QString keptName;
    } cases[] = {
        {"trailing space", 0x0E20, QStringLiteral("AirPods Pro "), QStringLiteral("ble:n:airpods pro:e20"),
         QStringLiteral("AirPods Pro")},
        {"other case, tabs and spaces", 0x0E20, QStringLiteral(" \tairpods PRO\t "),
         QStringLiteral("ble:n:airpods pro:e20"), QStringLiteral("airpods PRO")},
        {"inner spaces kept", 0x0220, QStringLiteral("\tMy  AirPods "), QStringLiteral("ble:n:my  airpods:220"),
         QStringLiteral("My  AirPods")},
        {"four hex digits", 0x1420, QStringLiteral("Pro 2"), QStringLiteral("ble:n:pro 2:1420"),
         QStringLiteral("Pro 2")},
        {"line breaks are not trimmed", 0x0E20, QStringLiteral("AirPods\n"), QStringLiteral("ble:n:airpods\n:e20"),
         QStringLiteral("AirPods\n")},
        {"no-break space is trimmed", 0x0E20, QStringLiteral(u"\u00A0Ähre\u00A0"), QStringLiteral(u"ble:n:ähre:e20"),
         QStringLiteral(u"Ähre")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const DecodeResult result = decode(Advert().model(c.model), c.name);
        ASSERT_TRUE(result.ok());
        EXPECT_EQ(result.value().id, c.id);
        EXPECT_EQ(result.value().aliasIDs, QSet<QString>{c.id});
        EXPECT_EQ(result.value().name, c.keptName);
    }
}

// 0xFF in byte 7 keeps 0x20 set, and 0x95 differs from 0x15 in bit 7 alone, so the levels and
// flags stay those of the plain advertisement.
TEST(ProximityPairingDecoderTest, UnreadBytesAndBitsDoNotChangeTheDevice)
{
    const DecodeResult plain = decode(Advert());
    ASSERT_TRUE(plain.ok());
    // Bytes 3 and 4, the status bits but 0x20, bit 7 of byte 9 and anything after byte 9.
    QByteArray noisy = Advert().set(3, 0xFF).set(4, 0x00).set(7, 0xFF).set(9, 0x95).data();
    noisy.append(QByteArray(20, '\xAA'));
    const DecodeResult result = decodeAdvert(noisy, QStringLiteral("AirPods Pro"), kNow);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.value(), plain.value());
}

// Catches a result kept for one device being handed to another. Twelve names under two models make
// 24 identities, and the second round asks for each again after the others were heard.
TEST(ProximityPairingDecoderTest, InterleavedDevicesEachKeepTheirOwnIdentity)
{
    // More devices than the decoder remembers, heard in turns, twice over, under two models and two spellings.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 12; ++i) {
            for (const std::uint16_t model : {std::uint16_t(0x0E20), std::uint16_t(0x0220)}) {
                // Even numbers are spelled in capitals and odd ones in mixed case: the id must
                // come out in lower case while the name keeps its spelling.
                const QString name = (i % 2 ? QStringLiteral("Bud %1") : QStringLiteral("BUD %1")).arg(i);
                SCOPED_TRACE(name.toStdString());
                const DecodeResult result = decode(Advert().model(model), name + u' ');
                ASSERT_TRUE(result.ok());
                const QString id = QStringLiteral("ble:n:bud %1:%2").arg(i).arg(model, 0, 16);
                EXPECT_EQ(result.value().id, id);
                EXPECT_EQ(result.value().aliasIDs, QSet<QString>{id});
                EXPECT_EQ(result.value().name, name);
            }
        }
    }
}

// --- one discovery as a central delivers it ---------------------------------------------------------------------

TEST(ProximityPairingDecoderTest, DiscoveryTakesTheManufacturerDataAndThePeripheralName)
{
    // The value under the manufacturer-data key must be bytes: text or a number there is treated
    // like a missing entry and gives wrongType.
    const QString dataKey = QString::fromLatin1(platform::kAdvertisementManufacturerDataKey);
    const QString localNameKey = QString::fromLatin1(platform::kAdvertisementLocalNameKey);
    const struct {
        const char* label;
        platform::Value::Dictionary advertisement;
        std::optional<QString> name;
        std::optional<RejectionReason> reason; // none: accepted
    } cases[] = {
        {"data and a name", {{dataKey, Advert().data()}}, QStringLiteral("AirPods Pro"), std::nullopt},
        {"no manufacturer-data entry",
         {{localNameKey, QStringLiteral("AirPods Pro")}},
         QStringLiteral("AirPods Pro"),
         RejectionReason::wrongType},
        {"the entry as text",
         {{dataKey, QString::fromLatin1(Advert().data().toHex())}},
         QStringLiteral("AirPods Pro"),
         RejectionReason::wrongType},
        {"the entry as a number", {{dataKey, 76}}, QStringLiteral("AirPods Pro"), RejectionReason::wrongType},
        {"the advertised local name does not stand in for the peripheral's",
         {{dataKey, Advert().data()}, {localNameKey, QStringLiteral("AirPods Pro")}},
         std::nullopt,
         RejectionReason::noBattery},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        platform::BluetoothDiscovery discovery;
        // The accepted result is compared below with one decoded from the bare bytes, so neither
        // this random identifier nor the signal strength may show in the device.
        discovery.identifier = QUuid::createUuid();
        discovery.name = c.name;
        discovery.advertisementData = c.advertisement;
        discovery.rssi = -40;
        const DecodeResult result = decodeDiscovery(discovery, kNow);
        if (!c.reason) {
            ASSERT_TRUE(result.ok());
            EXPECT_EQ(result.value(), decode(Advert()).value());
        } else {
            ASSERT_FALSE(result.ok());
            EXPECT_EQ(result.error(), *c.reason);
        }
    }
}

// --- the simulated buds' encoder against this decoder -----------------------------------------------------------

TEST(ProximityPairingDecoderTest, TheSimulatedBudsAdvertiseWhatTheDecoderReads)
{
    // Every product the simulator can name decodes to that kind.
    for (const QString& name : sim::pairingModelNames()) {
        SCOPED_TRACE(name.toStdString());
        sim::PairingAdvert advert;
        advert.modelId = sim::pairingModelId(name).value();
        // One level is enough for the advertisement to be accepted; with none it would be
        // rejected, as the end of this test shows.
        advert.left = 40;
        const auto bytes = sim::encodePairing(advert);
        ASSERT_TRUE(bytes.ok());
        const DecodeResult result = decodeAdvert(bytes.value(), QStringLiteral("Buds"), kNow);
        ASSERT_TRUE(result.ok());
        EXPECT_EQ(result.value().kind, DeviceKind::fromRawValue(name));
    }

    const struct {
        const char* label;
        // Filled by position: model, the left, right and case levels, their charging flags in the
        // same order, and last whether the buds are swapped.
        sim::PairingAdvert advert;
        // In the rounding row 44 becomes 40 and 45 becomes 50, while the case at 4 becomes 0,
        // which the decoder reads as no level, so no case is expected.
        std::vector<BluetoothBattery> batteries;
    } cases[] = {
        {"buds and case, left charging",
         {0x1420, 100, 30, 80, true, false, false, false},
         {batteryOf(Slot::left, 100, true), batteryOf(Slot::right, 30), batteryOf(Slot::caseCompartment, 80)}},
        {"swapped: the flags stay with their slots",
         {0x1420, 20, 90, std::nullopt, false, true, false, true},
         {batteryOf(Slot::left, 20), batteryOf(Slot::right, 90, true)}},
        {"only the case",
         {0x0E20, std::nullopt, std::nullopt, 60, false, false, true, false},
         {batteryOf(Slot::caseCompartment, 60, true)}},
        {"levels round to the nearest ten",
         {0x0E20, 44, 45, 4, false, false, false, false},
         {batteryOf(Slot::left, 40), batteryOf(Slot::right, 50)}},
        {"a single-battery kind",
         {0x0A20, std::nullopt, 60, 30, false, false, true, false},
         {batteryOf(Slot::single, 60, true)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto bytes = sim::encodePairing(c.advert);
        ASSERT_TRUE(bytes.ok());
        // Longer than the ten bytes the decoder reads, so these rows also run with a tail that has
        // to be ignored.
        EXPECT_EQ(bytes.value().size(), 29);
        EXPECT_EQ(batteriesOf(decodeAdvert(bytes.value(), QStringLiteral("Buds"), kNow)), c.batteries);
    }

    sim::PairingAdvert none;
    none.modelId = 0x1420;
    const auto bytes = sim::encodePairing(none);
    ASSERT_TRUE(bytes.ok());
    const DecodeResult silent = decodeAdvert(bytes.value(), QStringLiteral("Buds"), kNow);
    ASSERT_FALSE(silent.ok());
    EXPECT_EQ(silent.error(), RejectionReason::noBattery);
}
