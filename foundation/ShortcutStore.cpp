/*
 * Converts the shortcut table to compact JSON and back, and produces the text shown for shortcuts
 * and actions. Decoding is all or nothing: the first bad field ends it with a reason, and no
 * partly filled table is returned. On the display side, displayCharacter turns a key press into
 * the text to show, and displayString puts modifier symbols before a stored character. Both use
 * the same key-name table and visibility test, but consult them in opposite order.
 */
#include "foundation/ShortcutStore.h"

#include "foundation/Localized.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <algorithm>
#include <cmath>

namespace foundation {

namespace {

// The encoder and the decoder share these names. Renaming one makes tables already saved fail to
// decode, because the decoder requires every one of them.
constexpr const char* kAssigned = "assigned";
constexpr const char* kCleared = "cleared";
constexpr const char* kKeyCode = "keyCode";
constexpr const char* kModifiers = "modifiers";
constexpr const char* kCharacter = "character";

using Decoded = platform::Result<ShortcutStore, QString>;

// A JSON number that is a whole number within [0, max].
std::optional<std::uint64_t> wholeNumber(const QJsonValue& value, double max)
{
    if (!value.isDouble()) return std::nullopt;
    const double d = value.toDouble();
    // The range is checked before the cast below, since converting an out-of-range double to an
    // integer is undefined. With a maximum of 65535, 65535 passes, while 65536, -1 and 3.5 (its
    // floor is 3) give nullopt.
    if (!(d >= 0) || d > max || std::floor(d) != d) return std::nullopt;
    return static_cast<std::uint64_t>(d);
}

// Fields are checked in order and the first bad one is reported. A missing field reads as an
// undefined value, so it fails the same type test as one of the wrong type. Extra fields are
// ignored, and an empty character is accepted.
platform::Result<AmbrelShortcut, QString> decodeShortcut(const QJsonValue& value)
{
    using R = platform::Result<AmbrelShortcut, QString>;
    if (!value.isObject()) return R::failure(QStringLiteral("a shortcut is not an object"));
    const QJsonObject object = value.toObject();
    const auto keyCode = wholeNumber(object.value(QLatin1String(kKeyCode)), 0xFFFF);
    if (!keyCode) return R::failure(QStringLiteral("\"keyCode\" is missing or not a 16-bit number"));
    // Whole numbers beyond 2^53 do not survive a JSON double.
    const auto modifiers = wholeNumber(object.value(QLatin1String(kModifiers)), 9007199254740991.0);
    if (!modifiers) return R::failure(QStringLiteral("\"modifiers\" is missing or not a whole number"));
    const QJsonValue character = object.value(QLatin1String(kCharacter));
    if (!character.isString()) return R::failure(QStringLiteral("\"character\" is missing or not text"));
    return R::success({static_cast<std::uint16_t>(*keyCode), *modifiers, character.toString()});
}

} // namespace

QByteArray encodeShortcutStore(const ShortcutStore& store)
{
    QJsonObject assigned;
    // Modifiers are written as a double, so they must stay within 2^53 - 1, the largest value the
    // decoder takes back.
    for (const auto& [raw, shortcut] : store.assigned)
        assigned.insert(raw, QJsonObject{{QLatin1String(kKeyCode), shortcut.keyCode},
                                         {QLatin1String(kModifiers), static_cast<double>(shortcut.modifiers)},
                                         {QLatin1String(kCharacter), shortcut.character}});
    QJsonArray cleared;
    for (const QString& raw : store.cleared)
        cleared.append(raw);
    // Both keys are written even when there is nothing under them, as the decoder demands both: an
    // empty store becomes {"assigned":{},"cleared":[]}.
    return QJsonDocument(QJsonObject{{QLatin1String(kAssigned), assigned}, {QLatin1String(kCleared), cleared}})
        .toJson(QJsonDocument::Compact);
}

Decoded decodeShortcutStore(const QByteArray& data)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError) return Decoded::failure(error.errorString());
    // A top-level array is valid JSON and passes the parse check, so it is turned away here.
    if (!document.isObject()) return Decoded::failure(QStringLiteral("not a JSON object"));
    const QJsonObject root = document.object();
    const QJsonValue assigned = root.value(QLatin1String(kAssigned));
    const QJsonValue cleared = root.value(QLatin1String(kCleared));
    if (!assigned.isObject()) return Decoded::failure(QStringLiteral("\"assigned\" is missing or not an object"));
    if (!cleared.isArray()) return Decoded::failure(QStringLiteral("\"cleared\" is missing or not a list"));

    ShortcutStore store;
    const QJsonObject assignedObject = assigned.toObject();
    for (auto it = assignedObject.begin(); it != assignedObject.end(); ++it) {
        auto shortcut = decodeShortcut(it.value());
        // The action's raw value leads the reason, as in: toggleDevices: "character" is missing or
        // not text.
        if (!shortcut) return Decoded::failure(it.key() + QStringLiteral(": ") + shortcut.error());
        // Raw values are not compared with the known actions, so an unknown name is kept and
        // written out again by the next encode.
        store.assigned.emplace(it.key(), std::move(shortcut).value());
    }
    for (const QJsonValue& raw : cleared.toArray()) {
        if (!raw.isString()) return Decoded::failure(QStringLiteral("a \"cleared\" entry is not text"));
        // The first occurrence keeps its place: a, b, a becomes a, b. Order matters because two
        // stores compare equal only when their cleared lists match element by element.
        if (std::find(store.cleared.begin(), store.cleared.end(), raw.toString()) == store.cleared.end())
            store.cleared.push_back(raw.toString());
    }
    return Decoded::success(std::move(store));
}

