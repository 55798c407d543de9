#include "ui/devices/ConnectedDevicesSection.h"

#include "devices/BluetoothDeviceService.h"
#include "fakes/FakeRegistry.h"
#include "foundation/LogManager.h"
#include "platform/BackgroundWork.h"
#include "platform/ClassicBluetooth.h"
#include "platform/ManualScheduler.h"
#include "platform/UserDefaults.h"
#include "platform/sim/SimBluetooth.h"
#include "platform/sim/SimWorkspace.h"
#include "sim/InProcessChannel.h"
#include "sim/Machine.h"
#include "support/TempHome.h"
#include "support/TestLogEnvironment.h"

#include <QtCore/QJsonValue>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

#include <memory>

using namespace devices;
using namespace foundation;
using namespace devicesui;

namespace {

// The section as the application wires it, over a simulated Mac: the permission from its Bluetooth stand-in and
// "Open System Settings" through its workspace, asked on a worker as the application asks.
class ConnectedDevicesOnSimulatedMacTest : public testing::Test {
protected:
    ConnectedDevicesOnSimulatedMacTest()
    {
        auto mac = std::make_unique<sim::Machine>();
        // Taken before ownership moves into the channel, so the test can still set and inspect the
        // machine. The pointer is good only while the channel keeps the machine alive.
        machine = mac.get();
        EXPECT_TRUE(machine->set(QStringLiteral("bluetooth.authorization"), QJsonValue(QStringLiteral("denied"))));
        channel = std::make_unique<sim::InProcessChannel>(std::move(mac));
        bluetooth = std::make_unique<platform::SimBluetooth>(*channel, scheduler);
        workspace = std::make_unique<platform::SimWorkspace>(*channel, scheduler);
        service = std::make_unique<BluetoothDeviceService>(BluetoothDeviceService::Dependencies{
            defaults, notifications, DeviceSourceContext{scheduler, log}, {*bluetooth, registry, classic}});
    }

    std::unique_ptr<ConnectedDevicesSection> make()
    {
        return std::make_unique<ConnectedDevicesSection>(
            ConnectedDevicesSection::Dependencies{
                *service, defaults, notifications, scheduler,
                [this] { return bluetoothAuthorizationFromRaw(bluetooth->authorization()); },
                [this](const QUrl& url) {
                    // The URL is copied into the task, since the caller's reference may be gone by
                    // the time the worker runs.
                    work.run(
                        platform::WorkOwner(alive), [this, url] { return workspace->openURL(url); }, [](bool) {});
                }},
            false);
    }

    testing_support::TempHome home;
    platform::UserDefaults defaults{QStringLiteral("io.tarnwick.ambrel"), home.file(QStringLiteral("defaults.json"))};
    platform::NotificationCenter notifications;
    platform::ManualScheduler scheduler;
    LogManager log{testing_support::memoryLogEnvironment()};
    sim::Machine* machine = nullptr;
    std::unique_ptr<sim::InProcessChannel> channel;
    std::unique_ptr<platform::SimBluetooth> bluetooth;
    std::unique_ptr<platform::SimWorkspace> workspace;
    FakeRegistry registry;
    platform::UnsupportedClassicBluetooth classic;
    std::unique_ptr<BluetoothDeviceService> service;
    // Declared after the workspace that its tasks use, so it is destroyed first.
    platform::BackgroundWork work{scheduler};
    // The number itself doesn't matter; the pointer serves as the owner handed over with each
    // task.
    std::shared_ptr<int> alive = std::make_shared<int>(0);
};

TEST_F(ConnectedDevicesOnSimulatedMacTest, ADeniedMacAsksForSystemSettingsAndTheWorkspaceRecordsThePane)
{
    auto section = make();
    ASSERT_EQ(section->bluetoothAuthorization(), BluetoothAuthorization::denied);
    EXPECT_EQ(section->findChild<QLabel*>(QStringLiteral("nudgeTitle"))->text(),
              QStringLiteral("Bluetooth permission needed"));

    section->findChild<QAbstractButton*>(QStringLiteral("nudgeButton"))->click();
    // The click only starts the work. The worker has to finish, and anything it leaves on the
    // scheduler has to run, before the list of opened URLs is read.
    work.waitUntilIdle();
    scheduler.runPending();
    ASSERT_EQ(machine->system().openedURLs().size(), 1u);
    EXPECT_EQ(machine->system().openedURLs().front(),
              QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_Bluetooth"));
}

} // namespace
