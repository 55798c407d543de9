#pragma once

namespace devices {

// The application's Bluetooth permission, as the system reports it.
enum class BluetoothAuthorization { notDetermined, restricted, denied, allowedAlways };

// The system's raw value (notDetermined 0 … allowedAlways 3); one this application does not know reads as not
// determined, so nothing is started on it.
inline BluetoothAuthorization bluetoothAuthorizationFromRaw(int raw)
{
    return raw >= 0 && raw <= 3 ? static_cast<BluetoothAuthorization>(raw) : BluetoothAuthorization::notDetermined;
}

} // namespace devices
