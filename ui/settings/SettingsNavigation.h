#pragma once

#include "platform/Value.h"
#include "ui/kit/OpenSettingsOnceKeys.h"
#include "ui/settings/SettingsPage.h"

#include <array>
#include <optional>

namespace platform {
class UserDefaults;
}

namespace settings {

// How the rest of the application brings the settings window to a page: a one-shot flag that the window reads when
// it comes on screen, or a notification that a window already on screen obeys at once.

// Posted on the default centre, no object, with userInfo { "page": raw value }.
inline constexpr const char* kSettingsNavigateToPageNotification = "ambrelSettingsNavigateToPage";
inline constexpr const char* kSettingsNavigatePageKey = "page";

struct OpenOnceFlag {
    platform::SettingKey<bool> flag;
    SettingsPage page;
};

// The flags in the order the window reads them: About, Widgets, Devices, Charging, Energy, Battery.
const std::array<OpenOnceFlag, 6>& openOnceFlags();

// Reads every flag in order, clears each one set, and gives the page of the last set one (Battery over
// Energy over … over About); none when no flag was set. Never fails, logs nothing.
std::optional<SettingsPage> consumeOpenOnceFlags(platform::UserDefaults& defaults);

// The page a navigation notification's user info names: its "page" entry, a string that is exactly a raw value.
// None for no entry, a value that is not a string, or a string that names no page.
std::optional<SettingsPage> navigationTarget(const platform::Value::Dictionary& userInfo);

// What an open window does with a navigation notification: the target page, after clearing the Battery flag when the
// target is Battery (a caller that sets the flag and notifies must not leave it for the next opening). No other flag
// is touched; a malformed notification changes nothing and gives none.
std::optional<SettingsPage> handleNavigation(const platform::Value::Dictionary& userInfo,
                                             platform::UserDefaults& defaults);

// The user info that navigate() posts for page.
platform::Value::Dictionary navigationUserInfo(SettingsPage page);

} // namespace settings
