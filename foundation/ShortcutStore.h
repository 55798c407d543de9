#pragma once

#include "foundation/KeyboardShortcut.h"
#include "platform/Result.h"
#include "platform/Setting.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace foundation {

// The user's shortcut table as the defaults keep it under "keyboardShortcutsStore": the recorded shortcuts by action
// raw value, and the actions whose shortcut was removed (they have none, not even the built-in one). JSON such as
// {"assigned":{"toggleDevices":{"keyCode":3,"modifiers":0,"character":"F"}},"cleared":["toggleLowPower"]}.
struct ShortcutStore {
    std::map<QString, AmbrelShortcut> assigned;
    // No duplicates.
    std::vector<QString> cleared;

    friend bool operator==(const ShortcutStore&, const ShortcutStore&) = default;
};

// The table's encoded JSON, as data; data that does not decode is ignored and kept until the next change.
inline const platform::SettingKey<QByteArray> kKeyboardShortcutsStore{"keyboardShortcutsStore", QByteArray(),
                                                                      platform::settingread::dataOnly};

// Compact JSON with the keys above.
QByteArray encodeShortcutStore(const ShortcutStore& store);
// Both keys and all three fields of every shortcut are required, each of its JSON type (a key code fits 16 bits, the
// modifiers are a whole number ≥ 0); a repeated cleared entry is kept once. The reason when the data is no store.
platform::Result<ShortcutStore, QString> decodeShortcutStore(const QByteArray& data);

// "⌃", "⌥", "⇧", "⌘" for each modifier set, in that order, then the character: "⌃⌥A", "I", "⇧⌘F5". A stored
// character that cannot be seen (a control code or a function-key code point) gives way to the key's name.
QString displayString(const AmbrelShortcut& shortcut);
// What a recorded key shows: the keys without a visible character by the name or symbol of the Mac's menus (arrows,
// ↩, ⇥, "Space", ⌫, ⌦, ⎋, ⇞, ⇟, ↖, ↘, ⌤, ⌧, "Help", "F1" … "F20"), any other key its character without modifiers
// in upper case; none when that character is missing or cannot be seen.
std::optional<QString> displayCharacter(std::uint16_t keyCode, const QString& charactersIgnoringModifiers);

// The action's row title on the Shortcuts page, in the application's language.
QString shortcutTitle(ShortcutAction action);

} // namespace foundation
