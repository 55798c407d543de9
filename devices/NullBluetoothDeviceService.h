#pragma once

#include "devices/BluetoothDeviceService.h"
#include "platform/NotificationCenter.h"

class LogManager;

namespace platform {
class UserDefaults;
}

// The device service while no device source runs on this machine: the list stays empty and nothing is
// scanned, so the alert manager is not held. The monitoring switch is the user's setting all the same, and the
// scan mode follows the dropdown (active while it is open, else paused: with no sources nothing needs a reading).
// The defaults and the log must outlive the service.
class NullBluetoothDeviceService final : public BluetoothDeviceService {
public:
    NullBluetoothDeviceService(platform::UserDefaults& defaults, LogManager& log, QObject* parent = nullptr);

    // BluetoothDeviceService:
    void observeAlertManager(AlertManager&) override {}
    const std::vector<BluetoothDevice>& devices() const override { return devices_; }
    bool isEnabled() const override;
    bool menuBarVisible() const override { return menuBarVisible_; }
    void setMenuBarVisible(bool visible) override;
    void clearMenuBarVisible() override;
    void updateScanMode() override;
    DeviceScanMode scanMode() const override { return scanMode_; }

private:
    platform::UserDefaults& defaults_;
    LogManager& log_;
    std::vector<BluetoothDevice> devices_;
    bool menuBarVisible_ = false;
    DeviceScanMode scanMode_ = DeviceScanMode::paused;
    bool lastEnabled_ = true;
    platform::ObserverToken enabledObserver_;
};
