#pragma once

#include "platform/Result.h"
#include "platform/Setting.h"
#include "ui/kit/RawEnum.h"

#include <QtCore/QJsonValue>
#include <QtCore/QString>
#include <QtGui/QColor>

#include <array>
#include <optional>

namespace menubar {

// The tint of the static logo, stored under "staticLogoColor"; `automatic` (raw value "auto") follows the
// appearance.
enum class StaticLogoColor { automatic, white, black };

inline const platform::SettingKey<QString> kStaticLogoColorSetting{"staticLogoColor", QStringLiteral("auto"),
                                                                   platform::settingread::stringOnly};
inline constexpr StaticLogoColor kDefaultStaticLogoColor = StaticLogoColor::automatic;

const std::array<StaticLogoColor, 3>& allStaticLogoColors();
// "auto", "white", "black".
QString rawValue(StaticLogoColor color);
std::optional<StaticLogoColor> staticLogoColorFromRaw(QStringView raw);
QString displayName(StaticLogoColor color);

QJsonValue toJson(StaticLogoColor color);
platform::Result<StaticLogoColor, kit::RawValueDecodingError> staticLogoColorFromJson(const QJsonValue& json);
StaticLogoColor storedStaticLogoColor(const platform::UserDefaults& defaults,
                                      StaticLogoColor fallback = kDefaultStaticLogoColor);

// White or black; `automatic` is white when isSystemAppearanceDark() holds, else black.
QColor color(StaticLogoColor color);

// Whether the application's effective appearance is dark (read afresh on every call): it follows the
// application's own appearance, so an application forced light answers false on a dark system.
bool isSystemAppearanceDark();

} // namespace menubar
