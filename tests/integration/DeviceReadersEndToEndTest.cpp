// The three device readers across the real programs: the simulated Mac carries a desk of accessories, the app's
// readers find them, and each change made with `ambrel-sim` reaches the published device list in ambrel.log.

#include "integration/SystemProcesses.h"

#include <QtCore/QProcess>
#include <QtCore/QStringList>

#include <gtest/gtest.h>

namespace {

using testing_support::SystemHome;
using testing_support::waitFor;

const QString kPublished = QStringLiteral("BluetoothDeviceService: ");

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

    // The device list as last published after the log's first `from` characters; empty when none was.
    QString lastPublished(qsizetype from = 0) const
    {
        const QStringList lines = home_.log().mid(from).split(QLatin1Char('\n'));
        for (auto it = lines.crbegin(); it != lines.crend(); ++it)
            if (it->contains(kPublished) && it->contains(QStringLiteral(" device(s) ["))) return *it;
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

TEST_F(DeviceReadersEndToEndTest, EachReaderFindsItsDevicesAndFollowsTheSimulatedMac)
{
    ASSERT_TRUE(home_.startApp(app_, 90));
    for (const char* line :
         {"IORegHIDSource started (polling every 30s)", "IOBluetoothKVCSource started (polling every 30s)",
          "BLEContinuitySource.start() — deferring manager creation to next tick",
          "BLE: TCC authorization = allowedAlways", "BLE: Bluetooth powered on — starting scan"})
        EXPECT_TRUE(home_.waitForLogLine(QString::fromUtf8(line), 10000)) << line;
    // The advertisement of a model nobody knows is logged, once, with its bytes.
    EXPECT_TRUE(home_.waitForLogLine(QStringLiteral("BLE unknown-model advert [31B]: 4c 00 07 19 01 12 34"), 10000));

    // Every reading as it is handed over: the earbuds' advertisement, the registry's keyboard and the paired list.
    ASSERT_TRUE(publishes(0, [](const QString& list) {
        return list.contains(QStringLiteral("ble:n:airpods pro:")) &&
               list.contains(QStringLiteral("L 80% R 70% case 100% charging")) &&
               list.contains(QStringLiteral("hid:f0-b3-ec-44-55-66 (64%)")) &&
               list.contains(QStringLiteral("kvc:a4-83-e7-11-22-33 (L 80% R 70% case 100%)")) &&
               list.contains(QStringLiteral("kvc:f0-b3-ec-44-55-66 (64%)")) &&
               list.contains(QStringLiteral("kvc:00-1b-66-77-88-99 (60%)"));
    }));

    // Within the first scan window the earbuds' next advertisement carries the new level.
    qsizetype mark = home_.log().size();
    ASSERT_EQ(home_.simulator({QStringLiteral("ble"), QStringLiteral("set"), QStringLiteral("pods"),
                               QStringLiteral("--left"), QStringLiteral("40")}),
              0);
    EXPECT_TRUE(publishes(mark, [](const QString& list) { return list.contains(QStringLiteral("L 40% R 70%")); }));

    // The radio off empties the advertisement list at once; the other readers keep theirs.
    mark = home_.log().size();
    ASSERT_EQ(home_.simulator({QStringLiteral("bt"), QStringLiteral("power"), QStringLiteral("off")}), 0);
    EXPECT_TRUE(home_.waitForLogLine(QStringLiteral("BLE: Bluetooth powered off"), 10000));
    EXPECT_TRUE(publishes(mark, [](const QString& list) {
        return !list.isEmpty() && !list.contains(QStringLiteral("ble:")) && list.contains(QStringLiteral("hid:"));
    }));

    // The registry tells of the keyboard's entry going away; the scan it causes drops the device.
    mark = home_.log().size();
    ASSERT_EQ(home_.simulator({QStringLiteral("hid"), QStringLiteral("remove"), QStringLiteral("keyboard")}), 0);
    EXPECT_TRUE(
        publishes(mark, [](const QString& list) { return !list.isEmpty() && !list.contains(QStringLiteral("hid:")); }));

    // A disconnect rescans at once.
    mark = home_.log().size();
    ASSERT_EQ(
        home_.simulator({QStringLiteral("classic"), QStringLiteral("disconnect"), QStringLiteral("00-1b-66-77-88-99")}),
        0);
    EXPECT_TRUE(
        home_.waitForLogLine(QStringLiteral("KVC: device disconnected (Desk Headset) — immediate rescan"), 10000));
    EXPECT_TRUE(publishes(mark, [](const QString& list) {
        return !list.isEmpty() && !list.contains(QStringLiteral("kvc:00-1b-66-77-88-99")) &&
               list.contains(QStringLiteral("kvc:a4-83-e7-11-22-33"));
    }));
}

// The GATT reader over the real programs: it connects to the system-connected keyboard and reads it, meets the
// locked phone, times out on the tracker and backs off from the band; a changed level is pushed to its subscription.
TEST_F(DeviceReadersEndToEndTest, TheGATTReaderReadsTheDesksPeripheralsAndHoldsBackTheOnesThatFail)
{
    ASSERT_TRUE(home_.startApp(app_, 90));
    EXPECT_TRUE(home_.waitForLogLine(QStringLiteral("GATTBatterySource.start() — deferred"), 10000));
    EXPECT_TRUE(home_.waitForLogLine(QStringLiteral("GATTBatterySource: 'MX Keys Mini' battery = 85%"), 10000));
    EXPECT_TRUE(publishes(0, [](const QString& list) {
        return list.contains(QStringLiteral("gatt:")) && list.contains(QStringLiteral("(85%)"));
    }));
    EXPECT_TRUE(home_.waitForLogLine(
        QStringLiteral("GATTBatterySource: 'Office iPhone' has no Battery Service — cooldown 60s (phone locked or "
                       "Bluetooth off in Control Center, first read)"),
        10000));
    EXPECT_TRUE(
        home_.waitForLogLine(QStringLiteral("GATTBatterySource: 'Fitness Band' flapping (1×, dropped after "), 10000));
    EXPECT_TRUE(home_.waitForLogLine(QStringLiteral("GATTBatterySource: system-connected connection timeout for "
                                                    "'Bike Tracker' (strike 1, backing off 60s)"),
                                     20000));

    const qsizetype mark = home_.log().size();
    ASSERT_EQ(home_.simulator({QStringLiteral("gatt"), QStringLiteral("set"), QStringLiteral("mxkeys"),
                               QStringLiteral("battery=40")}),
              0);
    EXPECT_TRUE(publishes(mark, [](const QString& list) { return list.contains(QStringLiteral("(40%)")); }));
}

} // namespace
