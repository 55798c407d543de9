/*
 * Translates Qt key events into the key code, modifier flags and characters of a Mac key event.
 * macKeyEvent() splits the work: the key is searched for in constant tables by macKeyForQtKey(),
 * and the modifiers are mapped one by one by macModifierFlags(). A key in neither table still
 * yields an event, with the unknown code, no characters and its modifier flags intact. The lookup
 * rests on Qt's key value and the keypad modifier alone; native scan codes and the event's text
 * are not consulted.
 */
#include "ui/kit/MacKeyEvent.h"

#include "foundation/KeyboardShortcut.h"

#include <QtGui/QKeyEvent>

#include <array>

using namespace foundation;

namespace kit {

namespace {

// One table entry: the Qt key to search for, and the Mac code and unmodified character it stands
// for. Several Qt keys may share a code, as Key_1 and Key_Exclam both give 18 and '1'. Within one
// table a Qt key must stand only once, since the first match wins and a later row would never be
// reached.
struct KeyRow {
    int qtKey;
    std::uint16_t keyCode;
    char16_t character; // 0: none
};

// Virtual key codes of the ANSI layout (Carbon's kVK_ANSI_* and kVK_* values). Shifted symbols of a US keyboard
// sit on the key of their unshifted character.
constexpr std::array kMainKeys{
    KeyRow{Qt::Key_A, 0, u'a'},
    KeyRow{Qt::Key_S, 1, u's'},
    KeyRow{Qt::Key_D, 2, u'd'},
    KeyRow{Qt::Key_F, 3, u'f'},
    KeyRow{Qt::Key_H, 4, u'h'},
    KeyRow{Qt::Key_G, 5, u'g'},
    KeyRow{Qt::Key_Z, 6, u'z'},
    KeyRow{Qt::Key_X, 7, u'x'},
    KeyRow{Qt::Key_C, 8, u'c'},
    KeyRow{Qt::Key_V, 9, u'v'},
    KeyRow{Qt::Key_B, 11, u'b'},
    KeyRow{Qt::Key_Q, 12, u'q'},
    KeyRow{Qt::Key_W, 13, u'w'},
    KeyRow{Qt::Key_E, 14, u'e'},
    KeyRow{Qt::Key_R, 15, u'r'},
    KeyRow{Qt::Key_Y, 16, u'y'},
    KeyRow{Qt::Key_T, 17, u't'},
    KeyRow{Qt::Key_O, 31, u'o'},
    KeyRow{Qt::Key_U, 32, u'u'},
    KeyRow{Qt::Key_I, 34, u'i'},
    KeyRow{Qt::Key_P, 35, u'p'},
    KeyRow{Qt::Key_L, 37, u'l'},
    KeyRow{Qt::Key_J, 38, u'j'},
    KeyRow{Qt::Key_K, 40, u'k'},
    KeyRow{Qt::Key_N, 45, u'n'},
    KeyRow{Qt::Key_M, 46, u'm'},
    // digits and their shifted symbols
    KeyRow{Qt::Key_1, 18, u'1'},
    KeyRow{Qt::Key_Exclam, 18, u'1'},
    KeyRow{Qt::Key_2, 19, u'2'},
    KeyRow{Qt::Key_At, 19, u'2'},
    KeyRow{Qt::Key_3, 20, u'3'},
    KeyRow{Qt::Key_NumberSign, 20, u'3'},
    KeyRow{Qt::Key_4, 21, u'4'},
    KeyRow{Qt::Key_Dollar, 21, u'4'},
    KeyRow{Qt::Key_6, 22, u'6'},
    KeyRow{Qt::Key_AsciiCircum, 22, u'6'},
    KeyRow{Qt::Key_5, 23, u'5'},
    KeyRow{Qt::Key_Percent, 23, u'5'},
    KeyRow{Qt::Key_9, 25, u'9'},
    KeyRow{Qt::Key_ParenLeft, 25, u'9'},
    KeyRow{Qt::Key_7, 26, u'7'},
    KeyRow{Qt::Key_Ampersand, 26, u'7'},
    KeyRow{Qt::Key_8, 28, u'8'},
    KeyRow{Qt::Key_Asterisk, 28, u'8'},
    KeyRow{Qt::Key_0, 29, u'0'},
    KeyRow{Qt::Key_ParenRight, 29, u'0'},
    // punctuation and their shifted symbols
    KeyRow{Qt::Key_Equal, 24, u'='},
    KeyRow{Qt::Key_Plus, 24, u'='},
    KeyRow{Qt::Key_Minus, 27, u'-'},
    KeyRow{Qt::Key_Underscore, 27, u'-'},
    KeyRow{Qt::Key_BracketRight, 30, u']'},
    KeyRow{Qt::Key_BraceRight, 30, u']'},
    KeyRow{Qt::Key_BracketLeft, 33, u'['},
    KeyRow{Qt::Key_BraceLeft, 33, u'['},
    KeyRow{Qt::Key_Apostrophe, 39, u'\''},
    KeyRow{Qt::Key_QuoteDbl, 39, u'\''},
    KeyRow{Qt::Key_Semicolon, 41, u';'},
    KeyRow{Qt::Key_Colon, 41, u';'},
    KeyRow{Qt::Key_Backslash, 42, u'\\'},
    KeyRow{Qt::Key_Bar, 42, u'\\'},
    KeyRow{Qt::Key_Comma, 43, u','},
    KeyRow{Qt::Key_Less, 43, u','},
    KeyRow{Qt::Key_Slash, 44, u'/'},
    KeyRow{Qt::Key_Question, 44, u'/'},
    KeyRow{Qt::Key_Period, 47, u'.'},
    KeyRow{Qt::Key_Greater, 47, u'.'},
    KeyRow{Qt::Key_QuoteLeft, 50, u'`'},
    KeyRow{Qt::Key_AsciiTilde, 50, u'`'},
    // editing and control keys, with the characters AppKit gives them
    KeyRow{Qt::Key_Return, 36, u'\r'},
    KeyRow{Qt::Key_Tab, 48, u'\t'},
    KeyRow{Qt::Key_Backtab, 48, u'\t'},
    KeyRow{Qt::Key_Space, 49, u' '},
    KeyRow{Qt::Key_Backspace, 51, u'\x7f'},
    KeyRow{Qt::Key_Escape, 53, u'\x1b'},
    KeyRow{Qt::Key_Enter, 76, u'\x03'},
    KeyRow{Qt::Key_Clear, 71, u'\xf739'},
    // modifier keys; Qt's Control is the command key on a Mac, Meta the control key
    KeyRow{Qt::Key_Control, 55, 0},
    KeyRow{Qt::Key_Shift, 56, 0},
    KeyRow{Qt::Key_CapsLock, 57, 0},
    KeyRow{Qt::Key_Alt, 58, 0},
    KeyRow{Qt::Key_Meta, 59, 0},
    // volume
    KeyRow{Qt::Key_VolumeUp, 72, 0},
    KeyRow{Qt::Key_VolumeDown, 73, 0},
    KeyRow{Qt::Key_VolumeMute, 74, 0},
    // function keys (NSF1FunctionKey = U+F704 onwards)
    KeyRow{Qt::Key_F1, 122, u'\xf704'},
    KeyRow{Qt::Key_F2, 120, u'\xf705'},
    KeyRow{Qt::Key_F3, 99, u'\xf706'},
    KeyRow{Qt::Key_F4, 118, u'\xf707'},
    KeyRow{Qt::Key_F5, 96, u'\xf708'},
    KeyRow{Qt::Key_F6, 97, u'\xf709'},
    KeyRow{Qt::Key_F7, 98, u'\xf70a'},
    KeyRow{Qt::Key_F8, 100, u'\xf70b'},
    KeyRow{Qt::Key_F9, 101, u'\xf70c'},
    KeyRow{Qt::Key_F10, 109, u'\xf70d'},
    KeyRow{Qt::Key_F11, 103, u'\xf70e'},
    KeyRow{Qt::Key_F12, 111, u'\xf70f'},
    KeyRow{Qt::Key_F13, 105, u'\xf710'},
    KeyRow{Qt::Key_F14, 107, u'\xf711'},
    KeyRow{Qt::Key_F15, 113, u'\xf712'},
    KeyRow{Qt::Key_F16, 106, u'\xf713'},
    KeyRow{Qt::Key_F17, 64, u'\xf714'},
    KeyRow{Qt::Key_F18, 79, u'\xf715'},
    KeyRow{Qt::Key_F19, 80, u'\xf716'},
    KeyRow{Qt::Key_F20, 90, u'\xf717'},
    // navigation (NSUpArrowFunctionKey = U+F700 …)
    KeyRow{Qt::Key_Help, 114, u'\xf746'},
    KeyRow{Qt::Key_Home, 115, u'\xf729'},
    KeyRow{Qt::Key_PageUp, 116, u'\xf72c'},
    KeyRow{Qt::Key_Delete, 117, u'\xf728'},
    KeyRow{Qt::Key_End, 119, u'\xf72b'},
    KeyRow{Qt::Key_PageDown, 121, u'\xf72d'},
    KeyRow{Qt::Key_Left, 123, u'\xf702'},
    KeyRow{Qt::Key_Right, 124, u'\xf703'},
    KeyRow{Qt::Key_Down, 125, u'\xf701'},
    KeyRow{Qt::Key_Up, 126, u'\xf700'},
};

// Keys of the numeric keypad, which have codes of their own.
constexpr std::array kKeypadKeys{
    KeyRow{Qt::Key_Period, 65, u'.'},     KeyRow{Qt::Key_Asterisk, 67, u'*'}, KeyRow{Qt::Key_Plus, 69, u'+'},
    KeyRow{Qt::Key_Clear, 71, u'\xf739'}, KeyRow{Qt::Key_Slash, 75, u'/'},    KeyRow{Qt::Key_Enter, 76, u'\x03'},
    KeyRow{Qt::Key_Minus, 78, u'-'},      KeyRow{Qt::Key_Equal, 81, u'='},    KeyRow{Qt::Key_0, 82, u'0'},
    KeyRow{Qt::Key_1, 83, u'1'},          KeyRow{Qt::Key_2, 84, u'2'},        KeyRow{Qt::Key_3, 85, u'3'},
    KeyRow{Qt::Key_4, 86, u'4'},          KeyRow{Qt::Key_5, 87, u'5'},        KeyRow{Qt::Key_6, 88, u'6'},
    KeyRow{Qt::Key_7, 89, u'7'},          KeyRow{Qt::Key_8, 91, u'8'},        KeyRow{Qt::Key_9, 92, u'9'},
};

// Searches from the first row on. The length is a template parameter because the two tables are
// arrays of different sizes and therefore of different types.
template <std::size_t N> std::optional<MacKey> lookUp(const std::array<KeyRow, N>& table, int qtKey)
{
    for (const KeyRow& row : table) {
        if (row.qtKey == qtKey) {
            // A character of 0 must become an empty string: a QString built from QChar(0) would
            // have length one and hold a null character.
            return MacKey{row.keyCode, row.character == 0 ? QString() : QString(QChar(row.character))};
        }
    }
    return std::nullopt;
}

} // namespace

// Digits and operators stand in both tables under different codes, so `keypad` decides between
// them: Key_5 gives 87 with it and 23 without. The result is nullopt only when the main table has
// no row either.
std::optional<MacKey> macKeyForQtKey(int qtKey, bool keypad)
{
    if (keypad) {
        // A miss here is not final. Key_Left with the keypad flag has no row in this table, falls
        // through to the main one and gets 123. Searching the main table first would give keypad
        // digits the codes of the digit row.
        if (auto key = lookUp(kKeypadKeys, qtKey)) return key;
    }
    return lookUp(kMainKeys, qtKey);
}

// Control and Meta swap names on the way, in step with the modifier keys in the main table: Qt's
// Control plus Shift becomes kCommandModifier | kShiftModifier. Both places must agree, or a press
// of the key itself and the flag it sets would name different keys. Modifiers not tested here are
// dropped.
std::uint64_t macModifierFlags(Qt::KeyboardModifiers modifiers)
{
    std::uint64_t flags = 0;
    if (modifiers.testFlag(Qt::ShiftModifier)) flags |= kShiftModifier;
    if (modifiers.testFlag(Qt::ControlModifier)) flags |= kCommandModifier;
    if (modifiers.testFlag(Qt::MetaModifier)) flags |= kControlModifier;
    if (modifiers.testFlag(Qt::AltModifier)) flags |= kOptionModifier;
    if (modifiers.testFlag(Qt::KeypadModifier)) flags |= kNumericPadModifier;
    return flags;
}

MacKeyEvent macKeyEvent(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    // The keypad modifier counts twice: here it selects the table, and in macModifierFlags() it
    // becomes a flag of its own.
    const std::optional<MacKey> key = macKeyForQtKey(event.key(), modifiers.testFlag(Qt::KeypadModifier));
    // The characters come from the table and not from the event's text, so they stay free of
    // modifiers. Key_Exclam with Shift gives code 18, the character '1' and the shift flag, the
    // same as Key_1 with Shift; a shortcut therefore compares equal whichever of the two Qt
    // reports. Letters likewise come out in lower case, with Shift showing only in the flags.
    return MacKeyEvent{key ? key->keyCode : kUnknownMacKeyCode, macModifierFlags(modifiers),
                       key ? key->charactersIgnoringModifiers : QString()};
}

} // namespace kit
