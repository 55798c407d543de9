/*
 * Works out when a widget's drawing may change through age alone: the snapshot's freshness limits
 * and each known device's presence limits, counted from their timestamps. The ordered set drops
 * duplicates and makes the entry limit keep the earliest moments.
 */
#include "widgets/extension/TimelineProviders.h"

#include "widgets/model/WidgetPresence.h"

#include <algorithm>
#include <set>

namespace widgetext {

std::vector<QDateTime> timelineEntryDates(const std::optional<widgetmodel::WidgetSnapshot>& snapshot,
                                          const QDateTime& now, int limit)
{
    // Milliseconds since the epoch, so equal moments meet in the set whatever their time zones.
    std::set<qint64> candidates;
    auto add = [&candidates](const QDateTime& at, double seconds) {
        if (at.isValid()) candidates.insert(at.toMSecsSinceEpoch() + static_cast<qint64>(seconds * 1000));
    };
    if (snapshot) {
        add(snapshot->generatedAt, widgetmodel::kWidgetFreshForSeconds);
        add(snapshot->generatedAt, widgetmodel::kWidgetAgingForSeconds);
        for (const widgetmodel::WidgetKnownDevice& known : snapshot->knownDevices) {
            add(known.lastSeen, widgetmodel::kWidgetPresentForSeconds);
            add(known.lastSeen, widgetmodel::kWidgetMissingForSeconds);
        }
    }
    const qint64 nowMs = now.toMSecsSinceEpoch();
    const qint64 earliest = nowMs + 5'000, latest = nowMs + 172'800'000;
    std::vector<QDateTime> out{now};
    for (qint64 candidate : candidates) {
        const qint64 shifted = candidate + 1'000; // a moment after the strict comparison of the drawing has turned
        // Both bounds are exclusive: a candidate 4 s ahead shifts to exactly 5 s and is dropped,
        // one 4.5 s ahead is kept, and nothing reaches 48 hours.
        if (shifted <= earliest || shifted >= latest) continue;
        // The entry for now counts towards the limit, and a limit of 0 or less acts as 1.
        if (static_cast<int>(out.size()) >= std::max(limit, 1)) break;
        out.push_back(QDateTime::fromMSecsSinceEpoch(shifted, Qt::UTC));
    }
    return out;
}

} // namespace widgetext
