/*
 * Checks two helpers of the device service: one reduces a list to a single reading per id, the
 * other tells a hardware address used as a name from a real name.
 */
#include "devices/BluetoothDeviceService.h"
#include "fakes/RecordingDeviceService.h"

#include <gtest/gtest.h>

#include <vector>

using namespace devices;

namespace {

using Slot = BluetoothBattery::Slot;

BluetoothDevice device(const char* id, const char* name, int batteries)
{
    BluetoothDevice d;
    d.id = QString::fromUtf8(id);
    d.aliasIDs = {d.id};
    d.name = QString::fromUtf8(name);
    // The first battery takes the left slot and the second the right, so the count sets how
    // complete a reading is.
    for (int i = 0; i < batteries; ++i)
        d.batteries.push_back({i == 0 ? Slot::left : Slot::right, 50, false, false});
    return d;
}

TEST(DeviceHandOver, OneDevicePerIdKeepsMoreBatteriesThenTheLaterAndLogsTheRepeatedIdsOnce)
{
    RecordingDeviceService service;
    // For kvc:a the counts run 2, 1, 2: the second reading loses, and the third ties with the
    // first and replaces it. The id repeats twice but is logged once.
    const auto collapsed =
        service.collapseDuplicateIDs({device("kvc:a", "first", 2), device("kvc:b", "b", 1), device("kvc:a", "fewer", 1),
                                      device("kvc:b", "tie", 1), device("kvc:a", "again", 2)},
                                     QStringLiteral("KVC"));
    ASSERT_EQ(collapsed.size(), 2u);
    EXPECT_EQ(collapsed.at(QStringLiteral("kvc:a")).name, QStringLiteral("again")) << "a tie goes to the later one";
    EXPECT_EQ(collapsed.at(QStringLiteral("kvc:b")).name, QStringLiteral("tie"));
    EXPECT_EQ(service.lines, QStringList{QStringLiteral("KVC: collapsed duplicate device IDs [kvc:a, kvc:b]")});
}

TEST(DeviceHandOver, AListWithoutRepeatsLogsNothing)
{
    RecordingDeviceService service;
    EXPECT_TRUE(service.collapseDuplicateIDs({}, QStringLiteral("BLE")).empty());
    // A device without batteries is kept; this step removes repeated ids and nothing else.
    EXPECT_EQ(service.collapseDuplicateIDs({device("hid:1", "x", 1), device("hid:2", "y", 0)}, QStringLiteral("IOReg"))
                  .size(),
              2u);
    EXPECT_TRUE(service.lines.isEmpty());
}

TEST(DeviceHandOver, AnAddressLikeNameHasTwelveHexDigitsAndOnlySeparatorsBesides)
{
    // Colons and hyphens may stand anywhere and repeat, but a space is no separator, and 10 or 14
    // digits fail.
    const struct {
        const char* name;
        bool addressLike;
    } cases[] = {
        {"a4-83-e7-12-34-56", true},
        {"A4:83:E7:12:34:56", true},
        {"a483e7123456", true},
        {"a4-83-e7-12-34", false},
        {"a4-83-e7-12-34-56-78", false},
        {"a4 83 e7 12 34 56", false},
        {"AirPods Pro", false},
        {"", false},
        {"::--", false},
        {"g4-83-e7-12-34-56", false},
        {"a4--83::e7123456", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BluetoothDeviceService::looksLikeBluetoothAddress(QString::fromUtf8(c.name)), c.addressLike)
            << c.name;
}

} // namespace
