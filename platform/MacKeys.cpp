/*
 * Translates keys and modifiers between Qt, Cocoa flags, Carbon bits and text by linear search
 * over constant tables. The virtual key code and the Carbon bits are the common form:
 * parseKeyCombo and the Qt functions produce them, keyComboText and the reverse functions read
 * them back. Both directions use the same rows, so changing a row changes parsing, Qt mapping and
 * written text together. The functions share nothing but these constants, so they can be called in
 * any order.
 */
#include "platform/MacKeys.h"

#include <QtCore/QStringList>

#include <array>

namespace platform {

namespace {

// One physical key in its three forms. Lookups run over any of the three columns, and keyComboText
// keeps the last match while the others return the first, so a name, code or Qt key must not
// appear in two rows.
struct KeyRow {
    const char* name; // as `ambrel-sim key` reads it
    std::uint16_t keyCode;
    int qtKey; // the unshifted key
};

// Carbon's kVK_ANSI_* and kVK_* codes.
constexpr std::array kKeys{
    KeyRow{"a", 0, Qt::Key_A},
    KeyRow{"s", 1, Qt::Key_S},
    KeyRow{"d", 2, Qt::Key_D},
    KeyRow{"f", 3, Qt::Key_F},
    KeyRow{"h", 4, Qt::Key_H},
    KeyRow{"g", 5, Qt::Key_G},
    KeyRow{"z", 6, Qt::Key_Z},
    KeyRow{"x", 7, Qt::Key_X},
    KeyRow{"c", 8, Qt::Key_C},
    KeyRow{"v", 9, Qt::Key_V},
    KeyRow{"b", 11, Qt::Key_B},
    KeyRow{"q", 12, Qt::Key_Q},
    KeyRow{"w", 13, Qt::Key_W},
    KeyRow{"e", 14, Qt::Key_E},
    KeyRow{"r", 15, Qt::Key_R},
    KeyRow{"y", 16, Qt::Key_Y},
    KeyRow{"t", 17, Qt::Key_T},
    KeyRow{"1", 18, Qt::Key_1},
    KeyRow{"2", 19, Qt::Key_2},
    KeyRow{"3", 20, Qt::Key_3},
    KeyRow{"4", 21, Qt::Key_4},
    KeyRow{"6", 22, Qt::Key_6},
    KeyRow{"5", 23, Qt::Key_5},
    KeyRow{"=", 24, Qt::Key_Equal},
    KeyRow{"9", 25, Qt::Key_9},
    KeyRow{"7", 26, Qt::Key_7},
    KeyRow{"-", 27, Qt::Key_Minus},
    KeyRow{"8", 28, Qt::Key_8},
    KeyRow{"0", 29, Qt::Key_0},
    KeyRow{"]", 30, Qt::Key_BracketRight},
    KeyRow{"o", 31, Qt::Key_O},
    KeyRow{"u", 32, Qt::Key_U},
    KeyRow{"[", 33, Qt::Key_BracketLeft},
    KeyRow{"i", 34, Qt::Key_I},
    KeyRow{"p", 35, Qt::Key_P},
    KeyRow{"return", 36, Qt::Key_Return},
    KeyRow{"l", 37, Qt::Key_L},
    KeyRow{"j", 38, Qt::Key_J},
    KeyRow{"'", 39, Qt::Key_Apostrophe},
    KeyRow{"k", 40, Qt::Key_K},
    KeyRow{";", 41, Qt::Key_Semicolon},
    KeyRow{"\\", 42, Qt::Key_Backslash},
    KeyRow{",", 43, Qt::Key_Comma},
    KeyRow{"/", 44, Qt::Key_Slash},
    KeyRow{"n", 45, Qt::Key_N},
    KeyRow{"m", 46, Qt::Key_M},
    KeyRow{".", 47, Qt::Key_Period},
    KeyRow{"tab", 48, Qt::Key_Tab},
    KeyRow{"space", 49, Qt::Key_Space},
    KeyRow{"`", 50, Qt::Key_QuoteLeft},
    KeyRow{"delete", 51, Qt::Key_Backspace},
    KeyRow{"escape", 53, Qt::Key_Escape},
    KeyRow{"f17", 64, Qt::Key_F17},
    KeyRow{"f18", 79, Qt::Key_F18},
    KeyRow{"f19", 80, Qt::Key_F19},
    KeyRow{"f20", 90, Qt::Key_F20},
    KeyRow{"f5", 96, Qt::Key_F5},
    KeyRow{"f6", 97, Qt::Key_F6},
    KeyRow{"f7", 98, Qt::Key_F7},
    KeyRow{"f3", 99, Qt::Key_F3},
    KeyRow{"f8", 100, Qt::Key_F8},
    KeyRow{"f9", 101, Qt::Key_F9},
    KeyRow{"f11", 103, Qt::Key_F11},
    KeyRow{"f13", 105, Qt::Key_F13},
    KeyRow{"f16", 106, Qt::Key_F16},
    KeyRow{"f14", 107, Qt::Key_F14},
    KeyRow{"f10", 109, Qt::Key_F10},
    KeyRow{"f12", 111, Qt::Key_F12},
    KeyRow{"f15", 113, Qt::Key_F15},
    KeyRow{"home", 115, Qt::Key_Home},
    KeyRow{"pageup", 116, Qt::Key_PageUp},
    KeyRow{"forwarddelete", 117, Qt::Key_Delete},
    KeyRow{"f4", 118, Qt::Key_F4},
    KeyRow{"end", 119, Qt::Key_End},
    KeyRow{"f2", 120, Qt::Key_F2},
    KeyRow{"pagedown", 121, Qt::Key_PageDown},
    KeyRow{"f1", 122, Qt::Key_F1},
    KeyRow{"left", 123, Qt::Key_Left},
    KeyRow{"right", 124, Qt::Key_Right},
    KeyRow{"down", 125, Qt::Key_Down},
    KeyRow{"up", 126, Qt::Key_Up},
};

// What a US layout sends with shift held sits on the key of its unshifted character; Qt reports the shifted key.
struct ShiftedRow {
    int qtKey;
    // Needs a row of its own in kKeys, or macKeyCodeForQtKey finds no code for the shifted key.
    int unshifted;
};
// The last two rows are not shifted characters: Qt reports shift+Tab as Backtab, and the keypad's
// Enter apart from Return. They end up on key codes 48 and 36.
constexpr std::array kShifted{
    ShiftedRow{Qt::Key_Exclam, Qt::Key_1},
    ShiftedRow{Qt::Key_At, Qt::Key_2},
    ShiftedRow{Qt::Key_NumberSign, Qt::Key_3},
    ShiftedRow{Qt::Key_Dollar, Qt::Key_4},
    ShiftedRow{Qt::Key_Percent, Qt::Key_5},
    ShiftedRow{Qt::Key_AsciiCircum, Qt::Key_6},
    ShiftedRow{Qt::Key_Ampersand, Qt::Key_7},
    ShiftedRow{Qt::Key_Asterisk, Qt::Key_8},
    ShiftedRow{Qt::Key_ParenLeft, Qt::Key_9},
    ShiftedRow{Qt::Key_ParenRight, Qt::Key_0},
    ShiftedRow{Qt::Key_Plus, Qt::Key_Equal},
    ShiftedRow{Qt::Key_Underscore, Qt::Key_Minus},
    ShiftedRow{Qt::Key_BraceRight, Qt::Key_BracketRight},
    ShiftedRow{Qt::Key_BraceLeft, Qt::Key_BracketLeft},
    ShiftedRow{Qt::Key_QuoteDbl, Qt::Key_Apostrophe},
    ShiftedRow{Qt::Key_Colon, Qt::Key_Semicolon},
    ShiftedRow{Qt::Key_Bar, Qt::Key_Backslash},
    ShiftedRow{Qt::Key_Less, Qt::Key_Comma},
    ShiftedRow{Qt::Key_Question, Qt::Key_Slash},
    ShiftedRow{Qt::Key_Greater, Qt::Key_Period},
    ShiftedRow{Qt::Key_AsciiTilde, Qt::Key_QuoteLeft},
    ShiftedRow{Qt::Key_Backtab, Qt::Key_Tab},
    ShiftedRow{Qt::Key_Enter, Qt::Key_Return},
};

// The same modifier in its four forms. The conversions test a form with & and combine with |, so
// cocoa, carbon and qt hold a single bit. The name must also be one that modifierNamed accepts, or
// text from keyComboText could not be parsed again.
struct ModifierRow {
    std::uint64_t cocoa;
    std::uint32_t carbon;
    Qt::KeyboardModifier qt;
    const char* name;
};
// In the order the combination text writes them, which is the order the Mac shows them (⌃⌥⇧⌘).
constexpr std::array kModifiers{
    ModifierRow{kCocoaControl, kCarbonControl, Qt::ControlModifier, "ctrl"},
    ModifierRow{kCocoaOption, kCarbonOption, Qt::AltModifier, "opt"},
    ModifierRow{kCocoaShift, kCarbonShift, Qt::ShiftModifier, "shift"},
    ModifierRow{kCocoaCommand, kCarbonCommand, Qt::MetaModifier, "cmd"},
};

// Expects lower-case text, as parseKeyCombo passes it. Several spellings give one bit, so "alt+a"
// is written back as "opt+a".
std::optional<std::uint32_t> modifierNamed(const QString& name)
{
    static const std::array<std::pair<const char*, std::uint32_t>, 8> kNames{{
        {"ctrl", kCarbonControl},
        {"control", kCarbonControl},
        {"opt", kCarbonOption},
        {"option", kCarbonOption},
        {"alt", kCarbonOption},
        {"shift", kCarbonShift},
        {"cmd", kCarbonCommand},
        {"command", kCarbonCommand},
    }};
    for (const auto& [n, bit] : kNames)
        if (name == QLatin1String(n)) return bit;
    return std::nullopt;
}

// The two aliases are answered before the table because kKeys holds one name per code: "esc"
// parses to 53 but is written back as "escape", and "backspace" to 51, written as "delete".
std::optional<std::uint16_t> keyNamed(const QString& name)
{
    if (name == QLatin1String("esc")) return 53;
    if (name == QLatin1String("backspace")) return 51;
    for (const KeyRow& row : kKeys)
        if (name == QLatin1String(row.name)) return row.keyCode;
    return std::nullopt;
}

} // namespace

// Builds the result from known rows only, which is what drops other flags: 0x120000 (command and
// shift) gives 0x0300, and an extra caps-lock flag would not change that.
std::uint32_t carbonModifiers(std::uint64_t cocoaFlags)
{
    std::uint32_t bits = 0;
    for (const ModifierRow& m : kModifiers)
        if (cocoaFlags & m.cocoa) bits |= m.carbon;
    return bits;
}

std::uint64_t cocoaModifiers(std::uint32_t carbonBits)
{
    std::uint64_t flags = 0;
    for (const ModifierRow& m : kModifiers)
        if (carbonBits & m.carbon) flags |= m.cocoa;
    return flags;
}

std::uint32_t carbonModifiersForQt(Qt::KeyboardModifiers modifiers)
{
    std::uint32_t bits = 0;
    for (const ModifierRow& m : kModifiers)
        if (modifiers.testFlag(m.qt)) bits |= m.carbon;
    return bits;
}

Qt::KeyboardModifiers qtModifiersForCarbon(std::uint32_t carbonBits)
{
    Qt::KeyboardModifiers modifiers;
    for (const ModifierRow& m : kModifiers)
        if (carbonBits & m.carbon) modifiers |= m.qt;
    return modifiers;
}

std::optional<std::uint16_t> macKeyCodeForQtKey(int qtKey)
{
    // Folds a shifted symbol to its base key first, since kKeys lists unshifted keys only:
    // Key_Exclam becomes Key_1 and then code 18. No unshifted value is itself a shifted entry, so
    // continuing the loop after a match cannot rewrite the key twice. Shift itself is not reported
    // here; it comes from carbonModifiersForQt.
    for (const ShiftedRow& s : kShifted)
        if (s.qtKey == qtKey) qtKey = s.unshifted;
    for (const KeyRow& row : kKeys)
        if (row.qtKey == qtKey) return row.keyCode;
    return std::nullopt;
}

// Code 0 is a real key (A), so callers must test whether the optional holds a value, not whether
// the code is non-zero. The way back is not exact for shifted symbols: Key_Exclam goes to 18 and
// returns as Key_1.
std::optional<int> qtKeyForMacKeyCode(std::uint16_t keyCode)
{
    for (const KeyRow& row : kKeys)
        if (row.keyCode == keyCode) return row.qtKey;
    return std::nullopt;
}

std::optional<MacKeyCombo> parseKeyCombo(const QString& text, QString* error)
{
    // The reason is written only on failure and only when error is non-null. On success *error
    // keeps its old content, so the returned optional is what tells the outcome.
    const auto fail = [error](QString reason) -> std::optional<MacKeyCombo> {
        if (error) *error = std::move(reason);
        return std::nullopt;
    };
    // Lower-casing is needed because the name comparisons are case-sensitive. Only the outer
    // spaces go: in "cmd + a" the first part stays "cmd " and is refused as an unknown modifier.
    const QString lowered = text.trimmed().toLower();
    if (lowered.isEmpty()) return fail(QStringLiteral("no key given"));
    // "cmd++" is command and the plus key's character "=": a trailing "+" after a "+" is the key itself.
    QStringList parts = lowered.split(QLatin1Char('+'));
    if (lowered.endsWith(QLatin1String("++"))) {
        // "cmd++" splits into "cmd", "" and "". Dropping one empty part and overwriting the other
        // leaves "cmd" and "=", so key code 24 with command; shift is not added.
        parts.removeLast();
        parts.last() = QStringLiteral("=");
    }
    MacKeyCombo combo;
    // Everything before the last part must be a modifier. With a lone key such as "f5" the loop
    // does not run and the bits stay 0.
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        const auto bit = modifierNamed(parts.at(i));
        if (!bit) return fail(QStringLiteral("unknown modifier \"%1\" (cmd, shift, opt, ctrl)").arg(parts.at(i)));
        // Combining with | makes order and repeats irrelevant: "cmd+command+a" equals "cmd+a".
        combo.carbonModifiers |= *bit;
    }
    // split() returns at least one part, so last() is valid here. For "cmd+" it is empty and is
    // refused as an unknown key.
    const auto key = keyNamed(parts.last());
    if (!key) return fail(QStringLiteral("unknown key \"%1\"").arg(parts.last()));
    combo.keyCode = *key;
    return combo;
}

QString keyComboText(const MacKeyCombo& combo)
{
    QStringList parts;
    // Table order, not the order typed, decides the text: code 11 with bits 0x0300 gives
    // "shift+cmd+b".
    for (const ModifierRow& m : kModifiers)
        if (combo.carbonModifiers & m.carbon) parts << QString::fromLatin1(m.name);
    // The fallback stands unless a row below replaces it, so code 200 gives "key200".
    QString key = QStringLiteral("key%1").arg(combo.keyCode);
    for (const KeyRow& row : kKeys)
        if (row.keyCode == combo.keyCode) key = QString::fromLatin1(row.name);
    parts << key;
    return parts.join(QLatin1Char('+'));
}

} // namespace platform
