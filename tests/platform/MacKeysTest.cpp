/*
 * Checks the tables that link Qt keys, Mac key codes, Cocoa and Carbon modifier bits and the
 * written form of a key combination. The tests are driven by tables of cases, and conversions that
 * exist in both directions are run both ways, so that one table cannot change without the other.
 * The text tests at the end combine both halves: a combination is a key code plus Carbon bits.
 */
#include "platform/MacKeys.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

TEST(MacKeys, QtKeysMapToTheAnsiKeyCodes)
{
    const struct {
        int qtKey;
        std::uint16_t keyCode;
    } cases[] = {
        {Qt::Key_A, 0},
        {Qt::Key_D, 2},
        {Qt::Key_F, 3},
        {Qt::Key_U, 32},
        {Qt::Key_I, 34},
        {Qt::Key_L, 37},
        {Qt::Key_B, 11},
        {Qt::Key_K, 40},
        {Qt::Key_1, 18},
        {Qt::Key_0, 29},
        {Qt::Key_Return, 36},
        {Qt::Key_Tab, 48},
        {Qt::Key_Space, 49},
        {Qt::Key_Backspace, 51},
        {Qt::Key_Escape, 53},
        {Qt::Key_Left, 123},
        {Qt::Key_Right, 124},
        {Qt::Key_Down, 125},
        {Qt::Key_Up, 126},
        {Qt::Key_F1, 122},
        {Qt::Key_F5, 96},
        {Qt::Key_Comma, 43},
        {Qt::Key_Delete, 117},
        // Shifted symbols of a US layout are the key they are typed on.
        {Qt::Key_Exclam, 18},
        {Qt::Key_Less, 43},
        {Qt::Key_Question, 44},
        {Qt::Key_Backtab, 48},
        {Qt::Key_Enter, 36},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(macKeyCodeForQtKey(c.qtKey), c.keyCode) << std::hex << c.qtKey;
        // The way back gives the unshifted key, which maps to the same code.
        const auto back = qtKeyForMacKeyCode(c.keyCode);
        // Stops the test before the dereference below. It asks whether there is an answer, not
        // whether the code is non-zero: 0 is a real key code, that of Key_A.
        ASSERT_TRUE(back) << c.keyCode;
        // Compares codes and not Qt keys, because several Qt keys share one code: Key_1 and
        // Key_Exclam both give 18, and the way back from 18 can name only one of them.
        EXPECT_EQ(macKeyCodeForQtKey(*back), c.keyCode);
    }
    EXPECT_EQ(macKeyCodeForQtKey(Qt::Key_Control), std::nullopt) << "a modifier alone is no key";
    EXPECT_EQ(macKeyCodeForQtKey(Qt::Key_Eacute), std::nullopt);
    EXPECT_EQ(qtKeyForMacKeyCode(10), std::nullopt) << "the ISO section key is not on an ANSI keyboard";
}

TEST(MacKeys, PcModifiersMapToTheMacSymbols)
{
    const struct {
        Qt::KeyboardModifiers qt;
        std::uint32_t carbon;
    } cases[] = {
        {Qt::ControlModifier, kCarbonControl},
        {Qt::AltModifier, kCarbonOption},
        {Qt::MetaModifier, kCarbonCommand},
        {Qt::ShiftModifier, kCarbonShift},
        {Qt::ControlModifier | Qt::AltModifier, 0x1800},
        {Qt::MetaModifier | Qt::ShiftModifier, 0x0300},
        {Qt::NoModifier, 0},
    };
    // Control stays Control and Meta becomes Command, without the exchange of the two that Qt
    // makes on macOS. Each modifier has its own bit, so Control with Alt is 0x1000 | 0x0800 =
    // 0x1800.
    for (const auto& c : cases) {
        EXPECT_EQ(carbonModifiersForQt(c.qt), c.carbon) << c.qt.toInt();
        EXPECT_EQ(qtModifiersForCarbon(c.carbon), c.qt) << c.carbon;
    }
    // Flags without a Carbon counterpart are dropped, so this direction loses them and cannot be
    // reversed.
    EXPECT_EQ(carbonModifiersForQt(Qt::KeypadModifier | Qt::GroupSwitchModifier), 0u);
}

TEST(MacKeys, CocoaFlagsBecomeCarbonBits)
{
    const struct {
        std::uint64_t cocoa;
        std::uint32_t carbon;
    } cases[] = {
        {kCocoaCommand, 0x0100},
        {kCocoaShift, 0x0200},
        {kCocoaOption, 0x0800},
        {kCocoaControl, 0x1000},
        {kCocoaControl | kCocoaOption, 0x1800},
        {kCocoaShortcutMask, 0x1B00},
    };
    // The shortcut mask is the four modifiers together: 0x0100 + 0x0200 + 0x0800 + 0x1000 =
    // 0x1B00.
    for (const auto& c : cases) {
        EXPECT_EQ(carbonModifiers(c.cocoa), c.carbon) << std::hex << c.cocoa;
        EXPECT_EQ(cocoaModifiers(c.carbon), c.cocoa) << std::hex << c.carbon;
    }
    // Caps lock and the numeric-pad flag are no hot-key modifiers.
    EXPECT_EQ(carbonModifiers(0x10000 | 0x200000), 0u);
}

TEST(MacKeys, ParsesCombinationsAsTheSimulatorCommandWritesThem)
{
    const struct {
        const char* text;
        MacKeyCombo combo;
    } cases[] = {
        {"cmd+shift+b", {11, kCarbonCommand | kCarbonShift}},
        {"ctrl+opt+a", {0, 0x1800}},
        {"Control+Option+A", {0, 0x1800}},
        {"alt+command+space", {49, kCarbonOption | kCarbonCommand}},
        {"f5", {96, 0}},
        {"esc", {53, 0}},
        {"ctrl+left", {123, kCarbonControl}},
        {"cmd+,", {43, kCarbonCommand}},
        {"cmd++", {24, kCarbonCommand}},
    };
    // In "cmd++" the first plus separates and the second is the key, which lies on key code 24.
    for (const auto& c : cases) {
        QString error;
        EXPECT_EQ(parseKeyCombo(QString::fromLatin1(c.text), &error), c.combo) << c.text << " " << error.toStdString();
    }
    // A combination needs exactly one known key after its modifiers. A lone plus is refused
    // although "cmd++" is accepted.
    for (const char* bad : {"", "cmd+", "hyper+a", "cmd+shift", "ctrl+opt+aa", "+"}) {
        // Declared anew for each text, so that a message left by the previous one cannot satisfy
        // the check below.
        QString error;
        EXPECT_EQ(parseKeyCombo(QString::fromLatin1(bad), &error), std::nullopt) << bad;
        EXPECT_FALSE(error.isEmpty()) << bad;
    }
}

TEST(MacKeys, ComboTextReadsBackAsTheSameCombination)
{
    for (const MacKeyCombo combo : {MacKeyCombo{0, 0x1800}, MacKeyCombo{11, 0x0300}, MacKeyCombo{126, 0x1B00}}) {
        const QString text = keyComboText(combo);
        // The error argument may be left out.
        EXPECT_EQ(parseKeyCombo(text), combo) << text.toStdString();
    }
    EXPECT_EQ(keyComboText({0, 0x1800}), QStringLiteral("ctrl+opt+a"));
    // Key code 10 has no Qt key, so the text falls back to the number.
    EXPECT_EQ(keyComboText({10, 0}), QStringLiteral("key10"));
}

} // namespace
