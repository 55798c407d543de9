/*
 * Checks the functions behind the pinned devices in the menu bar: the order of pins and icon, the
 * making and merging of pins, the segments to draw, their log line and the cutting of names. The
 * strip is not stored as such; it is derived from the list of pins and an index for the icon, so
 * edits to the pins have to carry that index along. Segments come from pins, current devices and a
 * given time. Time and symbol lookup are passed in, so no result depends on the clock or on
 * installed symbols.
 */
#include "devices/MenuBarDeviceStrip.h"

#include "devices/MenuBarDevicePinsManager.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace devices;

namespace {

// The one "now" of these tests; ages are counted back from it.
const QDateTime kNow(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC);

// The id serves as the pin's single alias and therefore as its identifier. A negative secondsAgo
// puts lastSeen in the future: -300 gives 09:05.
MenuBarDevicePin pinNamed(const QString& id, DeviceKind kind = DeviceKind::magicMouse,
                          std::optional<std::int64_t> percent = 50, double secondsAgo = 0)
{
    return {{id}, id + QStringLiteral(" name"), kind, percent, kNow.addMSecs(static_cast<qint64>(-secondsAgo * 1000))};
}

std::vector<MenuBarDevicePin> pinsNamed(const QStringList& ids)
{
    std::vector<MenuBarDevicePin> pins;
    for (const QString& id : ids)
        pins.push_back(pinNamed(id));
    return pins;
}

// The first alias also becomes the device's id, but the aliases go into a QSet, which forgets
// their order. One battery is added even when percent is nullopt, so "no reading" means an entry
// without a figure, not an empty list.
BluetoothDevice device(const QStringList& aliases, bool connected = true, std::optional<int> percent = 40,
                       DeviceKind kind = DeviceKind::mouse)
{
    BluetoothDevice d;
    d.id = aliases.value(0);
    d.aliasIDs = QSet<QString>(aliases.begin(), aliases.end());
    d.name = QStringLiteral("Device");
    d.kind = kind;
    d.isConnected = connected;
    d.batteries.push_back({BluetoothBattery::Slot::single, percent, false, false});
    return d;
}

// Stands for a system where each symbol loads, so the first choice of name is the one tested.
bool anySymbol(const QString&)
{
    return true;
}

TEST(MenuBarPinStrip, PlacesTheIconAtItsIndexClampedToThePins)
{
    struct Case {
        const char* name;
        QStringList pins;
        std::int64_t index;
        QStringList strip;
    };
    // The index counts the pins to the left of the icon. Values outside 0 to the number of pins
    // are clamped only when the strip is built, which is why a large default can mean "last" for a
    // list of any length.
    const Case cases[] = {
        {"no pins: the icon alone", {}, MenuBarDevicePinsManager::kDefaultAmbrelIconIndex, {"ambrel.icon"}},
        {"the default index puts it last",
         {"A", "B"},
         MenuBarDevicePinsManager::kDefaultAmbrelIconIndex,
         {"A", "B", "ambrel.icon"}},
        {"0 puts it first", {"A", "B"}, 0, {"ambrel.icon", "A", "B"}},
        {"between pins", {"A", "B"}, 1, {"A", "ambrel.icon", "B"}},
        {"a negative index puts it first", {"A", "B"}, -4, {"ambrel.icon", "A", "B"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stripItems(pinsNamed(c.pins), c.index), c.strip) << c.name;
}

TEST(MenuBarPinStrip, AppendingKeepsALastIconLastAndAnIconAmongPinsInPlace)
{
    struct Case {
        const char* name;
        std::int64_t index;
        std::size_t oldCount;
        std::int64_t expected;
    };
    // An index at or beyond the old count means the icon was last, and it becomes the new count: 1
    // with one pin gives 2. A smaller index stays. With no pins, index 0 is both first and last,
    // and last wins, giving 1.
    const Case cases[] = {
        {"the first pin of all turns the default into 1", MenuBarDevicePinsManager::kDefaultAmbrelIconIndex, 0, 1},
        {"icon last behind one pin", 1, 1, 2},
        {"icon first stays first", 0, 2, 0},
        {"icon first with no pins comes after the new one", 0, 0, 1},
        {"icon between pins keeps its index", 1, 3, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(iconIndexAfterAppend(c.index, c.oldCount), c.expected) << c.name;

    // The second argument is a position among the pins, not in the strip: B is pin 1 although it
    // stands at place 2 of [A, icon, B]. Only a pin left of the icon lowers the index.
    EXPECT_EQ(iconIndexAfterRemoval(1, 0), 0) << "[A, icon, B] less A";
    EXPECT_EQ(iconIndexAfterRemoval(1, 1), 1) << "[A, icon, B] less B";
    // The default is lowered like any other index; it stays far enough out to be clamped to the
    // end.
    EXPECT_EQ(iconIndexAfterRemoval(MenuBarDevicePinsManager::kDefaultAmbrelIconIndex, 2),
              MenuBarDevicePinsManager::kDefaultAmbrelIconIndex - 1)
        << "a last icon stays last";
}

TEST(MenuBarPinStrip, MovesAnItemOntoTheTargetsPlaceEitherWay)
{
    struct Case {
        const char* name;
        QStringList pins;
        std::int64_t index;
        const char* dragged;
        const char* target;
        QStringList strip;
        std::int64_t expectedIndex;
    };
    // The item is taken out and put in again at the place the target had in the strip, icon
    // included. For A onto B in [A, B, C, icon], removal leaves [B, C, icon] and insertion at 1
    // gives [B, A, C, icon]. That one rule lands before the target going left and after it going
    // right.
    const Case cases[] = {
        {"leftwards lands before the target", {"A", "B", "C"}, 3, "C", "A", {"C", "A", "B", "ambrel.icon"}, 3},
        {"rightwards lands after the target", {"A", "B", "C"}, 3, "A", "B", {"B", "A", "C", "ambrel.icon"}, 3},
        {"the icon onto the first pin", {"A", "B"}, 2, "ambrel.icon", "A", {"ambrel.icon", "A", "B"}, 0},
        {"a pin onto the icon", {"A", "B"}, 2, "A", "ambrel.icon", {"B", "ambrel.icon", "A"}, 1},
        {"and the icon back to the end", {"B", "A"}, 1, "ambrel.icon", "A", {"B", "A", "ambrel.icon"}, 2},
    };
    for (const Case& c : cases) {
        const auto move =
            moveStripItem(pinsNamed(c.pins), c.index, QString::fromLatin1(c.dragged), QString::fromLatin1(c.target));
        ASSERT_TRUE(move) << c.name;
        EXPECT_EQ(stripItems(move->pins, move->iconIndex), c.strip) << c.name;
        // Compared apart from the strip, because clamping would hide an index that is too large.
        EXPECT_EQ(move->iconIndex, c.expectedIndex) << c.name;
    }
}

TEST(MenuBarPinStrip, AMoveWithUnknownOrEqualIdentifiersIsNone)
{
    // Both lookups must succeed and differ; otherwise there is no move at all, not an unchanged
    // copy of the pins.
    const auto pins = pinsNamed({"A", "B"});
    EXPECT_FALSE(moveStripItem(pins, 2, QStringLiteral("A"), QStringLiteral("A")));
    EXPECT_FALSE(moveStripItem(pins, 2, QStringLiteral("Z"), QStringLiteral("A")));
    EXPECT_FALSE(moveStripItem(pins, 2, QStringLiteral("A"), QStringLiteral("Z")));
}

TEST(MenuBarPinStrip, ANewPinTakesTheDevicesAliasesSortedSoItsIdentifierIsStable)
{
    // The aliases are given out of order and the device's id is "kvc:b", so the sorted result and
    // its first entry "ble:c" cannot come from either by chance.
    BluetoothDevice d = device({"kvc:b", "hid:a", "ble:c"}, true, 64, DeviceKind::other);
    const MenuBarDevicePin pin = pinFor(d, kNow);
    EXPECT_EQ(pin.aliasIDs, QStringList({"ble:c", "hid:a", "kvc:b"}));
    EXPECT_EQ(pin.identifier(), QStringLiteral("ble:c"));
    EXPECT_EQ(pin.kind, DeviceKind::other) << "the kind unchanged, other included";
    EXPECT_EQ(pin.lastKnownPercent, 64);
    EXPECT_EQ(pin.lastSeen, kNow);
    // Without a reading the pin says "unknown", not 0.
    EXPECT_EQ(pinFor(device({"x"}, true, std::nullopt), kNow).lastKnownPercent, std::nullopt);
}

TEST(MenuBarPinStrip, MergingAddsNewAliasesAfterThePinsOwnAndRenewsOnlyWhileConnected)
{
    MenuBarDevicePin pin = pinNamed(QStringLiteral("kvc:b"), DeviceKind::magicMouse, 70, 100);
    // This device is disconnected, has no reading and is of kind other, so the pin must keep what
    // it knows; only the name and the extra aliases come from the device.
    const MenuBarDevicePin merged =
        mergedPin(pin, device({"kvc:b", "hid:z", "ble:a"}, false, std::nullopt, DeviceKind::other), kNow);
    // The new aliases are sorted among themselves and put behind the old one. Sorting all three
    // together would put "ble:a" first and change the pin's identifier.
    EXPECT_EQ(merged.aliasIDs, QStringList({"kvc:b", "ble:a", "hid:z"}));
    EXPECT_EQ(merged.identifier(), pin.identifier());
    EXPECT_EQ(merged.kind, DeviceKind::magicMouse) << "other never replaces a known kind";
    EXPECT_EQ(merged.lastKnownPercent, 70) << "no reading keeps the last one";
    EXPECT_EQ(merged.lastSeen, pin.lastSeen) << "not connected: not seen";
    EXPECT_EQ(merged.name, QStringLiteral("Device"));

    // A known kind does replace another known one, here magicMouse by mouse, and being connected
    // moves lastSeen from 100 s ago to now.
    const MenuBarDevicePin live = mergedPin(pin, device({"kvc:b"}, true, 12, DeviceKind::mouse), kNow);
    EXPECT_EQ(live.kind, DeviceKind::mouse);
    EXPECT_EQ(live.lastKnownPercent, 12);
    EXPECT_EQ(live.lastSeen, kNow);
}

TEST(MenuBarPinSegments, FollowTheAgeBoundsWithoutAConnectedDevice)
{
    struct Case {
        const char* name;
        double secondsAgo;
        std::optional<MenuBarDeviceSegment> expected;
    };
    const QString mouse = QStringLiteral("magicmouse");
    // Both bounds are inclusive: 60 s is still grace and 1800 s still missing. The fifth field
    // marks a missing segment, which drops its percent even though the pin has one.
    const Case cases[] = {
        {"just seen: grace with the last percent", 0, MenuBarDeviceSegment{"A", mouse, 50}},
        {"60 s: still grace", 60, MenuBarDeviceSegment{"A", mouse, 50}},
        {"a future lastSeen: grace", -300, MenuBarDeviceSegment{"A", mouse, 50}},
        {"61 s: missing without a percent", 61, MenuBarDeviceSegment{"A", mouse, std::nullopt, false, true}},
        {"1800 s: still missing", 1800, MenuBarDeviceSegment{"A", mouse, std::nullopt, false, true}},
        {"1801 s: gone", 1801, std::nullopt},
    };
    for (const Case& c : cases) {
        // The device is in the list but disconnected, with a reading of 90. Neither fact may show:
        // the pin's age decides the state, and a grace segment keeps the pin's own 50.
        const auto pass = computeSegments({pinNamed(QStringLiteral("A"), DeviceKind::magicMouse, 50, c.secondsAgo)},
                                          {device({"A"}, false, 90)}, true, kNow, anySymbol);
        if (c.expected) {
            ASSERT_EQ(pass.segments.size(), 1u) << c.name;
            EXPECT_EQ(pass.segments.front(), *c.expected) << c.name;
        } else {
            EXPECT_TRUE(pass.segments.empty()) << c.name;
        }
        EXPECT_TRUE(pass.renewed.empty()) << c.name;
    }
}

TEST(MenuBarPinSegments, ALiveDeviceShowsItsReadingKindAndCharging)
{
    BluetoothDevice buds = device({"B"}, true, std::nullopt, DeviceKind::other);
    // Three levels that tell the rules apart: the lower bud is 55, while the case is lower still
    // at 20 and is the only one charging.
    buds.batteries = {{BluetoothBattery::Slot::left, 60, false, false},
                      {BluetoothBattery::Slot::right, 55, false, false},
                      {BluetoothBattery::Slot::caseCompartment, 20, true, false}};
    buds.kind = DeviceKind::airpodsPro;
    const auto pass =
        computeSegments({pinNamed(QStringLiteral("B"), DeviceKind::airpodsPro, 10, 45)}, {buds}, true, kNow, anySymbol);
    ASSERT_EQ(pass.segments.size(), 1u);
    const MenuBarDeviceSegment& s = pass.segments.front();
    EXPECT_TRUE(s.isLive);
    EXPECT_EQ(s.percent, 55) << "the buds' lowest, not the case's";
    EXPECT_TRUE(s.isCharging) << "the case alone charging counts";
    // renewed holds positions in the list of pins passed in, for pins whose lastSeen is due for an
    // update. An age of 45 s is due and 10 s, further down, is not, so a live device does not
    // renew its pin on each pass.
    EXPECT_EQ(pass.renewed, std::vector<std::size_t>{0}) << "seen 45 s ago: renewed";

    // The predicate accepts only names starting with "magic", so the symbol has to come from the
    // pin's kind and not from the device's other.
    const auto noReading = computeSegments({pinNamed(QStringLiteral("A"), DeviceKind::magicMouse, 33, 10)},
                                           {device({"A"}, true, std::nullopt, DeviceKind::other)}, true, kNow,
                                           [](const QString& name) { return name.startsWith(QLatin1String("magic")); });
    ASSERT_EQ(noReading.segments.size(), 1u);
    EXPECT_EQ(noReading.segments.front().percent, 33) << "the pin's last percent";
    EXPECT_EQ(noReading.segments.front().symbolName, QStringLiteral("magicmouse")) << "the pin's kind for other";
    EXPECT_TRUE(noReading.renewed.empty()) << "seen 10 s ago: not yet renewed";

    // The last resort is returned although the predicate refuses it too.
    const auto nothingLoads =
        computeSegments({pinNamed(QStringLiteral("A"))}, {}, true, kNow, [](const QString&) { return false; });
    EXPECT_EQ(nothingLoads.segments.front().symbolName, QStringLiteral("battery.100"));
}

TEST(MenuBarPinSegments, MissingOnesHideBesideAShownOneAndMonitoringOffShowsNone)
{
    // A is 600 s old and so missing, while B is connected below and shown live.
    const std::vector<MenuBarDevicePin> pins = {pinNamed(QStringLiteral("A"), DeviceKind::magicMouse, 50, 600),
                                                pinNamed(QStringLiteral("B"), DeviceKind::magicMouse, 50, 0)};
    const auto mixed = computeSegments(pins, {device({"B"})}, true, kNow, anySymbol);
    ASSERT_EQ(mixed.segments.size(), 1u);
    EXPECT_EQ(mixed.segments.front().id, QStringLiteral("B"));

    // Two minutes later and without devices, A is 720 s old and B 120 s. Both are missing, and
    // with nothing else to show neither is hidden.
    const auto bothMissing = computeSegments(pins, {}, true, kNow.addSecs(120), anySymbol);
    ASSERT_EQ(bothMissing.segments.size(), 2u);
    EXPECT_TRUE(bothMissing.segments[0].isMissing && bothMissing.segments[1].isMissing);

    // The switch outweighs even a connected device.
    EXPECT_TRUE(computeSegments(pins, {device({"B"})}, false, kNow, anySymbol).segments.empty());
}

TEST(MenuBarPinSegments, LogLineNamesEachSegmentWithPercentAndState)
{
    // The log takes names from the pins by id. "gone" below matches no pin, so its id is printed
    // instead.
    const std::vector<MenuBarDevicePin> pins = {pinNamed(QStringLiteral("A")), pinNamed(QStringLiteral("B"))};
    MenuBarDeviceSegment live{"A", "magicmouse", 54, false, false, true};
    MenuBarDeviceSegment missing{"B", "airpods", std::nullopt, false, true, false};
    // Neither missing nor live, which is what the log calls grace.
    MenuBarDeviceSegment grace{"gone", "airpods", 7};
    EXPECT_EQ(segmentsLogLine({live, missing, grace}, pins),
              QStringLiteral("Menu bar pins: A name 54% live \u00B7 B name ?% missing \u00B7 gone 7% grace"));
    EXPECT_EQ(segmentsLogLine({}, pins), QStringLiteral("Menu bar pins: none shown"));
}

TEST(MenuBarPinNames, CutsAfterThirtyUserPerceivedCharacters)
{
    const QString thirty(30, u'a');
    EXPECT_EQ(cutDeviceName(thirty), thirty);
    // The ellipsis counts towards the limit: 31 characters become 29 and the ellipsis, 30 in all.
    EXPECT_EQ(cutDeviceName(thirty + u'b'), QString(29, u'a') + QStringLiteral("\u2026"));
    // A family emoji is one character of several code units: thirty of them stay whole, 31 are cut between them.
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
    // One family is three emoji of two UTF-16 units each and two joiners, 8 units in all. Thirty
    // of them make 240 units, so a limit counted with size() would cut here.
    EXPECT_EQ(cutDeviceName(family.repeated(30)), family.repeated(30));
    EXPECT_EQ(cutDeviceName(family.repeated(31)), family.repeated(29) + QStringLiteral("\u2026"));
    EXPECT_EQ(cutDeviceName(QString()), QString());
}

} // namespace
