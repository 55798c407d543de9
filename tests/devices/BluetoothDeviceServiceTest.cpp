/*
 * Checks how BluetoothDeviceService merges its readers' devices, reacts to its switches, picks a
 * scan mode and reports on itself, using three setups. Desk runs the readers against a simulated
 * Mac full of accessories. ScanModeTest feeds the mode's inputs from a fake battery, an alert
 * manager and a pin flag, over Bluetooth backends that support nothing. QuietServiceTest places
 * readings in the service directly. All of them run on manual schedulers, so deferred work happens
 * only when a test advances or runs them, and the in-memory log is the main evidence of which
 * reader started, stopped or changed mode, and in what order.
 */
#include "devices/BluetoothDeviceService.h"

#include "battery/AlertHarness.h"
#include "battery/BatteryService.h"
#include "battery/FakeMac.h"
#include "devices/GATTReadingCache.h"
#include "foundation/LogManager.h"
#include "platform/ManualScheduler.h"
#include "platform/UserDefaults.h"
#include "platform/sim/SimBluetooth.h"
#include "platform/sim/SimClassicBluetooth.h"
#include "platform/sim/SimRegistry.h"
#include "sim/InProcessChannel.h"
#include "sim/Machine.h"
#include "sim/MachineService.h"
#include "support/DeviceServiceFixture.h"
#include "support/LogLines.h"
#include "support/QueueSettling.h"
#include "support/TempHome.h"
#include "support/TestLogEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

using namespace devices;
using namespace foundation;
using namespace battery;

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

QString key(const char* name)
{
    return QString::fromLatin1(name);
}

// Loads the scenario and sets the Bluetooth permission before a channel or service exists, because
// the service looks at the permission when it decides which readers to start. The checks are
// EXPECT because gtest's ASSERT needs a function that returns nothing.
std::unique_ptr<sim::Machine> deskMachine(const char* authorization)
{
    auto loaded = sim::loadScenario(QStringLiteral("desk-accessories"));
    EXPECT_TRUE(loaded) << (loaded ? std::string() : loaded.error().toStdString());
    auto machine = std::move(loaded).value();
    EXPECT_TRUE(machine->set(QStringLiteral("bluetooth.authorization"), QString::fromLatin1(authorization)));
    return machine;
}

// The desk of accessories on the in-process simulated Mac, and a service over it.
struct Desk {
    // Writes the onboarding flag but creates no service, which leaves a test room to change other
    // defaults first; makeService then reads them all at creation.
    explicit Desk(const char* authorization = "allowedAlways", bool onboarded = true)
        : channel(deskMachine(authorization))
    {
        defaults.set(key(BluetoothDeviceService::kHasCompletedOnboardingKey), platform::Value(onboarded));
    }

    // Called separately from the constructor so that settings made in between count as present at
    // launch. The signal is connected only once the service is built, so publications from its
    // constructor are not counted.
    BluetoothDeviceService& makeService()
    {
        service = std::make_unique<BluetoothDeviceService>(BluetoothDeviceService::Dependencies{
            defaults, notifications, DeviceSourceContext{scheduler, log, requests}, {bluetooth, registry, classic}});
        QObject::connect(service.get(), &BluetoothDeviceService::devicesChanged, [this] { ++publications; });
        return *service;
    }

    QStringList names() const
    {
        QStringList out;
        for (const BluetoothDevice& device : service->devices())
            out << device.name;
        return out;
    }
    // The pointer leads into the service's own list, so use it before anything makes the service
    // rebuild that list. Null means no device has that name.
    const BluetoothDevice* named(const QString& name) const
    {
        for (const BluetoothDevice& device : service->devices())
            if (device.name == name) return &device;
        return nullptr;
    }
    // Moves the clock on in quarter seconds, letting the backends' requests and the readers' reads run and hand
    // back their answers at each step.
    void advance(std::chrono::milliseconds total)
    {
        // Settles once before the clock moves, so requests sent by the service's creation are
        // answered at the current time. The loop moves in whole quarters: 1 s is four steps, and a
        // total that is not a multiple of 250 ms is rounded up.
        testing_support::settle(*requests, scheduler);
        for (auto done = 0ms; done < total; done += 250ms) {
            scheduler.advance(250ms);
            testing_support::settle(*requests, scheduler);
        }
    }
    // The service must go first so that it sends nothing more. The empty block then waits its turn
    // on the serial queue, so the work queued ahead of it has finished before the backends and the
    // channel it uses are destroyed.
    ~Desk()
    {
        service.reset();
        requests->sync([] {});
    }

