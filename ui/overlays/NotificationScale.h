#pragma once

#include "platform/Setting.h"

#include <QtCore/QString>
#include <QtCore/QStringView>

#include <array>
#include <optional>

namespace platform {
class UserDefaults;
} // namespace platform

namespace overlays {

// The toast size setting, stored under "notificationScale" as its raw text.
enum class NotificationScale { extraSmall, smaller, normal, larger };

inline constexpr std::array<NotificationScale, 4> allNotificationScales{
    NotificationScale::extraSmall, NotificationScale::smaller, NotificationScale::normal, NotificationScale::larger};

// The alert bubbles' size, a raw value below; absent, or text naming no size, reads as the default size.
inline const platform::SettingKey<QString> kNotificationScale{"notificationScale", QString(),
                                                              platform::settingread::macString};

// "Extra Small", "Smaller", "Default", "Larger"; these texts are stored and must never change.
QString rawValue(NotificationScale scale);
// The case with exactly that raw text (case-sensitive), nothing for any other.
std::optional<NotificationScale> notificationScaleFromRawValue(QStringView raw);

// The factor the toast views scale by: 0.7, 0.85, 1.0, 1.15; nothing (no stored size, or a text that names
// none) scales by 1.0.
double notificationScaleFactor(std::optional<NotificationScale> scale);
// The factor of the stored setting; a missing key, a value that is not text or an unknown text give 1.0.
double storedNotificationScaleFactor(const platform::UserDefaults& defaults);

} // namespace overlays
