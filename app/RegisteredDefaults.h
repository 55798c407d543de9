#pragma once

#include "foundation/OnboardingSettingKeys.h"
#include "platform/Setting.h"
#include "platform/Value.h"
#include "ui/dropdown/MenuBarDropdownView.h"
#include "ui/settings/GeneralSettingsRules.h"

#include <QtCore/QString>

#include <utility>
#include <vector>

namespace app {

// Flags start-up reads or writes besides the registered settings.
namespace startupsettings {
// False from launch until the will-terminate notification; a value that reads false counts as an unclean exit.
inline constexpr platform::SettingKey<bool> kLastExitWasClean{"ambrel_lastExitWasClean", true,
                                                              platform::settingread::macBool};
// The system's scroll-bar style for this application, written at every launch.
inline const platform::SettingKey<QString> kAppleShowScrollBars{"AppleShowScrollBars", QString(),
                                                                platform::settingread::macString};
} // namespace startupsettings

// The defaults the application registers at start-up, in one call: its own menu-bar settings and the
// settings of the alerts, toasts, glow, developer tools and onboarding that it registers for them.
// 27 keys, in review order (the order has no effect).
const std::vector<std::pair<QString, platform::Value>>& registeredDefaults();

// The same as one dictionary, as handed to UserDefaults::registerDefaults.
platform::Value::Dictionary registeredDefaultsDictionary();

} // namespace app
