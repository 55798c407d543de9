#pragma once

#include "power/ChargerCheckSnapshot.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <optional>
#include <vector>

namespace power {

// One remembered charger-and-cable pair, identified by its pair key.
struct ChargerHistoryEntry {
    QString id; // ChargerCheckSnapshot::pairKey()
    ChargerCheckSnapshot::Connector connector = ChargerCheckSnapshot::Connector::unknown;
    QString chargerTitle; // at the last update
    QString cableTitle;   // when the entry was made
    double chargerWatts = 0;
    std::optional<double> cableWatts;
    double capableWatts = 0; // the history is ranked by it
    double peakDeliveredWatts = 0;
    bool sawDraining = false; // once true, stays true
    std::optional<QString> customName;
    QDateTime firstSeen;
    QDateTime lastSeen;

    bool operator==(const ChargerHistoryEntry&) const = default;
};

// The stored form: a compact JSON array of objects keyed by the field names, dates as seconds since
// 2001-01-01 00:00:00 UTC with their fraction, "cableWatts" and "customName" left out when absent.
namespace ChargerHistoryCoding {

// Empty (never "[]") when an entry cannot be written: a number that is not finite, or an invalid date.
QByteArray encode(const std::vector<ChargerHistoryEntry>& entries);

struct Decoded {
    // The entries that read, in stored order.
    std::vector<ChargerHistoryEntry> entries;
    // How many entries failed (a missing required key, a wrong type, an unknown connector); the whole value counts
    // as one when it is not a JSON array at all.
    int failures = 0;
    // The first failure, for the log: "entry 3: \"lastSeen\" is missing", "not a JSON array".
    QString firstProblem;
};
// Entry by entry: one bad entry costs only itself. Keys it does not know are ignored; "cableWatts" and
// "customName" may also be null.
Decoded decode(const QByteArray& data);

} // namespace ChargerHistoryCoding

} // namespace power
