#pragma once

#include "platform/Result.h"
#include "ui/kit/RawEnum.h"
#include "ui/menubar/MenuBarIconType.h"

#include <QtCore/QJsonValue>
#include <QtCore/QString>

#include <array>
#include <optional>

namespace menubar {

// The menu-bar icon's size, stored under "menuBarIconSize". The standard size's raw value is "default".
enum class MenuBarIconSize { standard, large };

inline const platform::SettingKey<QString> kMenuBarIconSizeSetting{"menuBarIconSize", QStringLiteral("default"),
                                                                   platform::settingread::stringOnly};
inline constexpr MenuBarIconSize kDefaultMenuBarIconSize = MenuBarIconSize::standard;

const std::array<MenuBarIconSize, 2>& allMenuBarIconSizes();
// "default", "large".
QString rawValue(MenuBarIconSize size);
std::optional<MenuBarIconSize> menuBarIconSizeFromRaw(QStringView raw);
QString displayName(MenuBarIconSize size);

QJsonValue toJson(MenuBarIconSize size);
platform::Result<MenuBarIconSize, kit::RawValueDecodingError> menuBarIconSizeFromJson(const QJsonValue& json);
MenuBarIconSize storedMenuBarIconSize(const platform::UserDefaults& defaults,
                                      MenuBarIconSize fallback = kDefaultMenuBarIconSize);

// Factor on a style's base width and drawing: 1.05 / 1.0 / 1.0 at the standard size and 1.2 / 1.14 / 1.2
// at the large size, for the battery, minimal and logo styles.
double scaleFactor(MenuBarIconSize size, MenuBarIconType type);
// Vertical factor of the battery icon in the menu bar: the scale factor, except 1.1 for the battery style
// at the standard size.
double heightScale(MenuBarIconSize size, MenuBarIconType type);
// The icon's height in points: 19, except 16 for the minimal and logo styles at the standard size.
double iconHeight(MenuBarIconSize size, MenuBarIconType type);

} // namespace menubar
