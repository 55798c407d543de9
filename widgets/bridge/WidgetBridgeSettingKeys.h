#pragma once

#include "platform/Setting.h"
#include "widgets/bridge/WidgetBridge.h"
#include "widgets/views/WidgetSettingKeys.h"

namespace widgetbridge {

// The keys of the widget side that the bridge's pages read and write (with kBackgroundStyle, which the extension
// reads too).

// The sample feed: a WidgetSampleScenario raw value or "custom" while the bridge publishes sample data in place of
// live data; empty (or absent) while it publishes live data. Standard domain; start-up removes it.
inline const platform::SettingKey<QString> kSampleScenarioOverride{WidgetBridge::kSampleScenarioOverrideKey, QString(),
                                                                   platform::settingread::stringOnly};

} // namespace widgetbridge
