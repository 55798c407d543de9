/*
 * Tests the classic Bluetooth battery poller in two layers. The first part checks functions that
 * turn a device's properties into levels, a kind and a name. The second runs IOBluetoothKVCSource
 * against a simulated machine: commands on the channel pair, connect or disconnect devices,
 * settle() carries requests and answers across the queue, and the manual scheduler moves time.
 * Results are read from the maps handed to the recording service, the log and the simulator's
 * registrations. After start() a test settles before it connects or disconnects a device, so that
 * the registrations are in place.
 */
#include "devices/IOBluetoothKVCSource.h"
#include "fakes/RecordingDeviceService.h"

#include "../support/LogLines.h"
#include "devices/ClassicDeviceReading.h"
#include "foundation/LogManager.h"
#include "platform/ManualScheduler.h"
#include "platform/SystemInfo.h"
#include "platform/sim/SimClassicBluetooth.h"
#include "platform/sim/SimProtocol.h"
#include "sim/InProcessChannel.h"
#include "sim/Machine.h"

#include <QtCore/QJsonArray>

#include "support/QueueSettling.h"
#include "support/TestLogEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>

using namespace devices;
using namespace foundation;

using namespace std::chrono_literals;
using Slot = BluetoothBattery::Slot;
using Mode = BluetoothDeviceService::ScanMode;
namespace cl = platform::simproto::classic;

