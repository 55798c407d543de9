#pragma once

#include "platform/Setting.h"
#include "widgets/bridge/WidgetBridge.h"

// The keys of the widget side that the bridge's pages read and write.
namespace widgetsettings {

// The sample feed: a WidgetSampleScenario raw value or "custom" while the bridge publishes sample data in place of
// live data; empty (or absent) while it publishes live data. Standard domain; start-up removes it.
inline const platform::SettingKey<QString> kSampleScenarioOverride{WidgetBridge::kSampleScenarioOverrideKey, QString(),
                                                                   platform::settingread::stringOnly};

// The background of the placed widgets on macOS 26 or later, in the app group's suite; the extension reads it at
// every render ("regular" for an absent or unknown value).
inline const platform::SettingKey<QString> kBackgroundStyle{"widgetBackgroundStyle", QString(),
                                                            platform::settingread::stringOnly};

} // namespace widgetsettings
