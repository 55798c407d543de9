#pragma once

#include <QtCore/QString>
#include <QtCore/Qt>

#include <cstdint>
#include <optional>

class QKeyEvent;

namespace kit {

// A key press as the Mac describes it (NSEvent): the virtual key code of the ANSI layout, the device-independent
// modifier-flag bits and the key's character. Shortcuts are stored and compared in these terms, so a key pressed
// here matches one recorded on a Mac.
struct MacKeyEvent {
    // kUnknownMacKeyCode for a key the table lacks; it matches no shortcut.
    std::uint16_t keyCode = 0;
    std::uint64_t modifierFlags = 0;
    // The character of the key without shift: "i" for I, "," for comma and for "<", "1" for "!"; the Mac's control
    // characters for return ("\r"), tab, space, delete (0x7F) and escape (0x1B), and its function-key code points
    // (U+F700 up arrow …, U+F704 F1 …) for the rest. Empty for modifier keys and unknown keys.
    QString charactersIgnoringModifiers;

    friend bool operator==(const MacKeyEvent&, const MacKeyEvent&) = default;
};

inline constexpr std::uint16_t kUnknownMacKeyCode = 0xFFFF;
// Set for keys of the numeric keypad (NSEventModifierFlagNumericPad); shortcut comparisons mask it out.
inline constexpr std::uint64_t kNumericPadModifier = 0x200000;

// The Mac's view of a Qt key event, for a US keyboard.
MacKeyEvent macKeyEvent(const QKeyEvent& event);

// The pieces of macKeyEvent, for the shortcut store. A key is a Qt::Key; `keypad` says it came from the numeric
// keypad (Qt::KeypadModifier), which picks the keypad's own codes for digits and operators.
struct MacKey {
    std::uint16_t keyCode = kUnknownMacKeyCode;
    QString charactersIgnoringModifiers;

    friend bool operator==(const MacKey&, const MacKey&) = default;
};
std::optional<MacKey> macKeyForQtKey(int qtKey, bool keypad);

// Qt's modifiers as the Mac's flags, mapped the way Qt itself maps them on a Mac: Qt's Control is the command key,
// Meta is control, Alt is option.
std::uint64_t macModifierFlags(Qt::KeyboardModifiers modifiers);

} // namespace kit
