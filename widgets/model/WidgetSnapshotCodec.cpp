/*
 * Turns a WidgetSnapshot into compact JSON and back, driven by one table of fields per record.
 * Both directions walk the same table, and the type of each member picks the write or read
 * overload, so a nested record, an array or an optional recurses without code of its own. Reading
 * goes through an ObjectReader that checks types and carries the path of the object it stands on.
 * A mismatch throws, and decode() turns that into an empty result with a reason. The decoder's one
 * setting is the function that reads dates, handed down to each nested reader.
 */
#include "widgets/model/WidgetSnapshotCodec.h"

#include "widgets/model/WidgetDateFormat.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>

#include <cmath>
#include <tuple>
#include <type_traits>
#include <vector>

namespace widgetmodel {

namespace {

// ---- The fields

// One field of a record: its key in the byte form and the member it fills.
template <class Owner, class Value> struct Field {
    // Must be a string with static lifetime, as the table keeps just the pointer. It is read as
    // Latin-1, both for the lookup and in failure paths.
    const char* key;
    Value Owner::*member;
};

// Deduces both types from the member pointer, so the tables need not spell them out.
template <class Owner, class Value> constexpr Field<Owner, Value> field(const char* key, Value Owner::*member)
{
    return {key, member};
}

// Every field of each record, serving both directions. The decoder reads them in this order, so the first failure
// in it is the one reported; the writer's order is of no account, as the object sorts its keys.
template <class T> struct Fields;

// A member missing from its table is neither written nor read, and nothing reports it: after a
// round trip it holds its default. The member's type also sets the rule for the key, since a
// std::optional may be absent while other types are required.
template <> struct Fields<WidgetBatterySlot> {
    using R = WidgetBatterySlot;
    static constexpr auto all =
        std::tuple(field("slot", &R::slot), field("percent", &R::percent), field("isCharging", &R::isCharging),
                   field("isApproximate", &R::isApproximate));
};

template <> struct Fields<WidgetDevice> {
    using R = WidgetDevice;
    static constexpr auto all = std::tuple(
        field("key", &R::key), field("aliasIDs", &R::aliasIDs), field("name", &R::name), field("kindRaw", &R::kindRaw),
        field("symbolName", &R::symbolName), field("percent", &R::percent), field("isCharging", &R::isCharging),
        field("isPluggedIn", &R::isPluggedIn), field("isApproximate", &R::isApproximate),
        field("isConnected", &R::isConnected), field("lastSeen", &R::lastSeen), field("batteries", &R::batteries),
        field("isThisMac", &R::isThisMac));
};

template <> struct Fields<WidgetKnownDevice> {
    using R = WidgetKnownDevice;
    static constexpr auto all =
        std::tuple(field("key", &R::key), field("aliasIDs", &R::aliasIDs), field("name", &R::name),
                   field("kindRaw", &R::kindRaw), field("symbolName", &R::symbolName), field("lastSeen", &R::lastSeen),
                   field("lastKnownPercent", &R::lastKnownPercent));
};

template <> struct Fields<WidgetMacBattery> {
    using R = WidgetMacBattery;
    static constexpr auto all = std::tuple(
        field("name", &R::name), field("symbolName", &R::symbolName), field("hasBattery", &R::hasBattery),
        field("percent", &R::percent), field("isPluggedIn", &R::isPluggedIn),
        field("isChargingBattery", &R::isChargingBattery), field("isLowPowerMode", &R::isLowPowerMode),
        field("timeRemainingText", &R::timeRemainingText), field("isHeldBySystem", &R::isHeldBySystem),
        field("chargeLimitPercent", &R::chargeLimitPercent), field("isHeldByAmbrel", &R::isHeldByAmbrel),
        field("isDischargingByAmbrel", &R::isDischargingByAmbrel), field("healthPercent", &R::healthPercent));
};

template <> struct Fields<WidgetSnapshot> {
    using R = WidgetSnapshot;
    static constexpr auto all =
        std::tuple(field("schemaVersion", &R::schemaVersion), field("generatedAt", &R::generatedAt),
                   field("appIsRunning", &R::appIsRunning), field("appVersion", &R::appVersion),
                   field("buildFlavor", &R::buildFlavor), field("languageCode", &R::languageCode),
                   field("mac", &R::mac), field("devices", &R::devices), field("pinnedKeys", &R::pinnedKeys),
                   field("knownDevices", &R::knownDevices), field("bluetoothStatus", &R::bluetoothStatus));
};

// Holds for the types that have a Fields table, and so keeps the record overloads apart from those
// for enumerations and plain values. The tables must stand above the first check, because a
// specialisation may not follow a use that would have needed it.
template <class T>
concept Record = requires
{
    Fields<T>::all;
};

// An enumeration used as a field also needs rawValue for writing and fromRawValue for reading.
template <class T>
concept Enumeration = std::is_enum_v<T>;

// ---- Writing

template <Record R> QJsonObject encodeRecord(const R& record);

void write(QJsonObject& object, QLatin1StringView key, bool value)
{
    object.insert(key, value);
}

void write(QJsonObject& object, QLatin1StringView key, std::int64_t value)
{
    // The cast picks QJsonValue's 64-bit constructor. On platforms where std::int64_t is long
    // while qint64 is long long, the plain value would be ambiguous between the numeric
    // constructors.
    object.insert(key, QJsonValue(static_cast<qint64>(value)));
}

void write(QJsonObject& object, QLatin1StringView key, const QString& value)
{
    object.insert(key, value);
}

void write(QJsonObject& object, QLatin1StringView key, const QStringList& value)
{
    object.insert(key, QJsonArray::fromStringList(value));
}

void write(QJsonObject& object, QLatin1StringView key, const QDateTime& value)
{
    object.insert(key, formatWidgetDate(value));
}

template <Enumeration E> void write(QJsonObject& object, QLatin1StringView key, E value)
{
    // The name goes into the file rather than the number, so reordering the enumerators does not
    // change the meaning of stored files, but renaming a text does.
    object.insert(key, rawValue(value));
}

template <Record R> void write(QJsonObject& object, QLatin1StringView key, const R& value)
{
    object.insert(key, encodeRecord(value));
}

// Optional fields are left out when empty, never null.
template <class T> void write(QJsonObject& object, QLatin1StringView key, const std::optional<T>& value)
{
    // With no value the key is not inserted at all; otherwise the overload for the inner type does
    // the work, so an optional record becomes a nested object.
    if (value) write(object, key, *value);
}

// Arrays are always written, empty ones too.
template <Record R> void write(QJsonObject& object, QLatin1StringView key, const std::vector<R>& records)
{
    QJsonArray array;
    for (const R& record : records)
        array.append(encodeRecord(record));
    object.insert(key, array);
}

// Stands below the write overloads on purpose: the calls in the fold find the overloads declared
// above this point, and one added further down would not be seen for plain or Qt types.
template <Record R> QJsonObject encodeRecord(const R& record)
{
    QJsonObject object;
    std::apply(
        [&](const auto&... fields) { (write(object, QLatin1StringView(fields.key), record.*fields.member), ...); },
        Fields<R>::all);
    return object;
}

// ---- Reading

// Thrown inside the decoder only, caught at decode(): a failure anywhere fails the whole document.
struct DecodeFailure {
    QString reason;
};

[[noreturn]] void fail(const QString& path, const char* problem)
{
    // Gives texts such as "devices[2].percent: not a number", or "name: missing" for a key at the
    // top level.
    throw DecodeFailure{path + QStringLiteral(": ") + QLatin1StringView(problem)};
}

// One JSON object being read, with its path for failure messages ("devices[2].percent").
class ObjectReader {
public:
    // Keeps its own QJsonObject, which is implicitly shared, so a reader may be built from a
    // temporary such as the result of toObject().
    ObjectReader(const QJsonObject& object, QString path, WidgetSnapshotDecoder::DateReader readDate)
        : object_(object), path_(std::move(path)), readDate_(readDate)
    {
    }