    // The cast is needed because the helper takes a log it may change, while the query methods
    // here are const.
    QStringList lines() const { return testing_support::loggedMessages(const_cast<LogManager&>(log)); }
    bool logged(const QString& line) const { return lines().contains(line); }
    qsizetype countStartingWith(const QString& prefix) const
    {
        return lines().filter(QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(prefix))).size();
    }

    // Comes first so that it is destroyed last: the defaults keep their file inside this
    // directory.
    testing_support::TempHome home;
    platform::ManualScheduler scheduler;
    LogManager log{testing_support::memoryLogEnvironment()};
    sim::InProcessChannel channel;
    platform::UserDefaults defaults{QStringLiteral("io.tarnwick.ambrel"), home.file(QStringLiteral("defaults.json"))};
    platform::NotificationCenter notifications;
    // Where the backends' requests and the readers' registry reads are sent from.
    std::shared_ptr<platform::SerialQueue> requests =
        std::make_shared<platform::SerialQueue>(QStringLiteral("test.devices"));
    platform::SimBluetooth bluetooth{channel, scheduler, requests};
    platform::SimRegistry registry{channel, scheduler, requests};
    platform::SimClassicBluetooth classic{channel, scheduler, requests};
    int publications = 0;
    std::unique_ptr<BluetoothDeviceService> service;
};

TEST(BluetoothDeviceService, CreationStartsEachReaderWhenItsConditionsHoldAndMergesTheDesk)
{
    Desk desk;
    desk.makeService();
    desk.advance(1s);
    // The service announces itself before any reader does, whatever the readers then log.
    EXPECT_EQ(desk.lines().first(), QStringLiteral("BluetoothDeviceService initialized (monitoring ON)"));
    for (const char* line :
         {"IORegHIDSource started (polling every 30s)", "IOBluetoothKVCSource started (polling every 30s)",
          "BLEContinuitySource.start() — deferring manager creation to next tick",
          "GATTBatterySource.start() — deferred"})
        EXPECT_TRUE(desk.logged(QString::fromUtf8(line))) << line;

    // The keyboard is in the registry and in the classic list under one address: one device, from the registry.
    const BluetoothDevice* keyboard = desk.named(QStringLiteral("Magic Keyboard"));
    ASSERT_NE(keyboard, nullptr) << desk.names().join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(keyboard->source, BluetoothDevice::Source::ioregHID);
    // The merged device keeps the ids of both readers as aliases, each with its own prefix in
    // front of the same address. Hiding relies on these aliases later on.
    EXPECT_TRUE(keyboard->aliasIDs.contains(QStringLiteral("hid:f0-b3-ec-44-55-66")));
    EXPECT_TRUE(keyboard->aliasIDs.contains(QStringLiteral("kvc:f0-b3-ec-44-55-66")));
    EXPECT_EQ(desk.names().count(QStringLiteral("Magic Keyboard")), 1);
    EXPECT_TRUE(desk.lines().filter(QStringLiteral("Devices updated [")).size() >= 1);
}

TEST(BluetoothDeviceService, BeforeOnboardingOnlyTheRegistryIsReadAndWithoutThePermissionNoRadioReader)
{
    {
        // Monitoring and the permission are both in order here, so the missing onboarding is the
        // only thing holding the two readers back.
        Desk desk("allowedAlways", false);
        BluetoothDeviceService& service = desk.makeService();
        desk.advance(1s);
        EXPECT_FALSE(desk.logged(QStringLiteral("IOBluetoothKVCSource started (polling every 30s)")));
        EXPECT_FALSE(desk.logged(QStringLiteral("GATTBatterySource.start() — deferred")));

        desk.defaults.set(key(BluetoothDeviceService::kHasCompletedOnboardingKey), platform::Value(true));
        // The clock is not advanced before the checks, so both readers must log their start within
        // these calls instead of waiting for a timer.
        service.startSourcesAfterOnboarding();
        EXPECT_TRUE(desk.logged(QStringLiteral("IOBluetoothKVCSource started (polling every 30s)")));
        EXPECT_TRUE(desk.logged(QStringLiteral("GATTBatterySource.start() — deferred")));
    }
    {
        // Onboarding is done, but the permission is denied. The classic reader polls regardless;
        // the BLE scanner and the GATT reader, which need the radio permission, must not even log
        // a deferred start.
        Desk desk("denied");
        desk.makeService();
        desk.advance(1s);
        EXPECT_TRUE(desk.logged(QStringLiteral("IOBluetoothKVCSource started (polling every 30s)")));
        EXPECT_FALSE(
            desk.logged(QStringLiteral("BLEContinuitySource.start() — deferring manager creation to next tick")));
        EXPECT_FALSE(desk.logged(QStringLiteral("GATTBatterySource.start() — deferred")));
    }
}

