#pragma once

#include "platform/SleepWake.h"

namespace app {

// Names posted on the application's in-process notification centre, object nil.

// The user asked for the application (it became active or was reopened); userInfo "explicitReopen"
// (Bool) is true on an explicit reopen and absent otherwise.
inline constexpr const char* kAmbrelUserRequestedOpen = "ambrelUserRequestedOpen";
inline constexpr const char* kExplicitReopenKey = "explicitReopen";

// A widget deep link arrived; userInfo "action" holds the action's raw value.
inline constexpr const char* kAmbrelWidgetDeepLink = "ambrelWidgetDeepLink";
inline constexpr const char* kWidgetActionKey = "action";

// The application is about to quit; posted once, before the event loop ends.
inline constexpr const char* kApplicationWillTerminateNotification = "NSApplicationWillTerminateNotification";

// The system woke from sleep (posted by the platform).
inline constexpr const char* kWorkspaceDidWakeNotification = platform::kWorkspaceDidWakeNotification;

// The system switched between its light and dark appearance.
inline constexpr const char* kInterfaceThemeChangedNotification = "AppleInterfaceThemeChangedNotification";

} // namespace app