    QString string(const char* key) const { return asString(required(key), key); }
    bool boolean(const char* key) const
    {
        const QJsonValue value = required(key);
        // No conversion takes place: 1 and "true" both fail here.
        if (!value.isBool()) fail(pathOf(key), "not a Boolean");
        return value.toBool();
    }
    std::int64_t integer(const char* key) const { return asInteger(required(key), key); }
    QDateTime date(const char* key) const
    {
        const QString text = asString(required(key), key);
        const std::optional<QDateTime> moment = readDate_(text);
        if (!moment) fail(pathOf(key), "not an RFC 3339 date-time");
        return *moment;
    }
    QStringList strings(const char* key) const
    {
        QStringList result;
        const QJsonArray items = array(key);
        result.reserve(items.size());
        for (qsizetype i = 0; i < items.size(); ++i) {
            // The path names the element, for instance "pinnedKeys[1]", and one bad element fails
            // the whole list.
            if (!items[i].isString()) fail(pathOf(key, i), "not a string");
            result.append(items[i].toString());
        }
        return result;
    }
    QJsonArray array(const char* key) const
    {
        const QJsonValue value = required(key);
        if (!value.isArray()) fail(pathOf(key), "not an array");
        return value.toArray();
    }
    template <class E> E enumeration(const char* key) const { return asEnumeration<E>(required(key), key); }