TEST(BluetoothDeviceService, MonitoringOffAtLaunchStartsNothingAndComputesNoScanMode)
{
    Desk desk;
    desk.defaults.set(key(BluetoothDeviceService::kMonitoringEnabledKey), platform::Value(false));
    BluetoothDeviceService& service = desk.makeService();
    desk.advance(1s);
    // Compares the whole log, so one extra line from any reader or from a scan mode calculation
    // fails the test.
    EXPECT_THAT(desk.lines(), ElementsAre(QStringLiteral("BluetoothDeviceService initialized (monitoring OFF)")));
    // This is the mode's initial value, not the result of a calculation.
    EXPECT_EQ(service.scanMode(), DeviceScanMode::normal);
    EXPECT_TRUE(service.devices().empty());
}

TEST(BluetoothDeviceService, SwitchingMonitoringOffKeepsOnlyTheMocksAndOnStartsTheReadersAgain)
{
    Desk desk;
    BluetoothDeviceService& service = desk.makeService();
    desk.advance(1s);
    ASSERT_FALSE(service.devices().empty());
    // Uses the template's own default level. The mock is the only entry that does not come from a
    // reader, so it shows what switching off must leave alone.
    service.setMockSetting(QStringLiteral("mock:mx"), BluetoothDeviceService::mockDevice(QStringLiteral("mock:mx")));

    std::vector<bool> announced;
    QObject::connect(&service, &BluetoothDeviceService::isEnabledChanged,
                     [&announced](bool enabled) { announced.push_back(enabled); });
    // Switching off takes effect within the call: the readers log that they stopped, their four
    // tables are emptied and the merged list is rebuilt, all without moving the clock.
    service.setIsEnabled(false);
    EXPECT_TRUE(desk.logged(QStringLiteral("Bluetooth monitoring disabled by user")));
    for (const char* line : {"IORegHIDSource stopped", "BLEContinuitySource stopped", "IOBluetoothKVCSource stopped",
                             "GATTBatterySource stopped"})
        EXPECT_TRUE(desk.logged(QString::fromUtf8(line))) << line;
    EXPECT_EQ(desk.names(), QStringList{QStringLiteral("MX Master 3S")}) << "only the mock stays";
    EXPECT_TRUE(service.ioregDevices.empty() && service.kvcDevices.empty() && service.bleDevices.empty() &&
                service.gattDevices.empty());

    service.setIsEnabled(true);
    // The repeated assignment changes nothing, yet it still writes its line. The signal is
    // stricter, so the recorded values are false and true, not false, true, true.
    service.setIsEnabled(true);
    EXPECT_EQ(desk.countStartingWith(QStringLiteral("Bluetooth monitoring enabled by user")), 2)
        << "every assignment logs";
    EXPECT_THAT(announced, ElementsAre(false, true)) << "only real changes are announced";
    // The readers start with empty tables, so the keyboard is back only after their first reads
    // have been answered.
    desk.advance(1s);
    EXPECT_NE(desk.named(QStringLiteral("Magic Keyboard")), nullptr);
}

TEST(BluetoothDeviceService, TheSwitchesFollowAWriteFromAnotherProcess)
{
    Desk desk;
    BluetoothDeviceService& service = desk.makeService();
    desk.advance(1s);
    ASSERT_FALSE(service.devices().empty());
    std::vector<bool> monitoring;
    QObject::connect(&service, &BluetoothDeviceService::isEnabledChanged,
                     [&monitoring](bool enabled) { monitoring.push_back(enabled); });
    std::vector<bool> relay;
    QObject::connect(&service, &BluetoothDeviceService::appleWatchRelayEnabledChanged,
                     [&relay](bool enabled) { relay.push_back(enabled); });

    // A second defaults object over the same domain and file plays the other process. Its writes
    // reach the service only when the service's own object reloads.
    platform::UserDefaults theirs(desk.defaults.domain(), desk.defaults.filePath());
    theirs.set(QString::fromLatin1(BluetoothDeviceService::kMonitoringEnabledKey), platform::Value(false));
    theirs.set(QString::fromLatin1(BluetoothDeviceService::kAppleWatchRelayEnabledKey), platform::Value(true));
    // One reload delivers both changed switches, and the checks follow at once, so the service has
    // to react during the reload. It does for an outside write what setIsEnabled does: stops the
    // readers and announces the change once.
    desk.defaults.reload();
    EXPECT_FALSE(service.isEnabled());
    EXPECT_TRUE(desk.logged(QStringLiteral("IORegHIDSource stopped")));
    EXPECT_TRUE(service.devices().empty());
    EXPECT_THAT(monitoring, ElementsAre(false));
    EXPECT_THAT(relay, ElementsAre(true));

    // Removes the key instead of writing true, to cover the default: a missing monitoring switch
    // means on, which here is a real change from off and therefore announced.
    theirs.removeObject(QString::fromLatin1(BluetoothDeviceService::kMonitoringEnabledKey));
    desk.defaults.reload();
    desk.advance(1s);
    EXPECT_THAT(monitoring, ElementsAre(false, true)) << "an absent switch is on";
    EXPECT_NE(desk.named(QStringLiteral("Magic Keyboard")), nullptr);
}

