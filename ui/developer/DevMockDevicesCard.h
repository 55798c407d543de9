#pragma once

#include "ui/developer/DevSectionCard.h"

#include <vector>

namespace devices {
class BluetoothDeviceService;
class MenuBarDevicePinsManager;
} // namespace devices

namespace developer {

// The "Mock Devices" card: one row per mock of the device service's catalogue (a switch, its kind's symbol, its
// name; while on, a level slider, the percent, the charging and the pin buttons), and a button that clears every
// mock together with the pins made for them. It keeps nothing: the mocks belong to the device service, the pins
// to the pins manager, and the rows follow both. Main thread; both services outlive the card.
class DevMockDevicesCard final : public DevSectionCard {
    Q_OBJECT

public:
    DevMockDevicesCard(devices::BluetoothDeviceService& devices, devices::MenuBarDevicePinsManager& pins,
                       QWidget* parent = nullptr);

    // Removes the pins whose identifier begins with "mock:", then every mock.
    static void clearMocksAndTheirPins(devices::BluetoothDeviceService& devices,
                                       devices::MenuBarDevicePinsManager& pins);

private:
    class Row;
    void refresh();

    devices::BluetoothDeviceService& devices_;
    devices::MenuBarDevicePinsManager& pins_;
    std::vector<Row*> rows_;
    DevActionButton* clear_ = nullptr;
};

} // namespace developer
