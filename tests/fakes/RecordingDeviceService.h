#pragma once

#include "devices/BluetoothDeviceService.h"
#include "fakes/FakeRegistry.h"
#include "foundation/LogManager.h"
#include "platform/Bluetooth.h"
#include "platform/ClassicBluetooth.h"
#include "platform/ManualScheduler.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "support/TempHome.h"
#include "support/TestLogEnvironment.h"

#include <QtCore/QStringList>

#include <vector>

// What a recording service stands on: nothing of it is started or read.
struct RecordingDeviceServiceGround {
    testing_support::TempHome home;
    platform::UserDefaults defaults{QStringLiteral("io.tarnwick.ambrel"), home.file(QStringLiteral("defaults.json"))};
    platform::NotificationCenter notifications;
    platform::ManualScheduler scheduler;
    foundation::LogManager log{testing_support::memoryLogEnvironment()};
    platform::UnsupportedBluetooth bluetooth;
    FakeRegistry registry;
    platform::UnsupportedClassicBluetooth classic;
};

// The device service as one reader sees it: each hand-over of that reader's map is recorded, and so are the lines
// the hand-over logs. It starts nothing of its own.
class RecordingDeviceService final : private RecordingDeviceServiceGround, public devices::BluetoothDeviceService {
public:
    explicit RecordingDeviceService(
        DeviceMap devices::BluetoothDeviceService::*recorded = &devices::BluetoothDeviceService::bleDevices)
        : devices::BluetoothDeviceService(RecordingOnly{},
                                          Dependencies{RecordingDeviceServiceGround::defaults, notifications,
                                                       devices::DeviceSourceContext{scheduler, log},
                                                       Backends{bluetooth, registry, classic}}),
          recorded_(recorded)
    {
    }

    void recomputeDevices() override { handOvers.push_back(this->*recorded_); }

    std::vector<DeviceMap> handOvers;
    QStringList lines;

protected:
    void logDeviceLine(const QString& line) override { lines << line; }

private:
    DeviceMap devices::BluetoothDeviceService::*recorded_;
};
