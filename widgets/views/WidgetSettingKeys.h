#pragma once

#include "platform/Setting.h"

namespace widgetviews {

// The keys of the app group's suite that both the application and the widget extension read.

// The background of the placed widgets on macOS 26 or later; the application writes it, the extension reads it at
// every render ("regular" for an absent or unknown value, see backgroundStyle()).
inline const platform::SettingKey<QString> kBackgroundStyle{"widgetBackgroundStyle", QString(),
                                                            platform::settingread::stringOnly};

} // namespace widgetviews
