#pragma once

#include "devices/BluetoothDeviceService.h"

#include <QtCore/QStringList>

#include <vector>

// The device service as one reader sees it: each hand-over of that reader's map is recorded, and so are the lines
// the hand-over logs.
class RecordingDeviceService final : public BluetoothDeviceService {
public:
    explicit RecordingDeviceService(DeviceMap BluetoothDeviceService::*recorded = &BluetoothDeviceService::bleDevices)
        : recorded_(recorded)
    {
    }

    void recomputeDevices() override { handOvers.push_back(this->*recorded_); }
    void observeAlertManager(AlertManager&) override {}
    const std::vector<BluetoothDevice>& devices() const override { return devices_; }
    bool isEnabled() const override { return true; }
    bool menuBarVisible() const override { return false; }
    void setMenuBarVisible(bool) override {}
    void clearMenuBarVisible() override {}
    void updateScanMode() override {}
    DeviceScanMode scanMode() const override { return DeviceScanMode::normal; }

    std::vector<DeviceMap> handOvers;
    QStringList lines;

protected:
    void logDeviceLine(const QString& line) override { lines << line; }

private:
    DeviceMap BluetoothDeviceService::*recorded_;
    std::vector<BluetoothDevice> devices_;
};