namespace {

// The keys whose characters are control codes or the Mac's private function-key code points (U+F700 …), which no
// font draws: each by the name or symbol the Mac's menus show for it, by virtual key code.
std::optional<QString> keyName(std::uint16_t keyCode)
{
    struct Named {
        std::uint16_t keyCode;
        const char* name;
    };
    static constexpr Named kNamed[] = {
        {123, "←"},    {124, "→"},  {125, "↓"},   {126, "↑"},   {36, "↩"},    {48, "⇥"},    {49, "Space"}, {51, "⌫"},
        {117, "⌦"},    {53, "⎋"},   {116, "⇞"},   {121, "⇟"},   {115, "↖"},   {119, "↘"},   {76, "⌤"},     {71, "⌧"},
        {114, "Help"}, {122, "F1"}, {120, "F2"},  {99, "F3"},   {118, "F4"},  {96, "F5"},   {97, "F6"},    {98, "F7"},
        {100, "F8"},   {101, "F9"}, {109, "F10"}, {103, "F11"}, {111, "F12"}, {105, "F13"}, {107, "F14"},  {113, "F15"},
        {106, "F16"},  {64, "F17"}, {79, "F18"},  {80, "F19"},  {90, "F20"},
    };
    for (const Named& named : kNamed) {
        // The names are UTF-8 literals, so a Latin-1 conversion would garble the arrows and
        // symbols.
        if (named.keyCode == keyCode) return QString::fromUtf8(named.name);
    }
    return std::nullopt;
}

// Control codes and the private-use area that AppKit fills with its function-key code points.
bool isPrintable(const QString& text)
{
    // Empty text counts as not printable, which sends displayString to the key name. A space,
    // 0x20, does count as printable.
    return !text.isEmpty() && std::none_of(text.begin(), text.end(), [](QChar c) {
        return c.unicode() < 0x20 || c.unicode() == 0x7F || c.category() == QChar::Other_PrivateUse;
    });
}

} // namespace

QString displayString(const AmbrelShortcut& shortcut)
{
    QString text;
    if (shortcut.modifiers & kControlModifier) text += QStringLiteral("⌃");
    if (shortcut.modifiers & kOptionModifier) text += QStringLiteral("⌥");
    if (shortcut.modifiers & kShiftModifier) text += QStringLiteral("⇧");
    if (shortcut.modifiers & kCommandModifier) text += QStringLiteral("⌘");
    // A store written before keys were named holds the invisible code point; the key code still names it.
    if (!isPrintable(shortcut.character)) {
        if (const auto name = keyName(shortcut.keyCode)) return text + *name;
    }
    // Also reached when the character is invisible and the key code has no name. With Command set,
    // key code 3 and an empty character, the result is "⌘" alone.
    return text + shortcut.character;
}

std::optional<QString> displayCharacter(std::uint16_t keyCode, const QString& charactersIgnoringModifiers)
{
    // The name is tried before the character, because a space would pass the visibility test: key
    // code 49 gives "Space", not a blank.
    if (const auto name = keyName(keyCode)) return name;
    if (!isPrintable(charactersIgnoringModifiers)) return std::nullopt;
    // Upper-casing can lengthen the text, as "ß" becomes "SS", so callers must not assume a single
    // character.
    return charactersIgnoringModifiers.toUpper();
}

QString shortcutTitle(ShortcutAction action)
{
    switch (action) {
    case ShortcutAction::openDropdown:
        return localized(QStringLiteral("Open Ambrel"),
                         "Shortcuts settings: row title, global shortcut that opens the menu bar dropdown");
    case ShortcutAction::toggleBatteryInfo:
        return localized(QStringLiteral("Battery Information"), "Menu bar dropdown section title");
    case ShortcutAction::toggleEnergyApps:
        return localized(QStringLiteral("Apps Using Significant Energy"), "Menu bar dropdown section title");
    case ShortcutAction::toggleDevices:
        return localized(QStringLiteral("Connected Devices"), "Menu bar dropdown section title");
    case ShortcutAction::toggleLowPower:
        return localized(QStringLiteral("Low Power Mode"), "Menu bar dropdown row title");
    }
    // Reached only by a value outside the listed actions. With no default case in the switch,
    // compilers can warn when a new action lacks a title.
    return {};
}

} // namespace foundation
