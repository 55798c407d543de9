/*
 * Exercises the snapshot's value types in memory, with no file or codec involved. Tables of cases
 * cover compartment detection and the shortening of device names. The Mac tests start from the one
 * battery built by mac(), change the fields that matter, and look at the device that asDevice()
 * derives from it. The last test builds the sample from a given time and checks that its parts
 * agree with each other.
 */
#include "widgets/model/WidgetSnapshot.h"

#include <QtCore/QTimeZone>

#include <gtest/gtest.h>

using namespace widgetmodel;

namespace {

using Slot = WidgetBatterySlot::Slot;

QDateTime at(const char* iso)
{
    // Text that does not parse gives an invalid QDateTime instead of an error, so a typing mistake
    // in a test date shows only in the comparison.
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs);
}

TEST(WidgetDeviceTest, HasCompartmentsCountsOnlySlotsOtherThanSingle)
{
    struct Case {
        const char* name;
        std::vector<Slot> slots;
        bool expected;
    };
    // It takes two slots other than single. "single and left" has two entries, but only left
    // counts, so the answer is false; a case alone falls short in the same way.
    const Case cases[] = {
        {"left and right", {Slot::left, Slot::right}, true},
        {"case alone", {Slot::caseCompartment}, false},
        {"single and left", {Slot::single, Slot::left}, false},
        {"left, right and case", {Slot::left, Slot::right, Slot::caseCompartment}, true},
        {"two singles", {Slot::single, Slot::single}, false},
        {"no batteries", {}, false},
    };
    for (const Case& c : cases) {
        // A fresh device for each case keeps batteries from piling up between cases.
        WidgetDevice device;
        for (const Slot slot : c.slots)
            device.batteries.push_back({slot, 50, false, false});
        EXPECT_EQ(device.hasCompartments(), c.expected) << c.name;
    }
}

WidgetMacBattery mac()
{
    WidgetMacBattery m;
    m.name = QStringLiteral("Robin's MacBook Air");
    m.symbolName = QStringLiteral("laptopcomputer");
    m.hasBattery = true;
    m.percent = 80;
    return m;
}

TEST(WidgetMacBatteryTest, AsDeviceIsThisMacThatNeverAges)
{
    const WidgetDevice device = mac().asDevice();
    EXPECT_EQ(device.key, QStringLiteral("mac:this"));
    EXPECT_EQ(device.aliasIDs, QStringList{QStringLiteral("mac:this")});
    EXPECT_EQ(device.name, QStringLiteral("Robin's MacBook Air"));
    EXPECT_EQ(device.kindRaw, QStringLiteral("mac"));
    EXPECT_EQ(device.symbolName, QStringLiteral("laptopcomputer"));
    EXPECT_EQ(device.percent, 80);
    EXPECT_TRUE(device.isConnected);
    EXPECT_TRUE(device.isThisMac);
    EXPECT_FALSE(device.isApproximate);
    EXPECT_TRUE(device.batteries.empty());
    // Being last seen after the year 9999 keeps the Mac newer than any present time it is compared
    // with, so it cannot look stale by age.
    EXPECT_GT(device.lastSeen, at("9999-12-31T23:59:59Z"));
}

TEST(WidgetMacBatteryTest, AsDeviceWithoutABatteryHasNoLevel)
{
    WidgetMacBattery m = mac();
    // The percent is still 80 here, so the absent level has to come from hasBattery alone.
    m.hasBattery = false;
    EXPECT_EQ(m.asDevice().percent, std::nullopt);
}

// Intended: a Mac on its adapter shows as charging in the device lists even while held at its limit.
TEST(WidgetMacBatteryTest, PluggedInMacHeldAtItsLimitCountsAsCharging)
{
    WidgetMacBattery m = mac();
    m.isPluggedIn = true;
    // The battery itself takes no charge, so the true result below rests on being plugged in.
    m.isChargingBattery = false;
    m.isHeldByAmbrel = true;
    const WidgetDevice device = m.asDevice();
    EXPECT_TRUE(device.isCharging);
    EXPECT_TRUE(device.isPluggedIn);
}

