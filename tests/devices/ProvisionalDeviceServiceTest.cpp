/*
 * Runs the device service against a simulated desk of accessories and checks which readers start,
 * which devices they yield and what is logged. Desk wires a simulated machine through a channel to
 * the Bluetooth, registry and classic backends, all driven by a manual scheduler, so nothing is
 * read until a test advances the time. A test sets its conditions first, then makes the service,
 * advances, and looks at the ids and log lines. The conditions are the Bluetooth permission, the
 * onboarding answer and the monitoring switch.
 */
#include "devices/ProvisionalDeviceService.h"

#include "devices/GATTReadingCache.h"

#include "foundation/LogManager.h"
#include "platform/ManualScheduler.h"
#include "platform/UserDefaults.h"
#include "platform/sim/SimBluetooth.h"
#include "platform/sim/SimClassicBluetooth.h"
#include "platform/sim/SimRegistry.h"
#include "sim/GattPeripheralModel.h"
#include "sim/InProcessChannel.h"
#include "sim/Machine.h"
#include "sim/MachineService.h"
#include "support/LogLines.h"
#include "support/TempHome.h"

#include "support/TestLogEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace {

std::unique_ptr<sim::Machine> deskMachine(const char* authorization)
{
    auto loaded = sim::loadScenario(QStringLiteral("desk-accessories"));
    EXPECT_TRUE(loaded) << (loaded ? std::string() : loaded.error().toStdString());
    auto machine = std::move(loaded).value();
    // Set before the machine is handed to the channel, so the backends find this permission from
    // the start.
    EXPECT_TRUE(machine->set(QStringLiteral("bluetooth.authorization"), QString::fromLatin1(authorization)));
    return machine;
}

// The desk of accessories, and a service over it whose onboarding answer the test chooses.
struct Desk {
    explicit Desk(const char* authorization = "allowedAlways") : channel(deskMachine(authorization)) {}

    // Kept out of the constructor so that a test can change onboarded before the service exists.
    // The callback reads the flag at each call, so later changes are seen too.
    ProvisionalDeviceService& makeService()
    {
        service = std::make_unique<ProvisionalDeviceService>(
            defaults, DeviceSourceContext{scheduler, log},
            ProvisionalDeviceService::Backends{bluetooth, registry, classic}, [this] { return onboarded; });
        // Connected after construction, so anything published inside the constructor is not
        // counted.
        QObject::connect(service.get(), &BluetoothDeviceService::devicesChanged, [this] { ++publications; });
        return *service;
    }

    QStringList ids() const
    {
        QStringList out;
        for (const BluetoothDevice& device : service->devices())
            out << device.id;
        return out;
    }
    bool logged(const char* line) const
    {
        // The line must equal a whole logged message; a part of one does not match. It is read as
        // UTF-8 because some messages hold arrows and dashes.
        return testing_support::loggedMessages(const_cast<LogManager&>(log)).contains(QString::fromUtf8(line));
    }

    // The order of these members matters: the defaults need the home, and the backends need the
    // channel and the scheduler. Destruction runs in reverse, so the service goes first, while all
    // it was given still exists.
    testing_support::TempHome home;
    platform::ManualScheduler scheduler;
    LogManager log{testing_support::memoryLogEnvironment()};
    sim::InProcessChannel channel;
    platform::UserDefaults defaults{QStringLiteral("io.tarnwick.ambrel"), home.file(QStringLiteral("defaults.json"))};
    platform::SimBluetooth bluetooth{channel, scheduler};
    platform::SimRegistry registry{channel, scheduler};
    platform::SimClassicBluetooth classic{channel, scheduler};
    bool onboarded = true;
    int publications = 0;
    std::unique_ptr<ProvisionalDeviceService> service;
};

const QString kKeyboardHid = QStringLiteral("hid:f0-b3-ec-44-55-66");
const QString kHeadset = QStringLiteral("kvc:00-1b-66-77-88-99");

TEST(ProvisionalDeviceService, EachReaderStartsWhenItsConditionsHoldAndEveryReadingIsItsOwnDeviceById)
{
    Desk desk;
    desk.makeService();
    desk.scheduler.advance(1s);
    const QStringList ids = desk.ids();
    // Must stop the test when the count is off, since first() needs a list that is not empty.
    ASSERT_EQ(ids.size(), 5) << ids.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(ids.first().startsWith(QStringLiteral("ble:n:airpods pro:")));
    // The keyboard appears twice, as hid: and as kvc: with the same address f0-b3-ec-44-55-66,
    // because readings of one accessory are not merged. The list is in order of id.
    EXPECT_EQ(ids.mid(1), (QStringList{kKeyboardHid, kHeadset, QStringLiteral("kvc:a4-83-e7-11-22-33"),
                                       QStringLiteral("kvc:f0-b3-ec-44-55-66")}));
    EXPECT_TRUE(desk.logged("GATTBatterySource.start() — deferred"));
}

TEST(ProvisionalDeviceService, BeforeOnboardingOnlyTheRegistryIsReadAndOnboardingStartsTheRest)
{
    Desk desk;
    desk.onboarded = false;
    ProvisionalDeviceService& service = desk.makeService();
    desk.scheduler.advance(1s);
    // The permission is granted here, so onboarding alone holds the other readers back.
    EXPECT_EQ(desk.ids(), QStringList{kKeyboardHid});
    EXPECT_FALSE(desk.logged("IOBluetoothKVCSource started (polling every 30s)"));

    // The answer turns true before the call, so the service finds the new one if it asks again.
    desk.onboarded = true;
    service.startSourcesAfterOnboarding();
    desk.scheduler.advance(1s);
    EXPECT_EQ(desk.ids().size(), 5);
}

