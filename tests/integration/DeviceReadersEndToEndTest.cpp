// The device readers and the device service across the real programs: the simulated Mac carries a desk of
// accessories, the readers find them, the service merges what several readers see of one accessory, and the
// appearing and vanishing devices and the scan modes reach ambrel.log.

#include "integration/SystemProcesses.h"

#include <QtCore/QProcess>
#include <QtCore/QStringList>

#include <gtest/gtest.h>

namespace {

using testing_support::SystemHome;
using testing_support::waitFor;

const QString kUpdated = QStringLiteral("Devices updated [");

class DeviceReadersEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home_.isValid());
        ASSERT_TRUE(home_.startSimulator(sim_, QStringLiteral("desk-accessories")));
        // The classic poller and the advertisement scanner wait for onboarding.
        ASSERT_EQ(home_.writeAppDefault(QStringLiteral("hasCompletedOnboarding"), QStringLiteral("-bool"),
                                        QStringLiteral("true")),
                  0);
    }
    void TearDown() override
    {
        testing_support::stop(app_);
        testing_support::stop(sim_);
    }

    // The merged list as last logged after the log's first `from` characters; empty when none was.
    QString lastPublished(qsizetype from = 0) const
    {
        const QStringList lines = home_.log().mid(from).split(QLatin1Char('\n'));
        for (auto it = lines.crbegin(); it != lines.crend(); ++it)
            if (it->contains(kUpdated)) return *it;
        return {};
    }

    // Waits until a list published after from satisfies the check.
    ::testing::AssertionResult publishes(qsizetype from, const std::function<bool(const QString&)>& check) const
    {
        if (waitFor([&] { return check(lastPublished(from)); }, 10000, home_.logPath()))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "last list: " << lastPublished(from).toStdString() << "\nlog tail:\n"
                                             << home_.logTail(3000);
    }

    SystemHome home_;
    QProcess sim_;
    QProcess app_;
};

TEST_F(DeviceReadersEndToEndTest, TheReadersFindTheDeskAndTheServiceMergesEachAccessoryOnce)
{
    ASSERT_TRUE(home_.startApp(app_, 90));
    EXPECT_TRUE(home_.waitForLogLine(QStringLiteral("BluetoothDeviceService initialized (monitoring ON)"), 10000));
    for (const char* line :
         {"IORegHIDSource started (polling every 30s)", "IOBluetoothKVCSource started (polling every 30s)",
          "BLEContinuitySource.start() — deferring manager creation to next tick",
          "BLE: TCC authorization = allowedAlways", "BLE: Bluetooth powered on — starting scan"})
        EXPECT_TRUE(home_.waitForLogLine(QString::fromUtf8(line), 10000)) << line;
    // The advertisement of a model nobody knows is logged, once, with its bytes.
    EXPECT_TRUE(home_.waitForLogLine(QStringLiteral("BLE unknown-model advert [31B]: 4c 00 07 19 01 12 34"), 10000));

    // The earbuds advertise and are paired under two factory names of one model: one device, joined once; the
    // keyboard is in the registry and the paired list under one address: one device, from the registry.
    EXPECT_TRUE(home_.waitForLogLine(QStringLiteral("Factory-name merge: 'AirPods Pro (2nd generation)' (KVC) + "
                                                    "'AirPods Pro 2' (BLE) treated as one device"),
                                     10000));
    ASSERT_TRUE(publishes(0, [](const QString& list) {
        return list.contains(QStringLiteral("AirPods Pro (2nd generation) (70%, iobluetoothKVC)")) &&
               list.contains(QStringLiteral("Magic Keyboard (64%, ioregHID)")) &&
               list.contains(QStringLiteral("Desk Headset (60%, iobluetoothKVC)")) &&
               list.count(QStringLiteral("AirPods Pro")) == 1 && list.count(QStringLiteral("Magic Keyboard")) == 1;
    }));
    EXPECT_EQ(home_.log().count(QStringLiteral("Factory-name merge: ")), 1) << "each pair is logged once per run";

    // The radio off ends the advertisements; the paired earbuds stay one device.
    ASSERT_EQ(home_.simulator({QStringLiteral("bt"), QStringLiteral("power"), QStringLiteral("off")}), 0);
    EXPECT_TRUE(home_.waitForLogLine(QStringLiteral("BLE: Bluetooth powered off"), 10000));

    // A disconnect rescans at once, and the headset vanishes from the list.
    ASSERT_EQ(
        home_.simulator({QStringLiteral("classic"), QStringLiteral("disconnect"), QStringLiteral("00-1b-66-77-88-99")}),
        0);
    EXPECT_TRUE(
        home_.waitForLogLine(QStringLiteral("KVC: device disconnected (Desk Headset) — immediate rescan"), 10000));
    EXPECT_TRUE(home_.waitForLogLine(QStringLiteral("  − vanished: Desk Headset"), 10000));
}