    std::optional<QString> optionalString(const char* key) const
    {
        const QJsonValue value = object_.value(QLatin1StringView(key));
        // Absence is the only leniency. A value that is present with the wrong type still fails,
        // so a level of "5" is an error and not an empty level.
        if (isAbsent(value)) return std::nullopt;
        return asString(value, key);
    }
    std::optional<std::int64_t> optionalInteger(const char* key) const
    {
        const QJsonValue value = object_.value(QLatin1StringView(key));
        if (isAbsent(value)) return std::nullopt;
        return asInteger(value, key);
    }
    template <class E> std::optional<E> optionalEnumeration(const char* key) const
    {
        const QJsonValue value = object_.value(QLatin1StringView(key));
        if (isAbsent(value)) return std::nullopt;
        return asEnumeration<E>(value, key);
    }
    // The object at key, or none when absent or null.
    std::optional<ObjectReader> optionalObject(const char* key) const
    {
        const QJsonValue value = object_.value(QLatin1StringView(key));
        if (isAbsent(value)) return std::nullopt;
        if (!value.isObject()) fail(pathOf(key), "not an object");
        return ObjectReader(value.toObject(), pathOf(key), readDate_);
    }
    // The objects of the array at key, each handed to read in order.
    template <class Read> void objects(const char* key, Read read) const
    {
        const QJsonArray items = array(key);
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (!items[i].isObject()) fail(pathOf(key, i), "not an object");
            // Each element gets a reader whose path includes its index, so paths grow with the
            // nesting: "devices[2]" becomes "devices[2].batteries[0].percent" two levels further
            // down.
            read(ObjectReader(items[i].toObject(), pathOf(key, i), readDate_));
        }
    }

private:
    static bool isAbsent(const QJsonValue& value) { return value.isUndefined() || value.isNull(); }

    QString pathOf(const char* key) const
    {
        const QString name = QString::fromLatin1(key);
        return path_.isEmpty() ? name : path_ + QLatin1Char('.') + name;
    }
    QString pathOf(const char* key, qsizetype index) const
    {
        return pathOf(key) + QLatin1Char('[') + QString::number(index) + QLatin1Char(']');
    }

    QJsonValue required(const char* key) const
    {
        const QJsonValue value = object_.value(QLatin1StringView(key));
        // An explicit null gets past this check and fails in the caller's type check instead, so
        // it is reported as "not a string" or the like rather than as "missing".
        if (value.isUndefined()) fail(pathOf(key), "missing");
        return value;
    }
    QString asString(const QJsonValue& value, const char* key) const
    {
        if (!value.isString()) fail(pathOf(key), "not a string");
        return value.toString();
    }
    std::int64_t asInteger(const QJsonValue& value, const char* key) const
    {
        // Qt keeps an integer literal that fits 64 bits exactly; toInteger answers its fallback for a fraction, a
        // value beyond 64 bits or anything not a number, so two different fallbacks tell a real answer apart.
        if (!value.isDouble()) fail(pathOf(key), "not a number");
        // 7 answers 7 both times and passes. 5.5 answers 0 and then 1, so the two differ and it
        // fails. A real 0 or 1 answers itself whichever fallback is given.
        const qint64 first = value.toInteger(0);
        if (first != value.toInteger(1) || !std::isfinite(value.toDouble()))
            fail(pathOf(key), "not a whole number within 64 bits");
        return first;
    }
    template <class E> E asEnumeration(const QJsonValue& value, const char* key) const
    {
        // The match is made on the text as it stands in the document, so an unknown name fails the
        // document instead of becoming some default case.
        const std::optional<E> parsed = fromRawValue<E>(asString(value, key));
        if (!parsed) fail(pathOf(key), "not one of the enumeration's values");
        return *parsed;
    }

