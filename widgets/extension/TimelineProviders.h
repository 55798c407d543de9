#pragma once

#include "widgets/extension/DeviceQueries.h"
#include "widgets/extension/WidgetExtension.h"
#include "widgets/extension/WidgetIntents.h"
#include "widgets/model/WidgetConfiguration.h"
#include "widgets/model/WidgetSnapshot.h"

#include <QtCore/QDateTime>

#include <functional>
#include <optional>
#include <vector>

namespace widgetext {

// The timeline providers of the three widgets, modern and legacy: entries at now and at the coming moments when the
// snapshot's age or a remembered device's presence changes, and the reload policy. Stateless: every request reads
// the snapshot through the services anew; the placeholder reads nothing.

// What the extension has of its host in every request: the host's clock (its only time) and the snapshot read.
// Both callable from any thread.
struct ExtensionServices {
    std::function<QDateTime()> now;
    WidgetSnapshotLoader load;
    // The app group's widgetBackgroundStyle, read anew at every call (none when absent or unreadable).
    std::function<std::optional<QString>()> backgroundStyle;
};

// One entry: the moment it stands for, the snapshot read for the request (none when none could be read), the
// widget's configuration, and whether the placeholder operation made it.
template <class Config> struct WidgetEntry {
    QDateTime date;
    std::optional<widgetmodel::WidgetSnapshot> snapshot;
    Config config;
    bool isPlaceholder = false;
};
using BatteriesEntry = WidgetEntry<widgetmodel::WidgetBatteriesConfig>;
using MacBatteryEntry = WidgetEntry<widgetmodel::WidgetMacConfig>;
using DeviceEntry = WidgetEntry<widgetmodel::WidgetDeviceConfig>;

template <class Entry> struct Timeline {
    std::vector<Entry> entries;
    TimelineReloadPolicy policy;
};

inline constexpr int kTimelineEntryLimit = 12;
inline constexpr qint64 kTimelineNoChangeReloadSeconds = 1800;

// now, then the first limit − 1 distinct moments one second after a threshold (snapshot aging at 1500 s, stale at
// 3600 s, each known device missing at 300 s and gone at 1800 s) that lie strictly within (now + 5 s, now + 48 h),
// ascending. limit below 1 counts as 1.
std::vector<QDateTime> timelineEntryDates(const std::optional<widgetmodel::WidgetSnapshot>& snapshot,
                                          const QDateTime& now, int limit);

// The default configuration of each widget (placeholders and previews).
template <class Config> Config defaultWidgetConfig();
template <> inline widgetmodel::WidgetBatteriesConfig defaultWidgetConfig<widgetmodel::WidgetBatteriesConfig>()
{
    return widgetmodel::WidgetBatteriesConfig::defaults();
}
template <> inline widgetmodel::WidgetMacConfig defaultWidgetConfig<widgetmodel::WidgetMacConfig>()
{
    return widgetmodel::WidgetMacConfig::placeholder();
}
template <> inline widgetmodel::WidgetDeviceConfig defaultWidgetConfig<widgetmodel::WidgetDeviceConfig>()
{
    return widgetmodel::WidgetDeviceConfig::placeholder();
}

// One provider per intent type: the three requests of the host.
template <class Intent> struct TimelineProvider {
    using Config = decltype(std::declval<Intent>().config());
    using Entry = WidgetEntry<Config>;

    static Entry placeholder(const HostContext&, const ExtensionServices& services)
    {
        const QDateTime now = services.now();
        return {now, widgetmodel::WidgetSnapshot::sample(now), defaultWidgetConfig<Config>(), true};
    }

    static Entry snapshot(const Intent& intent, const HostContext& context, const ExtensionServices& services)
    {
        const QDateTime now = services.now();
        if (context.isPreview)
            return {now, widgetmodel::WidgetSnapshot::sample(now), defaultWidgetConfig<Config>(), false};
        return {now, services.load ? services.load() : std::nullopt, intent.config(), false};
    }

    static Timeline<Entry> timeline(const Intent& intent, const HostContext&, const ExtensionServices& services)
    {
        const QDateTime now = services.now();
        const std::optional<widgetmodel::WidgetSnapshot> snapshot = services.load ? services.load() : std::nullopt;
        const std::vector<QDateTime> dates = timelineEntryDates(snapshot, now, kTimelineEntryLimit);
        Timeline<Entry> out;
        for (const QDateTime& date : dates)
            out.entries.push_back({date, snapshot, intent.config(), false});
        if (dates.size() < 2)
            out.policy = {TimelineReloadPolicy::Kind::after, now.addSecs(kTimelineNoChangeReloadSeconds)};
        else
            out.policy = {TimelineReloadPolicy::Kind::atEnd, {}};
        return out;
    }
};

using BatteriesProvider = TimelineProvider<BatteriesWidgetIntent>;
using MacBatteryProvider = TimelineProvider<MacBatteryWidgetIntent>;
using DeviceProvider = TimelineProvider<DeviceWidgetIntent>;
using BatteriesProviderLegacy = TimelineProvider<BatteriesWidgetIntentLegacy>;
using MacBatteryProviderLegacy = TimelineProvider<MacBatteryWidgetIntentLegacy>;
using DeviceProviderLegacy = TimelineProvider<DeviceWidgetIntentLegacy>;

} // namespace widgetext
