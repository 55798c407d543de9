/*
 * Feeds gatt::publishDevices made-up sessions, a reading cache and a clock time, then checks the
 * rows and dropped links that come back. The fixture carries the links and the cache from one
 * publish to the next, so a test reads as a timeline: a live session marks its link up, and later
 * publishes without it see the link and its cached reading grow old. The order of publishes
 * matters, as each starts from the state the one before left behind.
 */
#include "devices/GATTPublication.h"

#include <gtest/gtest.h>

#include <vector>

using namespace devices;

namespace {

using gatt::LiveSession;
using gatt::Publication;
using gatt::PublicationInput;

const QUuid kKeyboard = QUuid::fromString(QStringLiteral("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0"));
const QUuid kMouse = QUuid::fromString(QStringLiteral("11111111-2222-3333-4444-555555555555"));
const QDateTime kStart = QDateTime::fromSecsSinceEpoch(1'750'000'000, Qt::UTC);

// One source's memory between publications, with the cache the caller would keep rewriting.
class GATTPublicationTest : public testing::Test {
protected:
    // Stands in for the caller: runs one publication and stores each dropped link's reading in the
    // cache. Without that write-back the next publish would still see the old reading's age, not
    // the time of the drop.
    Publication publish(const QDateTime& now, std::vector<LiveSession> sessions = {})
    {
        PublicationInput input;
        input.sessions = std::move(sessions);
        input.cache = cache;
        input.showsCachedRows = showsCachedRows;
        input.bluetoothPoweredOff = poweredOff;
        input.isPairedClassicDeviceConnected = [this](const QString& name) { return classicTwins.contains(name); };
        input.now = now;
        Publication publication = gatt::publishDevices(input, links);
        for (const gatt::DroppedLink& drop : publication.droppedLinks)
            cache[drop.identifier] = drop.reading;
        return publication;
    }

    // publishDevices updates this in place; it is the memory that lets a later call tell a link
    // that just went down from one that was never up.
    gatt::SystemLinks links;
    GATTReadingCacheEntries cache;
    bool showsCachedRows = true;
    bool poweredOff = false;
    QStringList classicTwins;
};

TEST_F(GATTPublicationTest, LiveSessionsWithAReadingGiveLiveRowsAndMarkTheirLinkUp)
{
    cache[kMouse] = {QStringLiteral("Old Mouse"), QStringLiteral("mouse"), 20, kStart.addSecs(-60)};
    const Publication publication =
        publish(kStart, {{kKeyboard, QStringLiteral("BT Keyboard"), DeviceKind::keyboard, 80, true},
                         {kMouse, QStringLiteral("Mouse"), DeviceKind::mouse, std::nullopt, false}});

    ASSERT_EQ(publication.rows.size(), 2u);
    const BluetoothDevice& live = publication.rows[0];
    EXPECT_EQ(live.id, QStringLiteral("gatt:0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0"));
    EXPECT_EQ(live.aliasIDs, QSet<QString>{live.id});
    EXPECT_EQ(live.name, QStringLiteral("BT Keyboard"));
    EXPECT_EQ(live.kind, DeviceKind::keyboard);
    ASSERT_EQ(live.batteries.size(), 1u);
    EXPECT_EQ(live.batteries[0], (BluetoothBattery{BluetoothBattery::Slot::single, 80, true, false}));
    EXPECT_TRUE(live.isConnected);
    EXPECT_TRUE(live.isReadingLive);
    EXPECT_EQ(live.lastSeen, kStart);
    EXPECT_EQ(live.source, BluetoothDevice::Source::gattBattery);
    EXPECT_TRUE(links.up.at(kKeyboard));
    EXPECT_EQ(links.lastSeen.at(kKeyboard), kStart);

    // A session still waiting for its percent shows its cached reading from an earlier visit instead.
    const BluetoothDevice& cached = publication.rows[1];
    EXPECT_EQ(cached.name, QStringLiteral("Old Mouse"));
    EXPECT_EQ(cached.batteries[0].percent, 20);
    EXPECT_FALSE(cached.batteries[0].isCharging);
    EXPECT_FALSE(cached.isReadingLive);
    // A session without a percent does not count as a sighting: the mouse's session is open, yet
    // its row is not connected.
    EXPECT_FALSE(cached.isConnected);
    EXPECT_EQ(cached.lastSeen, kStart.addSecs(-60));
}

TEST_F(GATTPublicationTest, CachedRowsAgeOutAfterAnHourWithTheLinkDownAndADayWithItUp)
{
    // Both limits are exclusive: with the link down a reading 3,599 s old is shown and one of
    // 3,600 s is not; with it up the same holds for 86,399 s and 86,400 s. The link counts as up
    // while it was seen less than 180 s ago.
    const struct {
        const char* what;
        qint64 ageSeconds;
        qint64 linkSeenSecondsAgo; // negative: never seen
        bool shown;
        bool connected;
    } cases[] = {
        {"30 min, link down", 30 * 60, -1, true, false},
        {"just under 1 h, link down", 3'599, -1, true, false},
        {"1 h, link down", 3'600, -1, false, false},
        {"1 h, link seen 179 s ago", 3'600, 179, true, true},
        {"1 h, link seen 180 s ago", 3'600, 180, false, false},
        {"just under 24 h, link up", 86'399, 10, true, true},
        {"24 h, link up", 86'400, 10, false, true},
    };
    for (const auto& c : cases) {
        // Needed between cases: the 179 s case leaves the link up, so the 180 s case would find a
        // drop, renew the reading's time and show a row where none is expected.
        links = {};
        cache = {{kMouse, {QStringLiteral("Mouse"), QStringLiteral("mouse"), 50, kStart.addSecs(-c.ageSeconds)}}};
        if (c.linkSeenSecondsAgo >= 0) links.lastSeen[kMouse] = kStart.addSecs(-c.linkSeenSecondsAgo);
        const Publication publication = publish(kStart);
        ASSERT_EQ(publication.rows.size(), c.shown ? 1u : 0u) << c.what;
        if (c.shown) {
            EXPECT_EQ(publication.rows[0].isConnected, c.connected) << c.what;
        }
        // The link state is kept even when no row comes out, as in the last case: up, but with a
        // reading a full day old.
        EXPECT_EQ(links.up.at(kMouse), c.connected) << c.what;
        EXPECT_EQ(cache.size(), 1u) << c.what; // a row too old stays in the store
    }
}

TEST_F(GATTPublicationTest, AnEndedSessionStaysConnectedForTheLinkWindowThenDropsOnceAndShowsAnHourMore)
{
    publish(kStart, {{kKeyboard, QStringLiteral("BT Keyboard"), DeviceKind::keyboard, 80, false}});
    // The session's end writes the reading with the time of the drop.
    cache[kKeyboard] = {QStringLiteral("BT Keyboard"), QStringLiteral("keyboard"), 80, kStart.addSecs(5)};

    Publication next = publish(kStart.addSecs(45));
    ASSERT_EQ(next.rows.size(), 1u);
    EXPECT_TRUE(next.rows[0].isConnected);
    EXPECT_FALSE(next.rows[0].isReadingLive);
    EXPECT_TRUE(next.droppedLinks.empty());

    // The window runs from the last live publish at kStart, not from the reading stored at 5 s; by
    // that one 175 s would have passed and the link would still be up.
    const QDateTime dropAt = kStart.addSecs(180);
    next = publish(dropAt);
    ASSERT_EQ(next.droppedLinks.size(), 1u);
    EXPECT_EQ(next.droppedLinks[0].identifier, kKeyboard);
    EXPECT_EQ(next.droppedLinks[0].reading,
              (GATTCachedReading{QStringLiteral("BT Keyboard"), QStringLiteral("keyboard"), 80, dropAt}));
    ASSERT_EQ(next.rows.size(), 1u);
    EXPECT_FALSE(next.rows[0].isConnected);
    EXPECT_EQ(next.rows[0].lastSeen, dropAt);
    EXPECT_EQ(gatt::linkDroppedLine(QStringLiteral("BT Keyboard")),
              QStringLiteral("GATTBatterySource: system link to 'BT Keyboard' dropped — cached row now shows as "
                             "disconnected"));

    // The drop is found once; the row lives an hour from the drop, not from the reading.
    next = publish(dropAt.addSecs(3'599));
    EXPECT_TRUE(next.droppedLinks.empty());
    ASSERT_EQ(next.rows.size(), 1u);
    EXPECT_FALSE(next.rows[0].isConnected);
    // Age is taken from the drop at 180 s, so the row ends 3,780 s after kStart; counted from the
    // reading at 5 s it would have gone at 3,605 s, before the check above.
    EXPECT_TRUE(publish(dropAt.addSecs(3'600)).rows.empty());
}

TEST_F(GATTPublicationTest, AConnectedClassicTwinKeepsTheRowConnectedUntilADayAfterTheReading)
{
    classicTwins << QStringLiteral("Desk Speaker");
    cache[kMouse] = {QStringLiteral("Desk Speaker"), QStringLiteral("headphones"), 60, kStart};
    // No session is live here, so the twin's name alone lifts the limit from an hour to a day; at
    // 24 h the row goes although the twin is still connected.
    for (const qint64 hours : {1, 12, 23}) {
        const Publication publication = publish(kStart.addSecs(hours * 3'600));
        ASSERT_EQ(publication.rows.size(), 1u) << hours;
        EXPECT_TRUE(publication.rows[0].isConnected) << hours;
    }
    EXPECT_TRUE(publish(kStart.addSecs(24 * 3'600)).rows.empty());
}

TEST_F(GATTPublicationTest, PoweredOffKeepsEachLinkAsItWasAndFindsNoDrop)
{
    publish(kStart, {{kKeyboard, QStringLiteral("BT Keyboard"), DeviceKind::keyboard, 80, false}});
    cache[kKeyboard] = {QStringLiteral("BT Keyboard"), QStringLiteral("keyboard"), 80, kStart};
    cache[kMouse] = {QStringLiteral("Mouse"), QStringLiteral("mouse"), 30, kStart};
    poweredOff = true;
    // 600 s is past the 180 s window, so with Bluetooth on the keyboard would be dropped here. The
    // mouse was never up and stays disconnected; both readings are under an hour old, so both rows
    // remain.
    const Publication publication = publish(kStart.addSecs(600));
    EXPECT_TRUE(publication.droppedLinks.empty());
    ASSERT_EQ(publication.rows.size(), 2u);
    for (const BluetoothDevice& row : publication.rows)
        EXPECT_EQ(row.isConnected, row.name == QStringLiteral("BT Keyboard")) << row.name.toStdString();
}

TEST_F(GATTPublicationTest, WithoutBluetoothPermissionOnlyLiveRowsAreHandedOver)
{
    // Of the values tried, 0 and 3 allow cached rows; 9, like 1 and 2, does not.
    EXPECT_TRUE(gatt::authorizationShowsCachedRows(3));
    EXPECT_TRUE(gatt::authorizationShowsCachedRows(0));
    EXPECT_FALSE(gatt::authorizationShowsCachedRows(1));
    EXPECT_FALSE(gatt::authorizationShowsCachedRows(2));
    EXPECT_FALSE(gatt::authorizationShowsCachedRows(9));

    showsCachedRows = false;
    cache[kMouse] = {QStringLiteral("Mouse"), QStringLiteral("mouse"), 30, kStart};
    EXPECT_TRUE(publish(kStart).rows.empty());
    const Publication publication =
        publish(kStart, {{kKeyboard, QStringLiteral("BT Keyboard"), DeviceKind::keyboard, 80, false}});
    ASSERT_EQ(publication.rows.size(), 1u);
    EXPECT_TRUE(publication.rows[0].isReadingLive);
}

TEST_F(GATTPublicationTest, AKindNamedByNoCaseIsPublishedAsOther)
{
    cache[kMouse] = {QStringLiteral("Gadget"), QStringLiteral("hoverboard"), 30, kStart};
    const Publication publication = publish(kStart);
    ASSERT_EQ(publication.rows.size(), 1u);
    // An unknown kind text costs the row its kind, not its place in the list.
    EXPECT_EQ(publication.rows[0].kind, DeviceKind::other);
}

} // namespace
