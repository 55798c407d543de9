/*
 * Reads and writes two defaults entries: the set of known peripheral identifiers and a JSON object
 * of last readings. Loading runs from the stored bytes through decode and decodeEntry, which check
 * each field before a reading is built; saving runs through encode. Both stores share uuidString
 * and uuidFromString for identifiers, and dates pass through referenceSeconds and its inverse, so
 * a change to one direction needs the matching change in the other.
 */
#include "devices/GATTReadingCache.h"

#include "platform/UserDefaults.h"
#include "platform/Value.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>

#include <cmath>
#include <optional>

namespace devices {

namespace {

// 2001-01-01 00:00:00 UTC in Unix milliseconds.
constexpr qint64 kReferenceDateMsecs = 978'307'200'000LL;
// Far beyond any real reading (about 3,000 years either side), and well inside what a QDateTime holds.
constexpr double kLargestReferenceSeconds = 1.0e11;

QString key(const char* text)
{
    return QString::fromLatin1(text);
}

// A Battery Level byte: whatever the device sent, 0...255.
std::optional<int> exactPercent(const QJsonValue& value)
{
    if (!value.isDouble()) return std::nullopt;
    const double number = value.toDouble();
    // JSON numbers arrive as doubles, so 72 and 72.0 both pass while 72.5, -1 and 256 give none.
    // The range test must come before the cast, as converting a double that int can't hold is
    // undefined behaviour.
    if (!std::isfinite(number) || std::trunc(number) != number || number < 0 || number > 255) return std::nullopt;
    return static_cast<int>(number);
}

// Gives a whole reading or none, never a partly filled one. A missing member comes back as an
// undefined value and fails the same type tests as a mistyped one.
std::optional<GATTCachedReading> decodeEntry(const QJsonValue& value)
{
    if (!value.isObject()) return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue name = object.value(QLatin1String("name"));
    const QJsonValue kindRaw = object.value(QLatin1String("kindRaw"));
    const QJsonValue lastSeen = object.value(QLatin1String("lastSeen"));
    if (!name.isString() || !kindRaw.isString() || !lastSeen.isDouble()) return std::nullopt;
    const auto percent = exactPercent(object.value(QLatin1String("percent")));
    const auto date = GATTReadingCache::dateFromReferenceSeconds(lastSeen.toDouble());
    if (!percent || !date) return std::nullopt;
    return GATTCachedReading{name.toString(), kindRaw.toString(), *percent, *date};
}

} // namespace

std::set<QUuid> GATTReadingCache::knownPeripheralIDs() const
{
    std::set<QUuid> known;
    const auto array = defaults_.arrayForKey(key(kKnownPeripheralsKey));
    if (!array) return known;
    // Elements that aren't strings are passed over as well. Two spellings of one identifier that
    // differ in letter case become a single set member.
    for (const platform::Value& element : *array)
        if (const auto text = element.asString())
            if (const auto identifier = uuidFromString(*text)) known.insert(*identifier);
    return known;
}

bool GATTReadingCache::addKnownPeripheral(const QUuid& identifier)
{
    std::set<QUuid> known = knownPeripheralIDs();
    // insert reports whether the identifier was new, which avoids rewriting the store for a
    // peripheral that is already there.
    if (!known.insert(identifier).second) return false;
    platform::Value::Array array;
    array.reserve(known.size());
    for (const QUuid& each : known)
        array.emplace_back(uuidString(each));
    defaults_.set(key(kKnownPeripheralsKey), platform::Value(std::move(array)));
    return true;
}

GATTReadingCacheEntries GATTReadingCache::loadCachedReadings() const
{
    return decodeStoredReadings().entries;
}

// Absent data gives an empty Decoding with unreadable false, whereas stored data that can't be
// parsed sets unreadable. Callers can tell the two apart here, but not through
// loadCachedReadings().
GATTReadingCache::Decoding GATTReadingCache::decodeStoredReadings() const
{
    const auto data = defaults_.dataForKey(key(kCacheKey));
    return data ? decode(*data) : Decoding{};
}

// Entries absent from the argument are lost from the store, so changing one reading means loading
// the cache, setting that entry and saving the result.
void GATTReadingCache::saveCachedReadings(const GATTReadingCacheEntries& entries)
{
    defaults_.set(key(kCacheKey), platform::Value(encode(entries)));
}

GATTReadingCache::Decoding GATTReadingCache::decode(const QByteArray& data)
{
    Decoding decoding;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    // Valid JSON whose top level is an array is refused too, since there are no identifier keys to
    // read.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        decoding.unreadable = true;
        return decoding;
    }
    const QJsonObject object = document.object();
    for (auto member = object.begin(); member != object.end(); ++member) {
        const auto identifier = uuidFromString(member.key());
        auto reading = decodeEntry(member.value());
        if (!identifier || !reading) {
            ++decoding.droppedEntries;
            continue;
        }
        // Keys that differ only in letter case name the same identifier; the member visited last
        // wins, and the earlier one isn't counted as dropped.
        decoding.entries.insert_or_assign(*identifier, std::move(*reading));
    }
    return decoding;
}

// The member names must match those decodeEntry looks up, or each saved entry would be dropped at
// the next load. The percent isn't range-checked here; decode does that.
QByteArray GATTReadingCache::encode(const GATTReadingCacheEntries& entries)
{
    QJsonObject object;
    for (const auto& [identifier, reading] : entries) {
        object.insert(uuidString(identifier), QJsonObject{
                                                  {QStringLiteral("name"), reading.name},
                                                  {QStringLiteral("kindRaw"), reading.kindRaw},
                                                  {QStringLiteral("percent"), reading.percent},
                                                  {QStringLiteral("lastSeen"), referenceSeconds(reading.lastSeen)},
                                              });
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QString GATTReadingCache::uuidString(const QUuid& identifier)
{
    // QUuid writes lower-case hex, hence the conversion. Device ids are built from this text as
    // well, so another form would change them along with the stored keys.
    return identifier.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> GATTReadingCache::uuidFromString(const QString& text)
{
    // QUuid also takes braces and trailing text; only the 8-4-4-4-12 form is an identifier here.
    if (text.size() != 36) return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        const bool hex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        // Positions 8, 13, 18 and 23 must hold a dash and the other 32 a hex digit, so a dash in
        // the wrong place fails just as a stray letter does.
        if (dash ? c != u'-' : !hex) return std::nullopt;
    }
    return QUuid::fromString(text);
}

double GATTReadingCache::referenceSeconds(const QDateTime& time)
{
    // Whole milliseconds are subtracted before dividing, so 2001-01-01 00:01:00.250 UTC gives
    // 60.25. Earlier times give negative numbers.
    return static_cast<double>(time.toMSecsSinceEpoch() - kReferenceDateMsecs) / 1000.0;
}

std::optional<QDateTime> GATTReadingCache::dateFromReferenceSeconds(double seconds)
{
    // Bounding the input keeps the product below within 1.0e14 in magnitude, which fits a qint64.
    if (!std::isfinite(seconds) || std::fabs(seconds) > kLargestReferenceSeconds) return std::nullopt;
    // Rounding rather than truncating recovers the original millisecond when the stored fraction
    // has no exact binary form and the product lands just below a whole number.
    const auto msecs = static_cast<qint64>(std::llround(seconds * 1000.0));
    return QDateTime::fromMSecsSinceEpoch(kReferenceDateMsecs + msecs, Qt::UTC);
}

} // namespace devices