TEST(BluetoothDeviceService, TheRefreshAsksEveryRunningReaderAndNothingWhileMonitoringIsOff)
{
    Desk desk;
    BluetoothDeviceService& service = desk.makeService();
    // Two seconds let the deferred half of the start-up finish, so the lines gathered after the
    // refresh come from the refresh alone.
    desk.advance(2s);
    const qsizetype before = desk.lines().size();
    service.refreshNow();
    const QStringList fresh = desk.lines().mid(before);
    EXPECT_EQ(fresh.value(0), QStringLiteral("Bluetooth devices: manual refresh requested"));
    EXPECT_TRUE(fresh.contains(QStringLiteral("BLE scan window started (10s)")));
    EXPECT_EQ(fresh.filter(QRegularExpression(QStringLiteral("^GATTBatterySource: manual refresh — lifted "))).size(),
              1);

    // The open dropdown scans continuously: no extra window.
    service.setMenuBarVisible(true);
    const qsizetype open = desk.lines().size();
    service.refreshNow();
    EXPECT_FALSE(desk.lines().mid(open).contains(QStringLiteral("BLE scan window started (10s)")));

    service.setIsEnabled(false);
    const qsizetype off = desk.lines().size();
    service.refreshNow();
    // With monitoring off the refresh returns before its own request line, so the log does not
    // grow at all.
    EXPECT_THAT(desk.lines().mid(off), IsEmpty());
}

// The scan mode's inputs: the Mac's battery (through the fake battery), the alert manager and the pins.
class ScanModeTest : public testing::Test {
protected:
    // The fake battery is enabled before any service exists, so the levels set by setMac are the
    // ones a service sees from its creation onwards.
    ScanModeTest()
    {
        battery.setFakeBatteryEnabled(true);
        alerts.makeManager();
    }

    BluetoothDeviceService& makeService(bool withBattery = true)
    {
        // When a test calls this twice, the new service is complete before the assignment destroys
        // the old one. The pins are passed as a function, read anew each time the mode is worked
        // out, so changing the flag alone goes unnoticed until a notification arrives.
        service = std::make_unique<BluetoothDeviceService>(
            BluetoothDeviceService::Dependencies{*alerts.defaults,
                                                 alerts.notifications,
                                                 DeviceSourceContext{alerts.scheduler, log},
                                                 {bluetooth, registry, classic},
                                                 withBattery ? &battery : nullptr,
                                                 [this] { return pins; }});
        // The alert manager is not one of the dependencies and is attached afterwards; from here
        // on its changes also cause the mode to be worked out again.
        service->observeAlertManager(*alerts.manager);
        return *service;
    }
    void setMac(int percent, bool charging)
    {
        // The level goes in through the battery service, but the service under test runs on the
        // scheduler of the alert harness, so that is the one whose pending work has to run before
        // the mode is checked.
        battery.setFakeBatteryState(percent, charging, false);
        alerts.scheduler.runPending();
    }
    void setDeviceAlert(bool on)
    {
        // Edits a copy of the first alert and hands it back through updateAlert, since the manager
        // only learns of the change that way. Switching off also clears the device identifier,
        // leaving the alert tied to no device.
        BatteryAlert alert = alerts.manager->batteryAlerts().front();
        alert.isEnabled = on;
        alert.deviceIdentifier = on ? std::optional<QString>(QStringLiteral("kvc:aa")) : std::nullopt;
        alerts.manager->updateAlert(alert);
        alerts.scheduler.runPending();
    }
    void setPins(bool any)
    {
        // The flag has to change before the notification is posted, because the service asks for
        // the pins in response to it.
        pins = any;
        alerts.notifications.post(key(BluetoothDeviceService::kPinsDidChangeNotification));
        alerts.scheduler.runPending();
    }
    QStringList modeLines()
    {
        // Catches both kinds of mode line: the service's own, which contains "scan mode", and
        // those of the readers, which show an arrow.
        return testing_support::loggedMessages(log).filter(QRegularExpression(QStringLiteral("scan mode|→")));
    }

