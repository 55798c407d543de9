/*
 * Saves one picture of the stacked sections for each appearance and compares nothing, so a change
 * in looks has to be noticed by a person. One battery service, energy sampler and device fixture
 * serve both pictures; the battery is sampled before the first section is built, so that its
 * details have figures to show.
 */
#include "SectionPanel.h"
#include "battery/BatteryService.h"
#include "battery/FakeMac.h"
#include "fakes/FakeEnergySamplerService.h"
#include "support/DeviceServiceFixture.h"
#include "ui/devices/ConnectedDevicesSection.h"
#include "ui/energy/MenuBarEnergyTopList.h"
#include "ui/insights/BatterySpecsView.h"

#include <gtest/gtest.h>

namespace {

// The three sections one under the other as the dropdown stacks them, for the eye: the battery details open, the
// energy list closed and the devices section in its empty state.
TEST(DropdownSectionsStack, Screenshots)
{
    FakeMac mac;
    // The live power follows from 12.4 V x 0.85 A, about 10.5 W.
    mac.registry.add(QStringLiteral("AppleSmartBattery"), {{"DesignCapacity", 5000},
                                                           {"NominalChargeCapacity", 4420},
                                                           {"CycleCount", 312},
                                                           {"Voltage", 12400},
                                                           {"InstantAmperage", -850},
                                                           {"Temperature", 3180}});
    BatteryService battery(mac.powerSources, mac.registry, mac.systemInfo, *mac.smc, *mac.defaults, mac.scheduler,
                           *mac.logger);
    battery.sampleLivePower();
    // Waits for the queued reads and runs their callbacks, again and again until none is left,
    // since a callback may queue another read.
    do
        battery.readQueue().sync([] {});
    while (mac.scheduler.runPending() > 0);
    platform::NotificationCenter notifications;
    FakeEnergySamplerService sampler;
    DeviceServiceFixture devices(*mac.defaults, mac.scheduler, *mac.logger);

    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        SectionPanel panel(scheme);
        auto* specs = new BatterySpecsView(battery, notifications, &panel.window());
        // Opened directly, with no click or notification.
        specs->expandDetails();
        panel.add(specs);
        // The order of the add calls is the order in the stack.
        panel.add(new MenuBarEnergyTopList(sampler, *mac.defaults, notifications, 3, &panel.window()));
        panel.add(new ConnectedDevicesSection(devices.service, *mac.defaults, notifications, false,
                                              BluetoothAuthorization::allowedAlways, &panel.window()));
        panel.save(scheme == ColorScheme::light ? QStringLiteral("dropdown-sections-light.png")
                                                : QStringLiteral("dropdown-sections-dark.png"));
    }
}

} // namespace
