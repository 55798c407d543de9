#pragma once

// The application's Bluetooth permission, as the system reports it.
enum class BluetoothAuthorization { notDetermined, restricted, denied, allowedAlways };
