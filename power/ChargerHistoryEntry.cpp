/*
 * Turns a list of history entries into compact JSON bytes and reads such bytes back. Writing is
 * all or nothing: one entry that cannot be written leaves no output. Reading goes object by object
 * through an EntryReader, which keeps its first problem and makes later required reads do nothing,
 * so decodeEntry reads all fields in a row and checks for failure once, at the end. The two date
 * helpers share one range limit, so decode does not refuse for its range a date that encode
 * accepted.
 */
#include "power/ChargerHistoryEntry.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>

#include <cmath>
#include <cstdlib>

namespace power {

namespace {

// 2001-01-01 00:00:00 UTC in Unix milliseconds: the epoch of the stored dates.
constexpr qint64 kReferenceDateMsecs = 978'307'200'000LL;
// About 3,000 years either side of the epoch: beyond any real date and well inside what a QDateTime holds.
constexpr double kLargestReferenceSeconds = 1.0e11;

QString key(const char* name)
{
    return QString::fromLatin1(name);
}

// Counts from the 2001 epoch, so earlier dates come out negative. A Unix time of 978,307,201,500
// ms leaves 1,500 ms, stored as 1.5.
std::optional<double> referenceSeconds(const QDateTime& time)
{
    if (!time.isValid()) return std::nullopt;
    const qint64 msecs = time.toMSecsSinceEpoch() - kReferenceDateMsecs;
    const double seconds = static_cast<double>(msecs) / 1000.0;
    if (std::fabs(seconds) > kLargestReferenceSeconds) return std::nullopt;
    return seconds;
}

// The range test must come before the multiplication and llround: at the limit the product is
// 1.0e14 ms, which fits a qint64, while a larger number from the data might not. NaN needs the
// isfinite test, since it compares false with the limit.
std::optional<QDateTime> dateFromReferenceSeconds(double seconds)
{
    if (!std::isfinite(seconds) || std::fabs(seconds) > kLargestReferenceSeconds) return std::nullopt;
    // QDateTime keeps milliseconds: the stored fraction is read back to the nearest one.
    const auto msecs = static_cast<qint64>(std::llround(seconds * 1000.0));
    return QDateTime::fromMSecsSinceEpoch(kReferenceDateMsecs + msecs, Qt::UTC);
}

// Reads one stored object; on failure says what was wrong with it.
class EntryReader {
public:
    explicit EntryReader(QJsonObject object) : object_(std::move(object)) {}

    const QString& problem() const { return problem_; }
    bool ok() const { return problem_.isEmpty(); }

    QString string(const char* name)
    {
        const QJsonValue value = required(name);
        if (!ok()) return {};
        if (!value.isString()) {
            fail(name, "is not a string");
            return QString();
        }
        return value.toString();
    }
    // A missing key and a null both mean no value and are no failure; only a value of another type
    // is.
    std::optional<QString> optionalString(const char* name)
    {
        const QJsonValue value = object_.value(key(name));
        if (value.isUndefined() || value.isNull()) return std::nullopt;
        if (!value.isString()) {
            fail(name, "is not a string");
            return std::nullopt;
        }
        return value.toString();
    }
    double number(const char* name)
    {
        const QJsonValue value = required(name);
        if (!ok()) return 0;
        // Qt reports whole JSON numbers as doubles too, so 60 passes as well as 60.5.
        if (!value.isDouble()) {
            fail(name, "is not a number");
            return 0.0;
        }
        return value.toDouble();
    }
    std::optional<double> optionalNumber(const char* name)
    {
        const QJsonValue value = object_.value(key(name));
        if (value.isUndefined() || value.isNull()) return std::nullopt;
        if (!value.isDouble()) {
            fail(name, "is not a number");
            return std::nullopt;
        }
        return value.toDouble();
    }
    bool boolean(const char* name)
    {
        const QJsonValue value = required(name);
        if (!ok()) return false;
        if (!value.isBool()) {
            fail(name, "is not true or false");
            return false;
        }
        return value.toBool();
    }
    QDateTime date(const char* name)
    {
        const double seconds = number(name);
        if (!ok()) return {};
        const auto date = dateFromReferenceSeconds(seconds);
        if (!date) {
            fail(name, "is out of range");
            return QDateTime();
        }
        return *date;
    }
    // A name that is not recognised fails the entry. The unknown returned then is a filler that
    // decodeEntry throws away with the rest.
    ChargerCheckSnapshot::Connector connector(const char* name)
    {
        const QString raw = string(name);
        if (!ok()) return ChargerCheckSnapshot::Connector::unknown;
        const auto connector = connectorFromRawValue(raw);
        if (!connector) {
            fail(name, "is not magSafe, usbC or unknown");
            return ChargerCheckSnapshot::Connector::unknown;
        }
        return *connector;
    }

private:
    // A null value is present, so it is reported not here but by the caller's type check, as in
    // "is not a string". After an earlier failure the lookup is skipped, and the callers return
    // their filler before looking at the value.
    QJsonValue required(const char* name)
    {
        if (!ok()) return {};
        const QJsonValue value = object_.value(key(name));
        if (value.isUndefined()) fail(name, "is missing");
        return value;
    }
    void fail(const char* name, const char* what)
    {
        if (ok()) problem_ = QStringLiteral("\"%1\" %2").arg(key(name), key(what));
    }

