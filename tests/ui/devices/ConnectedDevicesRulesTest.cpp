/*
 * Tests the rules behind the connected devices section as plain functions, with no widgets,
 * service or clock. They cover how devices split into a live and a last seen list, which parts of
 * the card appear for each mix of settings, and which texts the permission nudge carries. The
 * tables name each case, and the name shows up in the trace when a check fails.
 */
#include "ui/devices/ConnectedDevicesRules.h"

#include "DeviceRowFixtures.h"

#include <gtest/gtest.h>

using namespace devices;
using namespace devicesui;

namespace {

using namespace devicerow;
using Auth = BluetoothAuthorization;

QStringList ids(const std::vector<BluetoothDevice>& devices)
{
    QStringList out;
    for (const BluetoothDevice& d : devices)
        out << d.id;
    return out;
}

TEST(ConnectedDevicesRules, LiveDevicesKeepTheServiceOrderAndTheRestGoMostRecentFirst)
{
    // The stale ages are 7200, 60, 30 and 60 seconds, so the expected order is 30, 60, 60, 7200,
    // with the two ties kept in input order. The device in range is connected, yet it lands in the
    // stale list because it has no live reading.
    const std::vector<BluetoothDevice> visible{
        stale(single(QStringLiteral("old"), 50), 7200),
        single(QStringLiteral("live b"), 20),
        stale(single(QStringLiteral("tie 1"), 50), 60),
        stale(single(QStringLiteral("in range, no reading"), 50), 30, true),
        single(QStringLiteral("live a"), 80),
        stale(single(QStringLiteral("tie 2"), 50), 60),
    };
    const ConnectedDevicesLists lists = splitConnectedDevices(visible);
    EXPECT_EQ(ids(lists.live), QStringList({QStringLiteral("live b"), QStringLiteral("live a")}));
    EXPECT_EQ(ids(lists.stale), QStringList({QStringLiteral("in range, no reading"), QStringLiteral("tie 1"),
                                             QStringLiteral("tie 2"), QStringLiteral("old")}));
}

TEST(ConnectedDevicesRules, ContentFollowsMonitoringDevicesAndPermission)
{
    struct Case {
        const char* name;
        bool expanded, monitoring, devices;
        Auth auth;
        ConnectedDevicesContent content; // drawsCard, shown, permissionNeeded, showsList, dividerAboveNudge, refresh
    };
    // Permission matters only while monitoring is on: the second case is denied, yet needs no
    // nudge. showsList is also true when the nudge stands alone, so the empty state is left for a
    // card with neither rows nor nudge. Collapsing clears just shown and refresh; the other flags
    // are worked out as if the card were open.
    const Case cases[] = {
        {"off, nothing visible: nothing drawn",
         true,
         false,
         false,
         Auth::allowedAlways,
         {false, false, false, false, false, false}},
        {"off with devices: the list, no nudge, no refresh",
         true,
         false,
         true,
         Auth::denied,
         {true, true, false, true, false, false}},
        {"on, allowed, none: the empty state",
         true,
         true,
         false,
         Auth::allowedAlways,
         {true, true, false, false, false, true}},
        {"on, not determined, none: only the nudge",
         true,
         true,
         false,
         Auth::notDetermined,
         {true, true, true, true, false, true}},
        {"on, denied, devices: rows, a divider, the nudge",
         true,
         true,
         true,
         Auth::denied,
         {true, true, true, true, true, true}},
        {"collapsed: card without body or refresh",
         false,
         true,
         true,
         Auth::restricted,
         {true, false, true, true, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(connectedDevicesContent(c.expanded, c.monitoring, c.devices, c.auth), c.content);
    }
}

TEST(ConnectedDevicesRules, NudgeSendsDeniedUsersToSystemSettings)
{
    struct Case {
        Auth auth;
        const char* title;
        const char* button;
        bool gear;
    };
    // Denied and restricted share their texts and the gear; only an undetermined permission offers
    // to enable Bluetooth.
    const Case cases[] = {
        {Auth::denied, "Bluetooth permission needed", "Open System Settings", true},
        {Auth::restricted, "Bluetooth permission needed", "Open System Settings", true},
        {Auth::notDetermined, "See all your connected devices", "Enable Bluetooth", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const PermissionNudgeTexts texts = permissionNudgeTexts(c.auth);
        EXPECT_EQ(texts.title, QString::fromUtf8(c.title));
        EXPECT_EQ(texts.button, QString::fromUtf8(c.button));
        EXPECT_EQ(texts.showsGear, c.gear);
        EXPECT_FALSE(texts.subtitle.isEmpty());
    }
    // The loop only checks that a subtitle exists, so this makes sure the two kinds of nudge don't
    // share one.
    EXPECT_NE(permissionNudgeTexts(Auth::denied).subtitle, permissionNudgeTexts(Auth::notDetermined).subtitle);
}

} // namespace
