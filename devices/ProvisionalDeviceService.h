#pragma once

#include "devices/BluetoothDeviceService.h"
#include "devices/DeviceSourceContext.h"
#include "platform/NotificationCenter.h"

#include <functional>
#include <memory>

class BLEContinuitySource;
class GATTBatterySource;
class IOBluetoothKVCSource;
class IORegHIDSource;
class LogManager;

namespace platform {
class Bluetooth;
class ClassicBluetooth;
class Registry;
class Scheduler;
class UserDefaults;
} // namespace platform

// The device service while the merge of readings is still to come: it owns the readers, starts and stops them with
// the monitoring switch, onboarding and the Bluetooth permission, passes them its scan mode, and publishes every
// reading as a device of its own, ordered by id. The scan mode follows the dropdown (active while it is open, else
// normal). Main thread only; everything handed in outlives the service.
class ProvisionalDeviceService final : public BluetoothDeviceService {
public:
    struct Backends {
        platform::Bluetooth& bluetooth;
        platform::Registry& registry;
        platform::ClassicBluetooth& classicBluetooth;
    };

    // onboardingCompleted is asked whenever a reader that waits for onboarding might start.
    ProvisionalDeviceService(platform::UserDefaults& defaults, DeviceSourceContext context, Backends backends,
                             std::function<bool()> onboardingCompleted, QObject* parent = nullptr);
    ~ProvisionalDeviceService() override;

    // The readers, each created on first use and kept.
    BLEContinuitySource& bleSource();
    IORegHIDSource& ioregSource();
    IOBluetoothKVCSource& kvcSource();
    GATTBatterySource& gattSource();

    // BluetoothDeviceService:
    void observeAlertManager(AlertManager&) override {}
    const std::vector<BluetoothDevice>& devices() const override { return devices_; }
    bool isEnabled() const override;
    bool menuBarVisible() const override { return menuBarVisible_; }
    void setMenuBarVisible(bool visible) override;
    void clearMenuBarVisible() override;
    void updateScanMode() override;
    DeviceScanMode scanMode() const override { return scanMode_; }
    void recomputeDevices() override;
    void startSourcesAfterOnboarding() override;

protected:
    void logDeviceLine(const QString& line) override;

private:
    bool bluetoothAllowedAlways() const;
    // Starts what the switch, onboarding and the permission allow, or stops every reader.
    void followMonitoring(bool enabled);

    platform::UserDefaults& defaults_;
    DeviceSourceContext context_;
    Backends backends_;
    std::function<bool()> onboardingCompleted_;
    std::unique_ptr<BLEContinuitySource> bleSource_;
    std::unique_ptr<IORegHIDSource> ioregSource_;
    std::unique_ptr<IOBluetoothKVCSource> kvcSource_;
    std::unique_ptr<GATTBatterySource> gattSource_;
    std::vector<BluetoothDevice> devices_;
    QString loggedSummary_;
    bool menuBarVisible_ = false;
    DeviceScanMode scanMode_ = DeviceScanMode::normal;
    bool lastEnabled_ = true;
    platform::ObserverToken enabledObserver_;
};
