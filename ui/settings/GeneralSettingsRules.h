#pragma once

#include "platform/LoginItem.h"
#include "platform/Setting.h"
#include "ui/kit/AppAppearance.h"
#include "ui/kit/SystemColor.h"
#include "ui/overlays/NotificationScale.h"
#include "ui/overlays/OverlaySettingKeys.h"
#include "ui/overlays/ScreenGlowIntensity.h"

#include <QtCore/QString>

#include <cstdint>
#include <optional>

namespace settings {

using overlays::kDismissSystemBatteryNotifications;

// Launch at login as the user last chose it (the system's login item decides what happens).
inline constexpr platform::SettingKey<bool> kOpenAtLogin{"openAtLogin", false, platform::settingread::macBool};
// The battery level of the in-page toast preview and of the "Preview Notification" toast.
inline constexpr std::int64_t kPreviewBatteryLevel = 15;
// The guide's poll of the Accessibility trust.
inline constexpr int kAccessibilityPollMilliseconds = 1000;

// The word the log uses for a login item's raw status: 0 "notRegistered", 1 "enabled", 2 "requiresApproval",
// 3 "notFound", any other n "unknown(n)".
QString loginItemStatusName(platform::LoginItemStatus status);
// Only "enabled" launches at login.
bool launchesAtLogin(platform::LoginItemStatus status);

// The glow colour of the in-page preview: red below 11, green from 41 on, orange between.
kit::SystemColor previewGlowColor(std::int64_t level);

// The strength the preview draws from the stored raw value: a missing or unknown one is `normal`.
overlays::ScreenGlowIntensity previewGlowIntensity(const std::optional<QString>& stored);

// The hint under the Launch at Login row after a successful registration that still waits for the user's approval
// in System Settings; nothing in every other case.
bool showsLoginItemApprovalHint(bool lastRegistrationSucceeded, platform::LoginItemStatus status);

} // namespace settings
