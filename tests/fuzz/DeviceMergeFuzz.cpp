// libFuzzer target for the device service's merge: the input is read as a stream of readings (source, id, name,
// kind, batteries) handed over per reader through collapseDuplicateIDs, then merged by recomputeDevices, twice (the
// second time with part of the readings gone and a mock switched on). Checks what the published list promises:
// every id once, every device with a battery, lowest level first. Built and run by scripts/fuzz through
// tests/fuzz/CMakeLists.txt (the real libraries, compiled with the fuzzer's instrumentation), not by CTest.

#include "devices/BluetoothDeviceService.h"
#include "foundation/LogManager.h"
#include "platform/ManualScheduler.h"
#include "platform/UserDefaults.h"
#include "support/DeviceServiceFixture.h"
#include "support/TestLogEnvironment.h"

#include <QtCore/QTemporaryDir>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <vector>

using namespace devices;
using namespace foundation;

namespace {

using Source = BluetoothDevice::Source;
using Slot = BluetoothBattery::Slot;

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return at_ >= size_; }
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    // Up to `max` bytes as UTF-8 (invalid sequences become replacement characters).
    QString text(std::size_t max)
    {
        const std::size_t length = std::min<std::size_t>(byte() % (max + 1), size_ - std::min(at_, size_));
        const QString result =
            QString::fromUtf8(reinterpret_cast<const char*>(data_ + at_), static_cast<qsizetype>(length));
        at_ += length;
        return result;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

constexpr std::array<Source, 6> kSources = {Source::iobluetoothKVC, Source::ioregHID,      Source::bleContinuity,
                                            Source::gattBattery,    Source::logitechHIDPP, Source::companionProxy};
const char* const kPrefixes[] = {"kvc:", "hid:", "ble:p:", "gatt:", "hidpp:", "watch:"};
const char* const kSourceNames[] = {"KVC", "IOReg", "BLE", "GATT", "HIDPP", "Watch"};

// Names that exercise the identity test and the factory names; arbitrary text besides.
const char* const kNames[] = {"",
                              "AirPods",
                              "AirPods 2",
                              "AirPods (2nd generation)",
                              "AirPods Pro",
                              "AirPods Pro 2",
                              "Magic Keyboard",
                              "Magic Keyboard with Touch ID",
                              "Mouse",
                              "aa:bb:cc:dd:ee:ff"};

QString idFor(std::size_t source, Input& in)
{
    const std::uint8_t pick = in.byte();
    QString rest;
    switch (pick % 4) {
    case 0: // a few addresses, written in the forms the readers use
        rest = QStringLiteral("AA:BB:CC:DD:EE:0%1").arg(pick / 4 % 3);
        break;
    case 1:
        rest = QStringLiteral("aa-bb-cc-dd-ee-0%1").arg(pick / 4 % 3);
        break;
    case 2:
        rest = QString::number(pick / 4 % 4);
        break;
    default:
        rest = in.text(16);
    }
    return QString::fromLatin1(kPrefixes[source]) + rest;
}

BluetoothDevice readingFrom(std::size_t source, Input& in, const QDateTime& now)
{
    BluetoothDevice device;
    device.id = idFor(source, in);
    device.aliasIDs = {device.id};
    const std::uint8_t namePick = in.byte();
    device.name = namePick < std::size(kNames) ? QString::fromUtf8(kNames[namePick]) : in.text(24);
    device.kind = DeviceKind::all()[in.byte() % DeviceKind::kCount];
    const int batteries = in.byte() % 5;
    for (int i = 0; i < batteries; ++i) {
        const std::uint8_t slot = in.byte();
        const std::uint8_t level = in.byte();
        device.batteries.push_back({static_cast<Slot>(slot % 4),
                                    level > 200 ? std::nullopt : std::optional<int>(level % 101), (slot & 4) != 0,
                                    (slot & 8) != 0});
    }
    device.isConnected = (namePick & 1) != 0;
    device.lastSeen = now;
    device.source = kSources[source];
    return device;
}

void check(const BluetoothDeviceService& service)
{
    std::set<QString> ids;
    int previous = -1;
    for (const BluetoothDevice& device : service.devices()) {
        if (!ids.insert(device.id).second) std::abort();
        if (device.batteries.empty()) std::abort();
        const int level = device.lowestPercent().value_or(999);
        if (level < previous) std::abort();
        previous = level;
    }
}

struct World {
    QTemporaryDir home;
    platform::ManualScheduler scheduler;
    LogManager log{testing_support::memoryLogEnvironment()};
    platform::UserDefaults defaults{QStringLiteral("io.tarnwick.ambrel"),
                                    home.filePath(QStringLiteral("defaults.json"))};
    World() { defaults.registerDefaults({{BluetoothDeviceService::kMonitoringEnabledKey, false}}); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Never destroyed: its logger's thread outlives the inputs.
    static World& world = *new World;
    DeviceServiceFixture fixture(world.defaults, world.scheduler, world.log);
    BluetoothDeviceService& service = fixture.service;
    BluetoothDeviceService::DeviceMap BluetoothDeviceService::*const maps[] = {
        &BluetoothDeviceService::kvcDevices,   &BluetoothDeviceService::ioregDevices,
        &BluetoothDeviceService::bleDevices,   &BluetoothDeviceService::gattDevices,
        &BluetoothDeviceService::hidppDevices, &BluetoothDeviceService::watchDevices};

    Input in(data, size);
    std::array<std::vector<BluetoothDevice>, 6> lists;
    for (int count = 0; !in.empty() && count < 64; ++count) {
        const std::size_t source = in.byte() % kSources.size();
        lists[source].push_back(readingFrom(source, in, world.scheduler.now()));
    }
    for (std::size_t s = 0; s < lists.size(); ++s)
        service.*maps[s] = service.collapseDuplicateIDs(lists[s], QString::fromLatin1(kSourceNames[s]));
    service.recomputeDevices();
    check(service);

    // Half the readers lose their devices, one mock comes on: the vanished path and the mocks.
    for (std::size_t s = 0; s < lists.size(); s += 2)
        (service.*maps[s]).clear();
    service.setMockSetting(QStringLiteral("mock:airpods"),
                           BluetoothDeviceService::MockSetting{size % 101 > 50 ? 5 : 95, false});
    check(service);
    // Nothing left on the logger's queue, so it is idle whenever the fuzzer exits.
    world.log.drain();
    return 0;
}
