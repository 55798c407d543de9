/*
 * Renders the battery details, the energy list and the devices section together in one panel, once
 * per colour scheme, and checks both their geometry and their pixels. The battery service reads
 * its values from a registry entry on the fake Mac and is drained before a view is built, so the
 * sections open on settled data. Layout is in points but the picture has two pixels per point, so
 * rectangles are doubled before they are compared.
 */
#include "battery/BatteryService.h"
#include "battery/FakeMac.h"
#include "fakes/FakeEnergySamplerService.h"
#include "support/DeviceServiceFixture.h"
#include "support/PictureChecks.h"
#include "support/SectionPanel.h"
#include "ui/devices/ConnectedDevicesSection.h"
#include "ui/dropdown/battery/BatterySpecsView.h"
#include "ui/energy/MenuBarEnergyTopList.h"

#include <gtest/gtest.h>

using namespace battery;
using namespace kit;
using namespace dropdownbattery;
using namespace devicesui;
using namespace energyui;

namespace {

// The three sections one under the other as the dropdown stacks them: the battery details open, the energy list
// closed and the devices section in its empty state. Each keeps its own band of the panel, in order, and draws in
// it, in either appearance.
TEST(DropdownSectionsStack, EachSectionDrawsInItsOwnBandInOrder)
{
    FakeMac mac;
    mac.registry.add(QStringLiteral("AppleSmartBattery"), {{"DesignCapacity", 5000},
                                                           {"NominalChargeCapacity", 4420},
                                                           {"CycleCount", 312},
                                                           {"Voltage", 12400},
                                                           {"InstantAmperage", -850},
                                                           {"Temperature", 3180}});
    BatteryService battery(mac.powerSources, mac.registry, mac.systemInfo, *mac.smc, *mac.defaults, mac.scheduler,
                           *mac.logger);
    battery.sampleLivePower();
    // The empty job waits for the reads queued before it. Running the scheduler may queue further
    // reads, so the pair repeats until a pass runs nothing.
    do
        battery.readQueue().sync([] {});
    while (mac.scheduler.runPending() > 0);
    platform::NotificationCenter notifications;
    FakeEnergySamplerService sampler;
    DeviceServiceFixture devices(*mac.defaults, mac.scheduler, *mac.logger);

    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        // Panel and views are built anew for each scheme, while both passes share the services.
        SectionPanel panel(scheme);
        auto* specs = new BatterySpecsView({battery, notifications, *mac.defaults}, &panel.window());
        specs->expandDetails();
        panel.add(specs);
        auto* energy = new MenuBarEnergyTopList(sampler, *mac.defaults, notifications, 3, &panel.window());
        panel.add(energy);
        auto* connected = new ConnectedDevicesSection({devices.service, *mac.defaults, notifications, mac.scheduler},
                                                      false, &panel.window());
        panel.add(connected);
        const QImage picture = panel.picture();
        const QColor backdrop = SectionPanel::backdrop(picture);
        int below = 2 * (SectionPanel::kPadding + SectionPanel::kHeaderHeight);
        for (const QWidget* section : std::initializer_list<const QWidget*>{specs, energy, connected}) {
            const QRect band(section->geometry().topLeft() * 2, section->geometry().size() * 2);
            // QRect::bottom() is top + height - 1. A section at 50 points, 20 high, becomes rows
            // 100 to 139, and the next may start at 140. Doubled tops are even and bottoms odd, so
            // not even one shared row passes.
            EXPECT_GE(band.top(), below) << section->metaObject()->className() << " overlaps the one above";
            EXPECT_LE(band.bottom(), picture.height()) << section->metaObject()->className();
            EXPECT_GT(inkShare(picture.copy(band), backdrop), 0.01) << section->metaObject()->className();
            below = band.bottom();
        }
    }
}

} // namespace
