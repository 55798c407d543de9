#pragma once

#include "widgets/bridge/WidgetSources.h"

namespace devices {
class BluetoothDeviceService;
class MenuBarDevicePinsManager;
} // namespace devices
namespace battery {
class BatteryService;
} // namespace battery
namespace charging {
class ChargingService;
} // namespace charging
namespace foundation {
class LocalizationManager;
} // namespace foundation
namespace platform {
class Bluetooth;
} // namespace platform

namespace widgetbridge {

// The application's live state for the widgets: eleven values of the battery service, every change of the charging
// service, the device list, the menu-bar pins and the in-app language, with CoreBluetooth's permission and the device
// service's central manager read at each build. Main thread only; every reference must outlive it.
class LiveWidgetSources final : public WidgetSources {
    Q_OBJECT
public:
    struct Services {
        battery::BatteryService& battery;
        devices::BluetoothDeviceService& devices;
        charging::ChargingService& charging;
        devices::MenuBarDevicePinsManager& pins;
        foundation::LocalizationManager& localization;
        platform::Bluetooth& bluetooth;
    };

    explicit LiveWidgetSources(Services services, QObject* parent = nullptr);

    // Interface: WidgetSources
    WidgetLiveState read() const override;

private:
    Services services_;
};

} // namespace widgetbridge
