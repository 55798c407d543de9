#pragma once

#include "devices/BluetoothDeviceService.h"

namespace platform {
class UserDefaults;
}

// The device service while no device source runs on this machine: the list stays empty and nothing is
// scanned, so the alert manager is not held. The monitoring switch is the user's setting all the same.
// The defaults must outlive the service.
class NullBluetoothDeviceService final : public BluetoothDeviceService {
public:
    explicit NullBluetoothDeviceService(platform::UserDefaults& defaults, QObject* parent = nullptr);

    // BluetoothDeviceService:
    void observeAlertManager(AlertManager&) override {}
    const std::vector<BluetoothDevice>& devices() const override { return devices_; }
    bool isEnabled() const override;

private:
    platform::UserDefaults& defaults_;
    std::vector<BluetoothDevice> devices_;
};