    FakeMac mac;
    BatteryService battery{mac.powerSources, mac.registry,  mac.systemInfo, *mac.smc,
                           *mac.defaults,    mac.scheduler, *mac.logger};
    AlertHarness alerts;
    LogManager log{testing_support::memoryLogEnvironment()};
    platform::UnsupportedBluetooth bluetooth;
    FakeRegistry registry;
    platform::UnsupportedClassicBluetooth classic;
    bool pins = false;
    // Declared last so that it is destroyed before the battery service, the alert harness, the log
    // and the pin flag it refers to.
    std::unique_ptr<BluetoothDeviceService> service;
};

TEST_F(ScanModeTest, TheTableAtItsBoundariesWithTheDropdownWinning)
{
    struct Case {
        const char* name;
        int percent;
        bool charging;
        bool deviceAlert;
        bool pinned;
        bool dropdown;
        DeviceScanMode mode;
    };
    // The low limit is strict and applies only on battery power: 19 % pauses, 20 % does not, and 5
    // % while charging stays normal. On a low Mac a pin or a device alert, either one alone,
    // raises paused to minimal, and the open dropdown overrides everything with active.
    const Case cases[] = {
        {"19 %, nothing needs levels", 19, false, false, false, false, DeviceScanMode::paused},
        {"20 % is not low", 20, false, false, false, false, DeviceScanMode::normal},
        {"a charging Mac is never low", 5, true, false, false, false, DeviceScanMode::normal},
        {"a pin keeps a trickle", 10, false, false, true, false, DeviceScanMode::minimal},
        {"the dropdown wins", 10, false, false, true, true, DeviceScanMode::active},
        {"a device alert without pins", 10, false, true, false, false, DeviceScanMode::minimal},
    };
    BluetoothDeviceService& s = makeService();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The inputs are set one after another and the mode passes through intermediate values;
        // only the result after the last one is compared.
        s.setMenuBarVisible(c.dropdown);
        setDeviceAlert(c.deviceAlert);
        setPins(c.pinned);
        setMac(c.percent, c.charging);
        EXPECT_EQ(s.scanMode(), c.mode);
        // Returns to a closed dropdown and a full, charging Mac, so that the next case does not
        // start from a low battery while its own inputs are still being set.
        s.setMenuBarVisible(false);
        setMac(100, true);
    }
}

TEST_F(ScanModeTest, AChangeIsLoggedThenPushedInOrderAndARepeatDoesNothing)
{
    BluetoothDeviceService& s = makeService();
    const qsizetype before = modeLines().size();
    setMac(15, false);
    // From 15 % to 14 % the inputs change but the mode does not, so nothing may be logged or
    // pushed a second time.
    setMac(14, false);
    EXPECT_THAT(modeLines().mid(before), ElementsAre(QStringLiteral("BluetoothDeviceService scan mode → paused"),
                                                     QStringLiteral("IORegHIDSource → paused (paused)"),
                                                     QStringLiteral("BLEContinuitySource → paused (paused)"),
                                                     QStringLiteral("IOBluetoothKVCSource → paused (paused)")))
        << "one line and one push for two updates that agree";
    // The watch source receives the mode as well but writes no line of its own, so it is checked
    // directly.
    EXPECT_EQ(s.watchSource().scanMode, DeviceScanMode::paused);

    // Closing the dropdown on a low Mac goes straight back to paused.
    s.setMenuBarVisible(true);
    const qsizetype open = modeLines().size();
    s.setMenuBarVisible(false);
    // The first line after closing already says paused. Going from active through normal would
    // start a scan that is cancelled straight away, and would show here as an extra line in front.
    EXPECT_EQ(modeLines().mid(open).value(0), QStringLiteral("BluetoothDeviceService scan mode → paused"));
}

