#pragma once

#include "devices/BluetoothDevice.h"

#include <optional>

// A connected device with one battery at `percent` (none: no level).
inline BluetoothDevice singleBatteryDevice(const char* id, const char* name, std::optional<int> percent,
                                           bool isReadingLive = true)
{
    BluetoothDevice device;
    device.id = QString::fromUtf8(id);
    device.aliasIDs = {device.id};
    device.name = QString::fromUtf8(name);
    device.batteries = {{BluetoothBattery::Slot::single, percent, false, false}};
    device.isConnected = true;
    device.isReadingLive = isReadingLive;
    return device;
}