TEST(ProvisionalDeviceService, WithoutTheBluetoothPermissionTheAdvertisementsAreNotScanned)
{
    Desk desk("denied");
    desk.makeService();
    desk.scheduler.advance(1s);
    // One fewer than the five of a permitted desk: the advertised earbuds drop out, while the
    // registry and classic readers do not depend on this permission.
    EXPECT_EQ(desk.ids().size(), 4);
    EXPECT_FALSE(desk.logged("BLEContinuitySource.start() — deferring manager creation to next tick"));
    EXPECT_FALSE(desk.logged("GATTBatterySource.start() — deferred"));
}

TEST(ProvisionalDeviceService, SwitchingMonitoringOffEmptiesTheListAndOnBringsItBack)
{
    Desk desk;
    ProvisionalDeviceService& service = desk.makeService();
    desk.scheduler.advance(1s);
    ASSERT_EQ(desk.ids().size(), 5);

    // No time is advanced after this write, so the checks below require the switch to act at once
    // and not at the next poll.
    desk.defaults.set(QString::fromLatin1(BluetoothDeviceService::kMonitoringEnabledKey), platform::Value(false));
    EXPECT_FALSE(service.isEnabled());
    EXPECT_TRUE(service.devices().empty());
    // The registry reader's own list has to be emptied as well as the published one.
    EXPECT_TRUE(service.ioregDevices.empty());
    EXPECT_TRUE(desk.logged("IORegHIDSource stopped"));
    EXPECT_TRUE(desk.logged("GATTBatterySource stopped"));

    desk.defaults.set(QString::fromLatin1(BluetoothDeviceService::kMonitoringEnabledKey), platform::Value(true));
    // Unlike stopping, reading again takes scheduler time.
    desk.scheduler.advance(1s);
    EXPECT_EQ(desk.ids().size(), 5);
}

TEST(ProvisionalDeviceService, TheDropdownMakesEveryReaderScanActivelyAndClosingItReturnsToNormal)
{
    Desk desk;
    ProvisionalDeviceService& service = desk.makeService();
    desk.scheduler.advance(1s);
    // Again without advancing: the readers must change pace at once, the registry one from a poll
    // every 30 s to every 5 s, instead of finishing the current wait.
    service.setMenuBarVisible(true);
    EXPECT_EQ(service.scanMode(), DeviceScanMode::active);
    EXPECT_TRUE(desk.logged("BluetoothDeviceService scan mode → active"));
    EXPECT_TRUE(desk.logged("IORegHIDSource → poll 5s (active)"));
    EXPECT_TRUE(desk.logged("IOBluetoothKVCSource → poll 10s (active)"));
    EXPECT_TRUE(desk.logged("BLEContinuitySource → active (scan continuous / idle 0s)"));
    service.clearMenuBarVisible();
    EXPECT_EQ(service.scanMode(), DeviceScanMode::normal);
    EXPECT_TRUE(desk.logged("IORegHIDSource → poll 30s (normal)"));
}

TEST(ProvisionalDeviceService, TheGATTReaderAddsTheDesksSystemConnectedKeyboardAndMeetsItsLockedPhone)
{
    Desk desk;
    desk.makeService();
    // The GATT links take simulated time on the Mac as well.
    for (int i = 0; i < 12; ++i) {
        // Scheduler and machine have separate clocks and are moved in equal steps, twelve of 250
        // ms making 3 s. The last call lets work that the tick left on the scheduler run in the
        // same round.
        desk.scheduler.advance(250ms);
        desk.channel.tick(0.25);
        desk.scheduler.runPending();
    }
    // The peripheral's identifier is computed from its name in the scenario, and uuidString gives
    // it the spelling that the reader's ids use.
    const QString keyboard =
        QStringLiteral("gatt:") + GATTReadingCache::uuidString(sim::gattPeripheralIdentifier(QStringLiteral("mxkeys")));
    EXPECT_TRUE(desk.ids().contains(keyboard)) << desk.ids().join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(desk.logged("GATTBatterySource: 'MX Keys Mini' battery = 85%"));
    // A phone without the service is no device in the list but a logged cooldown.
    EXPECT_TRUE(desk.logged("GATTBatterySource: 'Office iPhone' has no Battery Service — cooldown 60s (phone locked "
                            "or Bluetooth off in Control Center, first read)"));
}

TEST(ProvisionalDeviceService, ATimeSeenAloneIsPublishedButNotLoggedAgain)
{
    Desk desk;
    desk.makeService();
    desk.scheduler.advance(1s);
    // The baseline is taken after the first readings, so only a later publication can exceed it.
    const int before = desk.publications;
    // The registry's poll reads the same keyboard again: same levels, but a new time seen.
    desk.scheduler.advance(31s);
    EXPECT_GT(desk.publications, before);
    // Counted after one repeated reading, so the next 31 s, longer than the 30 s poll, hold
    // another repeat and nothing else new. filter() matches parts of messages, so each line with
    // the service's prefix counts.
    const qsizetype logged =
        testing_support::loggedMessages(desk.log).filter(QStringLiteral("BluetoothDeviceService: ")).size();
    desk.scheduler.advance(31s);
    EXPECT_EQ(testing_support::loggedMessages(desk.log).filter(QStringLiteral("BluetoothDeviceService: ")).size(),
              logged)
        << "a new time seen alone is not logged";
}

} // namespace
