#pragma once

#include "platform/Result.h"
#include "platform/Setting.h"
#include "ui/kit/RawEnum.h"

#include <QtCore/QJsonValue>
#include <QtCore/QString>

#include <array>
#include <optional>

namespace platform {
class UserDefaults;
}

namespace menubar {

// The menu-bar icon's style, stored under "menuBarIconType" by raw value.
enum class MenuBarIconType { batteryIndicator, minimal, staticLogo };

// Only a stored text counts; the registered default is the battery style.
inline const platform::SettingKey<QString> kMenuBarIconTypeSetting{"menuBarIconType", QStringLiteral("battery"),
                                                                   platform::settingread::stringOnly};
inline constexpr MenuBarIconType kDefaultMenuBarIconType = MenuBarIconType::batteryIndicator;

// batteryIndicator, minimal, staticLogo.
const std::array<MenuBarIconType, 3>& allMenuBarIconTypes();
// "battery", "minimal", "logo".
QString rawValue(MenuBarIconType type);
// Exact, case-sensitive raw values only.
std::optional<MenuBarIconType> menuBarIconTypeFromRaw(QStringView raw);
QString displayName(MenuBarIconType type);
// The line under the name in the icon picker.
QString description(MenuBarIconType type);

QJsonValue toJson(MenuBarIconType type);
platform::Result<MenuBarIconType, kit::RawValueDecodingError> menuBarIconTypeFromJson(const QJsonValue& json);
// The stored style; `fallback` when nothing or no known style is stored.
MenuBarIconType storedMenuBarIconType(const platform::UserDefaults& defaults,
                                      MenuBarIconType fallback = kDefaultMenuBarIconType);

} // namespace menubar
