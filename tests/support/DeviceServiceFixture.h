#pragma once

#include "devices/BluetoothDeviceService.h"
#include "fakes/FakeRegistry.h"
#include "platform/Bluetooth.h"
#include "platform/ClassicBluetooth.h"
#include "platform/NotificationCenter.h"

#include <vector>

// The real device service on a Mac without a radio, classic Bluetooth or HID devices, over the caller's defaults,
// scheduler and log. A view test publishes the devices it wants with show(), which hands them in as one reader's
// collection, so they pass through the merge like real readings (give each a battery, even one without a level).
class DeviceServiceFixture {
public:
    DeviceServiceFixture(platform::UserDefaults& defaults, platform::Scheduler& scheduler, foundation::LogManager& log)
        : service(
              {defaults, notifications, devices::DeviceSourceContext{scheduler, log}, {bluetooth, registry, classic}})
    {
    }

    void show(const std::vector<devices::BluetoothDevice>& devices)
    {
        service.kvcDevices = service.collapseDuplicateIDs(devices, QStringLiteral("KVC"));
        service.recomputeDevices();
    }

    platform::NotificationCenter notifications;
    platform::UnsupportedBluetooth bluetooth;
    FakeRegistry registry;
    platform::UnsupportedClassicBluetooth classic;
    devices::BluetoothDeviceService service;
};