// The scan modes follow the Mac's battery: low and unplugged with nothing that needs device levels pauses every
// reader; a level back above the line brings them back.
TEST_F(DeviceReadersEndToEndTest, ALowMacPausesTheReadersAndARecoveredOneResumesThem)
{
    ASSERT_TRUE(home_.startApp(app_, 90));
    ASSERT_TRUE(home_.waitForLogLine(QStringLiteral("IOBluetoothKVCSource started (polling every 30s)"), 10000));
    ASSERT_EQ(home_.simulator({QStringLiteral("unplug")}), 0);
    ASSERT_EQ(home_.simulator({QStringLiteral("level"), QStringLiteral("15")}), 0);
    for (const char* line : {"BluetoothDeviceService scan mode → paused", "IORegHIDSource → paused (paused)",
                             "BLEContinuitySource → paused (paused)", "IOBluetoothKVCSource → paused (paused)"})
        EXPECT_TRUE(home_.waitForLogLine(QString::fromUtf8(line), 20000)) << line;
    ASSERT_EQ(home_.simulator({QStringLiteral("level"), QStringLiteral("30")}), 0);
    EXPECT_TRUE(home_.waitForLogLine(QStringLiteral("BluetoothDeviceService scan mode → normal"), 20000));
    EXPECT_TRUE(home_.waitForLogLine(QStringLiteral("IORegHIDSource → poll 30s (normal)"), 10000));
}

// The GATT reader over the real programs: it connects to the system-connected keyboard and reads it, meets the
// locked phone, times out on the tracker and backs off from the band; a changed level is pushed to its subscription.
TEST_F(DeviceReadersEndToEndTest, TheGATTReaderReadsTheDesksPeripheralsAndHoldsBackTheOnesThatFail)
{
    ASSERT_TRUE(home_.startApp(app_, 90));
    EXPECT_TRUE(home_.waitForLogLine(QStringLiteral("GATTBatterySource.start() — deferred"), 10000));
    EXPECT_TRUE(home_.waitForLogLine(QStringLiteral("GATTBatterySource: 'MX Keys Mini' battery = 85%"), 10000));
    // The service names each device that joins its merged list.
    EXPECT_TRUE(home_.waitForLogLine(QStringLiteral("  + appeared: MX Keys Mini (85%, gattBattery)"), 10000));
    EXPECT_TRUE(home_.waitForLogLine(
        QStringLiteral("GATTBatterySource: Subscribed to battery notifications for 'MX Keys Mini'"), 10000));
    EXPECT_TRUE(home_.waitForLogLine(
        QStringLiteral("GATTBatterySource: 'Office iPhone' has no Battery Service — cooldown 60s (phone locked or "
                       "Bluetooth off in Control Center, first read)"),
        10000));
    EXPECT_TRUE(
        home_.waitForLogLine(QStringLiteral("GATTBatterySource: 'Fitness Band' flapping (1×, dropped after "), 10000));
    EXPECT_TRUE(home_.waitForLogLine(QStringLiteral("GATTBatterySource: system-connected connection timeout for "
                                                    "'Bike Tracker' (strike 1, backing off 60s)"),
                                     20000));

    // Nothing reads the keyboard again within the tick: only its subscription can bring the new level.
    ASSERT_EQ(home_.simulator({QStringLiteral("gatt"), QStringLiteral("set"), QStringLiteral("mxkeys"),
                               QStringLiteral("battery=40")}),
              0);
    EXPECT_TRUE(home_.waitForLogLine(QStringLiteral("GATTBatterySource: 'MX Keys Mini' battery = 40%"), 10000));
}

} // namespace
