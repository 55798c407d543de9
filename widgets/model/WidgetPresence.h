#pragma once

#include <QtCore/QDateTime>

namespace widgetmodel {

struct WidgetSnapshot;

// How recently a remembered device was seen. Never written to the file.
enum class WidgetPresence { present, missing, gone };

// Upper bounds of the first two steps, in seconds; each bound belongs to the lower step.
inline constexpr double kWidgetPresentForSeconds = 300.0;
inline constexpr double kWidgetMissingForSeconds = 1800.0;

// Presence from the age in seconds (negative when last seen after now): at most 300 present, at most 1800
// missing, anything else (older, or not a number) gone.
WidgetPresence widgetPresence(double ageSeconds);
// Presence of a device last seen at lastSeen, measured at now. An invalid time on either side is gone.
WidgetPresence widgetPresence(const QDateTime& lastSeen, const QDateTime& now);

// The age class of a snapshot that all three widget views and the freshness label share.
enum class WidgetFreshness { fresh, aging, stale, notRunning };

inline constexpr double kWidgetFreshForSeconds = 1500.0;
inline constexpr double kWidgetAgingForSeconds = 3600.0;

// now − generatedAt in seconds with the milliseconds kept; NaN when either time is invalid.
double widgetSnapshotAge(const WidgetSnapshot& snapshot, const QDateTime& now);
// notRunning when the app is not running, whatever the age; otherwise fresh up to 1500 s (a negative age too),
// aging up to 3600 s, stale beyond, and stale for an age that is not a number.
WidgetFreshness widgetFreshness(const WidgetSnapshot& snapshot, const QDateTime& now);

} // namespace widgetmodel
