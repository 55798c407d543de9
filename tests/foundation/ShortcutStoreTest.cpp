/*
 * Checks how a shortcut store becomes JSON and is read back, and how a shortcut is shown to the
 * user. The first tests run the encoder and decoder against each other and against fixed JSON,
 * then give the decoder damaged input. The later ones compare displayString and displayCharacter
 * with tables of key codes, modifier bits and expected symbols. The tests share no changing state,
 * so their order does not matter.
 */
#include "foundation/ShortcutStore.h"

#include <QtCore/QJsonDocument>

#include <gtest/gtest.h>

using namespace foundation;

namespace {

// Comparing parsed documents ignores whitespace and key order. Text that fails to parse gives a
// null document, and two of those compare equal, so one side has to be known good JSON.
QJsonDocument json(const QByteArray& data)
{
    return QJsonDocument::fromJson(data);
}

// The table of the shortcut store's own documentation.
constexpr const char* kDocumentedExample =
    R"({"assigned":{"toggleDevices":{"keyCode":3,"modifiers":0,"character":"F"}},"cleared":["toggleLowPower"]})";

TEST(ShortcutStore, DecodesAndEncodesTheDocumentedExample)
{
    const auto decoded = decodeShortcutStore(kDocumentedExample);
    ASSERT_TRUE(decoded) << decoded.error().toStdString();
    const ShortcutStore expected{{{QStringLiteral("toggleDevices"), AmbrelShortcut{3, 0, QStringLiteral("F")}}},
                                 {QStringLiteral("toggleLowPower")}};
    EXPECT_EQ(decoded.value(), expected);
    EXPECT_EQ(json(encodeShortcutStore(expected)), json(kDocumentedExample));
}

// The decoder refuses a store that lacks either key, so leaving out an empty one would write data
// that cannot be read back.
TEST(ShortcutStore, AnEmptyStoreStillWritesBothKeys)
{
    EXPECT_EQ(json(encodeShortcutStore({})), json(R"({"assigned":{},"cleared":[]})"));
}

TEST(ShortcutStore, ModifierBitsSurviveTheRoundTrip)
{
    // With the four bits set together, a bit that is dropped or masked on the way makes the stores
    // differ.
    const ShortcutStore store{
        {{QStringLiteral("openDropdown"),
          AmbrelShortcut{40, kControlModifier | kOptionModifier | kShiftModifier | kCommandModifier,
                         QStringLiteral("K")}}},
        {}};
    const auto decoded = decodeShortcutStore(encodeShortcutStore(store));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded.value(), store);
}

TEST(ShortcutStore, ARepeatedClearedEntryIsKeptOnce)
{
    // The cleared names are a vector, which would hold both copies, so the decoder itself has to
    // drop the second.
    const auto decoded = decodeShortcutStore(R"({"assigned":{},"cleared":["toggleDevices","toggleDevices"]})");
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded.value().cleared, std::vector<QString>{QStringLiteral("toggleDevices")});
}

