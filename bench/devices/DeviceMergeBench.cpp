// The device service's recompute over a busy desk: 30 readings from five readers (classic Bluetooth, the registry's
// HID services, advertisements, GATT and the Watch relay) that merge into 20 devices by address, by name and by
// factory name. Every reader calls the recompute after each hand-over, so this runs once per scan result. Measured
// as a hand-over that changes nothing (the usual case) and as one that moves a level, so the list is published.

#include "devices/BluetoothDeviceService.h"
#include "foundation/LogManager.h"
#include "platform/ManualScheduler.h"
#include "platform/UserDefaults.h"
#include "support/DeviceServiceFixture.h"
#include "support/TestLogEnvironment.h"

#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace devices;
using namespace foundation;

namespace {

using Slot = BluetoothBattery::Slot;
using Source = BluetoothDevice::Source;

BluetoothDevice reading(const QString& id, Source source, const QString& name, DeviceKind kind,
                        std::vector<BluetoothBattery> batteries)
{
    BluetoothDevice device;
    device.id = id;
    device.aliasIDs = {id};
    device.name = name;
    device.kind = kind;
    device.batteries = std::move(batteries);
    device.isConnected = true;
    device.isReadingLive = true;
    device.lastSeen = QDateTime(QDate(2026, 1, 5), QTime(8, 0), Qt::UTC);
    device.source = source;
    return device;
}

std::vector<BluetoothBattery> single(int percent)
{
    return {{Slot::single, percent, false, false}};
}

std::vector<BluetoothBattery> buds(int left, int right, int caseLevel)
{
    return {{Slot::left, left, false, false},
            {Slot::right, right, false, false},
            {Slot::caseCompartment, caseLevel, false, false}};
}

struct Desk {
    Desk()
    {
        defaults.registerDefaults({{BluetoothDeviceService::kMonitoringEnabledKey, false}});
        BluetoothDeviceService& s = fixture.service;
        const auto put = [](BluetoothDeviceService::DeviceMap& map, BluetoothDevice device) {
            map[device.id] = std::move(device);
        };
        // Input devices the registry and classic Bluetooth both see, under one address.
        const char* inputNames[] = {"Magic Keyboard", "Magic Mouse",  "Magic Trackpad",
                                    "MX Keys",        "Office Mouse", "Kids Keyboard"};
        const DeviceKind inputKinds[] = {DeviceKind::magicKeyboard, DeviceKind::magicMouse, DeviceKind::magicTrackpad,
                                         DeviceKind::keyboard,      DeviceKind::mouse,      DeviceKind::keyboard};
        for (int i = 0; i < 6; ++i) {
            const QString address = QStringLiteral("AA:BB:CC:DD:EE:%1").arg(i, 2, 10, QLatin1Char('0'));
            put(s.ioregDevices, reading(QStringLiteral("hid:") + address, Source::ioregHID,
                                        QString::fromLatin1(inputNames[i]), inputKinds[i], single(40 + i)));
            put(s.kvcDevices,
                reading(QStringLiteral("kvc:") + address.toLower().replace(QLatin1Char(':'), QLatin1Char('-')),
                        Source::iobluetoothKVC, QString::fromLatin1(inputNames[i]), inputKinds[i], single(41 + i)));
        }
        // Earbuds: one named by its owner (joined by name), one under factory names (joined by the factory merge).
        put(s.kvcDevices, reading(QStringLiteral("kvc:1"), Source::iobluetoothKVC, QStringLiteral("Anna’s AirPods Pro"),
                                  DeviceKind::airpodsPro, buds(60, 62, 90)));
        put(s.kvcDevices, reading(QStringLiteral("kvc:2"), Source::iobluetoothKVC,
                                  QStringLiteral("AirPods (2nd generation)"), DeviceKind::airpods, buds(50, 55, 80)));
        put(s.bleDevices, reading(QStringLiteral("ble:p:1"), Source::bleContinuity, QStringLiteral("AirPods Pro"),
                                  DeviceKind::airpodsPro2, buds(61, 62, 90)));
        put(s.bleDevices, reading(QStringLiteral("ble:p:2"), Source::bleContinuity, QStringLiteral("AirPods 2"),
                                  DeviceKind::airpodsGen2, buds(52, 55, 80)));
        // Advertisements of devices nobody else sees.
        for (int i = 0; i < 4; ++i)
            put(s.bleDevices, reading(QStringLiteral("ble:n:%1").arg(i), Source::bleContinuity,
                                      QStringLiteral("Beats %1").arg(i), DeviceKind::beatsFit, buds(30 + i, 35, 70)));
        // GATT: two of the input devices again by name, four of its own.
        put(s.gattDevices, reading(QStringLiteral("gatt:1"), Source::gattBattery, QStringLiteral("MX Keys"),
                                   DeviceKind::keyboard, single(44)));
        put(s.gattDevices, reading(QStringLiteral("gatt:2"), Source::gattBattery, QStringLiteral("Office Mouse"),
                                   DeviceKind::mouse, single(45)));
        for (int i = 0; i < 4; ++i)
            put(s.gattDevices, reading(QStringLiteral("gatt:x%1").arg(i), Source::gattBattery,
                                       QStringLiteral("Sensor %1").arg(i), DeviceKind::other, single(70 + i)));
        for (int i = 0; i < 4; ++i)
            put(s.watchDevices,
                reading(QStringLiteral("watch:0000%1").arg(i), Source::companionProxy,
                        QStringLiteral("Apple Watch %1").arg(i), DeviceKind::appleWatch, single(80 + i)));
        s.recomputeDevices();
    }

    QTemporaryDir home;
    platform::ManualScheduler scheduler;
    LogManager log{testing_support::memoryLogEnvironment()};
    platform::UserDefaults defaults{QStringLiteral("io.tarnwick.ambrel"),
                                    home.filePath(QStringLiteral("defaults.json"))};
    DeviceServiceFixture fixture{defaults, scheduler, log};
};

void BM_RecomputeDevicesUnchanged(benchmark::State& state)
{
    Desk desk;
    for (auto _ : state) {
        desk.fixture.service.recomputeDevices();
        benchmark::DoNotOptimize(desk.fixture.service.devices().data());
    }
    state.counters["devices"] = static_cast<double>(desk.fixture.service.devices().size());
}

void BM_RecomputeDevicesLevelMoved(benchmark::State& state)
{
    Desk desk;
    BluetoothBattery& moving = desk.fixture.service.gattDevices.begin()->second.batteries.front();
    for (auto _ : state) {
        moving.percent = *moving.percent == 44 ? 43 : 44;
        desk.fixture.service.recomputeDevices();
        benchmark::DoNotOptimize(desk.fixture.service.devices().data());
    }
}

} // namespace

BENCHMARK(BM_RecomputeDevicesUnchanged)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecomputeDevicesLevelMoved)->Unit(benchmark::kMicrosecond);
