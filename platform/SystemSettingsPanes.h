#pragma once

// The addresses of System Settings panes the app opens through Workspace::openURL, spelled once.
namespace platform::settingspanes {

inline constexpr const char* kBattery = "x-apple.systempreferences:com.apple.preference.battery";
inline constexpr const char* kBluetooth = "x-apple.systempreferences:com.apple.Bluetooth-Settings.extension";
inline constexpr const char* kBluetoothPrivacy =
    "x-apple.systempreferences:com.apple.preference.security?Privacy_Bluetooth";
inline constexpr const char* kAccessibilityPrivacy =
    "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility";
inline constexpr const char* kLoginItems = "x-apple.systempreferences:com.apple.LoginItems-Settings.extension";

} // namespace platform::settingspanes
