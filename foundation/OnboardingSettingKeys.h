#pragma once

#include "platform/Setting.h"

namespace foundation {

// Whether the user has finished onboarding, in the standard defaults: read as the Mac reads a Boolean, false while
// never written. The application, the analytics, the device service and the onboarding pages all read it.
namespace onboardingsettings {
inline constexpr platform::SettingKey<bool> kHasCompletedOnboarding{"hasCompletedOnboarding", false,
                                                                    platform::settingread::macBool};
} // namespace onboardingsettings

} // namespace foundation
