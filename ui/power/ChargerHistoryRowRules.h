#pragma once

#include "power/ChargerHistoryEntry.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <optional>

namespace powerui {

// What one remembered charger-and-cable pair's row shows.
struct ChargerHistoryRowInputs {
    power::ChargerHistoryEntry entry;
    // W that fill the bar; the same for every row of the card.
    double scaleWatts = 0;
    // This pair is plugged in right now.
    bool isCurrent = false;
    // W this Mac accepts at most, when known.
    std::optional<double> macMaxWatts;

    bool operator==(const ChargerHistoryRowInputs&) const = default;
};

namespace ChargerHistoryRowRules {

inline constexpr double kBarWidth = 90;
inline constexpr double kBarHeight = 6;
// The fill never shrinks below this, so a pair that delivers nothing still shows a stub.
inline constexpr double kMinimumFillWidth = 4;

// The pair holds the Mac back: it once drained, its cable caps the charger by more than 5 W, or it delivers
// less than half of what the Mac takes.
bool isWeak(const ChargerHistoryRowInputs& inputs);
// capableWatts over scaleWatts (a scale below 1 counts as 1), at most 1; 0 for a value that is not finite.
double barFraction(const ChargerHistoryRowInputs& inputs);
// Points of the fill over a track `trackWidth` wide, never below kMinimumFillWidth.
double barFillWidth(const ChargerHistoryRowInputs& inputs, double trackWidth = kBarWidth);
// The custom name when set and not empty, else the charger title.
QString displayTitle(const ChargerHistoryRowInputs& inputs);
// Cable title · "plugged in" or when last seen · "couldn't keep up" while it once drained.
QString subtitle(const ChargerHistoryRowInputs& inputs, const QDateTime& now);
QString wattsText(const ChargerHistoryRowInputs& inputs);
// "powerplug.fill" for MagSafe, "cable.connector" for any other connector.
QString iconName(const ChargerHistoryRowInputs& inputs);

// `date` relative to `now` in words with named, wide units: "now", "5 minutes ago", "yesterday", "last week",
// "3 months ago". Elapsed time decides the unit: under a minute counts seconds, then minutes, hours, days (one day is
// "yesterday"), weeks from 7 days, months from 30 days and years from 365 days. A date after `now` (a clock set
// back) or an invalid one reads "now".
QString relativeDateText(const QDateTime& date, const QDateTime& now);

} // namespace ChargerHistoryRowRules

} // namespace powerui
