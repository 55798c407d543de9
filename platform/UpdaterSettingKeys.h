#pragma once

#include "platform/Setting.h"

#include <QtCore/QDateTime>

#include <array>

// The update framework's own settings in the standard defaults (see Updater.h). The application reads and writes
// only the first-launch flag and the last-check time (SoftwareUpdateManager); the developer tools show four of them
// and remove all five, in the order of kAll.
namespace platform::updatersettings {

inline constexpr SettingKey<bool> kHasLaunchedBefore{"AmbrelUpdaterHasLaunchedBefore", false, settingread::macBool};
// Absent until the framework has asked the user; a value of another type reads as absent.
inline constexpr SettingKey<bool> kAutomaticChecks{"AmbrelUpdaterEnableAutomaticChecks", false, settingread::macBool};
inline constexpr SettingKey<bool> kAutomaticDownload{"AmbrelUpdaterAutomaticallyUpdate", false, settingread::macBool};
inline const SettingKey<QDateTime> kLastCheckTime{"AmbrelUpdaterLastCheckTime", QDateTime(), settingread::dateOnly};
inline constexpr const char* kSendSystemProfile = "AmbrelUpdaterSendProfileInfo";

// has launched before, automatic checks, automatic download, last check, send system profile.
inline std::array<QString, 5> allKeys()
{
    return {kHasLaunchedBefore.key(), kAutomaticChecks.key(), kAutomaticDownload.key(), kLastCheckTime.key(),
            QString::fromLatin1(kSendSystemProfile)};
}

} // namespace platform::updatersettings