TEST_F(ScanModeTest, WithoutABatteryServiceTheMacIsNeverLowAndAGoneAlertManagerLeavesThePins)
{
    {
        BluetoothDeviceService& s = makeService(false);
        // At 3 % and not charging, a service that knew the battery would pause, as nothing is
        // pinned and no device alert is set. Without a battery service the low test cannot hold
        // and the mode stays normal.
        setMac(3, false);
        EXPECT_EQ(s.scanMode(), DeviceScanMode::normal);
    }
    BluetoothDeviceService& s = makeService();
    setDeviceAlert(true);
    setMac(10, false);
    EXPECT_EQ(s.scanMode(), DeviceScanMode::minimal);
    // The device alert was the only reason for minimal. With its manager destroyed, working the
    // mode out again must treat it as no alert and fall to paused, without touching the dead
    // object.
    alerts.manager.reset();
    s.updateScanMode();
    EXPECT_EQ(s.scanMode(), DeviceScanMode::paused) << "held weakly: only the pins decide now";
    // The pins come from the dependencies and not from the alert manager, so they still count, and
    // their notification still triggers the calculation.
    setPins(true);
    EXPECT_EQ(s.scanMode(), DeviceScanMode::minimal);
}

// The service on a Mac without readers, for what needs no radio.
class QuietServiceTest : public testing::Test {
protected:
    QuietServiceTest()
    {
        // Connected before the test body runs, so the count covers everything a test does and can
        // be compared with absolute numbers.
        QObject::connect(&f.service, &BluetoothDeviceService::devicesChanged, [this] { ++published; });
    }

    // Builds a reading with a single battery at 50 %, not charging. The id is put among its own
    // aliases, as the hiding rule goes by the alias set. The source is left at its default, which
    // the report test later sees as ioregHID.
    BluetoothDevice reading(const char* id, const char* name, std::vector<QString> aliases = {})
    {
        BluetoothDevice d;
        d.id = QString::fromUtf8(id);
        d.name = QString::fromUtf8(name);
        d.aliasIDs = {d.id};
        for (const QString& alias : aliases)
            d.aliasIDs.insert(alias);
        d.batteries = {{BluetoothBattery::Slot::single, 50, false, false}};
        return d;
    }
    QStringList names(const std::vector<BluetoothDevice>& devices)
    {
        QStringList out;
        for (const BluetoothDevice& device : devices)
            out << device.name;
        return out;
    }

    testing_support::TempHome home;
    platform::UserDefaults defaults{QStringLiteral("io.tarnwick.ambrel"), home.file(QStringLiteral("defaults.json"))};
    platform::ManualScheduler scheduler;
    LogManager log{testing_support::memoryLogEnvironment()};
    DeviceServiceFixture f{defaults, scheduler, log};
    int published = 0;
};