    QJsonObject object_;
    QString problem_;
};

// The order of the reads decides which problem is reported: an object without "id" and "lastSeen"
// yields the one about "id". A partly filled entry is never handed out.
std::optional<ChargerHistoryEntry> decodeEntry(const QJsonValue& value, QString& problem)
{
    if (!value.isObject()) {
        problem = QStringLiteral("not an object");
        return std::nullopt;
    }
    EntryReader reader(value.toObject());
    ChargerHistoryEntry entry;
    entry.id = reader.string("id");
    entry.connector = reader.connector("connector");
    entry.chargerTitle = reader.string("chargerTitle");
    entry.cableTitle = reader.string("cableTitle");
    entry.chargerWatts = reader.number("chargerWatts");
    entry.cableWatts = reader.optionalNumber("cableWatts");
    entry.capableWatts = reader.number("capableWatts");
    entry.peakDeliveredWatts = reader.number("peakDeliveredWatts");
    entry.sawDraining = reader.boolean("sawDraining");
    entry.customName = reader.optionalString("customName");
    entry.firstSeen = reader.date("firstSeen");
    entry.lastSeen = reader.date("lastSeen");
    if (!reader.ok()) {
        problem = reader.problem();
        return std::nullopt;
    }
    return entry;
}

// JSON has no form for a number that is not finite: such an entry cannot be written.
bool finite(const ChargerHistoryEntry& entry)
{
    return std::isfinite(entry.chargerWatts) && std::isfinite(entry.capableWatts) &&
           std::isfinite(entry.peakDeliveredWatts) && (!entry.cableWatts || std::isfinite(*entry.cableWatts));
}

} // namespace

namespace ChargerHistoryCoding {

// An empty list gives "[]", so an empty result can only mean failure.
QByteArray encode(const std::vector<ChargerHistoryEntry>& entries)
{
    QJsonArray array;
    for (const ChargerHistoryEntry& entry : entries) {
        const auto firstSeen = referenceSeconds(entry.firstSeen);
        const auto lastSeen = referenceSeconds(entry.lastSeen);
        // Returning here also drops the entries already in the array. A date beyond the range
        // limit has the same effect as an invalid one.
        if (!firstSeen || !lastSeen || !finite(entry)) return {};
        QJsonObject object{
            {key("id"), entry.id},
            {key("connector"), connectorRawValue(entry.connector)},
            {key("chargerTitle"), entry.chargerTitle},
            {key("cableTitle"), entry.cableTitle},
            {key("chargerWatts"), entry.chargerWatts},
            {key("capableWatts"), entry.capableWatts},
            {key("peakDeliveredWatts"), entry.peakDeliveredWatts},
            {key("sawDraining"), entry.sawDraining},
            {key("firstSeen"), *firstSeen},
            {key("lastSeen"), *lastSeen},
        };
        // QJsonObject keeps its keys sorted, so adding these two last does not put them last in
        // the text.
        if (entry.cableWatts) object.insert(key("cableWatts"), *entry.cableWatts);
        if (entry.customName) object.insert(key("customName"), *entry.customName);
        array.append(object);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

Decoded decode(const QByteArray& data)
{
    Decoded decoded;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    // Empty data ends here as one failure, while "[]" gives no entries and no failures.
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        decoded.failures = 1;
        decoded.firstProblem = QStringLiteral("not a JSON array");
        return decoded;
    }
    const QJsonArray array = document.array();
    for (qsizetype i = 0; i < array.size(); ++i) {
        QString problem;
        if (auto entry = decodeEntry(array.at(i), problem)) {
            decoded.entries.push_back(std::move(*entry));
            continue;
        }
        // The count is tested before it goes up, so only the first failure writes the text.
        // Positions count from 1: index 2 is called entry 3.
        if (decoded.failures++ == 0) decoded.firstProblem = QStringLiteral("entry %1: %2").arg(i + 1).arg(problem);
    }
    return decoded;
}

} // namespace ChargerHistoryCoding

} // namespace power
