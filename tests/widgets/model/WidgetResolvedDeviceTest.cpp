/*
 * Checks how a snapshot and the user's choice become the list of devices a widget shows, or the
 * single one. Small builders make present devices, remembered devices and the Mac, and
 * keyedSnapshot() combines them into the input that the keyed and single tests share. Results are
 * compared mostly by id, so a row shows both which entries were picked and their order. Ages are
 * relative to the fixed kNow, which is also passed to the resolver, so presence does not depend on
 * the clock.
 */
#include "widgets/model/WidgetResolvedDevice.h"

#include <gtest/gtest.h>

using namespace widgetmodel;

namespace {

const QDateTime kNow = QDateTime::fromString(QStringLiteral("2026-03-14T12:00:00Z"), Qt::ISODate);
// The key under which the Mac appears among device keys and as the id of its resolved entry.
const QString kMac = QStringLiteral("mac:this");

WidgetDevice device(const char* key, const char* name, std::optional<std::int64_t> percent)
{
    WidgetDevice d;
    d.key = QString::fromLatin1(key);
    // Present devices get an "alias:" prefix and remembered ones "old:", so a lookup by alias can
    // match in just one of the two lists.
    d.aliasIDs = {QStringLiteral("alias:") + d.key};
    d.name = QString::fromLatin1(name);
    d.percent = percent;
    // Connected and charging are both set here and expected to be false on a remembered device, so
    // the flags tell which of the two an entry was built from.
    d.isConnected = true;
    d.isCharging = true;
    d.lastSeen = kNow.addDays(-30); // a present device stays present whatever its last sighting
    return d;
}

WidgetKnownDevice known(const char* key, qint64 secondsAgo, std::optional<std::int64_t> percent)
{
    WidgetKnownDevice k;
    k.key = QString::fromLatin1(key);
    k.aliasIDs = {QStringLiteral("old:") + k.key};
    k.name = QStringLiteral("Known ") + k.key;
    k.kindRaw = QStringLiteral("magicMouse");
    k.symbolName = QStringLiteral("magicmouse");
    // A negative secondsAgo puts the sighting after kNow: -600 means ten minutes ahead.
    k.lastSeen = kNow.addSecs(-secondsAgo);
    k.lastKnownPercent = percent;
    return k;
}

// The percent stays set even when hasBattery is false, so the ordering test can show that such a
// level is ignored.
WidgetMacBattery mac(std::int64_t percent, bool hasBattery = true)
{
    WidgetMacBattery m;
    m.name = QStringLiteral("MacBook");
    m.hasBattery = hasBattery;
    m.percent = percent;
    return m;
}

QStringList keysOf(const std::vector<WidgetResolvedDevice>& list)
{
    QStringList keys;
    // Reads the resolved id and not the key that was asked for, so an alias shows up as the
    // device's own key.
    for (const WidgetResolvedDevice& entry : list)
        keys.append(entry.id());
    return keys;
}

QStringList keys(std::initializer_list<const char*> raw)
{
    QStringList list;
    for (const char* k : raw)
        list.append(QString::fromLatin1(k));
    return list;
}

TEST(WidgetResolveAutomaticTest, OrdersByLevelThenNameWithTheMacWhenAsked)
{
    struct Case {
        const char* name;
        std::vector<WidgetDevice> devices;
        std::optional<WidgetMacBattery> mac;
        bool includeMac;
        QStringList expected;
    };
    // A missing level sorts after the real ones, and names then decide. In the last row the Mac's
    // 30 does not count without a battery, so the 90 comes first, followed by Buds, MacBook and
    // Zed. The Buds row needs a stable sort, as its three entries tie on level and on name
    // regardless of case.
    const Case cases[] = {
        {"lowest first, no level last",
         {device("a", "A", 40), device("b", "B", 12), device("c", "C", std::nullopt)},
         std::nullopt,
         true,
         keys({"b", "a", "c"})},
        {"equal levels by name, ignoring case",
         {device("m", "mouse", 50), device("k", "Keyboard", 50)},
         std::nullopt,
         false,
         keys({"k", "m"})},
        {"equal levels and names keep snapshot order",
         {device("x", "Buds", 50), device("y", "buds", 50), device("z", "Buds", 50)},
         std::nullopt,
         false,
         keys({"x", "y", "z"})},
        {"the Mac among the levels",
         {device("a", "A", 20), device("b", "B", 60)},
         mac(30),
         true,
         keys({"a", "mac:this", "b"})},
        {"the Mac left out", {device("a", "A", 20)}, mac(30), false, keys({"a"})},
        {"a Mac without battery after every level, by name among those without",
         {device("z", "Zed", std::nullopt), device("n", "Buds", std::nullopt), device("a", "A", 90)},
         mac(30, false),
         true,
         keys({"a", "n", "mac:this", "z"})},
    };
    for (const Case& c : cases) {
        WidgetSnapshot snapshot;
        snapshot.devices = c.devices;
        snapshot.mac = c.mac;
        const auto resolved = WidgetResolvedDevice::resolveAutomatic(snapshot, c.includeMac, kNow);
        EXPECT_EQ(keysOf(resolved), c.expected) << c.name;
        for (const WidgetResolvedDevice& entry : resolved)
            EXPECT_EQ(entry.presence, WidgetPresence::present) << c.name;
    }
}

// Sorting needs a strict order: two entries that tie must not come before each other, in either
// direction.
TEST(WidgetResolveAutomaticTest, SortsBeforeIsAStrictOrder)
{
    const WidgetDevice a = device("a", "Alpha", 50);
    const WidgetDevice b = device("b", "alpha", 50);
    EXPECT_FALSE(WidgetResolvedDevice::sortsBefore(a, b));
    EXPECT_FALSE(WidgetResolvedDevice::sortsBefore(b, a));
    // A missing level ranks like 999. So 998 still comes first, while 999 ties with it and the
    // names decide, which puts Ant before Zed.
    EXPECT_TRUE(WidgetResolvedDevice::sortsBefore(device("c", "Zed", 998), device("d", "Ant", std::nullopt)));
    EXPECT_FALSE(WidgetResolvedDevice::sortsBefore(device("c", "Zed", 999), device("d", "Ant", std::nullopt)));
}

WidgetSnapshot keyedSnapshot()
{
    WidgetSnapshot snapshot;
    snapshot.devices = {device("a", "A", 40), device("b", "B", 70)};
    // Key "a" is in both lists, present at 40 percent and remembered at 1, to show which one wins.
    // The other ages sit around the presence bounds of 300 and 1800 seconds.
    snapshot.knownDevices = {known("a", 9999, 1),
                             known("k299", 299, 33),
                             known("k301", 301, 33),
                             known("k1800", 1800, 33),
                             known("k1801", 1801, std::nullopt),
                             known("future", -600, 5)};
    snapshot.mac = mac(55);
    return snapshot;
}

TEST(WidgetResolveKeysTest, PlacesDevicesInKeyOrderWithTheMacOnce)
{
    struct Case {
        const char* name;
        QStringList keys;
        bool includeMac;
        bool withMac;
        QStringList expected;
    };
    // The Mac appears at most once, at the place of its first key, or in front if includeMac is
    // set and no key names it. Devices are not reduced that way: "a", "alias:a" and "a" give three
    // entries. A key without a match is dropped and leaves no gap, and so is the Mac's key when
    // the snapshot has no Mac.
    const Case cases[] = {
        {"the Mac where the user put it", keys({"b", "mac:this", "a"}), true, true, keys({"b", "mac:this", "a"})},
        {"the same without includeMac", keys({"b", "mac:this", "a"}), false, true, keys({"b", "mac:this", "a"})},
        {"includeMac without its key puts it first", keys({"b", "a"}), true, true, keys({"mac:this", "b", "a"})},
        {"the Mac's key twice", keys({"mac:this", "mac:this"}), false, true, keys({"mac:this"})},
        {"includeMac and the key", keys({"mac:this", "mac:this"}), true, true, keys({"mac:this"})},
        {"no Mac battery", keys({"mac:this", "a"}), true, false, keys({"a"})},
        {"a key that matches nothing", keys({"nobody", "b"}), false, true, keys({"b"})},
        {"an alias names the device by its own key", keys({"alias:b"}), false, true, keys({"b"})},
        {"a remembered device by its alias", keys({"old:k299"}), false, true, keys({"k299"})},
        {"repeats stay", keys({"a", "alias:a", "a"}), false, true, keys({"a", "a", "a"})},
        {"no keys", {}, false, true, {}},
    };
    for (const Case& c : cases) {
        WidgetSnapshot snapshot = keyedSnapshot();
        // Works on a fresh snapshot for each row, so removing the Mac does not carry over to the
        // next.
        if (!c.withMac) snapshot.mac.reset();
        EXPECT_EQ(keysOf(WidgetResolvedDevice::resolveKeys(c.keys, snapshot, c.includeMac, kNow)), c.expected)
            << c.name;
    }
}

TEST(WidgetResolveKeysTest, RememberedDevicesTakeTheirPresenceFromAge)
{
    struct Case {
        const char* key;
        WidgetPresence expected;
    };
    const Case cases[] = {
        {"k299", WidgetPresence::present}, {"k301", WidgetPresence::missing},   {"k1800", WidgetPresence::missing},
        {"k1801", WidgetPresence::gone},   {"future", WidgetPresence::present},
    };
    const WidgetSnapshot snapshot = keyedSnapshot();
    for (const Case& c : cases) {
        const auto resolved = WidgetResolvedDevice::resolveKeys({QString::fromLatin1(c.key)}, snapshot, false, kNow);
        // Stops the test on an empty result, since the next line reads the first entry.
        ASSERT_EQ(resolved.size(), 1u) << c.key;
        EXPECT_EQ(resolved[0].presence, c.expected) << c.key;
    }

    const auto remembered = WidgetResolvedDevice::resolveKeys({QStringLiteral("k301")}, snapshot, false, kNow);
    // Refers into the vector above, which has to stay alive and unchanged while d is in use.
    const WidgetDevice& d = remembered[0].device;
    EXPECT_EQ(d.percent, 33);
    EXPECT_EQ(d.name, QStringLiteral("Known k301"));
    EXPECT_EQ(d.kindRaw, QStringLiteral("magicMouse"));
    EXPECT_EQ(d.aliasIDs, QStringList{QStringLiteral("old:k301")});
    // What held at the last sighting is not passed off as current: level, name and kind carry
    // over, but the state flags and the separate batteries do not.
    EXPECT_FALSE(d.isCharging || d.isPluggedIn || d.isApproximate || d.isConnected || d.isThisMac);
    EXPECT_TRUE(d.batteries.empty());
    EXPECT_EQ(WidgetResolvedDevice::resolveKeys({QStringLiteral("k1801")}, snapshot, false, kNow)[0].device.percent,
              std::nullopt);
}

TEST(WidgetResolveKeysTest, APresentDeviceWinsOverItsRememberedSelf)
{
    // The remembered "a" is 9999 seconds old, so choosing it would give gone, not connected and 1
    // percent, and each check below would fail.
    const auto resolved = WidgetResolvedDevice::resolveKeys({QStringLiteral("a")}, keyedSnapshot(), false, kNow);
    ASSERT_EQ(resolved.size(), 1u);
    EXPECT_EQ(resolved[0].presence, WidgetPresence::present);
    EXPECT_TRUE(resolved[0].device.isConnected);
    EXPECT_EQ(resolved[0].device.percent, 40);
}

TEST(WidgetResolveSingleTest, KeyedThenLowestThenTheMac)
{
    struct Case {
        const char* name;
        std::optional<QString> key;
        bool withDevices;
        bool withMac;
        std::optional<QString> expected;
        // Applies to rows that leave it out; the remembered device is the one that sets its own.
        WidgetPresence presence = WidgetPresence::present;
    };
    // Without a key, remembered devices are no candidates: once the present ones are cleared, the
    // Mac is next, and without it there is no result although knownDevices is still filled. A key
    // that matches nothing does not fall back to another device either.
    const Case cases[] = {
        {"no key: the lowest device, never the Mac", std::nullopt, true, true, QStringLiteral("a")},
        {"no key, no devices: the Mac", std::nullopt, false, true, kMac},
        {"no key, nothing", std::nullopt, false, false, std::nullopt},
        {"the Mac's key", kMac, true, true, kMac},
        {"the Mac's key without a Mac battery", kMac, true, false, std::nullopt},
        {"a present device by alias", QStringLiteral("alias:b"), true, true, QStringLiteral("b")},
        {"a remembered device", QStringLiteral("k1801"), true, true, QStringLiteral("k1801"), WidgetPresence::gone},
        {"a key that matches nothing", QStringLiteral("nobody"), true, true, std::nullopt},
    };
    for (const Case& c : cases) {
        WidgetSnapshot snapshot = keyedSnapshot();
        if (!c.withDevices) snapshot.devices.clear();
        if (!c.withMac) snapshot.mac.reset();
        const auto resolved = WidgetResolvedDevice::resolveSingle(snapshot, c.key, kNow);
        ASSERT_EQ(resolved.has_value(), c.expected.has_value()) << c.name;
        // Both sides are empty at this point, so there is no entry to compare.
        if (!resolved) continue;
        EXPECT_EQ(resolved->id(), *c.expected) << c.name;
        EXPECT_EQ(resolved->presence, c.presence) << c.name;
    }
}

} // namespace
