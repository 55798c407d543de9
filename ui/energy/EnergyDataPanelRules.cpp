/*
 * Turns the energy store's figures and action outcomes into the values and texts that the energy
 * data panel shows. EnergyDataStats::from flattens a read of the store into the panel's own
 * struct, and the functions after it format those fields or word the result of an export or a
 * wipe. No state is kept between calls: numbers and dates follow the locale passed in, while the
 * sentences come from localized. wipeMessage takes its verdict from wipeSucceeded, so the text and
 * the test cannot disagree.
 */
#include "ui/energy/EnergyDataPanelRules.h"

#include "foundation/Localized.h"

#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>

using namespace foundation;
using namespace energy;

namespace energyui {

EnergyDataStats EnergyDataStats::from(const EnergyDataActions::Figures& figures)
{
    const EnergyStore::DataSummary& s = figures.summary;
    // The values are matched to the struct's fields by position. The first four are all 64-bit
    // integers, so a changed field order in EnergyDataStats would still compile and put counts in
    // the wrong rows.
    return {figures.fileSizeBytes, s.sampleCount,    s.appRollupCount,
            s.batteryRollupCount,  s.earliestSample, s.latestSample};
}

namespace energydatapanel {

int dayCount(const QDateTime& earliest, const QDateTime& latest)
{
    // Counts elapsed blocks of 86400 seconds, so the result does not depend on a time zone. 90,000
    // seconds give 1 + 1 = 2 days, and equal times give 1. If latest lies before earliest, the
    // lower bound still yields 1.
    const std::int64_t seconds = earliest.secsTo(latest);
    // Integer division truncates toward zero, as the whole part of the quotient does.
    return int(std::max<std::int64_t>(1, seconds / 86400 + 1));
}

QString mediumDate(const QDate& date, const QLocale& locale)
{
    // Starts from the long format because it keeps the locale's own order of day, month and year.
    // In US English "dddd, MMMM d, yyyy" becomes "MMM d, yyyy"; the single d of the day stays,
    // since the pattern needs four in a row.
    QString format = locale.dateFormat(QLocale::LongFormat);
    // The weekday and the separator that joins it to the rest ("dddd, " or " dddd") go; month names are abbreviated.
    format.remove(QRegularExpression(QStringLiteral("d{4}[,،]?\\s*|\\s*[,،]?\\s*d{4}")));
    format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    return locale.toString(date, format.trimmed());
}

QString dateRangeText(const EnergyDataStats& stats, const QLocale& locale, const QTimeZone& zone)
{
    if (!stats.earliestSample || !stats.latestSample)
        return localized(QStringLiteral("No data yet"), "Date range row, empty database");
    // The zone decides which calendar date a sample falls on, so it matters for the two printed
    // dates; the day count below works on the unconverted times.
    const QDate first = stats.earliestSample->toTimeZone(zone).date();
    const QDate last = stats.latestSample->toTimeZone(zone).date();
    return mediumDate(first, locale) + QStringLiteral(" → ") + mediumDate(last, locale) + QStringLiteral(" (") +
           QString::number(dayCount(*stats.earliestSample, *stats.latestSample)) + QStringLiteral("d)");
}

QString fileSizeText(std::int64_t bytes, const QLocale& locale)
{
    // Negative sizes also take this branch and are shown as 0 bytes. Exactly one byte has its own
    // text, as the plural wording would not fit.
    if (bytes < 1000) {
        return bytes == 1 ? localized(QStringLiteral("1 byte"), "File size of exactly one byte")
                          : formatLocalized(localized(QStringLiteral("%@ bytes"), "File size below a kilobyte"),
                                            {locale.toString(qlonglong(std::max<std::int64_t>(0, bytes)))});
    }
    struct Unit {
        const char* name;
        double size;
        int decimals;
    };
    // Must stay in ascending order, because the search below moves from one unit to the next
    // larger one. The last field is the number of decimals shown.
    static constexpr std::array<Unit, 5> kUnits{
        {{"KB", 1e3, 0}, {"MB", 1e6, 1}, {"GB", 1e9, 2}, {"TB", 1e12, 2}, {"PB", 1e15, 2}}};
    const double value = double(bytes);
    std::size_t index = 0;
    // The largest unit whose rounded value stays below 1000 of it, so 999,999 bytes read 1 MB, not 1000 KB.
    while (index + 1 < kUnits.size()) {
        // Rounds as the display will before comparing. For 999,999 bytes the KB value 999.999
        // rounds to 1000 and the search moves on; in MB it rounds to 1.0 and stops. The last unit
        // is taken untested, so larger sizes stay in PB.
        const double scale = std::pow(10.0, kUnits[index].decimals);
        if (std::round(value / kUnits[index].size * scale) / scale < 1000) break;
        ++index;
    }
    const Unit& unit = kUnits[index];
    QString number = locale.toString(value / unit.size, 'f', unit.decimals);
    // Whole-number units are skipped, or 120 KB would lose its zero and read 12 KB. With decimals,
    // "1.0" loses the zero and then the bare decimal sign, giving "1"; "1.5" is unchanged.
    if (unit.decimals > 0) {
        const QString point = locale.decimalPoint();
        while (number.endsWith(QLatin1Char('0')))
            number.chop(1);
        if (number.endsWith(point)) number.chop(point.size());
    }
    return number + QLatin1Char(' ') + QLatin1String(unit.name);
}

QString countText(std::int64_t count, const QLocale& locale)
{
    return locale.toString(qlonglong(count));
}

QString proposedExportFileName(const QDate& today, const QLocale& locale)
{
    QString stamp = locale.toString(today, QLocale::ShortFormat);
    // A slash separates folders in a path, so a date such as 1/5/26 has to become 1-5-26 to stay
    // part of one file name.
    stamp.replace(QLatin1Char('/'), QLatin1Char('-'));
    return QStringLiteral("ambrel-energy-export-") + stamp + QStringLiteral(".json");
}

QString exportedMessage(const QString& path)
{
    // Names the file without its folders, which keeps the message line short.
    return formatLocalized(localized(QStringLiteral("Exported to %@."), "Energy data export finished; the file's name"),
                           {QFileInfo(path).fileName()});
}

QString exportFailedMessage(const EnergyDataActions::ExportFailure& failure)
{
    // The unencodable kind gets a fixed, translatable explanation; other kinds show the failure's
    // own detail text as it came.
    const QString reason = failure.kind == EnergyDataActions::ExportFailure::Kind::unencodable
                               ? localized(QStringLiteral("The data holds a number that JSON cannot express."),
                                           "Why the energy data export failed")
                               : failure.detail;
    return formatLocalized(localized(QStringLiteral("Export failed: %@"), "Energy data export failed; the reason"),
                           {reason});
}

bool wipeSucceeded(const EnergyDataActions::WipeOutcome& outcome)
{
    const EnergyStore::DataSummary& after = outcome.after.summary;
    // Both conditions are needed: a wipe that reports no error but is followed by a count of one
    // sample is still a failure. The file size is not consulted.
    return !outcome.error && after.sampleCount == 0 && after.appRollupCount == 0 && after.batteryRollupCount == 0;
}

QString wipeMessage(const EnergyDataActions::WipeOutcome& outcome)
{
    if (wipeSucceeded(outcome))
        return localized(QStringLiteral("Energy data wiped. Sampler will refill on the next tick."),
                         "Energy data wipe finished");
    if (outcome.error == EnergyStore::WipeError::noConnection)
        return localized(QStringLiteral("Wipe failed: the database could not be opened for writing."),
                         "Energy data wipe failed: no writable database");
    // Reached for an error other than noConnection and also when no error was reported but rows
    // were counted afterwards.
    return localized(QStringLiteral("Wipe failed: some data could not be deleted."),
                     "Energy data wipe failed: rows remain");
}

QString databaseNotCreatedMessage()
{
    return localized(QStringLiteral("Database file not yet created."), "Show in Finder without a database file");
}

} // namespace energydatapanel

} // namespace energyui
