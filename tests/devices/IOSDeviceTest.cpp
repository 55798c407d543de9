/*
 * Pins down the small value types behind an iOS device: the pairing state made from a lockdown
 * code, the name shown for a product type, the raw text of a connection, and equality of batteries
 * and devices. The mappings run as tables, with the input streamed into the failure message so
 * that a failing row can be told from its neighbours. The tests share no state and need no order.
 */
#include "devices/mobile/IOSDevice.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <climits>

using namespace devices;

using Kind = IOSPairingState::Kind;

TEST(IOSPairingState, LockdownCodes)
{
    struct Case {
        std::int32_t code;
        IOSPairingState expected;
        const char* text;
    };
    // The codes for notPaired do not form a range: -29 and -31 belong to it while -30 between them
    // stays a failure. An unmapped code is kept and printed with its sign, so -5 gives "lockdown
    // error -5". INT32_MIN has no positive counterpart in 32 bits, so a text built by negating the
    // code would overflow on it.
    const Case cases[] = {
        {0, Kind::ready, "ready"},
        {1, Kind::unreachable, "unreachable"},
        {-17, Kind::awaitingPasscode, "awaiting passcode"},
        {-18, Kind::denied, "pairing denied"},
        {-19, Kind::awaitingTrust, "awaiting Trust tap"},
        {-20, Kind::notPaired, "not paired"},
        {-21, Kind::notPaired, "not paired"},
        {-29, Kind::notPaired, "not paired"},
        {-31, Kind::notPaired, "not paired"},
        {-5, IOSPairingState::failed(-5), "lockdown error -5"},
        {-30, IOSPairingState::failed(-30), "lockdown error -30"},
        {2, IOSPairingState::failed(2), "lockdown error 2"},
        {-40, IOSPairingState::failed(-40), "lockdown error -40"},
        {INT32_MIN, IOSPairingState::failed(INT32_MIN), "lockdown error -2147483648"},
    };
    for (const Case& c : cases) {
        const IOSPairingState state = IOSPairingState::fromLockdownCode(c.code);
        EXPECT_EQ(state, c.expected) << c.code;
        EXPECT_EQ(state.text(), QString::fromLatin1(c.text)) << c.code;
    }
}

TEST(IOSPairingState, EqualityGoesByCaseAndFailedCode)
{
    EXPECT_EQ(IOSPairingState(Kind::ready), IOSPairingState(Kind::ready));
    // A failure with code 0 is still a failure, although fromLockdownCode(0) gives ready.
    EXPECT_NE(IOSPairingState::failed(0), IOSPairingState::failed(1));
    EXPECT_EQ(IOSPairingState::failed(-17), IOSPairingState::failed(-17));
    // failed() does no mapping: -17 becomes awaitingPasscode only through fromLockdownCode.
    EXPECT_NE(IOSPairingState::failed(-17), IOSPairingState(Kind::awaitingPasscode));
    // Only failed carries a code: a stray one on another case changes neither equality nor text.
    EXPECT_EQ(IOSPairingState(Kind::ready, 5), IOSPairingState(Kind::ready));
    EXPECT_EQ(IOSPairingState(Kind::denied, 5).code(), 0);
    EXPECT_EQ(IOSPairingState(Kind::denied, 5).text(), QStringLiteral("pairing denied"));
}

TEST(IOSDevice, MarketingNames)
{
    struct Case {
        const char* productType;
        const char* expected;
    };
    // Two product types may share a name, as iPhone11,4 and iPhone11,6 do, so a name cannot be
    // turned back into its type.
    const Case cases[] = {
        {"iPhone18,1", "iPhone 17 Pro"},
        {"iPhone17,1", "iPhone 16 Pro"},
        {"iPhone14,6", "iPhone SE (3rd gen)"},
        {"iPhone11,4", "iPhone XS Max"},
        {"iPhone11,6", "iPhone XS Max"},
        {"iPhone10,6", "iPhone X"},
        {"iPad16,6", "iPad Pro 13\" (M4)"},
        {"iPad13,1", "iPad Air (4th gen)"},
        {"iPad13,10", "iPad Pro 12.9\" (M1)"},
        {"iPad13,19", "iPad (10th gen)"},
        {"iPad8,1", "iPad Pro 11\" (1st gen)"},
        {"iPad8,12", "iPad Pro 12.9\" (4th gen)"},
        {"iPad7,3", "iPad Pro 10.5\""},
        {"iPad5,2", "iPad mini 4"},
        // The match is exact: anything else comes back as it was.
        {"iPhone99,1", "iPhone99,1"},
        {"iphone17,1", "iphone17,1"},
        {" iPhone17,1", " iPhone17,1"},
        {"iPhone17,1 ", "iPhone17,1 "},
        {"iPhone17", "iPhone17"},
        {"Unknown", "Unknown"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(marketingNameForProductType(QString::fromLatin1(c.productType)), QString::fromLatin1(c.expected))
            << c.productType;
}

TEST(IOSDevice, ConnectionRawValues)
{
    EXPECT_EQ(IOSDevice::rawValue(IOSDevice::Connection::usb), QStringLiteral("USB"));
    EXPECT_EQ(IOSDevice::rawValue(IOSDevice::Connection::wifi), QStringLiteral("Wi-Fi"));
    EXPECT_EQ(IOSDevice::connectionFromRawValue(QStringLiteral("USB")), IOSDevice::Connection::usb);
    EXPECT_EQ(IOSDevice::connectionFromRawValue(QStringLiteral("Wi-Fi")), IOSDevice::Connection::wifi);
    // Unknown text gives nullopt instead of falling back to one of the connections; letter case,
    // the hyphen and a trailing space all count.
    for (const char* raw : {"usb", "WiFi", "wifi", "Wi-Fi ", ""})
        EXPECT_EQ(IOSDevice::connectionFromRawValue(QString::fromLatin1(raw)), std::nullopt) << raw;
}

TEST(IOSDevice, EqualityCoversTheBatteryAndItsDump)
{
    IOSBattery battery;
    battery.designCapacity = 3000;
    battery.rawDump = QStringLiteral("DesignCapacity = 3000");
    IOSBattery otherDump = battery;
    // Every figure stays equal here, so the dump alone has to make the two batteries differ.
    otherDump.rawDump = QString();
    EXPECT_NE(battery, otherDump);

    IOSDevice device;
    device.udid = QStringLiteral("00008110-000A1B2C3D4E5F60");
    IOSDevice withBattery = device;
    withBattery.battery = battery;
    EXPECT_NE(device, withBattery);
    IOSDevice otherPairing = device;
    // Also shows that a device starts with some pairing state other than failed(0).
    otherPairing.pairing = IOSPairingState::failed(0);
    EXPECT_NE(device, otherPairing);
}
