/*
 * Checks how Qt key presses become Mac key codes, unshifted characters and modifier flags. The
 * first three tests go through press(), which builds a QKeyEvent and hands it to macKeyEvent(), so
 * no window or event loop takes part. Tables give the expected result for chosen keys and
 * modifiers, while a sweep over the letters and digits catches two keys that share a code. The
 * last test takes another way in: it looks up the letter of each default shortcut with
 * macKeyForQtKey() and compares the codes, which ties the shortcuts to the key table.
 */
#include "ui/kit/MacKeyEvent.h"
#include "foundation/KeyboardShortcut.h"

#include <QtGui/QKeyEvent>

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

using namespace foundation;
using namespace kit;

namespace {

// One row of the key table. Qt names a shifted key by the symbol it types, so the row for shift-1
// holds Key_Exclam as its qtKey and still expects the code and the character of the plain 1 key.
struct KeyCase {
    const char* name;
    int qtKey;
    Qt::KeyboardModifiers modifiers;
    std::uint16_t keyCode;
    QString characters;
};

// The tests here leave the text empty, so the characters they get back must come from the key and
// the modifiers, not from what the event says was typed.
MacKeyEvent press(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text = {})
{
    return macKeyEvent(QKeyEvent(QEvent::KeyPress, qtKey, modifiers, text));
}

TEST(MacKeyEvent, KeysMapToTheAnsiLayoutsCodesAndUnshiftedCharacters)
{
    // Mac codes don't follow the alphabet, so an offset from A won't do: A is 0, D is 2, B is 11.
    // The modifiers can also choose the key: Key_Asterisk is code 67 with the keypad modifier, but
    // code 28, the 8 key, with shift. Keys that print nothing still give a character, such as
    // 0xf702 for the left arrow, while the command key and an unknown key give an empty string.
    const KeyCase cases[] = {
        {"letter A is code 0", Qt::Key_A, Qt::NoModifier, 0, "a"},
        {"D of toggleDevices", Qt::Key_D, Qt::NoModifier, 2, "d"},
        {"U of toggleEnergyApps", Qt::Key_U, Qt::NoModifier, 32, "u"},
        {"I of toggleBatteryInfo", Qt::Key_I, Qt::NoModifier, 34, "i"},
        {"L of toggleLowPower", Qt::Key_L, Qt::NoModifier, 37, "l"},
        {"B skips code 10", Qt::Key_B, Qt::NoModifier, 11, "b"},
        {"shifted letter stays lower-case", Qt::Key_I, Qt::ShiftModifier, 34, "i"},
        {"digit 5 is out of sequence", Qt::Key_5, Qt::NoModifier, 23, "5"},
        {"digit 0", Qt::Key_0, Qt::NoModifier, 29, "0"},
        {"shift-1 is the 1 key", Qt::Key_Exclam, Qt::ShiftModifier, 18, "1"},
        {"comma", Qt::Key_Comma, Qt::ControlModifier, 43, ","},
        {"shift-comma is the comma key", Qt::Key_Less, Qt::ShiftModifier, 43, ","},
        {"period", Qt::Key_Period, Qt::NoModifier, 47, "."},
        {"slash and question mark", Qt::Key_Question, Qt::ShiftModifier, 44, "/"},
        {"grave and tilde", Qt::Key_AsciiTilde, Qt::ShiftModifier, 50, "`"},
        {"quote", Qt::Key_QuoteDbl, Qt::ShiftModifier, 39, "'"},
        {"return", Qt::Key_Return, Qt::NoModifier, 36, "\r"},
        {"tab", Qt::Key_Tab, Qt::NoModifier, 48, "\t"},
        {"shift-tab arrives as back-tab", Qt::Key_Backtab, Qt::ShiftModifier, 48, "\t"},
        {"space", Qt::Key_Space, Qt::NoModifier, 49, " "},
        {"delete is backspace", Qt::Key_Backspace, Qt::NoModifier, 51, QString(QChar(0x7f))},
        {"forward delete", Qt::Key_Delete, Qt::NoModifier, 117, QString(QChar(0xf728))},
        {"escape", Qt::Key_Escape, Qt::NoModifier, 53, QString(QChar(0x1b))},
        {"left arrow", Qt::Key_Left, Qt::NoModifier, 123, QString(QChar(0xf702))},
        {"up arrow", Qt::Key_Up, Qt::NoModifier, 126, QString(QChar(0xf700))},
        {"F1", Qt::Key_F1, Qt::NoModifier, 122, QString(QChar(0xf704))},
        {"F5", Qt::Key_F5, Qt::NoModifier, 96, QString(QChar(0xf708))},
        {"F12", Qt::Key_F12, Qt::NoModifier, 111, QString(QChar(0xf70f))},
        {"keypad digit has its own code", Qt::Key_1, Qt::KeypadModifier, 83, "1"},
        {"keypad 8 skips code 90", Qt::Key_8, Qt::KeypadModifier, 91, "8"},
        {"keypad asterisk is unshifted", Qt::Key_Asterisk, Qt::KeypadModifier, 67, "*"},
        {"main asterisk is shift-8", Qt::Key_Asterisk, Qt::ShiftModifier, 28, "8"},
        {"command key itself", Qt::Key_Control, Qt::ControlModifier, 55, ""},
        {"unknown key", Qt::Key_MediaPlay, Qt::NoModifier, kUnknownMacKeyCode, ""},
    };
    for (const KeyCase& c : cases) {
        // Names the row in a failure message, as all rows share the two checks below.
        SCOPED_TRACE(c.name);
        const MacKeyEvent event = press(c.qtKey, c.modifiers);
        EXPECT_EQ(event.keyCode, c.keyCode);
        EXPECT_EQ(event.charactersIgnoringModifiers, c.characters);
    }
}

TEST(MacKeyEvent, EveryLetterAndDigitHasADistinctCode)
{
    std::vector<std::uint16_t> seen;
    for (int key = Qt::Key_0; key <= Qt::Key_9; ++key)
        seen.push_back(press(key, Qt::NoModifier).keyCode);
    for (int key = Qt::Key_A; key <= Qt::Key_Z; ++key) {
        const MacKeyEvent event = press(key, Qt::NoModifier);
        // Letters are consecutive in Qt's key values and in Unicode, so one offset serves both:
        // Key_D is 3 past Key_A, and 3 past 'a' is 'd'.
        EXPECT_EQ(event.charactersIgnoringModifiers, QString(QChar(u'a' + (key - Qt::Key_A))));
        seen.push_back(event.keyCode);
    }
    // adjacent_find compares neighbours only, so equal codes must first be brought side by side.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
    // After the sort the last code is the largest. The limit shows that the digits came from the
    // main keys: the keypad's 1, code 83, would fail here.
    EXPECT_LT(seen.back(), 50);
}

TEST(MacKeyEvent, ModifiersMapAsQtDoesOnAMac)
{
    // The flags are compared for equality, so an extra flag fails a row just as a missing one
    // does.
    const struct {
        const char* name;
        Qt::KeyboardModifiers modifiers;
        std::uint64_t flags;
    } cases[] = {
        {"none", Qt::NoModifier, 0},
        {"Qt control is command", Qt::ControlModifier, kCommandModifier},
        {"Qt meta is control", Qt::MetaModifier, kControlModifier},
        {"alt is option", Qt::AltModifier, kOptionModifier},
        {"shift", Qt::ShiftModifier, kShiftModifier},
        {"command-shift", Qt::ControlModifier | Qt::ShiftModifier, kCommandModifier | kShiftModifier},
        {"all four", Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier | Qt::ShiftModifier,
         kShortcutModifierMask},
        {"keypad sets a flag outside the shortcut mask", Qt::KeypadModifier, kNumericPadModifier},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(press(Qt::Key_K, c.modifiers).modifierFlags, c.flags);
    }
    // Masking with kShortcutModifierMask must drop the keypad flag and leave the four shortcut
    // modifiers.
    EXPECT_EQ(kNumericPadModifier & kShortcutModifierMask, 0u);
}

TEST(MacKeyEvent, DefaultShortcutsAreTheKeysTheyName)
{
    for (const ShortcutAction action : allShortcutActions()) {
        const AmbrelShortcut shortcut = defaultShortcut(action);
        // Turns the shortcut's character into a Qt key by its distance from 'A': 'd' becomes 'D',
        // 3 past 'A', which gives Key_D. This holds for letters only, and the character must not
        // be empty.
        const auto key = macKeyForQtKey(Qt::Key_A + (shortcut.character.at(0).toUpper().unicode() - u'A'), false);
        // ASSERT leaves the test here, before an empty optional would be dereferenced.
        ASSERT_TRUE(key.has_value());
        EXPECT_EQ(key->keyCode, shortcut.keyCode) << rawValue(action).toStdString();
    }
}

} // namespace
