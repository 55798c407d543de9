#pragma once

#include "platform/Setting.h"
#include "ui/kit/ColorScheme.h"

#include <QtCore/QString>
#include <QtCore/QStringView>

#include <array>
#include <optional>

namespace kit {

// The user's choice of light or dark appearance for the application, stored under "appAppearance".
// `automatic` has the raw value "auto" (a C++ keyword as a name) and follows the system.
enum class AppAppearance { automatic, light, dark };

inline constexpr AppAppearance kDefaultAppAppearance = AppAppearance::automatic;
// Read as the Mac reads a string (a number reads as its text, which names no case).
inline const platform::SettingKey<QString> kAppAppearanceSetting{"appAppearance", QStringLiteral("auto"),
                                                                 platform::settingread::macString};

// All cases, in order: automatic, light, dark.
const std::array<AppAppearance, 3>& allAppAppearances();
QString rawValue(AppAppearance appearance);
// Exactly "auto", "light" or "dark"; nullopt for any other text (also "Dark").
std::optional<AppAppearance> appAppearanceFromRaw(QStringView raw);
// The stored choice; the default when the key is absent or names no case.
AppAppearance storedAppAppearance(const platform::UserDefaults& defaults);
// The localized name the general settings page shows in its picker.
QString displayName(AppAppearance appearance);

// The scheme a window pinned to this choice shows; nullopt for automatic (follow the system).
std::optional<ColorScheme> colorScheme(AppAppearance appearance);

// Gives the whole application the chosen appearance through its palette; `automatic` restores the
// palette the platform gave it. Main thread; needs a QApplication.
void applyAppAppearance(AppAppearance appearance);

} // namespace kit
