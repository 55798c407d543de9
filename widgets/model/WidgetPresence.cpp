/*
 * Sorts ages into steps, for a single device's last sighting and for a whole snapshot. Both
 * measure through secondsBetween, which answers NaN for an invalid time, and both put NaN in their
 * oldest step. The caller supplies now, so no clock is read here.
 */
#include "widgets/model/WidgetPresence.h"

#include "widgets/model/WidgetSnapshot.h"

#include <cmath>
#include <limits>

namespace widgetmodel {

namespace {

double secondsBetween(const QDateTime& from, const QDateTime& to)
{
    if (!from.isValid() || !to.isValid()) return std::numeric_limits<double>::quiet_NaN();
    // Dividing as a double keeps the milliseconds: 300001 ms becomes 300.001 s, which is past the
    // 300 s bound and so counts as missing.
    return static_cast<double>(from.msecsTo(to)) / 1000.0;
}

} // namespace

WidgetPresence widgetPresence(double ageSeconds)
{
    // A NaN fails both comparisons and falls through to gone.
    if (ageSeconds <= kWidgetPresentForSeconds) return WidgetPresence::present;
    if (ageSeconds <= kWidgetMissingForSeconds) return WidgetPresence::missing;
    return WidgetPresence::gone;
}

WidgetPresence widgetPresence(const QDateTime& lastSeen, const QDateTime& now)
{
    return widgetPresence(secondsBetween(lastSeen, now));
}

double widgetSnapshotAge(const WidgetSnapshot& snapshot, const QDateTime& now)
{
    return secondsBetween(snapshot.generatedAt, now);
}

WidgetFreshness widgetFreshness(const WidgetSnapshot& snapshot, const QDateTime& now)
{
    if (!snapshot.appIsRunning) return WidgetFreshness::notRunning;
    const double age = widgetSnapshotAge(snapshot, now);
    if (std::isnan(age)) return WidgetFreshness::stale;
    if (age <= kWidgetFreshForSeconds) return WidgetFreshness::fresh;
    if (age <= kWidgetAgingForSeconds) return WidgetFreshness::aging;
    return WidgetFreshness::stale;
}

} // namespace widgetmodel
