/*
 * Runs the helpers for GATT values through raw bytes and expected results: battery level, charge
 * state, information strings, the phone and tablet name check, and log lines. Input that cannot be
 * used comes back as an empty outcome, as no value or as an empty string, depending on the helper.
 */
#include "devices/GATTValues.h"

#include <gtest/gtest.h>

#include <optional>

using namespace devices;

namespace {

using gatt::BatteryLevel;
using Outcome = gatt::BatteryLevel::Outcome;

// Takes ints so that values such as 0xff need no cast in the tables. Zero bytes are kept, where a
// QByteArray made from a plain string literal would end at the first one.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray data;
    for (const int value : values)
        data.append(static_cast<char>(value));
    return data;
}

TEST(GATTValues, BatteryLevelIsTheFirstByteUnsignedAndPassedOnAbove100)
{
    const struct {
        QByteArray value;
        BatteryLevel expected;
        std::optional<int> percent;
    } cases[] = {
        {bytes({}), {Outcome::empty, 0}, std::nullopt},
        {bytes({0x00}), {Outcome::reading, 0}, 0},
        {bytes({0x64}), {Outcome::reading, 100}, 100},
        {bytes({0x2a, 0xff, 0x07}), {Outcome::reading, 42}, 42}, // further bytes ignored
        {bytes({0x65}), {Outcome::reading, 101}, 101},
        {bytes({0xff}), {Outcome::reading, 255}, 255}, // read unsigned, never -1
    };
    for (const auto& c : cases) {
        const BatteryLevel level = gatt::parseBatteryLevel(c.value);
        EXPECT_EQ(level, c.expected) << c.value.toHex().constData();
        // An empty value and a reading of zero both carry the number 0; the outcome keeps them
        // apart, so percent() gives no value for the first and 0 for the second.
        EXPECT_EQ(level.percent(), c.percent) << c.value.toHex().constData();
    }
}

TEST(GATTValues, BatteryLevelStatusReadsOnlyTheChargeStateOfByteOne)
{
    // The state is bits 5 and 6 of the byte at index 1, and only 0x20 under the mask 0x60 means
    // charging: 0xbf & 0x60 = 0x20 is charging, 0x40 and 0x60 are not.
    const struct {
        QByteArray value;
        std::optional<bool> charging;
    } cases[] = {
        {bytes({0x00, 0x20, 0x00}), true},
        {bytes({0xff, 0xbf, 0xff, 0x12}), true}, // other bits and optional fields do not matter
        {bytes({0x00, 0x00, 0x00}), false},      // no information
        {bytes({0x00, 0x40, 0x00}), false},      // discharging, active
        {bytes({0x00, 0x60, 0x00}), false},      // discharging, inactive
        {bytes({0x00, 0x00, 0x20}), false},      // the high byte is not the charge state
        {bytes({0x00, 0x20}), std::nullopt},     // shorter than 3 bytes
        {bytes({}), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gatt::batteryLevelStatusCharging(c.value), c.charging) << c.value.toHex().constData();
}

TEST(GATTValues, InformationStringsAreStrictUtf8UntrimmedAndCapped)
{
    const QString sixtyFour(64, QLatin1Char('x'));
    // Invalid UTF-8 rejects the whole string instead of replacing a character. The cap counts
    // UTF-16 units: 63 letters plus an emoji of two units make 65, so the emoji goes as a whole.
    // The literal after \xff is split because the hex escape would otherwise take in the letters c
    // and d.
    const struct {
        QByteArray value;
        QString expected;
    } cases[] = {
        {QByteArray("Logitech"), QStringLiteral("Logitech")},
        {QByteArray("  M650 L\t"), QStringLiteral("  M650 L\t")},
        {QByteArray("Caf\xc3\xa9"), QStringLiteral("Café")},
        {QByteArray("ab\xff"
                    "cd"),
         QString()},                             // invalid byte
        {QByteArray("Caf\xc3"), QString()},      // sequence cut off at the end
        {QByteArray("\xed\xa0\x80"), QString()}, // an encoded surrogate is no UTF-8
        {QByteArray(), QString()},
        {QByteArray(64, 'x') + "yz", sixtyFour},
        // 63 letters then an emoji (a surrogate pair): the pair is not split, so 63 units stay.
        {QByteArray(63, 'x') + "\xf0\x9f\x94\x8b", QString(63, QLatin1Char('x'))},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gatt::decodeInformationString(c.value), c.expected) << c.value.toHex().constData();
}

TEST(GATTValues, PhoneOrTabletNamesBySubstring)
{
    // The match ignores case and may lie at either end of the name; a missing name is no phone.
    EXPECT_TRUE(gatt::isPhoneOrTabletName(QStringLiteral("Office iPhone")));
    EXPECT_TRUE(gatt::isPhoneOrTabletName(QStringLiteral("IPAD mini")));
    EXPECT_FALSE(gatt::isPhoneOrTabletName(QStringLiteral("Desk Speaker")));
    EXPECT_FALSE(gatt::isPhoneOrTabletName(std::nullopt));
}

TEST(GATTValues, LogLinesOfTheReading)
{
    using gatt::NoBatteryServiceOutcome;
    const QString name = QStringLiteral("Office iPhone");
    EXPECT_EQ(gatt::noBatteryServiceLine(name, NoBatteryServiceOutcome::cooldownFirstRead),
              QStringLiteral("GATTBatterySource: 'Office iPhone' has no Battery Service — cooldown 60s (phone locked "
                             "or Bluetooth off in Control Center, first read)"));
    EXPECT_EQ(gatt::noBatteryServiceLine(name, NoBatteryServiceOutcome::cooldown),
              QStringLiteral("GATTBatterySource: 'Office iPhone' has no Battery Service — cooldown 60s (phone locked "
                             "or Bluetooth off in Control Center)"));
    EXPECT_EQ(gatt::noBatteryServiceLine(std::nullopt, NoBatteryServiceOutcome::skipping),
              QStringLiteral("GATTBatterySource: '?' has no Battery Service — skipping"));
    EXPECT_EQ(gatt::subscribedLine(QStringLiteral("BT Keyboard")),
              QStringLiteral("GATTBatterySource: Subscribed to battery notifications for 'BT Keyboard'"));
    EXPECT_EQ(gatt::batteryLine(QStringLiteral("BT Keyboard"), 100),
              QStringLiteral("GATTBatterySource: 'BT Keyboard' battery = 100%"));
    // Levels above 100 are logged as they came, in line with parseBatteryLevel.
    EXPECT_EQ(gatt::batteryLine(QStringLiteral("BT Keyboard"), 255),
              QStringLiteral("GATTBatterySource: 'BT Keyboard' battery = 255%"));
    // A device chooses its name and model: neither may start a log line of its own.
    EXPECT_EQ(gatt::modelLine(QStringLiteral("Evil\nGATTBatterySource: x"), QStringLiteral("M1\r\n"),
                              QStringLiteral("mouse")),
              QStringLiteral("GATTBatterySource: 'Evil\\nGATTBatterySource: x' model = 'M1\\r\\n' → mouse"));
}

} // namespace
