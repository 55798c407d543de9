#pragma once

#include "platform/SystemSettingsPanes.h"

#include <QtCore/QUrl>

#include <functional>

namespace overlays {

// The Accessibility list of System Settings' Privacy & Security pane, where the user lets the application close
// the system's battery notifications.
inline constexpr const char* kAccessibilitySettingsUrl = platform::settingspanes::kAccessibilityPrivacy;

// Opens the pane through `openUrl` (the workspace's URL opener, as the dropdown's openURL action). Nothing is
// remembered between calls and nothing is reported: a URL that cannot be formed or opened leaves the button without
// effect. Main thread.
void openAccessibilitySettings(const std::function<void(const QUrl&)>& openUrl);

} // namespace overlays
