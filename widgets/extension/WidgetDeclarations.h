#pragma once

#include "platform/DarwinNotifyCenter.h"
#include "platform/SystemInfo.h"
#include "widgets/extension/RefreshWidgetsIntent.h"
#include "widgets/extension/TimelineProviders.h"
#include "widgets/extension/WidgetExtension.h"

#include <memory>

namespace widgetext {

// The three widgets with their kinds, names, descriptions and sizes, and the two bundles that group them: the modern
// one (intents with appearance) from macOS 26.0.0, the legacy one before.

inline constexpr char kBatteriesWidgetKind[] = "io.tarnwick.ambrel.widget.batteries";
inline constexpr char kMacBatteryWidgetKind[] = "io.tarnwick.ambrel.widget.mac";
inline constexpr char kDeviceWidgetKind[] = "io.tarnwick.ambrel.widget.device";

// What a bundle is made of: the host's system, the extension's services, and the notify centre and host timer
// of its refresh intent (both must outlive the bundle).
struct WidgetBundleInputs {
    platform::OperatingSystemVersion os;
    ExtensionServices services;
    platform::DarwinNotifyCenter* notices = nullptr;
    RefreshWidgetsIntent::HostTimer after;
};

// The bundle the extension runs on `inputs.os`: modern from 26.0.0, else legacy. The choice is made here, once.
std::unique_ptr<widgetext::WidgetBundle> makeWidgetBundle(WidgetBundleInputs inputs);

} // namespace widgetext
