#pragma once

#include "energy/EnergyDataActions.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtCore/QString>
#include <QtCore/QTimeZone>

#include <cstdint>
#include <optional>

namespace energyui {

// The figures the energy data panel shows: the database file's size, the three row counts and the samples' span.
struct EnergyDataStats {
    std::int64_t dbSizeBytes = 0;
    std::int64_t sampleCount = 0;
    std::int64_t appRollupCount = 0;
    std::int64_t batteryRollupCount = 0;
    std::optional<QDateTime> earliestSample;
    std::optional<QDateTime> latestSample;

    // Every number 0 and both times absent: what a new panel shows until its first read arrives.
    static EnergyDataStats empty() { return {}; }
    static EnergyDataStats from(const energy::EnergyDataActions::Figures& figures);
    bool operator==(const EnergyDataStats&) const = default;
};

namespace energydatapanel {

// The whole days the samples span, counting both ends' days: floor((latest − earliest) / 86400) + 1, at least 1.
int dayCount(const QDateTime& earliest, const QDateTime& latest);

// "No data yet" while either time is absent; otherwise both dates in the locale's medium style, no time, in zone,
// as "<earliest> → <latest> (<days>d)".
QString dateRangeText(const EnergyDataStats& stats, const QLocale& locale, const QTimeZone& zone);

// The locale's medium date without weekday ("Jan 5, 2026" in English), from its long format.
QString mediumDate(const QDate& date, const QLocale& locale);

// A byte count as a file size in decimal units (1000 bytes a KB), the unit chosen to fit: "999 bytes", "12 KB",
// "1.5 MB", "2.25 GB"; trailing zeros of the fraction dropped, the locale's decimal sign.
QString fileSizeText(std::int64_t bytes, const QLocale& locale);

// A count in the locale's integer format with its grouping separators ("12,345" in English).
QString countText(std::int64_t count, const QLocale& locale);

// "ambrel-energy-export-" + today in the locale's short date style with every "/" turned into "-" + ".json".
QString proposedExportFileName(const QDate& today, const QLocale& locale);

// The message lines of the panel's actions.
QString exportedMessage(const QString& path);
QString exportFailedMessage(const energy::EnergyDataActions::ExportFailure& failure);
// Success only when the store's wipe ran every statement and the figures read afterwards count no rows; otherwise
// the failure, and the figures stay as they were read.
QString wipeMessage(const energy::EnergyDataActions::WipeOutcome& outcome);
bool wipeSucceeded(const energy::EnergyDataActions::WipeOutcome& outcome);
QString databaseNotCreatedMessage();

} // namespace energydatapanel

} // namespace energyui
