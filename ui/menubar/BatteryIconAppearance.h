#pragma once

#include "platform/Result.h"
#include "platform/Setting.h"
#include "ui/kit/RawEnum.h"

#include <QtCore/QJsonValue>
#include <QtCore/QString>

#include <array>
#include <optional>

namespace menubar {

// How a battery style is inked: `light` ink for a dark menu bar, `dark` ink for a light one, or
// `automatic` (raw value "auto") to follow the appearance. The battery style reads it from
// "batteryIndicatorAppearance", the minimal style from "batteryIconAppearance".
enum class BatteryIconAppearance { automatic, light, dark };

inline const platform::SettingKey<QString> kBatteryIconAppearanceSetting{
    "batteryIconAppearance", QStringLiteral("auto"), platform::settingread::stringOnly};
inline const platform::SettingKey<QString> kBatteryIndicatorAppearanceSetting{
    "batteryIndicatorAppearance", QStringLiteral("auto"), platform::settingread::stringOnly};
inline constexpr BatteryIconAppearance kDefaultBatteryIconAppearance = BatteryIconAppearance::automatic;

const std::array<BatteryIconAppearance, 3>& allBatteryIconAppearances();
// "auto", "light", "dark".
QString rawValue(BatteryIconAppearance appearance);
std::optional<BatteryIconAppearance> batteryIconAppearanceFromRaw(QStringView raw);
QString displayName(BatteryIconAppearance appearance);

QJsonValue toJson(BatteryIconAppearance appearance);
platform::Result<BatteryIconAppearance, kit::RawValueDecodingError>
batteryIconAppearanceFromJson(const QJsonValue& json);
// The appearance stored under `key` (one of the two keys above); `fallback` when none is usable.
BatteryIconAppearance storedBatteryIconAppearance(const platform::UserDefaults& defaults,
                                                  const platform::SettingKey<QString>& key,
                                                  BatteryIconAppearance fallback = kDefaultBatteryIconAppearance);

} // namespace menubar