    QJsonObject object_;
    QString path_;
    WidgetSnapshotDecoder::DateReader readDate_;
};

template <Record R> R decodeRecord(const ObjectReader& in);

void read(const ObjectReader& in, const char* key, bool& value)
{
    value = in.boolean(key);
}

void read(const ObjectReader& in, const char* key, std::int64_t& value)
{
    value = in.integer(key);
}

void read(const ObjectReader& in, const char* key, QString& value)
{
    value = in.string(key);
}

void read(const ObjectReader& in, const char* key, QStringList& value)
{
    value = in.strings(key);
}

void read(const ObjectReader& in, const char* key, QDateTime& value)
{
    value = in.date(key);
}

template <Enumeration E> void read(const ObjectReader& in, const char* key, E& value)
{
    value = in.enumeration<E>(key);
}

void read(const ObjectReader& in, const char* key, std::optional<std::int64_t>& value)
{
    value = in.optionalInteger(key);
}

void read(const ObjectReader& in, const char* key, std::optional<QString>& value)
{
    value = in.optionalString(key);
}

template <Enumeration E> void read(const ObjectReader& in, const char* key, std::optional<E>& value)
{
    value = in.optionalEnumeration<E>(key);
}

template <Record R> void read(const ObjectReader& in, const char* key, std::optional<R>& value)
{
    // An absent or null object leaves the member empty, as the record starts out default-built.
    if (const auto object = in.optionalObject(key)) value = decodeRecord<R>(*object);
}

template <Record R> void read(const ObjectReader& in, const char* key, std::vector<R>& records)
{
    // Appends in document order to a vector that is still empty, since decodeRecord fills a fresh
    // record.
    in.objects(key, [&](const ObjectReader& object) { records.push_back(decodeRecord<R>(object)); });
}

template <Record R> R decodeRecord(const ObjectReader& in)
{
    // If a field throws, this half-filled record is dropped while the stack unwinds, so no partial
    // result gets out.
    R record;
    // A fold over the comma runs left to right: the fields in the table's order.
    std::apply([&](const auto&... fields) { (read(in, fields.key, record.*fields.member), ...); }, Fields<R>::all);
    return record;
}

} // namespace

QByteArray encodeWidgetSnapshot(const WidgetSnapshot& snapshot)
{
    // QJsonObject keeps its keys in ascending order and the compact form has no white space: the file's byte form.
    return QJsonDocument(encodeRecord(snapshot)).toJson(QJsonDocument::Compact);
}

WidgetSnapshotDecoder::WidgetSnapshotDecoder(DateReader readDate) : readDate_(readDate) {}

const WidgetSnapshotDecoder& WidgetSnapshotDecoder::shared()
{
    // Immutable once built. C++ runs a local static's construction once, and a second thread that reaches it
    // meanwhile waits for it, so concurrent first loads are safe.
    static const WidgetSnapshotDecoder decoder(&parseWidgetDate);
    return decoder;
}

std::optional<WidgetSnapshot> WidgetSnapshotDecoder::decode(const QByteArray& json, QString* failure) const
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    // Two different failures meet here: text that is not JSON, and valid JSON such as an array
    // whose top level is not an object. Only the first has a parser message to pass on.
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        if (failure)
            *failure = parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                                    : QStringLiteral("the top level is not an object");
        return std::nullopt;
    }
    try {
        // The path starts empty, so top-level keys are reported by their bare name.
        return decodeRecord<WidgetSnapshot>(ObjectReader(document.object(), QString(), readDate_));
    } catch (const DecodeFailure& error) {
        // The reason is written on failure alone; after a success the caller's string still holds
        // what it held before.
        if (failure) *failure = error.reason;
        return std::nullopt;
    }
}

} // namespace widgetmodel
