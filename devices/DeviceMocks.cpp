/*
 * Supplies made-up Bluetooth devices whose battery levels can be set by id. A fixed table of
 * templates, built once, gives each device its identity and starting levels, while mockSettings_
 * holds the charge and charging state of those switched on. mockDevices joins the two into
 * finished devices. The methods that change the map announce the change first and then have the
 * device list recomputed, and they must run on the service's own thread because they take no lock.
 */
#include "devices/BluetoothDeviceService.h"

#include "platform/Scheduler.h"

#include <QtCore/QThread>

#include <algorithm>

namespace devices {

namespace {

using Slot = BluetoothBattery::Slot;

BluetoothDevice mockTemplate(const char* id, const char* name, DeviceKind kind, BluetoothDevice::Source source,
                             std::vector<BluetoothBattery> batteries, const QDateTime& now)
{
    BluetoothDevice device;
    device.id = QString::fromLatin1(id);
    device.aliasIDs = {device.id};
    device.name = QString::fromUtf8(name);
    device.kind = kind;
    device.batteries = std::move(batteries);
    device.isConnected = true;
    device.isReadingLive = true;
    device.lastSeen = now;
    device.source = source;
    return device;
}

BluetoothBattery batteryOf(Slot slot, int percent, bool charging = false)
{
    return BluetoothBattery{slot, percent, charging, false};
}

} // namespace

const std::vector<BluetoothDevice>& BluetoothDeviceService::builtInMockDevices()
{
    using Source = BluetoothDevice::Source;
    // The static is built on the first call, once even if threads race, and lives until the
    // program ends, so the returned reference stays valid.
    static const std::vector<BluetoothDevice> templates = [] {
        // The templates share this first-call time, which would grow stale, so mockDevices
        // overwrites lastSeen in its copies.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        return std::vector<BluetoothDevice>{
            mockTemplate("mock:iphone", "iPhone 15 Pro", DeviceKind::iPhone, Source::gattBattery,
                         {batteryOf(Slot::single, 62)}, now),
            mockTemplate("mock:airpods", "AirPods Pro", DeviceKind::airpodsPro2, Source::iobluetoothKVC,
                         {batteryOf(Slot::left, 45), batteryOf(Slot::right, 48), batteryOf(Slot::caseCompartment, 90)},
                         now),
            mockTemplate("mock:watch", "Apple Watch", DeviceKind::appleWatch, Source::companionProxy,
                         {batteryOf(Slot::single, 87, true)}, now),
            mockTemplate("mock:mouse", "Magic Mouse", DeviceKind::magicMouse, Source::ioregHID,
                         {batteryOf(Slot::single, 18)}, now),
            mockTemplate("mock:keyboard", "Magic Keyboard", DeviceKind::magicKeyboard, Source::ioregHID,
                         {batteryOf(Slot::single, 100, true)}, now),
            mockTemplate("mock:ipad", "iPad Air", DeviceKind::iPad, Source::gattBattery, {batteryOf(Slot::single, 34)},
                         now),
            mockTemplate("mock:mx", "MX Master 3S", DeviceKind::mouse, Source::logitechHIDPP,
                         {batteryOf(Slot::single, 7)}, now),
            mockTemplate("mock:trackpad", "Magic Trackpad", DeviceKind::magicTrackpad, Source::ioregHID,
                         {batteryOf(Slot::single, 76)}, now),
        };
    }();
    return templates;
}

// Gives the setting a template starts with. For mock:airpods the levels are 45, 48 and 90 with
// nothing charging, so the result is 45 and false. An unknown id gives 50 and false.
BluetoothDeviceService::MockSetting BluetoothDeviceService::mockDevice(const QString& id)
{
    const std::vector<BluetoothDevice>& templates = builtInMockDevices();
    const auto it = std::find_if(templates.begin(), templates.end(),
                                 [&id](const BluetoothDevice& device) { return device.id == id; });
    if (it == templates.end()) return MockSetting{50, false};
    return MockSetting{it->lowestPercent().value_or(50),
                       std::any_of(it->batteries.begin(), it->batteries.end(),
                                   [](const BluetoothBattery& b) { return b.isCharging; })};
}

// Walks the templates rather than the settings, so the result keeps the table's order and a
// setting whose id matches no template yields no device.
std::vector<BluetoothDevice> BluetoothDeviceService::mockDevices() const
{
    std::vector<BluetoothDevice> active;
    const QDateTime now = deps_.context.scheduler.now();
    for (const BluetoothDevice& mock : builtInMockDevices()) {
        const auto setting = mockSettings_.find(mock.id);
        if (setting == mockSettings_.end()) continue;
        BluetoothDevice device = mock;
        for (BluetoothBattery& b : device.batteries) {
            // The case keeps its template level and charging state; a setting moves the other
            // slots alone.
            if (b.slot == Slot::caseCompartment) continue;
            // The right bud reads 3 points above the setting, capped at 100: 45 gives 48, and 99
            // gives 100 rather than 102.
            b.percent = b.slot == Slot::right ? std::min(setting->second.percent + 3, 100) : setting->second.percent;
            b.isCharging = setting->second.isCharging;
            b.isApproximate = false;
        }
        device.lastSeen = now;
        active.push_back(std::move(device));
    }
    return active;
}

// A value switches the mock on or changes it, and nullopt switches it off.
void BluetoothDeviceService::setMockSetting(const QString& id, std::optional<MockSetting> setting)
{
    Q_ASSERT(QThread::currentThread() == thread());
    const auto current = mockSettings_.find(id);
    const std::optional<MockSetting> old =
        current == mockSettings_.end() ? std::nullopt : std::optional<MockSetting>(current->second);
    // Writing the same value again, or removing an id that has no setting, ends here without a
    // signal or a recompute.
    if (old == setting) return;
    if (setting)
        mockSettings_[id] = *setting;
    else
        mockSettings_.erase(id);
    // Directly connected slots see the new setting here, but the device list is recomputed only
    // after they return.
    Q_EMIT mockSettingsChanged();
    recomputeDevices();
}

void BluetoothDeviceService::clearMockDevices()
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (mockSettings_.empty()) return;
    mockSettings_.clear();
    Q_EMIT mockSettingsChanged();
    logDeviceLine(QStringLiteral("🧪 Mock devices cleared"));
    recomputeDevices();
}

} // namespace devices
