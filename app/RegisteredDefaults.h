#pragma once

#include "platform/Value.h"

#include <QtCore/QString>

#include <utility>
#include <vector>

// Flags start-up reads or writes besides the registered settings.
inline constexpr const char* kLastExitWasCleanKey = "ambrel_lastExitWasClean";
inline constexpr const char* kAppleShowScrollBarsKey = "AppleShowScrollBars";
inline constexpr const char* kDeveloperModeVisibleKey = "developerModeVisible";
inline constexpr const char* kHasCompletedOnboardingKey = "hasCompletedOnboarding";
inline constexpr const char* kDismissSystemBatteryNotificationsKey = "dismissSystemBatteryNotifications";

// The defaults the application registers at start-up, in one call: its own menu-bar settings and the
// settings of the alerts, toasts, glow, developer tools and onboarding that it registers for them.
// 27 keys, in review order (the order has no effect).
const std::vector<std::pair<QString, platform::Value>>& registeredDefaults();

// The same as one dictionary, as handed to UserDefaults::registerDefaults.
platform::Value::Dictionary registeredDefaultsDictionary();
