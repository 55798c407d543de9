// The device service's merge: the identity test, one group's merge, the factory-name merge, the list order and the
// recompute that ties them together, on the real service over a Mac without radios.

#include "devices/BluetoothDeviceService.h"
#include "foundation/LogManager.h"
#include "platform/ManualScheduler.h"
#include "platform/UserDefaults.h"
#include "support/DeviceServiceFixture.h"
#include "support/LogLines.h"
#include "support/TempHome.h"
#include "support/TestLogEnvironment.h"

#include <algorithm>
#include <chrono>
#include <initializer_list>

using namespace devices;
using namespace foundation;

namespace {

using Slot = BluetoothBattery::Slot;
using Source = BluetoothDevice::Source;

// A slot with std::nullopt still exists but has no known level, which the merge treats differently
// from a slot that is absent.
BluetoothBattery level(Slot slot, std::optional<int> percent)
{
    return {slot, percent, false, false};
}

// A reading with only what a case sets; one single battery at 50 % unless the case says otherwise.
BluetoothDevice reading(const char* id, Source source, const char* name, DeviceKind kind = DeviceKind::other,
                        std::vector<BluetoothBattery> batteries = {level(Slot::single, 50)})
{
    // The time is fixed, so two readings built with the same arguments compare equal and a changed
    // lastSeen is a test's own doing.
    BluetoothDevice device;
    device.id = QString::fromUtf8(id);
    device.aliasIDs = {device.id};
    device.name = QString::fromUtf8(name);
    device.kind = kind;
    device.batteries = std::move(batteries);
    device.isConnected = true;
    device.lastSeen = QDateTime(QDate(2026, 1, 5), QTime(8, 0), Qt::UTC);
    device.source = source;
    return device;
}

// Keeps the order of the list, so one comparison checks both which devices are present and how
// they are sorted.
std::vector<QString> idsOf(const std::vector<BluetoothDevice>& devices)
{
    std::vector<QString> ids;
    for (const BluetoothDevice& device : devices)
        ids.push_back(device.id);
    return ids;
}

// --- identity test -------------------------------------------------------------------------------------------------

TEST(DeviceMergeIdentityTest, AddressKeyReadsTheAddressOfRegistryAndClassicIdsOnly)
{
    // A key needs the hid: or kvc: prefix and, once colons and hyphens are removed, exactly 12 hex
    // digits; it comes back in lower case without separators. Thus 13 digits, a space or a stray g
    // anywhere gives no key at all, not a shortened one.
    const struct {
        const char* id;
        std::optional<QString> key;
    } cases[] = {
        {"hid:AA:BB:CC:DD:EE:0F", QStringLiteral("aabbccddee0f")},
        {"kvc:aa-bb-cc-dd-ee-0f", QStringLiteral("aabbccddee0f")},
        {"kvc:AABBCCDDEE0F", QStringLiteral("aabbccddee0f")},
        {"gatt:aabbccddee0f", std::nullopt},
        {"ble:n:aabbccddee0f", std::nullopt},
        {"kvc:", std::nullopt},
        {"kvc:abc", std::nullopt},
        {"kvc:aabbccddee0f1", std::nullopt},
        {"kvc:aabbccddee0g", std::nullopt},
        {"kvc:aa bb cc dd ee 0f", std::nullopt},
        {"hid:aa:bb:cc:dd:ee:0f:g", std::nullopt},
    };
    // The source is the same for each case, including the gatt: and ble: ids, so the prefix of the
    // id decides and not the source field.
    for (const auto& c : cases)
        EXPECT_EQ(BluetoothDeviceService::addressKey(reading(c.id, Source::ioregHID, "")), c.key) << c.id;
}

TEST(DeviceMergeIdentityTest, NormalizedNameKeepsLettersNumbersAndInnerSpaces)
{
    // Letters are lowered, characters other than letters, numbers and spaces are dropped, and the
    // ends are trimmed. Trimming has to come after dropping, or the space before the removed emoji
    // would remain. The two inner spaces of the second case stay two, while a no-break space is
    // dropped and joins its neighbours. The mathematical letter takes two UTF-16 units, so
    // classifying single units would lose it.
    const struct {
        QString name;
        QString normalized;
    } cases[] = {
        {QStringLiteral("My AirPods’ Case!"), QStringLiteral("my airpods case")},
        {QStringLiteral("  MX  Keys\t"), QStringLiteral("mx  keys")},
        {QStringLiteral("A\u00a0B"), QStringLiteral("ab")},
        {QStringLiteral("Ünïcode 2 🎧"), QStringLiteral("ünïcode 2")},
        {QStringLiteral("Maths 𝐀"), QStringLiteral("maths 𝐀")},
        {QStringLiteral("!!!"), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BluetoothDeviceService::normalizedName(c.name), c.normalized) << c.name.toStdString();
}

TEST(DeviceMergeIdentityTest, SameDeviceByAddressOrElseByFamilyAndWholeWordNames)
{
    // When both ids give an address key, the keys alone decide, whatever the names and kinds say.
    // Otherwise the kinds must be of one family and the normalized names must be equal, or the
    // shorter must stand in the longer as whole words. That containment counts for a shorter name
    // of up to 15 characters; at 16 only equality does. A name that normalizes to nothing matches
    // nothing, not even itself.
    const struct {
        const char* what;
        BluetoothDevice a;
        BluetoothDevice b;
        bool same;
    } cases[] = {
        {"one address in two forms, names and kinds apart",
         reading("hid:AA:BB:CC:DD:EE:FF", Source::ioregHID, "Magic Mouse", DeviceKind::magicMouse),
         reading("kvc:aa-bb-cc-dd-ee-ff", Source::iobluetoothKVC, "Office", DeviceKind::keyboard), true},
        {"two addresses, same name", reading("hid:aabbccddeeff", Source::ioregHID, "Magic Mouse", DeviceKind::mouse),
         reading("kvc:aabbccddee00", Source::iobluetoothKVC, "Magic Mouse", DeviceKind::mouse), false},
        {"three digits are no address: names decide",
         reading("hid:abc", Source::ioregHID, "Magic Mouse", DeviceKind::magicMouse),
         reading("kvc:abd", Source::iobluetoothKVC, "Magic Mouse", DeviceKind::mouse), true},
        {"a g voids the address, names decide",
         reading("hid:aabbccddeeff", Source::ioregHID, "Magic Mouse", DeviceKind::mouse),
         reading("kvc:aabbccddeeffg", Source::iobluetoothKVC, "Office", DeviceKind::mouse), false},
        {"one key only, same name", reading("hid:aabbccddeeff", Source::ioregHID, "Magic Mouse", DeviceKind::mouse),
         reading("gatt:1", Source::gattBattery, "magic mouse", DeviceKind::magicMouse), true},
        {"same name, other family", reading("kvc:1", Source::iobluetoothKVC, "AirPods", DeviceKind::airpods),
         reading("ble:n:1", Source::bleContinuity, "AirPods", DeviceKind::airpodsMax), false},
        {"AirPods Pro and AirPods Max", reading("kvc:1", Source::iobluetoothKVC, "AirPods Pro", DeviceKind::airpodsPro),
         reading("ble:n:1", Source::bleContinuity, "AirPods Max", DeviceKind::airpodsMax), false},
        {"prefix of 14 characters",
         reading("kvc:1", Source::iobluetoothKVC, "Magic Keyboard", DeviceKind::magicKeyboard),
         reading("hid:1", Source::ioregHID, "Magic Keyboard with Touch ID", DeviceKind::keyboard), true},
        {"no word boundary", reading("kvc:1", Source::iobluetoothKVC, "AirPods", DeviceKind::airpods),
         reading("ble:n:1", Source::bleContinuity, "AirPodsPro", DeviceKind::airpodsPro), false},
        {"suffix word", reading("kvc:1", Source::iobluetoothKVC, "Anna's Mouse", DeviceKind::mouse),
         reading("gatt:1", Source::gattBattery, "Mouse", DeviceKind::mouse), true},
        {"middle word", reading("kvc:1", Source::iobluetoothKVC, "Mouse", DeviceKind::mouse),
         reading("gatt:1", Source::gattBattery, "Anna's Mouse Two", DeviceKind::mouse), true},
        {"inside a word", reading("kvc:1", Source::iobluetoothKVC, "ouse", DeviceKind::mouse),
         reading("gatt:1", Source::gattBattery, "Anna's Mouse", DeviceKind::mouse), false},
        {"shorter of 15 characters", reading("kvc:1", Source::iobluetoothKVC, "abcdefghijklmno", DeviceKind::mouse),
         reading("gatt:1", Source::gattBattery, "abcdefghijklmno two", DeviceKind::mouse), true},
        {"shorter of 16 characters", reading("kvc:1", Source::iobluetoothKVC, "abcdefghijklmnop", DeviceKind::mouse),
         reading("gatt:1", Source::gattBattery, "abcdefghijklmnop two", DeviceKind::mouse), false},
        {"16 characters, equal", reading("kvc:1", Source::iobluetoothKVC, "Abcdefghijklmnop", DeviceKind::mouse),
         reading("gatt:1", Source::gattBattery, "abcdefghijklmnop!", DeviceKind::mouse), true},
        {"punctuation only", reading("kvc:1", Source::iobluetoothKVC, "!!!", DeviceKind::mouse),
         reading("gatt:1", Source::gattBattery, "!!!", DeviceKind::mouse), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BluetoothDeviceService::isSameDevice(c.a, c.b), c.same) << c.what;
        // The test must be symmetric, because which reading founds a group depends on the order in
        // which the sources are visited and not on the readings themselves.
        EXPECT_EQ(BluetoothDeviceService::isSameDevice(c.b, c.a), c.same) << c.what << " (swapped)";
    }
}

// --- one group's merge ---------------------------------------------------------------------------------------------

TEST(DeviceMergeGroupTest, PrimaryReadingFollowsTheFirstMembersKind)
{
    // The kind of the first member picks the ranking for the whole group. In the second case the
    // GATT reading calls itself a mouse, but the first member says headphones, so the headphone
    // ranking holds and GATT wins over the registry.
    const struct {
        const char* what;
        BluetoothDeviceService::IdentityGroup group;
        const char* primary;
    } cases[] = {
        {"mouse: the registry beats GATT",
         {reading("hid:1", Source::ioregHID, "M", DeviceKind::magicMouse), reading("gatt:1", Source::gattBattery, "M")},
         "hid:1"},
        {"headphones: GATT beats the registry",
         {reading("hid:1", Source::ioregHID, "M", DeviceKind::headphones),
          reading("gatt:1", Source::gattBattery, "M", DeviceKind::magicMouse)},
         "gatt:1"},
        {"the Watch relay beats all",
         {reading("kvc:1", Source::iobluetoothKVC, "W"), reading("gatt:1", Source::gattBattery, "W"),
          reading("watch:1", Source::companionProxy, "W")},
         "watch:1"},
        {"HID++ beats the registry",
         {reading("hid:1", Source::ioregHID, "M", DeviceKind::mouse), reading("x:1", Source::logitechHIDPP, "M")},
         "x:1"},
        {"classic beats advertisements",
         {reading("ble:n:1", Source::bleContinuity, "A"), reading("kvc:1", Source::iobluetoothKVC, "A")},
         "kvc:1"},
    };
    for (const auto& c : cases) {
        BluetoothDeviceService::IdentityGroup group = c.group;
        for (std::size_t i = 0; i < group.size(); ++i) {
            // Just the expected primary is marked live, and each member gets a time of its own, i
            // seconds after the base. The live flag and lastSeen of the result therefore reveal
            // which member they were taken from.
            group[i].isReadingLive = group[i].id == QLatin1String(c.primary);
            group[i].lastSeen = group[i].lastSeen.addSecs(static_cast<qint64>(i));
        }
        const auto primary = std::find_if(group.begin(), group.end(),
                                          [&](const BluetoothDevice& d) { return d.id == QLatin1String(c.primary); });
        const BluetoothDevice merged = BluetoothDeviceService::mergeGroup(group);
        EXPECT_EQ(merged.id, primary->id) << c.what;
        EXPECT_EQ(merged.source, primary->source) << c.what;
        EXPECT_TRUE(merged.isReadingLive) << c.what;
        EXPECT_EQ(merged.lastSeen, primary->lastSeen) << c.what;
        // The aliases come from the whole group, unlike the fields above, which come from the
        // primary. Losing one would lose the link to an id the device is known by.
        EXPECT_EQ(merged.aliasIDs.size(), group.size()) << c.what;
    }
}

TEST(DeviceMergeGroupTest, EachSlotComesFromTheHighestRankedMemberThatHasIt)
{
    // The registry reading comes first in the group but ranks last for earbuds, so the case is the advertisement's.
    const BluetoothDevice merged = BluetoothDeviceService::mergeGroup({
        reading("hid:1", Source::ioregHID, "Buds", DeviceKind::airpodsPro, {level(Slot::caseCompartment, 10)}),
        reading("ble:n:1", Source::bleContinuity, "Buds", DeviceKind::airpodsPro,
                {level(Slot::left, 45), level(Slot::right, 55), level(Slot::caseCompartment, 80)}),
        reading("kvc:1", Source::iobluetoothKVC, "Buds", DeviceKind::airpodsPro,
                {level(Slot::left, std::nullopt), level(Slot::right, 50), level(Slot::single, 99)}),
    });
    // For earbuds the ranking here is classic, then advertisement, then registry. The right slot
    // is thus 50 from the classic reading and not 55, and the case is 80 from the advertisement
    // and not 10. Levels are taken whole from one member, not averaged.
    EXPECT_EQ(merged.id, QStringLiteral("kvc:1"));
    // The primary keeps its left slot though it has no level; its single battery goes with the earbud filter.
    EXPECT_EQ(merged.batteries, (std::vector<BluetoothBattery>{level(Slot::left, std::nullopt), level(Slot::right, 50),
                                                               level(Slot::caseCompartment, 80)}));
}

TEST(DeviceMergeGroupTest, BatteriesAreFilteredByTheChosenKind)
{
    // A single level has no place on earbuds with separate buds, so nothing is left. The merge
    // still returns the device, with an empty battery list; dropping it is up to
    // recomputeDevices().
    EXPECT_TRUE(BluetoothDeviceService::mergeGroup({reading("kvc:1", Source::iobluetoothKVC, "Pods",
                                                            DeviceKind::airpodsPro, {level(Slot::single, 50)})})
                    .batteries.empty());
    // The same filter the other way round: a mouse has no left or right slot, so both levels go.
    EXPECT_TRUE(BluetoothDeviceService::mergeGroup({reading("hid:1", Source::ioregHID, "Mouse", DeviceKind::mouse,
                                                            {level(Slot::left, 40), level(Slot::right, 50)})})
                    .batteries.empty());
    // A lone reading is otherwise unchanged.
    const BluetoothDevice lone = reading("gatt:1", Source::gattBattery, "Mouse", DeviceKind::mouse,
                                         {level(Slot::single, 40), level(Slot::caseCompartment, 5)});
    // Copying the input and changing one field lets a single comparison prove that the merge
    // touches nothing but the battery list.
    BluetoothDevice expected = lone;
    expected.batteries = {level(Slot::single, 40)};
    EXPECT_EQ(BluetoothDeviceService::mergeGroup({lone}), expected);
}

TEST(DeviceMergeGroupTest, NamePrefersTheUsersOwnNameOverFactoryRegistryAndAddressNames)
{
    // Names that are empty or look like an address are passed over, and so are registry names
    // while another source has a usable one. Among the rest a name that is not a factory name wins
    // even when shorter; if there are only factory names, the longest wins. Without any candidate
    // the registry's name serves, and failing that the primary's. The last case yields the empty
    // string because the classic reading is primary there, although the advertisement comes first.
    const struct {
        const char* what;
        BluetoothDeviceService::IdentityGroup group;
        const char* name;
    } cases[] = {
        {"own name beats a longer factory name",
         {reading("kvc:1", Source::iobluetoothKVC, "Anna’s Pods", DeviceKind::airpodsPro2),
          reading("ble:n:1", Source::bleContinuity, "AirPods Pro 2nd generation", DeviceKind::airpodsPro2)},
         "Anna’s Pods"},
        {"only factory names: the longest",
         {reading("kvc:1", Source::iobluetoothKVC, "AirPods"),
          reading("ble:n:1", Source::bleContinuity, "AirPods Pro")},
         "AirPods Pro"},
        {"the registry's longer name is ignored",
         {reading("hid:1", Source::ioregHID, "Magic Keyboard with Touch ID"),
          reading("kvc:1", Source::iobluetoothKVC, "Keyboard")},
         "Keyboard"},
        {"of equal lengths the first in group order",
         {reading("gatt:1", Source::gattBattery, "Mouse B"), reading("kvc:1", Source::iobluetoothKVC, "Mouse A")},
         "Mouse B"},
        {"address names are no names: the registry's name serves",
         {reading("kvc:1", Source::iobluetoothKVC, "AA-BB-CC-DD-EE-FF"), reading("ble:n:1", Source::bleContinuity, ""),
          reading("hid:1", Source::ioregHID, "Magic Mouse")},
         "Magic Mouse"},
        {"only empty and address names: the primary's",
         {reading("ble:n:1", Source::bleContinuity, "aabbccddeeff"), reading("kvc:1", Source::iobluetoothKVC, "")},
         ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BluetoothDeviceService::mergeGroup(c.group).name, QString::fromUtf8(c.name)) << c.what;
}

TEST(DeviceMergeGroupTest, KindPrefersTheAdvertisedModelThenAnySpecificKind)
{
    // An advertised kind wins if it names a model, even when the classic reading comes first and
    // names another. Headphones, keyboard and mouse count as generic, so an advertisement saying
    // headphones gives way to a specific kind from another source. In the third case no kind is
    // specific, and keyboard wins over mouse by coming first after other.
    const struct {
        const char* what;
        BluetoothDeviceService::IdentityGroup group;
        DeviceKind kind;
    } cases[] = {
        {"advertised model beats the classic guess",
         {reading("kvc:1", Source::iobluetoothKVC, "", DeviceKind::airpodsPro),
          reading("ble:n:1", Source::bleContinuity, "", DeviceKind::airpodsPro2)},
         DeviceKind::airpodsPro2},
        {"generic advertisement: the first specific kind",
         {reading("ble:n:1", Source::bleContinuity, "", DeviceKind::headphones),
          reading("kvc:1", Source::iobluetoothKVC, "", DeviceKind::airpodsPro2)},
         DeviceKind::airpodsPro2},
        {"only generic kinds: the first that is not other",
         {reading("kvc:1", Source::iobluetoothKVC, "", DeviceKind::other),
          reading("gatt:1", Source::gattBattery, "", DeviceKind::keyboard),
          reading("hid:1", Source::ioregHID, "", DeviceKind::mouse)},
         DeviceKind::keyboard},
        {"nothing known",
         {reading("kvc:1", Source::iobluetoothKVC, ""), reading("gatt:1", Source::gattBattery, "")},
         DeviceKind::other},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BluetoothDeviceService::mergeGroup(c.group).kind, c.kind) << c.what;
}

// --- list order ----------------------------------------------------------------------------------------------------

TEST(DeviceMergeSortTest, LowestLevelFirstThenNameCaseInsensitiveAndStable)
{
    std::vector<BluetoothDevice> devices = {
        reading("a", Source::gattBattery, "Zed", DeviceKind::mouse, {level(Slot::single, 20)}),
        reading("b", Source::gattBattery, "Alpha", DeviceKind::mouse, {level(Slot::single, std::nullopt)}),
        reading("c", Source::gattBattery, "mouse", DeviceKind::mouse, {level(Slot::single, 40)}),
        reading("d", Source::gattBattery, "Keyboard", DeviceKind::mouse, {level(Slot::single, 40)}),
        reading("e", Source::gattBattery, "Zed", DeviceKind::mouse, {level(Slot::single, 5)}),
        reading("f", Source::gattBattery, "keyboard", DeviceKind::mouse, {level(Slot::single, 40)}),
        reading("g", Source::gattBattery, "Late", DeviceKind::mouse, {}),
        reading("h", Source::gattBattery, "apple", DeviceKind::mouse, {level(Slot::single, 40)}),
    };
    // Levels 5 and 20 lead. The four devices at 40 follow by name without regard to case: h, then
    // d and f, whose names are equal and so keep their input order, then c. An unknown level (b)
    // and an empty battery list (g) both sort behind the known levels, again by name.
    BluetoothDeviceService::sortDevices(devices);
    EXPECT_EQ(idsOf(devices), (std::vector<QString>{"e", "a", "h", "d", "f", "c", "b", "g"}));
}

// --- the service ---------------------------------------------------------------------------------------------------

class DeviceMergeServiceTest : public ::testing::Test {
protected:
    // This body runs after the members are built and before a test starts, so monitoring is off by
    // default whenever a test touches the service and the maps hold what the test puts there.
    DeviceMergeServiceTest() { defaults.registerDefaults({{BluetoothDeviceService::kMonitoringEnabledKey, false}}); }

    BluetoothDeviceService& service() { return fixture->service; }

    // The merge's lines since the last call.
    QStringList newLines()
    {
        // The whole log is filtered again on each call, and lines returned earlier are skipped by
        // count. The two-space prefix catches the indented appeared and vanished lines. The count
        // is of filtered lines, so other messages logged in between do not shift it.
        QStringList lines;
        for (const QString& line : testing_support::loggedMessages(log))
            if (line.startsWith(QLatin1String("Devices updated")) || line.startsWith(QLatin1String("  ")) ||
                line.startsWith(QLatin1String("Factory-name merge")))
                lines << line;
        QStringList fresh = lines.mid(seen_);
        seen_ = lines.size();
        return fresh;
    }

    // Replaces one source's whole map, so passing an empty list clears that source. It does not
    // start a merge; the test must call recomputeDevices() afterwards. Two devices with the same
    // id would leave the later one.
    void set(BluetoothDeviceService::DeviceMap BluetoothDeviceService::*map, std::vector<BluetoothDevice> devices)
    {
        BluetoothDeviceService::DeviceMap collection;
        // The key is read from device.id before the assignment moves the device's contents away.
        for (BluetoothDevice& device : devices)
            collection[device.id] = std::move(device);
        service().*map = std::move(collection);
    }

    testing_support::TempHome home;
    platform::ManualScheduler scheduler;
    LogManager log{testing_support::memoryLogEnvironment()};
    platform::UserDefaults defaults{QStringLiteral("io.tarnwick.ambrel"), home.file(QStringLiteral("defaults.json"))};
    // Declared after the settings, scheduler and log it is given, so it is destroyed before them.
    std::unique_ptr<DeviceServiceFixture> fixture = std::make_unique<DeviceServiceFixture>(defaults, scheduler, log);

private:
    // Counts the merge's lines already handed out by newLines(), not the lines of the log.
    qsizetype seen_ = 0;
};

TEST_F(DeviceMergeServiceTest, ReadingsJoinAGroupOnlyThroughItsFounder)
{
    set(&BluetoothDeviceService::kvcDevices,
        {reading("kvc:1", Source::iobluetoothKVC, "Mouse", DeviceKind::mouse, {})});
    // Matches the founder by prefix: joins, and gives the group its battery although the founder has none.
    set(&BluetoothDeviceService::ioregDevices,
        {reading("hid:2", Source::ioregHID, "Mouse Pro", DeviceKind::mouse, {level(Slot::single, 30)})});
    // Matches "Mouse Pro" but not "Mouse": founds a group of its own.
    set(&BluetoothDeviceService::gattDevices, {reading("gatt:3", Source::gattBattery, "Pro", DeviceKind::mouse)});
    // The classic reading founds the group, the registry reading joins it, and the GATT reading is
    // compared with the founder alone. If it were compared with each member, "Pro" would match
    // "Mouse Pro" and chain two unrelated devices together.
    service().recomputeDevices();

    // Levels 30 and 50 give the order. The merged id is the registry's, since that reading is the
    // primary for a mouse, while the name below still comes from the founder because registry
    // names give way.
    ASSERT_EQ(idsOf(service().devices()), (std::vector<QString>{"hid:2", "gatt:3"}));
    EXPECT_EQ(service().devices()[0].aliasIDs, (QSet<QString>{"kvc:1", "hid:2"}));
    EXPECT_EQ(service().devices()[0].name, QStringLiteral("Mouse"));
}

TEST_F(DeviceMergeServiceTest, TwoReadingsOfOneSourceNeverShareAGroup)
{
    set(&BluetoothDeviceService::kvcDevices, {reading("kvc:1", Source::iobluetoothKVC, "Magic Mouse"),
                                              reading("kvc:2", Source::iobluetoothKVC, "Magic Mouse")});
    set(&BluetoothDeviceService::ioregDevices, {reading("hid:3", Source::ioregHID, "Magic Mouse")});
    service().recomputeDevices();

    // The ids hold no address, so the three equal names would all match. One source is taken to
    // report one device once, so kvc:2 may not join kvc:1 and founds its own group; hid:3 then
    // goes to the first group that fits.
    ASSERT_EQ(service().devices().size(), 2u);
    EXPECT_EQ(service().devices()[0].aliasIDs, (QSet<QString>{"kvc:1", "hid:3"}));
    EXPECT_EQ(service().devices()[1].aliasIDs, (QSet<QString>{"kvc:2"}));
}

TEST_F(DeviceMergeServiceTest, DropsDevicesLeftWithoutABatteryAndAppendsMocksUnmerged)
{
    set(&BluetoothDeviceService::kvcDevices,
        {reading("kvc:1", Source::iobluetoothKVC, "Magic Mouse", DeviceKind::magicMouse, {level(Slot::single, 60)}),
         reading("kvc:2", Source::iobluetoothKVC, "Pods", DeviceKind::airpodsPro, {level(Slot::single, 50)})});
    // No call to recomputeDevices() follows, so setting a mock must itself bring the list up to
    // date. The mocks are then sorted with the real devices: 10, 60, 70.
    service().setMockSetting(QStringLiteral("mock:mouse"), BluetoothDeviceService::MockSetting{70, false});
    service().setMockSetting(QStringLiteral("mock:mx"), BluetoothDeviceService::MockSetting{10, true});

    // The mock Magic Mouse keeps its own entry beside the real one; the earbuds without bud levels are gone.
    EXPECT_EQ(idsOf(service().devices()), (std::vector<QString>{"mock:mx", "kvc:1", "mock:mouse"}));
}

TEST_F(DeviceMergeServiceTest, LogsWhatAppearedAndVanishedInIdOrder)
{
    set(&BluetoothDeviceService::kvcDevices,
        {reading("kvc:b", Source::iobluetoothKVC, "Bee\nFake line", DeviceKind::mouse, {level(Slot::single, 30)}),
         reading("kvc:a", Source::iobluetoothKVC, "Ant", DeviceKind::keyboard, {level(Slot::single, std::nullopt)})});
    set(&BluetoothDeviceService::gattDevices,
        {reading("gatt:c", Source::gattBattery, "Cat", DeviceKind::iPad, {level(Slot::single, 90)})});
    // The summary line follows the display order, lowest level first with the unknown one last,
    // while the appeared lines follow the ids: gatt:c, kvc:a, kvc:b. An unknown level reads ?% in
    // the summary and 0% in an appeared line. The line break in the name is written as a backslash
    // and an n, so a device name cannot start a log line of its own.
    service().recomputeDevices();
    EXPECT_EQ(newLines(),
              (QStringList{"Devices updated [3]: Bee\\nFake line (30%, iobluetoothKVC), Cat (90%, gattBattery), "
                           "Ant (?%, iobluetoothKVC)",
                           "  + appeared: Cat (90%, gattBattery)", "  + appeared: Ant (0%, iobluetoothKVC)",
                           "  + appeared: Bee\\nFake line (30%, iobluetoothKVC)"}));

    set(&BluetoothDeviceService::kvcDevices, {});
    set(&BluetoothDeviceService::gattDevices, {});
    // With both sources empty the summary still appears, with a count of 0 and nothing after the
    // colon. Vanished lines carry the name without level or source and keep the id order.
    service().recomputeDevices();
    EXPECT_EQ(newLines(), (QStringList{"Devices updated [0]: ", QStringLiteral("  \u2212 vanished: Cat"),
                                       QStringLiteral("  \u2212 vanished: Ant"),
                                       QStringLiteral("  \u2212 vanished: Bee\\nFake line")}));
}

TEST_F(DeviceMergeServiceTest, PublishesOnlyAChangedListAndLogsOnlyChangedIds)
{
    std::vector<std::vector<BluetoothDevice>> published;
    QObject::connect(&service(), &BluetoothDeviceService::devicesChanged,
                     [&published](const std::vector<BluetoothDevice>& devices) { published.push_back(devices); });
    set(&BluetoothDeviceService::kvcDevices, {reading("kvc:1", Source::iobluetoothKVC, "Mouse", DeviceKind::mouse)});
    // The two lines are the summary and one appeared line.
    service().recomputeDevices();
    EXPECT_EQ(published.size(), 1u);
    EXPECT_EQ(newLines().size(), 2);

    // The same input gives an equal list, so neither a signal nor a line may follow.
    service().recomputeDevices();
    EXPECT_EQ(published.size(), 1u);

    // lastSeen is part of the comparison, so one second is enough to publish the list again. The
    // set of ids is unchanged, however, so nothing is logged.
    service().kvcDevices.begin()->second.lastSeen = service().kvcDevices.begin()->second.lastSeen.addSecs(1);
    service().recomputeDevices();
    ASSERT_EQ(published.size(), 2u);
    EXPECT_EQ(published.back(), service().devices());

    // A new level is also published without a log line. The check for new lines at the end covers
    // this step and the one before it.
    service().kvcDevices.begin()->second.batteries = {level(Slot::single, 49)};
    service().recomputeDevices();
    EXPECT_EQ(published.size(), 3u);
    EXPECT_EQ(service().devices().front().lowestPercent(), 49);
    EXPECT_TRUE(newLines().isEmpty());
}

TEST_F(DeviceMergeServiceTest, AMockThatIsOnIsMergedAgainWithTheTimeOfEachMerge)
{
    set(&BluetoothDeviceService::kvcDevices,
        {reading("kvc:1", Source::iobluetoothKVC, "Mouse", DeviceKind::mouse, {level(Slot::single, 60)})});
    service().recomputeDevices();
    service().setMockSetting(QStringLiteral("mock:mx"), BluetoothDeviceService::MockSetting{10, true});
    // Moving the clock makes the time of the second merge differ from that of the first; otherwise
    // a mock that kept its old time would pass as well.
    scheduler.advance(std::chrono::seconds(5));
    // The readers handed over nothing new, but the mock is seen now.
    service().recomputeDevices();
    const auto mock = std::find_if(service().devices().begin(), service().devices().end(),
                                   [](const BluetoothDevice& d) { return d.id == QStringLiteral("mock:mx"); });
    ASSERT_NE(mock, service().devices().end());
    EXPECT_EQ(mock->lastSeen, scheduler.now());

    // Clearing the mocks also brings the list up to date by itself, and the real reading stays.
    service().clearMockDevices();
    EXPECT_EQ(idsOf(service().devices()), std::vector<QString>{"kvc:1"});
}

// --- factory-name merge --------------------------------------------------------------------------------------------

TEST_F(DeviceMergeServiceTest, FactoryNamesJoinClassicAndAdvertisedEarbudsLoggingThePairOnce)
{
    // The buds differ by 10 and 15, which is still close enough to be one pair. The ordinary
    // identity test cannot join these readings: in the normalized names the 2 of the shorter one
    // meets 2nd in the longer, which is no whole word.
    const std::vector<BluetoothBattery> at60 = {level(Slot::left, 60), level(Slot::right, 60)};
    const std::vector<BluetoothBattery> at70 = {level(Slot::left, 70), level(Slot::right, 75)};
    set(&BluetoothDeviceService::kvcDevices,
        {reading("kvc:1", Source::iobluetoothKVC, "AirPods (2nd generation)", DeviceKind::airpods, at60)});
    set(&BluetoothDeviceService::bleDevices,
        {reading("ble:p:1", Source::bleContinuity, "AirPods 2", DeviceKind::airpodsGen2, at70)});
    service().recomputeDevices();
    // The classic reading gives the merged device its id, while the advertisement gives the more
    // exact kind.
    ASSERT_EQ(idsOf(service().devices()), std::vector<QString>{"kvc:1"});
    EXPECT_EQ(service().devices().front().kind, DeviceKind::airpodsGen2);
    // The pair is logged before the summary of the list, because the groups are joined before the
    // devices are merged and published.
    EXPECT_EQ(newLines().front(),
              QStringLiteral("Factory-name merge: 'AirPods (2nd generation)' (KVC) + 'AirPods 2' (BLE) treated as one "
                             "device"));

    // The left level is now 72 against 60, a difference of 12, so the pair is joined again on this
    // merge, but the log must not repeat it. The count below covers the whole log.
    service().bleDevices.begin()->second.batteries = {level(Slot::left, 72), level(Slot::right, 75)};
    service().recomputeDevices();
    EXPECT_EQ(service().devices().size(), 1u);
    EXPECT_EQ(testing_support::loggedMessages(log).filter(QStringLiteral("Factory-name merge")).size(), 1);
}

TEST_F(DeviceMergeServiceTest, FactoryNamesJoinOnlyUnambiguousPairsThatAgreeOnTheLevel)
{
    using Group = BluetoothDeviceService::IdentityGroup;
    // The id and kind are fixed, so cases with two classic readings hold the same id twice; what
    // matters to the result is that two groups could each claim the advertisement.
    const auto kvc = [](const char* name, int percent) {
        return reading("kvc:1", Source::iobluetoothKVC, name, DeviceKind::airpods, {level(Slot::left, percent)});
    };
    const auto ble = [](const char* id, DeviceKind kind, std::optional<int> percent) {
        return reading(id, Source::bleContinuity, "AirPods", kind, {level(Slot::left, percent)});
    };
    // Placed in both groups of one case below. Joining them would put two registry readings into
    // one group, which the rule of one reading per source forbids.
    const BluetoothDevice hid = reading("hid:1", Source::ioregHID, "", DeviceKind::airpods);
    // Here 70 against 55 is a difference of 15 and joins, while 54 makes it 16 and does not. An
    // unknown level cannot confirm a match. The plain name covers the third generation but not the
    // fourth. If two groups on one side fit, neither is picked, since a guess could join two
    // people's earbuds. A group that already holds both sources is left out on both sides.
    const struct {
        const char* what;
        std::vector<Group> groups;
        std::size_t groupsAfter;
    } cases[] = {
        {"levels 15 apart", {{kvc("AirPods", 55)}, {ble("ble:p:1", DeviceKind::airpodsGen3, 70)}}, 1},
        {"levels 16 apart", {{kvc("AirPods", 54)}, {ble("ble:p:1", DeviceKind::airpodsGen3, 70)}}, 2},
        {"advertisement without a level",
         {{kvc("AirPods", 70)}, {ble("ble:p:1", DeviceKind::airpods, std::nullopt)}},
         2},
        {"kind not under the name", {{kvc("AirPods", 70)}, {ble("ble:p:1", DeviceKind::airpodsGen4, 70)}}, 2},
        {"a name the user gave", {{kvc("Anna's AirPods", 70)}, {ble("ble:p:1", DeviceKind::airpods, 70)}}, 2},
        {"two advertisements for one classic reading",
         {{kvc("AirPods", 70)}, {ble("ble:p:1", DeviceKind::airpods, 70)}, {ble("ble:p:2", DeviceKind::airpods, 65)}},
         3},
        {"two classic readings for one advertisement",
         {{kvc("AirPods", 70)}, {ble("ble:p:1", DeviceKind::airpods, 70)}, {kvc("AirPods", 60)}},
         3},
        {"a source twice", {{kvc("AirPods", 70), hid}, {ble("ble:p:1", DeviceKind::airpods, 70), hid}}, 2},
        {"a group holding both is no candidate",
         {{kvc("AirPods", 70), ble("ble:p:1", DeviceKind::airpods, 70)}, {ble("ble:p:2", DeviceKind::airpods, 70)}},
         2},
    };
    for (const auto& c : cases) {
        // The merge edits the groups in place and the table is constant, so it works on a copy.
        std::vector<Group> groups = c.groups;
        service().mergeFactoryNames(groups);
        EXPECT_EQ(groups.size(), c.groupsAfter) << c.what;
    }
}

TEST_F(DeviceMergeServiceTest, FactoryNameMergeKeepsTheOrderOfTheOtherGroups)
{
    std::vector<BluetoothDeviceService::IdentityGroup> groups = {
        {reading("ble:p:1", Source::bleContinuity, "AirPods Pro", DeviceKind::airpodsPro2, {level(Slot::left, 50)})},
        {reading("gatt:1", Source::gattBattery, "Mouse")},
        {reading("kvc:1", Source::iobluetoothKVC, "AirPods Pro 2", DeviceKind::other, {level(Slot::left, 45)})},
        {reading("hid:1", Source::ioregHID, "Keyboard")},
    };
    // The levels 45 and 50 agree, and the classic kind is other, so the name alone links the
    // classic reading to the advertised kind.
    service().mergeFactoryNames(groups);
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(idsOf(groups[0]), std::vector<QString>{"gatt:1"});
    // The advertisement's group is emptied into the classic one and removed from the front. The
    // joined group keeps the classic place between the other two, with the classic reading first,
    // and a group's first member steers its later merge.
    EXPECT_EQ(idsOf(groups[1]), (std::vector<QString>{"kvc:1", "ble:p:1"}));
    EXPECT_EQ(idsOf(groups[2]), std::vector<QString>{"hid:1"});
}

} // namespace

TEST(DeviceMergeGroupTest, TheMergedIdIsAlwaysAmongTheAliasesSoAlertsSavedUnderItAreListed)
{
    // A reader that left its own id out of the alias set still gives a device whose id is one of its aliases.
    BluetoothDevice lone = reading("kvc:aa", Source::iobluetoothKVC, "Mouse");
    // The alias set now names a different id from the device's own, so the merge has to add kvc:aa
    // and may not drop hid:bb.
    lone.aliasIDs = {QStringLiteral("hid:bb")};
    // A group of one still passes through the merge, so the rule holds for a device seen by a
    // single source too.
    const BluetoothDevice merged = BluetoothDeviceService::mergeGroup({lone});
    EXPECT_TRUE(merged.aliasIDs.contains(merged.id));
    EXPECT_EQ(merged.aliasIDs, (QSet<QString>{QStringLiteral("kvc:aa"), QStringLiteral("hid:bb")}));
}
