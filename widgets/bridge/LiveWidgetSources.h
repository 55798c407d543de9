#pragma once

#include "widgets/bridge/WidgetSources.h"

class BatteryService;
namespace devices {
class BluetoothDeviceService;
class MenuBarDevicePinsManager;
} // namespace devices
class ChargingService;
class LocalizationManager;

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
        BatteryService& battery;
        devices::BluetoothDeviceService& devices;
        ChargingService& charging;
        devices::MenuBarDevicePinsManager& pins;
        LocalizationManager& localization;
        platform::Bluetooth& bluetooth;
    };

    explicit LiveWidgetSources(Services services, QObject* parent = nullptr);

    // Interface: WidgetSources
    WidgetLiveState read() const override;

private:
    Services services_;
};

} // namespace widgetbridge
