/*
 * Builds a device value with a single battery slot for tests that need a plausible device.
 */
#pragma once

#include "devices/BluetoothDevice.h"

#include <optional>

// A connected device with one battery at `percent` (none: no level).
inline devices::BluetoothDevice singleBatteryDevice(const char* id, const char* name, std::optional<int> percent,
                                                    bool isReadingLive = true)
{
    devices::BluetoothDevice device;
    device.id = QString::fromUtf8(id);
    // The device's own id is its one alias, so id has to be set before this line.
    device.aliasIDs = {device.id};
    device.name = QString::fromUtf8(name);
    device.batteries = {{devices::BluetoothBattery::Slot::single, percent, false, false}};
    device.isConnected = true;
    device.isReadingLive = isReadingLive;
    return device;
}
