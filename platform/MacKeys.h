#pragma once

#include <QtCore/QString>
#include <QtCore/Qt>

#include <cstdint>
#include <optional>

// The Mac's names for keys and modifiers, as a global hot key is registered with them: virtual key codes of the
// ANSI layout, the device-independent modifier-flag bits that the shortcut store keeps (NSEventModifierFlags) and the
// Carbon modifier bits that RegisterEventHotKey takes. One fixed table maps them to Qt's keys and to the key names
// of `ambrel-sim key`, so a combination recorded on a Mac means the same key here. Pure functions, any thread.
namespace platform {

// Cocoa's device-independent flags.
inline constexpr std::uint64_t kCocoaShift = 0x20000;
inline constexpr std::uint64_t kCocoaControl = 0x40000;
inline constexpr std::uint64_t kCocoaOption = 0x80000;
inline constexpr std::uint64_t kCocoaCommand = 0x100000;
inline constexpr std::uint64_t kCocoaShortcutMask = 0x1E0000;

// Carbon's modifier bits (cmdKey, shiftKey, optionKey, controlKey of Events.h).
inline constexpr std::uint32_t kCarbonCommand = 0x0100;
inline constexpr std::uint32_t kCarbonShift = 0x0200;
inline constexpr std::uint32_t kCarbonOption = 0x0800;
inline constexpr std::uint32_t kCarbonControl = 0x1000;
inline constexpr std::uint32_t kCarbonModifierMask = 0x1B00;

// Cocoa flags as Carbon bits; every other flag is dropped.
std::uint32_t carbonModifiers(std::uint64_t cocoaFlags);
std::uint64_t cocoaModifiers(std::uint32_t carbonBits);

// A PC keyboard's modifiers as the Mac's: Ctrl is control (⌃), Alt is option (⌥), the Super/Meta key is command (⌘),
// Shift is shift (⇧). Keypad and group-switch flags are dropped.
std::uint32_t carbonModifiersForQt(Qt::KeyboardModifiers modifiers);
Qt::KeyboardModifiers qtModifiersForCarbon(std::uint32_t carbonBits);

// The virtual key code of a Qt key (letters, digits, punctuation of a US layout with their shifted symbols,
// return, tab, space, delete, escape, the arrows, the navigation keys, F1–F20); none for a key the table lacks.
std::optional<std::uint16_t> macKeyCodeForQtKey(int qtKey);
// The unshifted Qt key on that key code (Qt::Key_A for 0, Qt::Key_Comma for 43); none for an unknown code.
std::optional<int> qtKeyForMacKeyCode(std::uint16_t keyCode);

// One key combination as Carbon registers it.
struct MacKeyCombo {
    std::uint16_t keyCode = 0;
    std::uint32_t carbonModifiers = 0;

    friend bool operator==(const MacKeyCombo&, const MacKeyCombo&) = default;
};

// "cmd+shift+b", "ctrl+opt+a", "f5", "cmd+space": modifiers (cmd/command, shift, opt/option/alt, ctrl/control)
// and one key (a letter, digit or punctuation character, or space, return, tab, delete, escape/esc, left, right,
// up, down, home, end, pageup, pagedown, f1–f20), joined by "+", in any case. The reason when the text is no
// combination.
std::optional<MacKeyCombo> parseKeyCombo(const QString& text, QString* error = nullptr);
// The combination written as parseKeyCombo reads it, modifiers in the order ctrl, opt, shift, cmd ("ctrl+opt+a");
// an unknown key code is written as "key<code>".
QString keyComboText(const MacKeyCombo& combo);

} // namespace platform