TEST(ShortcutStore, RefusesDataThatIsNoStore)
{
    // Each entry has one fault, and its name is printed if the decoder accepts it. Lenient number
    // reading would hide several: 65536 cut to 16 bits becomes 0, -1 becomes 65535 and 3.5 becomes
    // 3. A missing keyCode read as 0 would pass for the A key.
    const struct {
        const char* name;
        const char* data;
    } cases[] = {
        {"not JSON", "{\"assigned\":"},
        {"a list", "[]"},
        {"assigned missing", R"({"cleared":[]})"},
        {"cleared missing", R"({"assigned":{}})"},
        {"cleared not a list", R"({"assigned":{},"cleared":"toggleDevices"})"},
        {"a cleared entry not text", R"({"assigned":{},"cleared":[3]})"},
        {"a shortcut not an object", R"({"assigned":{"toggleDevices":3},"cleared":[]})"},
        {"keyCode missing", R"({"assigned":{"toggleDevices":{"modifiers":0,"character":"F"}},"cleared":[]})"},
        {"modifiers missing", R"({"assigned":{"toggleDevices":{"keyCode":3,"character":"F"}},"cleared":[]})"},
        {"character missing", R"({"assigned":{"toggleDevices":{"keyCode":3,"modifiers":0}},"cleared":[]})"},
        {"keyCode beyond 16 bits",
         R"({"assigned":{"toggleDevices":{"keyCode":65536,"modifiers":0,"character":"F"}},"cleared":[]})"},
        {"keyCode negative",
         R"({"assigned":{"toggleDevices":{"keyCode":-1,"modifiers":0,"character":"F"}},"cleared":[]})"},
        {"keyCode a fraction",
         R"({"assigned":{"toggleDevices":{"keyCode":3.5,"modifiers":0,"character":"F"}},"cleared":[]})"},
        {"modifiers as text",
         R"({"assigned":{"toggleDevices":{"keyCode":3,"modifiers":"0","character":"F"}},"cleared":[]})"},
        {"character a number",
         R"({"assigned":{"toggleDevices":{"keyCode":3,"modifiers":0,"character":7}},"cleared":[]})"},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(decodeShortcutStore(c.data)) << c.name;
}

// Modifiers are bits, so the order in which a case combines them has no effect: the first case
// names Command first, yet its symbol comes last, just before the K.
TEST(ShortcutStore, DisplayStringPutsTheModifierSymbolsInTheMacOrder)
{
    const struct {
        AmbrelShortcut shortcut;
        const char* expected;
    } cases[] = {
        {{40, kCommandModifier | kShiftModifier | kOptionModifier | kControlModifier, QStringLiteral("K")}, "⌃⌥⇧⌘K"},
        {{0, kControlModifier | kOptionModifier, QStringLiteral("A")}, "⌃⌥A"},
        {{11, kCommandModifier | kShiftModifier, QStringLiteral("B")}, "⇧⌘B"},
        {{34, 0, QStringLiteral("I")}, "I"},
        {{49, kOptionModifier, QStringLiteral("Space")}, "⌥Space"},
        // Bits outside the four shortcut modifiers show nothing.
        {{3, 0x10000 | 0x800000, QStringLiteral("F")}, "F"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(displayString(c.shortcut), QString::fromUtf8(c.expected)) << c.expected;
}

// A listed key code wins over the characters that came with it: 124 with empty text still gives
// the right arrow. For other codes the characters decide, so "a" becomes "A" and a comma stays. If
// they hold nothing visible, as with empty text or the control code 0x10, the result is nullopt.
TEST(ShortcutStore, DisplayCharacterNamesTheKeysWithoutAVisibleCharacterAndUpperCasesTheRest)
{
    // The characters are AppKit's: control codes and its function-key code points, which no font draws.
    const struct {
        std::uint16_t keyCode;
        const char* characters;
        std::optional<const char*> expected;
    } cases[] = {
        {123, "\uF702", "←"},
        {124, "", "→"},
        {125, "\uF701", "↓"},
        {126, "\uF700", "↑"},
        {36, "\r", "↩"},
        {48, "\t", "⇥"},
        {49, " ", "Space"},
        {51, "\x7f", "⌫"},
        {117, "\uF728", "⌦"},
        {53, "\x1b", "⎋"},
        {116, "\uF72C", "⇞"},
        {121, "\uF72D", "⇟"},
        {115, "\uF729", "↖"},
        {119, "\uF72B", "↘"},
        {76, "\x03", "⌤"},
        {71, "\uF739", "⌧"},
        {114, "\uF746", "Help"},
        {122, "\uF704", "F1"},
        {120, "\uF705", "F2"},
        {99, "\uF706", "F3"},
        {118, "\uF707", "F4"},
        {96, "\uF708", "F5"},
        {97, "\uF709", "F6"},
        {98, "\uF70A", "F7"},
        {100, "\uF70B", "F8"},
        {101, "\uF70C", "F9"},
        {109, "\uF70D", "F10"},
        {103, "\uF70E", "F11"},
        {111, "\uF70F", "F12"},
        {105, "\uF710", "F13"},
        {107, "\uF711", "F14"},
        {113, "\uF712", "F15"},
        {106, "\uF713", "F16"},
        {64, "\uF714", "F17"},
        {79, "\uF715", "F18"},
        {80, "\uF716", "F19"},
        {90, "\uF717", "F20"},
        {0, "a", "A"},
        {43, ",", ","},
        {18, "1", "1"},
        {82, "0", "0"},
        {0, "", std::nullopt},
        {55, "", std::nullopt},
        {0xFFFF, "\uF7FF", std::nullopt},
        {0xFFFF, "\x10", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto shown = displayCharacter(c.keyCode, QString::fromUtf8(c.characters));
        // An empty expected value must not be dereferenced, so the cases without a result are
        // compared separately.
        if (c.expected)
            EXPECT_EQ(shown, QString::fromUtf8(*c.expected)) << c.keyCode;
        else
            EXPECT_EQ(shown, std::nullopt) << c.keyCode;
    }
}

// Raw AppKit characters and stored names must look alike: key code 96 shows F5 whether the stored
// text is U+F708 or already "F5".
TEST(ShortcutStore, AStoredInvisibleCharacterIsShownByItsKeysName)
{
    const struct {
        AmbrelShortcut shortcut;
        const char* shown;
    } cases[] = {
        {{96, kShiftModifier | kCommandModifier, QStringLiteral("\uF708")}, "⇧⌘F5"},
        {{117, 0, QStringLiteral("\uF728")}, "⌦"},
        {{96, kCommandModifier, QStringLiteral("F5")}, "⌘F5"},
        {{40, kCommandModifier, QStringLiteral("K")}, "⌘K"},
        // A code the table lacks keeps what was stored.
        {{200, 0, QStringLiteral("\uF708")}, "\uF708"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(displayString(c.shortcut), QString::fromUtf8(c.shown)) << c.shortcut.keyCode;
}

} // namespace
