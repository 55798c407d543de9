#pragma once

#include "battery/DeviceBatteryReading.h"

// One external device with a battery, as the device service lists it. The alert rules below this layer
// read the same struct, so the shell hands a device to them as it is; the device model's own fields
// (kind, batteries, last seen, source) arrive with the device sources, and the reading becomes what the
// model fills for the rules.
using BluetoothDevice = DeviceBatteryReading;