TEST(WidgetMacBatteryTest, MacThatAmbrelDischargesIsNotChargingThoughPluggedIn)
{
    WidgetMacBattery m = mac();
    m.isPluggedIn = true;
    // Discharging overrides the adapter for isCharging but leaves isPluggedIn as it was.
    m.isDischargingByAmbrel = true;
    const WidgetDevice device = m.asDevice();
    EXPECT_FALSE(device.isCharging);
    EXPECT_TRUE(device.isPluggedIn);

    // With both flags off the answer is still false: the end of discharging does not count as
    // charging without an adapter.
    m.isPluggedIn = false;
    m.isDischargingByAmbrel = false;
    EXPECT_FALSE(m.asDevice().isCharging);
}

TEST(ShortDeviceNameTest, DropsOneOwnerPrefix)
{
    struct Case {
        const char* name;
        const char* expected;
    };
    // The owner must be one word ending in 's or a bare apostrophe, straight or curly, with a
    // small s. At least three characters must remain: "Robin's TV" would leave two and stays
    // whole, and so do the two emoji, although they take four UTF-16 units. Only one prefix goes,
    // so "Robin's Kid's iPad" keeps "Kid's". Outer white space is trimmed even when there is no
    // prefix.
    const Case cases[] = {
        {"Robin's AirPods Pro", "AirPods Pro"},
        {"Robin\u2019s Magic Mouse", "Magic Mouse"},
        {"Jules' iPhone", "iPhone"},
        {"Jules\u2019 iPad", "iPad"},
        {"  Magic Keyboard \n", "Magic Keyboard"},
        {"Robin and Sam's iPad", "Robin and Sam's iPad"},
        {"Robin's TV", "Robin's TV"},
        {"Robin's   Mouse", "Mouse"},
        {"Robin's Kid's iPad", "Kid's iPad"},
        {"Jules' Mac's Mouse", "Mac's Mouse"},
        {"ROBIN'S MOUSE", "ROBIN'S MOUSE"},
        {"'s Mouse", "Mouse"},
        // Three user-perceived characters, though more code units.
        {"Robin's e\u0301e\u0301e\u0301", "e\u0301e\u0301e\u0301"},
        {"Robin's \U0001F3A7\U0001F3A7", "Robin's \U0001F3A7\U0001F3A7"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shortDeviceName(QString::fromUtf8(c.name)), QString::fromUtf8(c.expected)) << c.name;
}

TEST(WidgetSnapshotSampleTest, EveryDateIsNowAndTheListsFitTogether)
{
    // The 250 milliseconds show that the sample keeps the given time unrounded.
    const QDateTime now = at("2026-03-14T09:26:53.250Z");
    const WidgetSnapshot sample = WidgetSnapshot::sample(now);
    EXPECT_EQ(sample.generatedAt, now);
    ASSERT_EQ(sample.devices.size(), 6u);
    for (const WidgetDevice& device : sample.devices) {
        EXPECT_EQ(device.lastSeen, now) << device.key.toStdString();
        EXPECT_EQ(device.aliasIDs, QStringList{device.key});
        EXPECT_TRUE(device.isConnected);
        // Among the sample devices only the earbuds carry separate compartments; for the others
        // the comparison expects false.
        EXPECT_EQ(device.hasCompartments(), device.key == QStringLiteral("sample:airpodspro"));
    }
    ASSERT_TRUE(sample.mac);
    EXPECT_EQ(shortDeviceName(sample.mac->name), QStringLiteral("MacBook Pro"));
    EXPECT_EQ(sample.mac->asDevice().percent, 74);
    EXPECT_TRUE(sample.mac->asDevice().isCharging);
    EXPECT_EQ(sample.pinnedKeys, (QStringList{QStringLiteral("sample:airpodspro"), QStringLiteral("sample:mouse")}));
    // Two calls with the same time must give equal values, so nothing in the sample may come from
    // the clock or from chance. One second's difference is enough to make them unequal.
    EXPECT_EQ(sample, WidgetSnapshot::sample(now));
    EXPECT_NE(sample, WidgetSnapshot::sample(now.addSecs(1)));
}

} // namespace
