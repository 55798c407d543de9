#include "foundation/ShortcutStore.h"

#include "foundation/Localized.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <algorithm>
#include <cmath>

namespace {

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
    if (!(d >= 0) || d > max || std::floor(d) != d) return std::nullopt;
    return static_cast<std::uint64_t>(d);
}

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
    for (const auto& [raw, shortcut] : store.assigned)
        assigned.insert(raw, QJsonObject{{QLatin1String(kKeyCode), shortcut.keyCode},
                                         {QLatin1String(kModifiers), static_cast<double>(shortcut.modifiers)},
                                         {QLatin1String(kCharacter), shortcut.character}});
    QJsonArray cleared;
    for (const QString& raw : store.cleared)
        cleared.append(raw);
    return QJsonDocument(QJsonObject{{QLatin1String(kAssigned), assigned}, {QLatin1String(kCleared), cleared}})
        .toJson(QJsonDocument::Compact);
}

Decoded decodeShortcutStore(const QByteArray& data)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError) return Decoded::failure(error.errorString());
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
        if (!shortcut) return Decoded::failure(it.key() + QStringLiteral(": ") + shortcut.error());
        store.assigned.emplace(it.key(), std::move(shortcut).value());
    }
    for (const QJsonValue& raw : cleared.toArray()) {
        if (!raw.isString()) return Decoded::failure(QStringLiteral("a \"cleared\" entry is not text"));
        if (std::find(store.cleared.begin(), store.cleared.end(), raw.toString()) == store.cleared.end())
            store.cleared.push_back(raw.toString());
    }
    return Decoded::success(std::move(store));
}

QString displayString(const AmbrelShortcut& shortcut)
{
    QString text;
    if (shortcut.modifiers & kControlModifier) text += QStringLiteral("⌃");
    if (shortcut.modifiers & kOptionModifier) text += QStringLiteral("⌥");
    if (shortcut.modifiers & kShiftModifier) text += QStringLiteral("⇧");
    if (shortcut.modifiers & kCommandModifier) text += QStringLiteral("⌘");
    return text + shortcut.character;
}

std::optional<QString> displayCharacter(std::uint16_t keyCode, const QString& charactersIgnoringModifiers)
{
    switch (keyCode) {
    case 123:
        return QStringLiteral("←");
    case 124:
        return QStringLiteral("→");
    case 125:
        return QStringLiteral("↓");
    case 126:
        return QStringLiteral("↑");
    case 36:
        return QStringLiteral("↩");
    case 48:
        return QStringLiteral("⇥");
    case 49:
        return QStringLiteral("Space");
    default:
        break;
    }
    if (charactersIgnoringModifiers.isEmpty()) return std::nullopt;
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
    return {};
}
