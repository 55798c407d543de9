/*
 * Compares two snapshots part by part and answers true at the first difference that deserves a
 * quick reload, or false when none does. Battery levels count only when they pass a mark, so a
 * slow drain mostly stays ordinary. The checks go from whole-snapshot values down to single
 * devices, and the later ones lean on what the earlier ones have settled.
 */
#include "widgets/bridge/WidgetChangeUrgency.h"

#include <QtCore/QSet>

#include <algorithm>

namespace widgetbridge {

namespace {

constexpr std::int64_t kMarks[] = {20, 10, 5};

// A level equal to a mark counts as below it: 21 to 20 crosses the mark 20, while 20 to 19 does
// not.
bool crossesAnyMark(std::int64_t before, std::int64_t after)
{
    for (const std::int64_t mark : kMarks)
        if (crossesMark(before, after, mark)) return true;
    return false;
}

QSet<QString> presentKeys(const widgetmodel::WidgetSnapshot& snapshot)
{
    QSet<QString> keys;
    for (const widgetmodel::WidgetDevice& device : snapshot.devices)
        keys.insert(device.key);
    return keys;
}

bool macChangedUrgently(const widgetmodel::WidgetMacBattery& before, const widgetmodel::WidgetMacBattery& after)
{
    if (before.isPluggedIn != after.isPluggedIn || before.isChargingBattery != after.isChargingBattery ||
        before.isLowPowerMode != after.isLowPowerMode || before.isHeldByAmbrel != after.isHeldByAmbrel ||
        before.isDischargingByAmbrel != after.isDischargingByAmbrel || before.isHeldBySystem != after.isHeldBySystem)
        return true;
    if (before.chargeLimitPercent != after.chargeLimitPercent) return true;
    if (crossesAnyMark(before.percent, after.percent)) return true;
    // Only the way up counts here: 99 to 100 is urgent, 100 to 99 is not.
    return after.percent >= 100 && before.percent <= 99;
}

} // namespace

bool isUrgentChange(const std::optional<widgetmodel::WidgetSnapshot>& previous, const widgetmodel::WidgetSnapshot& next)
{
    if (!previous) return true;
    if (previous->languageCode != next.languageCode) return true;
    if (previous->pinnedKeys != next.pinnedKeys) return true;
    if (presentKeys(*previous) != presentKeys(next)) return true;
    if (previous->mac.has_value() != next.mac.has_value()) return true;
    // Past the line above, both snapshots hold a Mac or neither does, so testing previous alone
    // allows next.mac to be dereferenced.
    if (previous->mac && macChangedUrgently(*previous->mac, *next.mac)) return true;
    for (const widgetmodel::WidgetDevice& device : next.devices) {
        const auto before = std::find_if(previous->devices.begin(), previous->devices.end(),
                                         [&](const widgetmodel::WidgetDevice& d) { return d.key == device.key; });
        if (before == previous->devices.end()) continue;
        if (before->isCharging != device.isCharging) return true;
        if (before->percent && device.percent && crossesAnyMark(*before->percent, *device.percent)) return true;
    }
    return false;
}

} // namespace widgetbridge