TEST_F(QuietServiceTest, ADeviceIsHiddenOnlyWhenEveryAliasIsAndPiecesAreNotTrimmed)
{
    // Mouse has two aliases and Pad one, so one hidden id is enough for Pad but not for Mouse.
    f.show({reading("kvc:1", "Mouse", {QStringLiteral("hid:1")}), reading("kvc:2", "Pad")});
    struct Case {
        const char* raw;
        QStringList visible;
    };
    // Empty pieces between commas are ignored, so ",,kvc:1," names one id, and Mouse stays visible
    // through hid:1. The piece " kvc:2" keeps its space and therefore matches no device.
    const Case cases[] = {
        {"", {"Mouse", "Pad"}},       {",,kvc:1,", {"Mouse", "Pad"}}, {"kvc:1,hid:1", {"Pad"}},
        {" kvc:2", {"Mouse", "Pad"}}, {"kvc:2,,kvc:1,hid:1", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        defaults.set(key(BluetoothDeviceService::kHiddenDeviceIDsKey), platform::Value(QString::fromUtf8(c.raw)));
        // The default is changed with no other call in between, so the filter has to reflect the
        // stored string at the time of asking.
        EXPECT_EQ(names(f.service.visibleDevices()), c.visible);
        EXPECT_EQ(f.service.devices().size(), 2u) << "the merged list keeps hidden devices";
    }
    // Reads the string left by the last case, "kvc:2,,kvc:1,hid:1": four pieces, of which the
    // empty one is dropped.
    EXPECT_EQ(f.service.hiddenIDs(),
              (QSet<QString>{QStringLiteral("kvc:2"), QStringLiteral("kvc:1"), QStringLiteral("hid:1")}));
}

TEST_F(QuietServiceTest, MockDefaultsAndTheirLevelRules)
{
    const struct {
        // The last row is an id without a template; it falls back to 50 % and not charging instead
        // of failing.
        const char* id;
        int percent;
        bool charging;
    } defaultsTable[] = {{"mock:iphone", 62, false}, {"mock:airpods", 45, false},  {"mock:watch", 87, true},
                         {"mock:mouse", 18, false},  {"mock:keyboard", 100, true}, {"mock:ipad", 34, false},
                         {"mock:mx", 7, false},      {"mock:trackpad", 76, false}, {"mock:unknown", 50, false}};
    for (const auto& row : defaultsTable)
        EXPECT_EQ(BluetoothDeviceService::mockDevice(QString::fromLatin1(row.id)),
                  (BluetoothDeviceService::MockSetting{row.percent, row.charging}))
            << row.id;

    // One percentage has to fill three batteries for the earbuds. The left takes the 98 as given,
    // while the right comes out at 100 and the case at 90, so no level goes past 100.
    f.service.setMockSetting(QStringLiteral("mock:airpods"), BluetoothDeviceService::MockSetting{98, false});
    f.service.setMockSetting(QStringLiteral("mock:watch"), BluetoothDeviceService::MockSetting{20, false});
    ASSERT_EQ(f.service.devices().size(), 2u);
    // The watch was set second but is listed first, because the list puts lower levels ahead: 20
    // before 98.
    const BluetoothDevice& watch = f.service.devices()[0];
    EXPECT_EQ(watch.id, QStringLiteral("mock:watch")) << "20 % sorts first";
    EXPECT_EQ(watch.batteries, (std::vector<BluetoothBattery>{{BluetoothBattery::Slot::single, 20, false, false}}));
    const BluetoothDevice& airpods = f.service.devices()[1];
    EXPECT_EQ(airpods.batteries,
              (std::vector<BluetoothBattery>{{BluetoothBattery::Slot::left, 98, false, false},
                                             {BluetoothBattery::Slot::right, 100, false, false},
                                             {BluetoothBattery::Slot::caseCompartment, 90, false, false}}));
    EXPECT_EQ(airpods.source, BluetoothDevice::Source::iobluetoothKVC);
}

TEST_F(QuietServiceTest, AnUnchangedMockSettingPublishesNothingAndClearingLogsOnce)
{
    // Clearing a mock that was never set, and clearing an empty collection, are both no change: no
    // publication and no log line.
    f.service.setMockSetting(QStringLiteral("mock:mouse"), std::nullopt);
    f.service.clearMockDevices();
    EXPECT_EQ(published, 0);
    EXPECT_FALSE(testing_support::loggedMessages(log).contains(QStringLiteral("🧪 Mock devices cleared")));

    f.service.setMockSetting(QStringLiteral("mock:mouse"), BluetoothDeviceService::MockSetting{18, false});
    // The same level and charging state again: the setting is compared with the stored one before
    // anything is rebuilt, so the count stays at one.
    f.service.setMockSetting(QStringLiteral("mock:mouse"), BluetoothDeviceService::MockSetting{18, false});
    EXPECT_EQ(published, 1);
    // The setting is accepted, but a row is made only for an id with a template, so the mouse
    // remains the only device.
    f.service.setMockSetting(QStringLiteral("mock:elsewhere"), BluetoothDeviceService::MockSetting{5, false});
    EXPECT_EQ(f.service.devices().size(), 1u) << "an id outside the templates shows nothing";

    f.service.clearMockDevices();
    // The second clear finds nothing left to remove, so the line is logged once in total.
    f.service.clearMockDevices();
    EXPECT_TRUE(f.service.devices().empty());
    EXPECT_EQ(testing_support::loggedMessages(log).count(QStringLiteral("🧪 Mock devices cleared")), 1);
}

TEST_F(QuietServiceTest, TheDiagnosticsBlockListsTheReadersTheRelayAndTheRowsWithOneFinalLineBreak)
{
    const QString empty = f.service.diagnosticsReport();
    EXPECT_TRUE(empty.startsWith(QStringLiteral("Monitoring: on (scan mode normal)\n")));
    EXPECT_TRUE(empty.contains(QStringLiteral("\nPaired devices (IOBluetooth): unavailable\n")));
    EXPECT_TRUE(empty.contains(QStringLiteral("\nApple Watch relay: off (shim unavailable, status off)\n")));
    EXPECT_TRUE(empty.endsWith(QStringLiteral("\nAmbrel device rows (0): none\n")));

    f.show({reading("kvc:1", "Desk Mouse")});
    f.service.devices();
    BluetoothDevice unknownLevel = reading("kvc:2", "Pad");
    // A battery without a level is different from one at 0 %; the report prints it as "?%".
    unknownLevel.batteries = {{BluetoothBattery::Slot::single, std::nullopt, false, false}};
    f.show({reading("kvc:1", "Desk Mouse"), unknownLevel});
    f.service.setMockSetting(QStringLiteral("mock:mx"), BluetoothDeviceService::MockSetting{7, false});
    // Switching off drops the two readings and keeps the mock, so the report goes from three
    // possible rows to one.
    f.service.setIsEnabled(false);
    const QString report = f.service.diagnosticsReport();
    EXPECT_TRUE(report.startsWith(QStringLiteral("Monitoring: off (scan mode normal)\n")));
    EXPECT_TRUE(report.endsWith(QStringLiteral("\nAmbrel device rows (1): MX Master 3S (7%, logitechHIDPP, mouse)\n")))
        << report.toStdString();
    // The last row ends in a line break, and a second one would leave a blank line at the end of
    // the block.
    EXPECT_FALSE(report.endsWith(QStringLiteral("\n\n")));

    f.service.setIsEnabled(true);
    // The readings were discarded when monitoring went off, so one is shown again. The mock at 7 %
    // comes ahead of the reading whose level is unknown.
    f.show({unknownLevel});
    EXPECT_TRUE(f.service.diagnosticsReport().endsWith(QStringLiteral(
        "Ambrel device rows (2): MX Master 3S (7%, logitechHIDPP, mouse), Pad (?%, ioregHID, other)\n")));
}

TEST_F(QuietServiceTest, TheRelaySwitchLogsAndAnnouncesButStartsNothingWithoutTheLibrary)
{
    std::vector<bool> announced;
    QObject::connect(&f.service, &BluetoothDeviceService::appleWatchRelayEnabledChanged,
                     [&announced](bool on) { announced.push_back(on); });
    f.service.setIsAppleWatchRelayEnabled(true);
    // Opening the dropdown is added on purpose as a further occasion to start the relay; it must
    // stay down then too.
    f.service.setMenuBarVisible(true);
    EXPECT_THAT(announced, ElementsAre(true));
    EXPECT_TRUE(f.service.isAppleWatchRelayEnabled());
    EXPECT_TRUE(testing_support::loggedMessages(log).contains(QStringLiteral("Apple Watch relay enabled by user")));
    // The switch holds the user's wish, and the source its real state: the first is on while the
    // second stays unstarted, with status off, because the library is unavailable.
    EXPECT_FALSE(f.service.watchSource().isStarted());
    EXPECT_EQ(f.service.watchRelayStatus(), CompanionWatchSource::Status::off());
    EXPECT_EQ(f.service.watchSource().statusReport(),
              QStringList{QStringLiteral("Apple Watch relay: off (shim unavailable, status off)")});
}

TEST(CompanionWatchStatus, DescribesItsCaseAndValues)
{
    using Status = CompanionWatchSource::Status;
    // Sets every field whatever the kind, so a test can put values into a status whose kind does
    // not use them and see that they are ignored.
    const auto status = [](Status::Kind kind, bool everSetUp = false, int percent = 0, QDateTime at = {},
                           bool canUnplug = false) {
        Status s;
        s.kind = kind;
        s.everSetUp = everSetUp;
        s.percent = percent;
        s.at = std::move(at);
        s.canUnplug = canUnplug;
        return s;
    };
    // A fixed time in UTC keeps the expected text, with its +0000 offset, independent of the time
    // zone the test runs in.
    const QDateTime at(QDate(2026, 3, 1), QTime(14, 5, 9), Qt::UTC);
    const Status ok = status(Status::Kind::ok, false, 80, at, true);
    EXPECT_EQ(ok.description(), QStringLiteral("ok(percent: 80, at: 2026-03-01 14:05:09 +0000, canUnplug: true)"));
    EXPECT_EQ(status(Status::Kind::noPhone, true).description(), QStringLiteral("noPhone(everSetUp: true)"));
    EXPECT_EQ(status(Status::Kind::phoneLocked).description(), QStringLiteral("phoneLocked"));
    // For ok the percentage is part of the value, so 80 and 81 differ although all else is equal.
    EXPECT_NE(ok, status(Status::Kind::ok, false, 81, at, true));
    // For off neither everSetUp nor the percentage has a meaning, so setting them to true and 3
    // must not make it unequal to a plain off. Otherwise a leftover value would look like a change
    // of status.
    EXPECT_EQ(status(Status::Kind::off, true, 3), Status::off()) << "values count only for their cases";
}

} // namespace
