#pragma once

#include <QtCore/QString>

#include <array>
#include <cstdint>
#include <optional>

namespace foundation {

// The application's keyboard shortcuts: the one global hot key that opens the dropdown and the single keys that
// act inside it. Keys and modifiers are the Mac's: virtual key codes of the ANSI layout and the device-independent
// modifier-flag bits, as the shortcut store keeps them.
enum class ShortcutAction { openDropdown, toggleBatteryInfo, toggleEnergyApps, toggleDevices, toggleLowPower };

// Every action, in declaration order.
const std::array<ShortcutAction, 5>& allShortcutActions();
// The case name ("toggleDevices").
QString rawValue(ShortcutAction action);
std::optional<ShortcutAction> shortcutActionFromRaw(QStringView raw);

// Modifier-flag bits.
inline constexpr std::uint64_t kShiftModifier = 0x20000;
inline constexpr std::uint64_t kControlModifier = 0x40000;
inline constexpr std::uint64_t kOptionModifier = 0x80000;
inline constexpr std::uint64_t kCommandModifier = 0x100000;
// The four above; comparisons of modifiers ignore every other flag (caps lock, the function key…).
inline constexpr std::uint64_t kShortcutModifierMask = 0x1E0000;

struct AmbrelShortcut {
    std::uint16_t keyCode = 0;
    std::uint64_t modifiers = 0;
    // The key as shown to the user ("I").
    QString character;

    friend bool operator==(const AmbrelShortcut&, const AmbrelShortcut&) = default;
};

// The built-in assignment of an action: I, U, D and L without modifiers inside the dropdown; control-option-A
// for the hot key.
AmbrelShortcut defaultShortcut(ShortcutAction action);

// Posted on the application's in-process notification centre, object nil, by the dropdown's key handler; the
// battery details, the energy list, the devices section and the Low Power Mode row answer them.
inline constexpr const char* ambrelShortcutToggleBatteryInfo = "ambrelShortcutToggleBatteryInfo";
inline constexpr const char* ambrelShortcutToggleEnergyApps = "ambrelShortcutToggleEnergyApps";
inline constexpr const char* ambrelShortcutToggleDevices = "ambrelShortcutToggleDevices";
inline constexpr const char* ambrelShortcutToggleLowPower = "ambrelShortcutToggleLowPower";
// Posted by the battery header's "Draining" link: the battery details open (never close).
inline constexpr const char* ambrelExpandBatteryInfo = "ambrelExpandBatteryInfo";

// The notification a dropdown shortcut posts; none for the hot key.
std::optional<QString> shortcutNotificationName(ShortcutAction action);

} // namespace foundation
