/*
 * Picks the devices a widget draws out of a snapshot and pairs each with a presence. Keys are
 * looked up among the present devices first and then among the remembered ones, whose presence
 * comes from their last sighting. Keyed lists keep the order of their keys, while the automatic
 * list is sorted by percent and name; the single-device choice without a key takes the head of
 * that automatic list.
 */
#include "widgets/model/WidgetResolvedDevice.h"

#include <QtCore/QCollator>

#include <algorithm>

namespace widgetmodel {

namespace {

// Stands in for a missing percent, so such a device sorts behind those with ordinary percentages;
// two devices without one tie here and are ordered by name.
constexpr std::int64_t kNoPercentRank = 999;

bool matches(const QString& key, const QString& ownKey, const QStringList& aliases)
{
    // An alias counts as much as the key itself, so a stored key still finds a device that now
    // lists it only among its aliases.
    return key == ownKey || aliases.contains(key);
}

// The comparison is made once per sort: a collator is costly to build and not safe to share across threads.
QCollator nameCollator()
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

bool sortsBefore(const WidgetDevice& a, const WidgetDevice& b, const QCollator& collator)
{
    const std::int64_t left = a.percent.value_or(kNoPercentRank);
    const std::int64_t right = b.percent.value_or(kNoPercentRank);
    if (left != right) return left < right;
    return collator.compare(a.name, b.name) < 0;
}

std::optional<WidgetResolvedDevice> presentDevice(const QString& key, const WidgetSnapshot& snapshot)
{
    for (const WidgetDevice& device : snapshot.devices)
        if (matches(key, device.key, device.aliasIDs)) return WidgetResolvedDevice{device, WidgetPresence::present};
    return std::nullopt;
}

std::optional<WidgetResolvedDevice> rememberedDevice(const QString& key, const WidgetSnapshot& snapshot,
                                                     const QDateTime& now)
{
    for (const WidgetKnownDevice& known : snapshot.knownDevices)
        if (matches(key, known.key, known.aliasIDs))
            return WidgetResolvedDevice{known.asDevice(), widgetPresence(known.lastSeen, now)};
    return std::nullopt;
}

std::optional<WidgetResolvedDevice> anyDevice(const QString& key, const WidgetSnapshot& snapshot, const QDateTime& now)
{
    // The order matters: a device found in both lists is shown as present, not by the age of its
    // last sighting.
    if (auto present = presentDevice(key, snapshot)) return present;
    return rememberedDevice(key, snapshot, now);
}

WidgetResolvedDevice thisMac(const WidgetMacBattery& mac)
{
    return {mac.asDevice(), WidgetPresence::present};
}

} // namespace

bool WidgetResolvedDevice::sortsBefore(const WidgetDevice& a, const WidgetDevice& b)
{
    // The qualifier is needed because the plain name would find this two-argument member and hide
    // the helper. A collator is built for each call, so a sort should share one as
    // resolveAutomatic does.
    return widgetmodel::sortsBefore(a, b, nameCollator());
}

std::vector<WidgetResolvedDevice> WidgetResolvedDevice::resolveAutomatic(const WidgetSnapshot& snapshot,
                                                                         bool includeMac, const QDateTime& now)
{
    Q_UNUSED(now);
    std::vector<WidgetResolvedDevice> result;
    result.reserve(snapshot.devices.size() + 1);
    for (const WidgetDevice& device : snapshot.devices)
        result.push_back({device, WidgetPresence::present});
    // Added before the sort, so this Mac takes its place by percent like the other devices.
    if (includeMac && snapshot.mac) result.push_back(thisMac(*snapshot.mac));
    const QCollator collator = nameCollator();
    // Being stable, the sort leaves devices with equal percent and name in snapshot order, with
    // this Mac behind its equals because it was appended last.
    std::stable_sort(result.begin(), result.end(), [&](const WidgetResolvedDevice& a, const WidgetResolvedDevice& b) {
        return widgetmodel::sortsBefore(a.device, b.device, collator);
    });
    return result;
}

std::vector<WidgetResolvedDevice> WidgetResolvedDevice::resolveKeys(const QStringList& keys,
                                                                    const WidgetSnapshot& snapshot, bool includeMac,
                                                                    const QDateTime& now)
{
    const QString macKey = QString::fromLatin1(kWidgetThisMacKey);
    std::vector<WidgetResolvedDevice> result;
    bool macPlaced = false;
    // With includeMac, the keys [a] give this Mac and then a, while [a, mac:this] give a and then
    // this Mac.
    if (includeMac && snapshot.mac && !keys.contains(macKey)) {
        result.push_back(thisMac(*snapshot.mac));
        macPlaced = true;
    }
    for (const QString& key : keys) {
        if (key == macKey) {
            // includeMac plays no part here: a key that names this Mac is enough to show it. The
            // flag stops a repeated key from adding it again.
            if (!macPlaced && snapshot.mac) {
                result.push_back(thisMac(*snapshot.mac));
                macPlaced = true;
            }
            continue;
        }
        if (auto resolved = anyDevice(key, snapshot, now)) result.push_back(std::move(*resolved));
    }
    return result;
}

std::optional<WidgetResolvedDevice> WidgetResolvedDevice::resolveSingle(const WidgetSnapshot& snapshot,
                                                                        const std::optional<QString>& deviceKey,
                                                                        const QDateTime& now)
{
    if (deviceKey) {
        if (*deviceKey == QLatin1String(kWidgetThisMacKey) && snapshot.mac) return thisMac(*snapshot.mac);
        // A key that matches nothing ends in none; the automatic choice below is only for a
        // missing key.
        return anyDevice(*deviceKey, snapshot, now);
    }
    // Passing false keeps this Mac out of the ranking, so it is chosen only when the snapshot
    // lists no devices, however low its own percent is.
    std::vector<WidgetResolvedDevice> automatic = resolveAutomatic(snapshot, false, now);
    if (!automatic.empty()) return std::move(automatic.front());
    if (snapshot.mac) return thisMac(*snapshot.mac);
    return std::nullopt;
}

} // namespace widgetmodel
