/*
 * Checks how live app state becomes a widget snapshot. Each test edits a WidgetLiveState, runs it
 * through build with fixed host facts, a fixed time and a fake symbol catalogue, and looks at the
 * fields that come out. The device registry gives devices their keys and remembers them between
 * builds, so tests about absent devices build twice with the same registry: first with the device
 * present, then without it. The last tests cover the Mac's name and symbol, the reading of host
 * facts, and the choice of sample feed.
 */
#include "widgets/bridge/WidgetSnapshotBuilder.h"

#include "fakes/FakeSystemInfo.h"
#include "fakes/SampleDevices.h"
#include "platform/BundleInfo.h"

#include <gtest/gtest.h>

#include <functional>

using namespace devices;

using namespace widgetbridge;

namespace {

const QDateTime kNow(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC);
// In order: app version, hardware model and host name. The notebook model matters, since the
// default cases expect a laptop symbol.
const WidgetHostFacts kFacts{QStringLiteral("1.6.2"), QStringLiteral("MacBookPro18,3"), QStringLiteral("Robin's Mac")};
// Every symbol but the Mac-specific desktop ones exists, as in a catalogue that lacks them.
const SymbolExists kSymbols = [](const QString& name) {
    return name != QLatin1String("macpro.gen3") && name != QLatin1String("airpods.gen4");
};

// Connected unless told otherwise, because the builder leaves out devices that are not. Tests that
// need another kind, other slots or more aliases change the result afterwards.
BluetoothDevice device(const char* id, std::optional<int> percent, bool connected = true)
{
    BluetoothDevice d = singleBatteryDevice(id, id, percent);
    d.kind = DeviceKind::mouse;
    d.isConnected = connected;
    return d;
}

// A registry whose keys can be predicted: the first device gets dev:00000001, the next
// dev:00000002, padded to eight digits. The counter lives inside the lambda, so each registry
// starts again at 1 and test cases cannot affect each other's keys.
WidgetDeviceRegistry memoryRegistry()
{
    int next = 0;
    return WidgetDeviceRegistry::load(
        {nullptr,
         [next]() mutable { return QStringLiteral("dev:%1").arg(++next, 8, 10, QLatin1Char('0')); },
         {},
         {},
         {}});
}

// The registry is taken by reference because a build also changes it: devices listed now can be
// reported as known by a later build with the same registry.
widgetmodel::WidgetSnapshot build(const WidgetLiveState& state, WidgetDeviceRegistry& registry,
                                  const WidgetHostFacts& facts = kFacts)
{
    return makeLiveWidgetSnapshot(state, facts, registry, kNow, kSymbols);
}

TEST(WidgetSnapshotBuilding, LiveFieldsFollowTheirSources)
{
    using Edit = std::function<void(WidgetLiveState&)>;
    using Check = std::function<void(const widgetmodel::WidgetSnapshot&)>;
    // One row is one edit to a default state and one check on the snapshot, so whatever a row does
    // not set is at its default.
    struct Case {
        const char* name;
        Edit edit;
        Check check;
    };
    // The rows come in groups: app and monitoring, charging, charge limit, simulated battery and
    // Bluetooth. Several set a value that must not get through, such as a batteryHealth of 91,
    // which alone does not make healthPercent appear.
    const Case cases[] = {
        {"defaults", [](WidgetLiveState&) {},
         [](const widgetmodel::WidgetSnapshot& s) {
             EXPECT_EQ(s.schemaVersion, 1);
             EXPECT_TRUE(s.appIsRunning);
             EXPECT_EQ(s.appVersion, QStringLiteral("1.6.2"));
             EXPECT_EQ(s.buildFlavor, QStringLiteral("direct"));
             // Absent, not an empty text, as long as no language is chosen.
             EXPECT_FALSE(s.languageCode);
             EXPECT_EQ(s.mac->name, QStringLiteral("Robin's Mac"));
             EXPECT_EQ(s.mac->symbolName, QStringLiteral("laptopcomputer"));
             EXPECT_EQ(s.bluetoothStatus, widgetmodel::WidgetBluetoothStatus::authorized);
         }},
        {"language chosen", [](WidgetLiveState& st) { st.languageCode = QStringLiteral("de"); },
         [](const widgetmodel::WidgetSnapshot& s) { EXPECT_EQ(s.languageCode, QStringLiteral("de")); }},
        {"monitoring off",
         [](WidgetLiveState& st) {
             st.monitoringEnabled = false;
             // A visible, connected device is supplied so that the empty list below is due to
             // monitoring being off.
             st.visibleDevices = {device("kvc:a", 50)};
         },
         [](const widgetmodel::WidgetSnapshot& s) {
             EXPECT_TRUE(s.devices.empty());
             EXPECT_EQ(s.bluetoothStatus, widgetmodel::WidgetBluetoothStatus::monitoringOff);
         }},
        {"desktop simulation on a notebook", [](WidgetLiveState& st) { st.mac.simulateNoBattery = true; },
         [](const widgetmodel::WidgetSnapshot& s) {
             // The host facts still name a notebook, so the simulation outranks the model for both
             // the battery flag and the symbol.
             EXPECT_FALSE(s.mac->hasBattery);
             EXPECT_EQ(s.mac->symbolName, QStringLiteral("desktopcomputer"));
         }},
        {"100 % on the adapter",
         [](WidgetLiveState& st) {
             st.mac.effectivePercent = 100;
             st.mac.effectiveIsCharging = true;
         },
         [](const widgetmodel::WidgetSnapshot& s) {
             // Being plugged in and charging are separate facts: at 100 the adapter is connected
             // but the battery takes no more. The 99 % rows show the other side of that boundary.
             EXPECT_TRUE(s.mac->isPluggedIn);
             EXPECT_FALSE(s.mac->isChargingBattery);
         }},
        {"99 % held by the system",
         [](WidgetLiveState& st) {
             st.mac.effectivePercent = 99;
             st.mac.effectiveIsCharging = true;
             // The only difference from the next row, where the same 99 % counts as charging.
             st.mac.isSystemHoldingCharge = true;
         },
         [](const widgetmodel::WidgetSnapshot& s) { EXPECT_FALSE(s.mac->isChargingBattery); }},
        {"99 % charging",
         [](WidgetLiveState& st) {
             st.mac.effectivePercent = 99;
             st.mac.effectiveIsCharging = true;
         },
         [](const widgetmodel::WidgetSnapshot& s) { EXPECT_TRUE(s.mac->isChargingBattery); }},
        {"held by Ambrel at its limit",
         [](WidgetLiveState& st) {
             st.mac.effectivePercent = 80;
             st.mac.effectiveIsCharging = true;
             st.mac.manageEnabled = true;
             st.mac.isHoldingCharge = true;
         },
         [](const widgetmodel::WidgetSnapshot& s) {
             // limitPercent is left at its default here, and managing is enough for the limit to
             // be reported.
             EXPECT_EQ(s.mac->chargeLimitPercent, 80);
             EXPECT_TRUE(s.mac->isHeldByAmbrel);
             // A hold stops the charging flag even though effectiveIsCharging is set.
             EXPECT_FALSE(s.mac->isChargingBattery);
         }},
        {"one-time full charge",
         [](WidgetLiveState& st) {
             st.mac.manageEnabled = true;
             // The override replaces the limit with 100 for as long as it is active, instead of
             // removing it.
             st.mac.chargeLimitOverrideActive = true;
         },
         [](const widgetmodel::WidgetSnapshot& s) { EXPECT_EQ(s.mac->chargeLimitPercent, 100); }},
        {"discharging is not held",
         [](WidgetLiveState& st) {
             st.mac.manageEnabled = true;
             st.mac.isHoldingCharge = true;
             // Set together with isHoldingCharge on purpose of the check: discharging wins, so the
             // two flags in the snapshot are not both true.
             st.mac.isDischargingByUs = true;
         },
         [](const widgetmodel::WidgetSnapshot& s) {
             EXPECT_FALSE(s.mac->isHeldByAmbrel);
             EXPECT_TRUE(s.mac->isDischargingByAmbrel);
         }},
        {"management off: no limit",
         [](WidgetLiveState& st) {
             st.mac.isHoldingCharge = true;
             // A limit of 60 and a hold are both present, yet neither is reported while
             // manageEnabled is off.
             st.mac.limitPercent = 60;
         },
         [](const widgetmodel::WidgetSnapshot& s) {
             EXPECT_FALSE(s.mac->chargeLimitPercent);
             EXPECT_FALSE(s.mac->isHeldByAmbrel);
         }},
        {"fake battery hides the time and sets the level",
         [](WidgetLiveState& st) {
             st.mac.fakeBatteryEnabled = true;
             st.mac.effectivePercent = 3;
             // A real time would contradict the simulated level, so it is supplied here only to be
             // dropped.
             st.mac.timeRemaining = QStringLiteral("2h 5m");
         },
         [](const widgetmodel::WidgetSnapshot& s) {
             EXPECT_FALSE(s.mac->timeRemainingText);
             EXPECT_EQ(s.mac->percent, 3);
         }},
        {"health only with data", [](WidgetLiveState& st) { st.mac.batteryHealth = 91; },
         [](const widgetmodel::WidgetSnapshot& s) { EXPECT_FALSE(s.mac->healthPercent); }},
        {"Bluetooth denied", [](WidgetLiveState& st) { st.authorization = 2; },
         [](const widgetmodel::WidgetSnapshot& s) {
             // The values 1 and 2, restricted and denied, share one widget status; a widget cannot
             // tell them apart.
             EXPECT_EQ(s.bluetoothStatus, widgetmodel::WidgetBluetoothStatus::denied);
         }},
        {"Bluetooth restricted", [](WidgetLiveState& st) { st.authorization = 1; },
         [](const widgetmodel::WidgetSnapshot& s) {
             EXPECT_EQ(s.bluetoothStatus, widgetmodel::WidgetBluetoothStatus::denied);
         }},
        {"Bluetooth not asked", [](WidgetLiveState& st) { st.authorization = 0; },
         [](const widgetmodel::WidgetSnapshot& s) {
             EXPECT_EQ(s.bluetoothStatus, widgetmodel::WidgetBluetoothStatus::notDetermined);
         }},
        {"radio off", [](WidgetLiveState& st) { st.centralState = platform::BluetoothState::poweredOff; },
         [](const widgetmodel::WidgetSnapshot& s) {
             // The permission is at its default here, so the radio's own state decides.
             EXPECT_EQ(s.bluetoothStatus, widgetmodel::WidgetBluetoothStatus::poweredOff);
         }},
        {"unknown permission value", [](WidgetLiveState& st) { st.authorization = 7; },
         [](const widgetmodel::WidgetSnapshot& s) {
             // A value outside the known ones counts as authorized and does not raise a permission
             // message.
             EXPECT_EQ(s.bluetoothStatus, widgetmodel::WidgetBluetoothStatus::authorized);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WidgetLiveState state;
        c.edit(state);
        // A new registry for each row, so no remembered device or used key carries over.
        WidgetDeviceRegistry registry = memoryRegistry();
        c.check(build(state, registry));
    }
}

TEST(WidgetSnapshotBuilding, DevicesPinsAndKnownDevicesComeFromTheRegistry)
{
    WidgetDeviceRegistry registry = memoryRegistry();
    WidgetLiveState state;
    BluetoothDevice buds = device("ble:buds", std::nullopt);
    buds.kind = DeviceKind::airpodsPro;
    // Each slot gives its level, its charging flag and its approximate flag. The three differ so
    // that the summary shows which slot it came from: left has a level and charges, right is
    // approximate without a level, and the case is the fullest.
    buds.batteries = {{BluetoothBattery::Slot::left, 30, true, false},
                      {BluetoothBattery::Slot::right, std::nullopt, false, true},
                      {BluetoothBattery::Slot::caseCompartment, 90, false, false}};
    BluetoothDevice bare = device("hid:bare", std::nullopt);
    bare.batteries.clear();
    state.visibleDevices = {buds, device("kvc:away", 70, false), bare};
    // Three pins go in and two keys come out: the alias that matches no device is dropped, and the
    // repeated one is kept twice.
    state.pinAliases = {{QStringLiteral("ble:buds")}, {QStringLiteral("nothing")}, {QStringLiteral("ble:buds")}};
    const widgetmodel::WidgetSnapshot first = build(state, registry);

    ASSERT_EQ(first.devices.size(), 2u) << "a device that is not connected is left out";
    const widgetmodel::WidgetDevice& b = first.devices[0];
    EXPECT_EQ(b.key, QStringLiteral("dev:00000001"));
    EXPECT_EQ(b.percent, 30) << "the buds' level wins over the case's";
    EXPECT_TRUE(b.isCharging);
    EXPECT_FALSE(b.isApproximate) << "the approximate slot has no level";
    // The slot list keeps the right slot although it has no level; only the summary above passes
    // over it.
    EXPECT_EQ(b.batteries.size(), 3u);
    EXPECT_EQ(b.lastSeen, first.generatedAt);
    EXPECT_EQ(b.symbolName, QStringLiteral("airpods.pro"));
    // Without any slots there is nothing to derive from, so the level is absent and both flags
    // stay false.
    EXPECT_FALSE(first.devices[1].percent || first.devices[1].isCharging || first.devices[1].isApproximate);
    EXPECT_TRUE(first.devices[1].batteries.empty());
    EXPECT_EQ(first.pinnedKeys, (QStringList{"dev:00000001", "dev:00000001"})) << "repeated pins stay repeated";
    // Remembered devices that are present are not listed a second time as known.
    EXPECT_TRUE(first.knownDevices.empty());

    // The buds go away and are hidden under one of two identifiers; monitoring is switched off.
    state.visibleDevices = {};
    // Switching monitoring off empties the device list but does not touch what the registry
    // remembers, so pins and known devices still come through.
    state.monitoringEnabled = false;
    const widgetmodel::WidgetSnapshot away = build(state, registry);
    EXPECT_EQ(away.pinnedKeys, (QStringList{"dev:00000001", "dev:00000001"})) << "remembered pins keep their key";
    // Two and not three: kvc:away was never connected during a build, so it is not among the known
    // devices.
    ASSERT_EQ(away.knownDevices.size(), 2u);
    EXPECT_EQ(away.knownDevices[0].key, QStringLiteral("dev:00000001"));
    // The last level is the summary of 30 from the first build, not the case's 90.
    EXPECT_EQ(away.knownDevices[0].lastKnownPercent, 30);

    state.hiddenIDs = {QStringLiteral("ble:buds")};
    EXPECT_EQ(build(state, registry).knownDevices.size(), 1u) << "every alias hidden: left out";
    // The leading space makes this a different identifier, so the buds are listed again.
    state.hiddenIDs = {QStringLiteral(" ble:buds")};
    EXPECT_EQ(build(state, registry).knownDevices.size(), 2u) << "hidden identifiers are not trimmed";
}

// A remembered device with two identifiers stays listed until both are hidden, as the device service hides it.
TEST(WidgetSnapshotBuilding, AKnownDeviceIsLeftOutOnlyWhenEveryAliasIsHidden)
{
    struct Case {
        const char* name;
        QSet<QString> hidden;
        bool listed;
    };
    const Case cases[] = {
        {"nothing hidden", {}, true},
        {"one of its identifiers", {QStringLiteral("ble:mouse")}, true},
        {"the other one", {QStringLiteral("kvc:mouse")}, true},
        {"both", {QStringLiteral("ble:mouse"), QStringLiteral("kvc:mouse")}, false},
        {"both and another device's",
         {QStringLiteral("ble:mouse"), QStringLiteral("kvc:mouse"), QStringLiteral("x")},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WidgetDeviceRegistry registry = memoryRegistry();
        WidgetLiveState state;
        BluetoothDevice mouse = device("ble:mouse", 40);
        // Both identifiers belong to one device, so it takes one registry key and at most one
        // entry in knownDevices.
        mouse.aliasIDs = {QStringLiteral("ble:mouse"), QStringLiteral("kvc:mouse")};
        state.visibleDevices = {mouse};
        // Run only for its effect on the registry; without it the second build would have no
        // device to remember.
        build(state, registry);
        state.visibleDevices = {};
        state.hiddenIDs = c.hidden;
        // The last row adds an identifier that belongs to no device here: extra hidden entries do
        // not keep the mouse listed.
        EXPECT_EQ(build(state, registry).knownDevices.size(), c.listed ? 1u : 0u);
    }
}

TEST(WidgetSnapshotBuilding, MacNameSymbolAndModelFallbacks)
{
    struct Case {
        const char* hostName;
        const char* model;
        bool hasBattery;
        const char* name;
        const char* symbol;
    };
    // The host name wins when there is one. Otherwise the model decides between MacBook and Mac,
    // and the symbol follows the battery first, then the model. The match is case-sensitive, so
    // macmini9,1 gets the generic desktop symbol while Macmini9,1 gets its own.
    const Case cases[] = {
        {"Studio", "Mac13,1", false, "Studio", "desktopcomputer"},
        {"", "MacBookAir10,1", true, "MacBook", "laptopcomputer"},
        {"", "Macmini9,1", false, "Mac", "macmini"},
        {"", "MacStudio1,1", false, "Mac", "macstudio"},
        {"", "MacPro7,1", false, "Mac", "desktopcomputer"}, // the catalogue lacks macpro.gen3
        {"", "macmini9,1", false, "Mac", "desktopcomputer"},
        {"", "", false, "Mac", "desktopcomputer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        const WidgetHostFacts facts{{}, QString::fromLatin1(c.model), QString::fromLatin1(c.hostName)};
        // The battery flag is not passed here, so MacBook can only come from the model text.
        EXPECT_EQ(widgetMacName(facts), QString::fromLatin1(c.name));
        EXPECT_EQ(widgetMacSymbolName(c.hasBattery, facts.hardwareModel, kSymbols), QString::fromLatin1(c.symbol));
    }

    FakeSystemInfo system;
    system.setSysctlText("hw.model", "MacBookPro18,3");
    const platform::BundleInfo bundle(
        {{QStringLiteral("CFBundleShortVersionString"), platform::Value(QStringLiteral("2.1"))}}, QString());
    // The model is read from hw.model and the version from the bundle's short version string.
    const WidgetHostFacts read = WidgetHostFacts::read(system, bundle);
    EXPECT_EQ(read.hardwareModel, QStringLiteral("MacBookPro18,3"));
    EXPECT_EQ(read.appVersion, QStringLiteral("2.1"));
    FakeSystemInfo noModel;
    // A reply of zero bytes must give an empty model, just as a bundle without the version key
    // gives an empty version. QString compares null and empty as equal, so either form passes.
    noModel.setSysctlBytes("hw.model", QByteArray());
    const WidgetHostFacts unknown = WidgetHostFacts::read(noModel, platform::BundleInfo({}, QString()));
    EXPECT_EQ(unknown.hardwareModel, QString());
    EXPECT_EQ(unknown.appVersion, QString());
}

TEST(WidgetSnapshotBuilding, SampleFeedByScenarioOrCustomOnly)
{
    const WidgetCustomSample custom{QStringLiteral("watch"), 33, false, false};
    // A scenario name picks that scenario and the custom sample plays no part; only the word
    // "custom" brings it in.
    EXPECT_EQ(makeSampleFeedSnapshot(QStringLiteral("stale"), custom, kNow)->generatedAt, kNow.addSecs(-7200));
    EXPECT_EQ(makeSampleFeedSnapshot(QStringLiteral("custom"), custom, kNow)->devices.front().name,
              QStringLiteral("Apple Watch"));
    // Anything else gives no snapshot at all. The match is exact, so lowBattery does not stand for
    // lowBatteries.
    for (const char* none : {"", "Household", "lowBattery"})
        EXPECT_FALSE(makeSampleFeedSnapshot(QString::fromLatin1(none), custom, kNow)) << none;
}

} // namespace