namespace {

// --- the pure rules -------------------------------------------------------------------------------------------------

TEST(ClassicDeviceReading, ALevelIsANumberWhoseIntegerValueLiesFrom1To100)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        std::optional<platform::Value> value;
        std::optional<int> level;
    };
    // The range is checked after dropping the fraction: 100.9 becomes 100 and passes, 0.5 becomes
    // 0 and fails. NaN and 1e300 have no int to convert to. Text and booleans are not read as
    // numbers, even when they look like one.
    const Case cases[] = {
        {"80", platform::Value(80), 80},
        {"1", platform::Value(1), 1},
        {"100", platform::Value(100), 100},
        {"0", platform::Value(0), std::nullopt},
        {"101", platform::Value(101), std::nullopt},
        {"-1", platform::Value(-1), std::nullopt},
        {"unsigned 50", platform::Value(50u), 50},
        {"unsigned above int range", platform::Value(std::uint64_t(1) << 40), std::nullopt},
        {"80.6 truncates", platform::Value(80.6), 80},
        {"100.9 truncates", platform::Value(100.9), 100},
        {"0.5 truncates to 0", platform::Value(0.5), std::nullopt},
        {"-0.5", platform::Value(-0.5), std::nullopt},
        {"NaN", platform::Value(nan), std::nullopt},
        {"1e300", platform::Value(1e300), std::nullopt},
        {"text \"80\"", platform::Value(QStringLiteral("80")), std::nullopt},
        {"true", platform::Value(true), std::nullopt},
        {"null", platform::Value(), std::nullopt},
        {"missing", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(classicLevelFromValue(c.value), c.level) << c.what;
}

using Levels = std::map<ClassicLevelProperty, platform::Value>;

// Reads a device whose properties are `levels`, counting the lookups of each property.
ClassicDeviceReading readWith(const Levels& levels, std::map<ClassicLevelProperty, int>* lookups = nullptr,
                              const char* name = "Device", std::uint32_t cod = 0)
{
    return readClassicDevice(QString::fromUtf8(name), QStringLiteral("AA-BB-CC-DD-EE-FF"), cod,
                             [&](ClassicLevelProperty p) -> std::optional<platform::Value> {
                                 // Counted before the search, so a lookup that finds nothing
                                 // counts too.
                                 if (lookups) ++(*lookups)[p];
                                 const auto it = levels.find(p);
                                 if (it == levels.end()) return std::nullopt;
                                 return it->second;
                             });
}

// Left, right and case levels come first, then the single level, then the headset level, which is
// shown in the single slot. A level out of range counts as absent before this choice is made: with
// left 101 and single 30 the result is one single battery at 30, not an earbud.
TEST(ClassicDeviceReading, EarbudLevelsWinOverTheSingleAndTheHeadsetStandsInOnlyWhenAllFourAreAbsent)
{
    using P = ClassicLevelProperty;
    struct Case {
        const char* what;
        Levels levels;
        std::vector<std::pair<Slot, int>> batteries;
        // Whether the headset property may be looked up at all: it is asked for only after the
        // other four gave no level, which includes the case where nothing is found.
        bool headsetRead;
    };
    const Case cases[] = {
        {"earbuds with case, single ignored",
         {{P::single, 50}, {P::left, 80}, {P::right, 75}, {P::caseLevel, 100}},
         {{Slot::left, 80}, {Slot::right, 75}, {Slot::caseCompartment, 100}},
         false},
        {"only the case", {{P::caseLevel, 40}}, {{Slot::caseCompartment, 40}}, false},
        {"single", {{P::single, 40}, {P::headset, 60}}, {{Slot::single, 40}}, false},
        {"headset alone", {{P::headset, 60}}, {{Slot::single, 60}}, true},
        {"an absent single is no level, the headset stands in",
         {{P::single, 0}, {P::headset, 60}},
         {{Slot::single, 60}},
         true},
        {"a bad left level is no earbud", {{P::left, 101}, {P::single, 30}}, {{Slot::single, 30}}, false},
        {"nothing", {}, {}, true},
    };
    for (const Case& c : cases) {
        std::map<ClassicLevelProperty, int> lookups;
        const ClassicDeviceReading r = readWith(c.levels, &lookups);
        std::vector<std::pair<Slot, int>> got;
        for (const BluetoothBattery& b : r.batteries) {
            got.emplace_back(b.slot, b.percent.value_or(-1));
            EXPECT_FALSE(b.isCharging || b.isApproximate) << c.what;
        }
        EXPECT_EQ(got, c.batteries) << c.what;
        // operator[] adds a zero for a property that was not looked up, which makes the comparison
        // with 0 work.
        EXPECT_EQ(lookups[P::headset], c.headsetRead ? 1 : 0) << c.what;
        EXPECT_EQ(r.reportsLevel(), !c.batteries.empty()) << c.what;
    }
}

TEST(ClassicDeviceReading, KindComesFromTheNameThenTheClassOfDeviceThenTheEarbudOverride)
{
    struct Case {
        const char* name;
        // Bits 8 to 12 hold the major class and, for peripherals, bits 6 and 7 mark keyboard and
        // pointer. In 0x25C0 the major class is 0x25 & 0x1f = 5 and both bits are set, in which
        // case keyboard wins.
        std::uint32_t cod;
        bool earbuds;
        DeviceKind::Value kind;
    };
    // A kind found from the name is final: Beats Studio Pro stays beats despite its earbud levels.
    // Longer names have to win over shorter ones they contain, as with Powerbeats Pro and
    // Powerbeats. Without a name match the class decides, and earbud levels then turn headphones
    // or other into airpods, but leave a keyboard alone.
    const Case cases[] = {
        {"Anna's AirPods Pro", 0x240404, true, DeviceKind::airpodsPro2},
        {"AirPods Max", 0x240418, false, DeviceKind::airpodsMax},
        {"AIRPODS", 0, false, DeviceKind::airpods},
        {"Beats Fit Pro", 0, true, DeviceKind::beatsFit},
        {"Powerbeats Pro", 0, true, DeviceKind::powerbeatsPro},
        {"PowerbeatsPro", 0, true, DeviceKind::powerbeatsPro},
        {"Powerbeats", 0, false, DeviceKind::powerbeats},
        {"Beats Solo3", 0, false, DeviceKind::beatsSolo},
        {"Beats Studio Buds", 0, true, DeviceKind::beatsStudioBuds},
        {"StudioBuds+", 0, true, DeviceKind::beatsStudioBuds},
        {"Beats Studio Pro", 0x240404, true, DeviceKind::beats},
        {"Magic Mouse", 0x2580, false, DeviceKind::magicMouse},
        {"Magic Keyboard", 0x2540, false, DeviceKind::magicKeyboard},
        {"Magic Trackpad", 0x2580, false, DeviceKind::magicTrackpad},
        {"Work trackpad", 0, false, DeviceKind::magicTrackpad},
        {"Apple Watch", 0, false, DeviceKind::appleWatch},
        {"Headphones X", 0x240404, false, DeviceKind::headphones},
        {"Buds X", 0x240404, true, DeviceKind::airpods},
        {"Keys", 0x002540, false, DeviceKind::keyboard},
        {"Keys with pointer", 0x0025C0, false, DeviceKind::keyboard},
        {"Pointer", 0x002580, false, DeviceKind::mouse},
        {"Remote", 0x002500, false, DeviceKind::other},
        {"Remote with earbud levels", 0x002500, true, DeviceKind::airpods},
        {"Keys with earbud levels", 0x002540, true, DeviceKind::keyboard},
        {"Phone", 0x5a020c, false, DeviceKind::other},
        {"no CoD", 0, false, DeviceKind::other},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IOBluetoothKVCSource::kindForDevice(QString::fromUtf8(c.name), c.cod, c.earbuds), c.kind) << c.name;
}

TEST(ClassicDeviceReading, NamesLoseHorizontalWhitespaceOnlyAndAnAddressIsNoName)
{
    struct Case {
        QString raw;
        QString trimmed;
        QString name;
    };
    // Trimming covers the tab, the no-break space U+00A0 and the em space U+2003, but leaves a
    // line feed in place. A full address in either notation gives an empty name while trimmedName
    // keeps it; five groups are not an address, so that text stays a name.
    const Case cases[] = {
        {QStringLiteral(" \tAirPods\u00A0\u2003"), QStringLiteral("AirPods"), QStringLiteral("AirPods")},
        {QStringLiteral("Line\n"), QStringLiteral("Line\n"), QStringLiteral("Line\n")},
        {QStringLiteral(" AA:BB:CC:DD:EE:FF "), QStringLiteral("AA:BB:CC:DD:EE:FF"), QString()},
        {QStringLiteral("aa-bb-cc-dd-ee-ff"), QStringLiteral("aa-bb-cc-dd-ee-ff"), QString()},
        {QStringLiteral("aa-bb-cc-dd-ee"), QStringLiteral("aa-bb-cc-dd-ee"), QStringLiteral("aa-bb-cc-dd-ee")},
    };
    for (const Case& c : cases) {
        const ClassicDeviceReading r = readClassicDevice(
            c.raw, std::nullopt, 0, [](ClassicLevelProperty) { return std::optional<platform::Value>(); });
        EXPECT_EQ(r.trimmedName, c.trimmed) << c.raw.toStdString();
        EXPECT_EQ(r.name, c.name) << c.raw.toStdString();
    }
}

TEST(ClassicDeviceReading, DiagnosticsDescribeTheClassOfDeviceAndShowTheAddressTail)
{
    // A class of 0 is a case of its own, apart from major class 0: 0x0004 has major class 0 but is
    // not empty, so it reads major 0x0. A major class without a word here, such as 0x1f, is
    // printed as its number.
    const std::pair<std::uint32_t, const char*> descriptions[] = {
        {0, "no CoD, LE-only"},
        {0x10c, "computer"},
        {0x5a020c, "phone"},
        {0x240404, "audio"},
        {0x2500, "peripheral"},
        {0x2540, "peripheral/keyboard"},
        {0x2580, "peripheral/pointing"},
        {0x25c0, "peripheral/keyboard+pointing"},
        {0x1f00, "major 0x1f"},
        {0x0004, "major 0x0"},
    };
    for (const auto& [cod, text] : descriptions)
        EXPECT_EQ(classOfDeviceDescription(cod), QString::fromUtf8(text)) << cod;

    // The text is split on both separators, empty groups are skipped, and the last two groups are
    // joined in lower case: --a::b-- leaves a and b, hence a:b.
    const std::pair<const char*, const char*> tails[] = {
        {"AA-BB-CC-DD-EE-FF", "ee:ff"}, {"aa:bb:cc:dd:ee:ff", "ee:ff"}, {"ff", "ff"}, {"", ""}, {"--a::b--", "a:b"}};
    for (const auto& [address, tail] : tails)
        EXPECT_EQ(addressTail(QString::fromUtf8(address)), QString::fromUtf8(tail)) << address;
}

// --- the poller against the simulated Mac ---------------------------------------------------------------------------

struct KVCSourceTest : ::testing::Test {
    // `ambrel-sim classic add …` with the fields of a classic.add request.
    void pair(QJsonObject device)
    {
        const auto reply = channel.call(QString::fromLatin1(cl::kAdd), device);
        ASSERT_TRUE(reply) << reply.error().toStdString();
        settle();
    }
    // Lets the backend's requests and snapshot reads reach the simulator and their answers come back.
    void settle() { testing_support::settle(*requests, scheduler); }
    void control(const char* op, const char* device)
    {
        const auto reply = channel.call(QString::fromLatin1(op), {{QLatin1String(cl::kDevice), QLatin1String(device)}});
        ASSERT_TRUE(reply) << reply.error().toStdString();
        settle();
    }
    QStringList lines() { return testing_support::loggedMessages(log); }
    QJsonArray registrations()
    {
        // Registering and unregistering go through the queue, so the list is read after it has
        // settled.
        settle();
        return channel.call(QString::fromLatin1(cl::kList))
            .value()
            .toObject()
            .value(QLatin1String(cl::kRegistrations))
            .toArray();
    }
    // Each scan hands over one map, even an empty one, so the hand-overs count the scans. stop()
    // also hands over an empty map, so tests take the count again after it.
    std::size_t scans() const { return service->handOvers.size(); }
    // Needs at least one hand-over before it, as back() on an empty vector is undefined.
    const BluetoothDeviceService::DeviceMap& lastHandOver() const { return service->handOvers.back(); }

    static QJsonObject earbuds()
    {
        // The trailing space in the name shows where trimming applies: rows have the trimmed name,
        // the disconnect log line has it as given.
        return {{"address", "AA-BB-CC-DD-EE-01"},
                {"name", "Anna's AirPods Pro "},
                {"cod", 0x240418},
                {"connected", true},
                {"levels", QJsonObject{{"left", 80}, {"right", 75}, {"case", 100}}}};
    }

    // The members depend on those above them. source comes last, so it is destroyed first, while
    // classic is still there to take its unregistrations.
    sim::InProcessChannel channel{std::make_unique<sim::Machine>()};
    platform::ManualScheduler scheduler;
    LogManager log{testing_support::memoryLogEnvironment()};
    std::shared_ptr<platform::SerialQueue> requests =
        std::make_shared<platform::SerialQueue>(QStringLiteral("test.classic"));
    platform::SimClassicBluetooth classic{channel, scheduler, requests};
    // Held by pointer so that a test can destroy it while source lives on.
    std::unique_ptr<RecordingDeviceService> service =
        std::make_unique<RecordingDeviceService>(&BluetoothDeviceService::kvcDevices);
    std::unique_ptr<IOBluetoothKVCSource> source =
        std::make_unique<IOBluetoothKVCSource>(*service, classic, DeviceSourceContext{scheduler, log});
};

TEST_F(KVCSourceTest, AScanPublishesEachConnectedDeviceThatReportsALevel)
{
    pair(earbuds());
    pair({{"address", "11:22:33:44:55:66"},
          {"name", "11:22:33:44:55:66"},
          {"cod", 0x2540},
          {"connected", true},
          {"levels", QJsonObject{{"single", 64}}}});
    pair({{"name", "Desk Speaker"}, {"cod", 0x240414}, {"connected", true}, {"levels", QJsonObject{{"headset", 55}}}});
    // Without the connected field the device is paired but away; its good level does not bring it
    // in.
    pair({{"address", "AA-BB-CC-DD-EE-09"},
          {"name", "Sleeping Mouse"},
          {"cod", 0x2580},
          {"levels", QJsonObject{{"single", 50}}}});

    source->rescan();

    ASSERT_EQ(scans(), 1u);
    const auto& devices = lastHandOver();
    ASSERT_EQ(devices.size(), 3u) << "the device that is not connected is left out";

    const BluetoothDevice& buds = devices.at(QStringLiteral("kvc:aa-bb-cc-dd-ee-01"));
    EXPECT_EQ(buds.name, QStringLiteral("Anna's AirPods Pro"));
    EXPECT_EQ(buds.kind, DeviceKind::airpodsPro2);
    EXPECT_EQ(buds.aliasIDs, QSet<QString>{buds.id});
    ASSERT_EQ(buds.batteries.size(), 3u);
    EXPECT_EQ(buds.batteries[0].slot, Slot::left);
    EXPECT_EQ(buds.batteries[2].slot, Slot::caseCompartment);
    EXPECT_EQ(buds.batteries[2].percent, 100);
    EXPECT_TRUE(buds.isConnected);
    EXPECT_TRUE(buds.isReadingLive);
    EXPECT_EQ(buds.lastSeen, scheduler.now());
    EXPECT_EQ(buds.source, BluetoothDevice::Source::iobluetoothKVC);

    // A name that is only the address gives way to the kind's name; the id keeps the address as given, lower-cased.
    const BluetoothDevice& keyboard = devices.at(QStringLiteral("kvc:11:22:33:44:55:66"));
    EXPECT_EQ(keyboard.kind, DeviceKind::keyboard);
    EXPECT_EQ(keyboard.name, DeviceKind(DeviceKind::keyboard).displayName());

    // Without an address the id is made from the display name.
    const BluetoothDevice& speaker = devices.at(QStringLiteral("kvc:desk speaker"));
    EXPECT_EQ(speaker.kind, DeviceKind::headphones);
    ASSERT_EQ(speaker.batteries.size(), 1u);
    EXPECT_EQ(speaker.batteries[0].slot, Slot::single);
    EXPECT_EQ(speaker.batteries[0].percent, 55);

    // A device that is not connected does not count as skipped, so the mouse brings no summary
    // line.
    EXPECT_TRUE(lines().isEmpty()) << "nothing was skipped";
}

TEST_F(KVCSourceTest, ADeviceWithoutALevelIsSkippedByNameAndTheScanSaysSo)
{
    pair({{"address", "AA-BB-CC-DD-EE-02"},
          {"name", "  Old Mouse\t"},
          {"cod", 0x2580},
          {"connected", true},
          {"levels", QJsonObject{{"single", 0}}}});
    pair({{"address", "AA-BB-CC-DD-EE-03"},
          {"cod", 0x2540},
          {"connected", true},
          {"levels", QJsonObject{{"single", "80"}}}});
    pair({{"address", "AA-BB-CC-DD-EE-04"}, {"name", "Evil\nName"}, {"cod", 0}, {"connected", true}});
    pair({{"address", "AA-BB-CC-DD-EE-05"}, {"name", "Away"}, {"cod", 0}});

    source->rescan();

    EXPECT_TRUE(lastHandOver().empty());
    // Zero and the text "80" are both no level, so all three connected devices are skipped. Away
    // is counted in paired=4 but not listed. Names appear trimmed, a missing one as unnamed, and
    // the line feed is escaped so that the summary stays on one line.
    EXPECT_EQ(lines(), QStringList{QStringLiteral("KVC rescan: paired=4 connected=3 withBattery=0 published=0 "
                                                  "skipped=[Old Mouse, unnamed, Evil\\nName]")});
}

TEST_F(KVCSourceTest, NoListOrAnEmptyOneHandsOverNothingQuietly)
{
    source->rescan();
    // From here on the simulator does not give its list, so the earbuds paired next stay out of
    // sight. The scan hands over an empty map, just as it did with no device paired, and the
    // diagnostics are what report the list as unavailable.
    ASSERT_TRUE(channel.call(QStringLiteral("set"), {{"path", "classic.listUnavailable"}, {"value", true}}));
    pair(earbuds());
    source->rescan();

    ASSERT_EQ(scans(), 2u);
    EXPECT_TRUE(service->handOvers[0].empty());
    EXPECT_TRUE(service->handOvers[1].empty());
    EXPECT_TRUE(lines().isEmpty());
    EXPECT_EQ(IOBluetoothKVCSource::diagnosticLines(classic),
              QStringList{QStringLiteral("Paired devices (IOBluetooth): unavailable")});
}

TEST_F(KVCSourceTest, DiagnosticsListEveryPairedDeviceWithAllFiveLevels)
{
    pair(earbuds());
    pair({{"address", "11:22:33:44:55:66"},
          {"name", " "},
          {"cod", 0x2540},
          {"levels", QJsonObject{{"single", 64}, {"headset", 30}, {"left", 0}}}});
    pair({{"name", "Speaker"}, {"cod", 0}});

    // Reads classic directly, without a running poller. Unlike a scan it also lists devices that
    // are away and shows single and headset side by side. The left level of 0 is out of range and
    // left out; with no address the tail is empty, as in [..:].
    EXPECT_EQ(IOBluetoothKVCSource::diagnosticLines(classic),
              (QStringList{
                  QStringLiteral("Paired devices (IOBluetooth): 3"),
                  QStringLiteral("- 'Anna's AirPods Pro' [..:ee:01]: connected, CoD 0x240418 (audio), battery via KVC: "
                                 "L=80% R=75% case=100%"),
                  QStringLiteral("- 'unnamed' [..:55:66]: not connected, CoD 0x2540 (peripheral/keyboard), battery via "
                                 "KVC: single=64% headset=30%"),
                  QStringLiteral("- 'Speaker' [..:]: not connected, CoD 0x0 (no CoD, LE-only), battery via KVC: none"),
              }));
}

TEST_F(KVCSourceTest, StartScansPollsEvery30SecondsAndIsANoOpTheSecondTime)
{
    pair(earbuds());
    source->start();
    source->start();

    // One scan and one line for two calls. The second start does not double the polling either:
    // the 60 s further down add two scans, not four.
    EXPECT_EQ(scans(), 1u);
    EXPECT_EQ(lines(), QStringList{QStringLiteral("IOBluetoothKVCSource started (polling every 30s)")});
    scheduler.advance(29s);
    EXPECT_EQ(scans(), 1u);
    scheduler.advance(1s);
    EXPECT_EQ(scans(), 2u);
    scheduler.advance(60s);
    EXPECT_EQ(scans(), 4u);

    // One connect registration for all devices and one disconnect registration for the connected device.
    const QJsonArray held = registrations();
    ASSERT_EQ(held.size(), 2);
    EXPECT_EQ(held[0].toObject().value("kind").toString(), QStringLiteral("disconnect"));
    EXPECT_EQ(held[1].toObject().value("kind").toString(), QStringLiteral("connect"));
}

TEST_F(KVCSourceTest, AConnectScansAtOnceAndOnceMore1Point5SecondsLater)
{
    pair(
        {{"address", "AA-BB-CC-DD-EE-01"}, {"name", "Buds"}, {"cod", 0x240404}, {"levels", QJsonObject{{"left", 50}}}});
    source->start();
    // Without settling, the connect registration might not have reached the simulator, and the
    // connect below would go unheard.
    settle();
    const std::size_t before = scans();

    control(cl::kConnect, "aa:bb:cc:dd:ee:01");

    EXPECT_EQ(scans(), before + 1);
    // The name says nothing, the class is audio and a left level is present, so the earbud
    // override gives airpods.
    EXPECT_EQ(lastHandOver().at(QStringLiteral("kvc:aa-bb-cc-dd-ee-01")).kind, DeviceKind::airpods);
    EXPECT_EQ(lines().last(), QStringLiteral("KVC: device connected (Buds) — immediate rescan"));
    scheduler.advance(1499ms);
    EXPECT_EQ(scans(), before + 1);
    scheduler.advance(1ms);
    EXPECT_EQ(scans(), before + 2);
}

TEST_F(KVCSourceTest, TheFollowUpScanIsSkippedOnceStoppedAndAConnectWhileStoppedDoesNothing)
{
    pair(
        {{"address", "AA-BB-CC-DD-EE-01"}, {"name", "Buds"}, {"cod", 0x240404}, {"levels", QJsonObject{{"left", 50}}}});
    source->start();
    settle();
    control(cl::kConnect, "AA-BB-CC-DD-EE-01");
    source->stop();
    // Taken after stop(), whose own empty hand-over is in the count.
    const std::size_t afterStop = scans();
    const qsizetype linesAfterStop = lines().size();

    // Passes the 1.5 s mark of the scan the connect left pending; the 60 s below would hold two
    // regular polls.
    scheduler.advance(2s);
    control(cl::kDisconnect, "AA-BB-CC-DD-EE-01");
    control(cl::kConnect, "AA-BB-CC-DD-EE-01");
    scheduler.advance(60s);

    EXPECT_EQ(scans(), afterStop);
    EXPECT_EQ(lines().size(), linesAfterStop);
    EXPECT_TRUE(registrations().isEmpty()) << "stop unregistered everything";
}

TEST_F(KVCSourceTest, ADisconnectUnregistersThatDeviceAndScansAtOnce)
{
    pair(earbuds());
    source->start();
    settle();
    ASSERT_EQ(lastHandOver().size(), 1u);

    control(cl::kDisconnect, "AA-BB-CC-DD-EE-01");

    EXPECT_TRUE(lastHandOver().empty());
    EXPECT_EQ(lines().last(), QStringLiteral("KVC: device disconnected (Anna's AirPods Pro ) — immediate rescan"));
    const QJsonArray held = registrations();
    // The registration for connects is left, which is why the reconnect below is heard.
    ASSERT_EQ(held.size(), 1);
    EXPECT_EQ(held[0].toObject().value("kind").toString(), QStringLiteral("connect"));

    // Connecting again registers afresh, so the next disconnect is heard too.
    control(cl::kConnect, "AA-BB-CC-DD-EE-01");
    control(cl::kDisconnect, "AA-BB-CC-DD-EE-01");
    // The connect in between logged its own line, so finding this text last proves that a second
    // disconnect event arrived.
    EXPECT_EQ(lines().last(), QStringLiteral("KVC: device disconnected (Anna's AirPods Pro ) — immediate rescan"));
}

TEST_F(KVCSourceTest, ScanModesSetThePeriodAndPausingStopsOnlyThePolling)
{
    pair(earbuds());
    source->start();
    settle();
    // A running expectation: each ++count below allows for exactly one more scan.
    std::size_t count = scans();

    source->setScanMode(Mode::active);
    EXPECT_EQ(scans(), ++count) << "active scans at once";
    EXPECT_EQ(lines().last(), QStringLiteral("IOBluetoothKVCSource → poll 10s (active)"));
    scheduler.advance(10s);
    EXPECT_EQ(scans(), ++count);

    source->setScanMode(Mode::paused);
    EXPECT_EQ(lines().last(), QStringLiteral("IOBluetoothKVCSource → paused (paused)"));
    scheduler.advance(300s);
    EXPECT_EQ(scans(), count);
    control(cl::kDisconnect, "AA-BB-CC-DD-EE-01");
    EXPECT_EQ(scans(), ++count) << "events still scan while paused";

    source->setScanMode(Mode::normal);
    // Leaving the pause does not scan at once, unlike the change to active.
    EXPECT_EQ(scans(), count);
    EXPECT_EQ(lines().last(), QStringLiteral("IOBluetoothKVCSource → poll 30s (normal)"));
    scheduler.advance(30s);
    // One scan in these 30 s also shows that a disconnect, unlike a connect, brings no follow-up
    // after 1.5 s.
    EXPECT_EQ(scans(), ++count);
    scheduler.advance(30s);
    EXPECT_EQ(scans(), ++count);

    source->setScanMode(Mode::minimal);
    EXPECT_EQ(lines().last(), QStringLiteral("IOBluetoothKVCSource → poll 120s (minimal)"));
    // 370 s after the start: the next poll falls on the start's grid, at 480 s.
    scheduler.advance(109s);
    // Counted from the mode change, the poll would come at 370 + 120 = 490 s. On the start's grid
    // it comes at 4 × 120 = 480 s, so 109 s reach 479 s without a scan and the next second brings
    // it.
    EXPECT_EQ(scans(), count);
    scheduler.advance(1s);
    EXPECT_EQ(scans(), ++count);
}

TEST_F(KVCSourceTest, WhileStoppedAModeOnlySetsTheIntervalAndAPauseIsNotRemembered)
{
    source->setScanMode(Mode::active);
    EXPECT_TRUE(lines().isEmpty());
    source->setScanMode(Mode::paused);
    EXPECT_EQ(lines(), QStringList{QStringLiteral("IOBluetoothKVCSource → paused (paused)")});
    EXPECT_EQ(scans(), 0u);

    source->start();
    settle();
    // The 10 s set by active survive the pause, and polling runs again without a further mode
    // change.
    EXPECT_EQ(lines().last(), QStringLiteral("IOBluetoothKVCSource started (polling every 10s)"));
    scheduler.advance(10s);
    EXPECT_EQ(scans(), 2u);
}

TEST_F(KVCSourceTest, StopHandsOverAnEmptyListAndKeepsTheInterval)
{
    pair(earbuds());
    source->start();
    settle();
    source->setScanMode(Mode::minimal);
    source->stop();

    // The earbuds are still connected; the map is empty because the poller stopped, not because
    // the device left.
    EXPECT_TRUE(lastHandOver().empty());
    EXPECT_EQ(lines().last(), QStringLiteral("IOBluetoothKVCSource stopped"));
    EXPECT_TRUE(registrations().isEmpty());
    const std::size_t afterStop = scans();
    scheduler.advance(600s);
    EXPECT_EQ(scans(), afterStop);

    source->start();
    settle();
    EXPECT_EQ(lines().last(), QStringLiteral("IOBluetoothKVCSource started (polling every 120s)"));
    EXPECT_EQ(lastHandOver().size(), 1u);
}

TEST_F(KVCSourceTest, DestructionUnregistersAndAGoneOwnerIsNoFault)
{
    pair(earbuds());
    source->start();
    settle();
    // From here scans() and lastHandOver() must not be used, as both go through service, which is
    // now null. Scanning, polling, stopping and starting have to work without an owner.
    service.reset();
    source->rescan();
    scheduler.advance(60s);
    source->stop();
    source->start();
    settle();
    // Gives the empty list after the reset below its meaning: there was a registration to remove.
    ASSERT_FALSE(registrations().isEmpty());

    source.reset();
    EXPECT_TRUE(registrations().isEmpty());
    // A connect after the poller has gone reaches nothing.
    control(cl::kDisconnect, "AA-BB-CC-DD-EE-01");
    control(cl::kConnect, "AA-BB-CC-DD-EE-01");
    // Long enough for the 1.5 s follow-up scan, had the connect been heard.
    scheduler.advance(5s);
}

} // namespace
