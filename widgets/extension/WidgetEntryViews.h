#pragma once

#include "platform/SystemInfo.h"
#include "ui/kit/ColorScheme.h"
#include "widgets/extension/TimelineProviders.h"
#include "widgets/extension/WidgetExtension.h"
#include "widgets/model/WidgetPresence.h"
#include "widgets/views/WidgetDrawing.h"
#include "widgets/views/WidgetTheme.h"

#include <QtCore/QLocale>
#include <QtCore/QUrl>

namespace widgetext {

// The entry views of the three widgets and the environment reader they share: the one place where a widget meets
// its host. From the host's environment and the entry they make the render context, hand the content view its
// context (after the monochrome rule) and language, lay the refresh button over data that has grown old, choose the
// tap link and draw the container background.

namespace WidgetEnvironmentReader {

widgetviews::WidgetRenderContext renderContext(const WidgetHostEnvironment& host, const QDateTime& date,
                                               bool isPlaceholder);
// A monochrome widget in full colour draws as vibrant; every other case is unchanged.
widgetviews::WidgetRenderContext monochromeRule(widgetviews::WidgetRenderContext context, bool monochrome);
// fresh without a snapshot; else notRunning, stale, aging or fresh by the snapshot's age at `date`.
widgetmodel::WidgetFreshness freshness(const widgetmodel::WidgetSnapshot* snapshot, const QDateTime& date);
// The snapshot's language when it names one, else the host's.
QLocale locale(const widgetmodel::WidgetSnapshot* snapshot, const QLocale& host);
bool showsRefreshButton(widgetmodel::WidgetFreshness freshness);
// The first rule that applies: settings without a snapshot; open when stale or not running; with no devices, the
// devices link for monitoringOff, open for notDetermined, bluetooth for denied and poweredOff; else `url`.
QUrl tapURL(const widgetmodel::WidgetSnapshot* snapshot, widgetmodel::WidgetFreshness freshness, const QUrl& url);
// Before macOS 26 the solid look whatever the style; from 26 the style's (regular for anything unknown).
widgetviews::Node background(const platform::OperatingSystemVersion& os, const std::optional<QString>& style,
                             kit::ColorScheme scheme);
// The refresh button: "arrow.clockwise" at 9 pt bold, inset 5, on a faint circle.
widgetviews::Node refreshButton(const widgetviews::WidgetEnvironment& env);

} // namespace WidgetEnvironmentReader

// macOS 26.0.0 or later.
bool isModernSystem(const platform::OperatingSystemVersion& os);

// The entry views: each entry drawn for the host's environment.
WidgetEntryDrawing batteriesEntryView(const BatteriesEntry& entry, const WidgetHostEnvironment& host,
                                      const platform::OperatingSystemVersion& os, const ExtensionServices& services);
WidgetEntryDrawing macBatteryEntryView(const MacBatteryEntry& entry, const WidgetHostEnvironment& host,
                                       const platform::OperatingSystemVersion& os, const ExtensionServices& services);
WidgetEntryDrawing deviceEntryView(const DeviceEntry& entry, const WidgetHostEnvironment& host,
                                   const platform::OperatingSystemVersion& os, const ExtensionServices& services);

} // namespace widgetext
