/*
 * Turns a widget snapshot into compact JSON and reads that JSON back, giving up on a document at
 * its first fault. Writing runs from encodeWidgetSnapshot through an encode function for each
 * nested struct, and reading runs from WidgetSnapshotDecoder::decode through the matching decode
 * functions. The two sides agree on key names only by spelling them alike, so a key changed on one
 * side has to change on the other. ObjectReader makes the type checks and carries the path used in
 * messages. A failed check throws, which unwinds through the nested readers to decode and becomes
 * an empty result there.
 */
#include "widgets/shared/WidgetSnapshotCodec.h"

#include "widgets/shared/WidgetDateFormat.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>

#include <cmath>

namespace {

// ---- Writing

QJsonArray stringArray(const QStringList& strings)
{
    // An empty list becomes [] and is not left out, because ObjectReader::strings demands an array
    // under its key.
    return QJsonArray::fromStringList(strings);
}

// Leaves the key out when there is no value, which the reader's optional calls take as none. The
// test is for presence and not for a non-zero number, so a percent of 0 is still written as 0.
void insertOptional(QJsonObject& object, QLatin1StringView key, const std::optional<std::int64_t>& value)
{
    // The cast settles on one QJsonValue constructor. On platforms where std::int64_t is long and
    // qint64 is long long, the plain value would be ambiguous.
    if (value) object.insert(key, QJsonValue(static_cast<qint64>(*value)));
}

// Text that is present but empty is written as an empty string, so it stays distinct from no text
// after a round trip.
void insertOptional(QJsonObject& object, QLatin1StringView key, const std::optional<QString>& value)
{
    if (value) object.insert(key, *value);
}

// The keys in the initializer are written unconditionally because decodeSlot requires them; only
// percent may be left out.
QJsonObject encodeSlot(const WidgetBatterySlot& slot)
{
    QJsonObject object{
        {QLatin1StringView("slot"), rawValue(slot.slot)},
        {QLatin1StringView("isCharging"), slot.isCharging},
        {QLatin1StringView("isApproximate"), slot.isApproximate},
    };
    insertOptional(object, QLatin1StringView("percent"), slot.percent);
    return object;
}

// The keys in the initializer are the ones decodeDevice requires, so leaving one out here makes
// the reader refuse the whole document, not just this device.
QJsonObject encodeDevice(const WidgetDevice& device)
{
    QJsonArray batteries;
    for (const WidgetBatterySlot& slot : device.batteries)
        batteries.append(encodeSlot(slot));
    // The initializer takes its own copy of batteries, so the array has to be complete by now; a
    // slot appended later would not reach the object.
    QJsonObject object{
        {QLatin1StringView("key"), device.key},
        {QLatin1StringView("aliasIDs"), stringArray(device.aliasIDs)},
        {QLatin1StringView("name"), device.name},
        {QLatin1StringView("kindRaw"), device.kindRaw},
        {QLatin1StringView("symbolName"), device.symbolName},
        {QLatin1StringView("isCharging"), device.isCharging},
        {QLatin1StringView("isPluggedIn"), device.isPluggedIn},
        {QLatin1StringView("isApproximate"), device.isApproximate},
        {QLatin1StringView("isConnected"), device.isConnected},
        {QLatin1StringView("lastSeen"), formatWidgetDate(device.lastSeen)},
        {QLatin1StringView("batteries"), batteries},
        {QLatin1StringView("isThisMac"), device.isThisMac},
    };
    insertOptional(object, QLatin1StringView("percent"), device.percent);
    return object;
}

QJsonObject encodeKnownDevice(const WidgetKnownDevice& device)
{
    QJsonObject object{
        {QLatin1StringView("key"), device.key},
        {QLatin1StringView("aliasIDs"), stringArray(device.aliasIDs)},
        {QLatin1StringView("name"), device.name},
        {QLatin1StringView("kindRaw"), device.kindRaw},
        {QLatin1StringView("symbolName"), device.symbolName},
        {QLatin1StringView("lastSeen"), formatWidgetDate(device.lastSeen)},
    };
    // This key differs from the percent of a connected device's object. A spelling that does not
    // match decodeKnownDevice would raise no error, because an absent optional key simply reads as
    // none.
    insertOptional(object, QLatin1StringView("lastKnownPercent"), device.lastKnownPercent);
    return object;
}

// percent is written even when hasBattery is false, since decodeMac reads it as a required
// integer. The three optional values are added afterwards, and only when set.
QJsonObject encodeMac(const WidgetMacBattery& mac)
{
    QJsonObject object{
        {QLatin1StringView("name"), mac.name},
        {QLatin1StringView("symbolName"), mac.symbolName},
        {QLatin1StringView("hasBattery"), mac.hasBattery},
        {QLatin1StringView("percent"), QJsonValue(static_cast<qint64>(mac.percent))},
        {QLatin1StringView("isPluggedIn"), mac.isPluggedIn},
        {QLatin1StringView("isChargingBattery"), mac.isChargingBattery},
        {QLatin1StringView("isLowPowerMode"), mac.isLowPowerMode},
        {QLatin1StringView("isHeldBySystem"), mac.isHeldBySystem},
        {QLatin1StringView("isHeldByAmbrel"), mac.isHeldByAmbrel},
        {QLatin1StringView("isDischargingByAmbrel"), mac.isDischargingByAmbrel},
    };
    insertOptional(object, QLatin1StringView("timeRemainingText"), mac.timeRemainingText);
    insertOptional(object, QLatin1StringView("chargeLimitPercent"), mac.chargeLimitPercent);
    insertOptional(object, QLatin1StringView("healthPercent"), mac.healthPercent);
    return object;
}

// ---- Reading

// Thrown inside the decoder only, caught at decode(): a failure anywhere fails the whole document.
struct DecodeFailure {
    // Path and problem joined by a colon, such as "devices[2].percent: not a number"; decode hands
    // it to the caller unchanged.
    QString reason;
};

// Being noreturn, it lets callers write a check as one line and use the value right after it, as
// in the date method, where moment is dereferenced straight after the test.
[[noreturn]] void fail(const QString& path, const char* problem)
{
    throw DecodeFailure{path + QStringLiteral(": ") + QLatin1StringView(problem)};
}

// One JSON object being read, with its path for failure messages ("devices[2].percent").
class ObjectReader {
public:
    ObjectReader(const QJsonObject& object, QString path, WidgetSnapshotDecoder::DateReader readDate)
        : object_(object), path_(std::move(path)), readDate_(readDate)
    {
    }

    QString string(const char* key) const { return asString(required(key), key); }
    // Only true and false pass. A number such as 1 or a string such as "true" fails and is not
    // converted.
    bool boolean(const char* key) const
    {
        const QJsonValue value = required(key);
        if (!value.isBool()) fail(pathOf(key), "not a Boolean");
        return value.toBool();
    }
    std::int64_t integer(const char* key) const { return asInteger(required(key), key); }
    // Two checks in turn: the value must be a string, and then the date reader must accept its
    // text. Each reports its own problem under the same path.
    QDateTime date(const char* key) const
    {
        const QString text = asString(required(key), key);
        const std::optional<QDateTime> moment = readDate_(text);
        if (!moment) fail(pathOf(key), "not an RFC 3339 date-time");
        return *moment;
    }
    // Keeps the order and any duplicates of the array. One element that is not a string fails the
    // whole list, with its index in the path, such as "aliasIDs[1]" under the device's own path.
    QStringList strings(const char* key) const
    {
        QStringList result;
        const QJsonArray items = array(key);
        result.reserve(items.size());
        for (qsizetype i = 0; i < items.size(); ++i) {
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

    // The optional reads go to object_ directly, because required would throw on an absent key.
    // Absent and null both give none, but a present value of the wrong type still fails.
    std::optional<QString> optionalString(const char* key) const
    {
        const QJsonValue value = object_.value(QLatin1StringView(key));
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
        // The child gets this reader's path extended by the key, so a fault inside it is reported
        // as "mac.percent" and not just "percent".
        return ObjectReader(value.toObject(), pathOf(key), readDate_);
    }
    // The objects of the array at key, each handed to read in order.
    template <class Read> void objects(const char* key, Read read) const
    {
        const QJsonArray items = array(key);
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (!items[i].isObject()) fail(pathOf(key, i), "not an object");
            // The reader passed here is a temporary, so the callback must finish with it before
            // returning. If the callback throws, the remaining elements are not visited.
            read(ObjectReader(items[i].toObject(), pathOf(key, i), readDate_));
        }
    }

private:
    // Undefined is what QJsonObject::value gives for a key that is not there; null is a key
    // written with the value null.
    static bool isAbsent(const QJsonValue& value) { return value.isUndefined() || value.isNull(); }

    // The top-level reader has an empty path, so its keys get no leading dot. From there "devices"
    // with index 2 becomes "devices[2]", and a key read inside it becomes "devices[2].batteries".
    QString pathOf(const char* key) const
    {
        const QString name = QString::fromLatin1(key);
        return path_.isEmpty() ? name : path_ + QLatin1Char('.') + name;
    }
    QString pathOf(const char* key, qsizetype index) const
    {
        return pathOf(key) + QLatin1Char('[') + QString::number(index) + QLatin1Char(']');
    }

    // Only an absent key counts as missing. A null passes here and is then refused by the caller's
    // type check, for instance as "not a string".
    QJsonValue required(const char* key) const
    {
        const QJsonValue value = object_.value(QLatin1StringView(key));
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
        // With 80 both calls give 80 and the value passes, and 0 gives 0 twice. With 80.5 the
        // calls give 0 and 1, which differ, so it fails.
        const qint64 first = value.toInteger(0);
        if (first != value.toInteger(1) || !std::isfinite(value.toDouble()))
            fail(pathOf(key), "not a whole number within 64 bits");
        return first;
    }
    // The string has to match one of the raw values fromRawValue knows. An unknown one fails the
    // document and is not read as none, even through optionalEnumeration.
    template <class E> E asEnumeration(const QJsonValue& value, const char* key) const
    {
        const std::optional<E> parsed = fromRawValue<E>(asString(value, key));
        if (!parsed) fail(pathOf(key), "not one of the enumeration's values");
        return *parsed;
    }

    // Held by value, since readers are built from temporaries such as value.toObject().
    // QJsonObject shares its data implicitly, so the copy is cheap.
    QJsonObject object_;
    QString path_;
    WidgetSnapshotDecoder::DateReader readDate_;
};

WidgetBatterySlot decodeSlot(const ObjectReader& in)
{
    WidgetBatterySlot slot;
    slot.slot = in.enumeration<WidgetBatterySlot::Slot>("slot");
    slot.percent = in.optionalInteger("percent");
    slot.isCharging = in.boolean("isCharging");
    slot.isApproximate = in.boolean("isApproximate");
    return slot;
}

// Fields are read one by one, so when several are faulty the first in this order is the one
// reported.
WidgetDevice decodeDevice(const ObjectReader& in)
{
    WidgetDevice device;
    device.key = in.string("key");
    device.aliasIDs = in.strings("aliasIDs");
    device.name = in.string("name");
    device.kindRaw = in.string("kindRaw");
    device.symbolName = in.string("symbolName");
    device.percent = in.optionalInteger("percent");
    device.isCharging = in.boolean("isCharging");
    device.isPluggedIn = in.boolean("isPluggedIn");
    device.isApproximate = in.boolean("isApproximate");
    device.isConnected = in.boolean("isConnected");
    device.lastSeen = in.date("lastSeen");
    // Slots are appended in array order; an empty array leaves the list empty and is no failure.
    in.objects("batteries", [&](const ObjectReader& slot) { device.batteries.push_back(decodeSlot(slot)); });
    device.isThisMac = in.boolean("isThisMac");
    return device;
}

WidgetKnownDevice decodeKnownDevice(const ObjectReader& in)
{
    WidgetKnownDevice device;
    device.key = in.string("key");
    device.aliasIDs = in.strings("aliasIDs");
    device.name = in.string("name");
    device.kindRaw = in.string("kindRaw");
    device.symbolName = in.string("symbolName");
    device.lastSeen = in.date("lastSeen");
    device.lastKnownPercent = in.optionalInteger("lastKnownPercent");
    return device;
}

WidgetMacBattery decodeMac(const ObjectReader& in)
{
    WidgetMacBattery mac;
    mac.name = in.string("name");
    mac.symbolName = in.string("symbolName");
    mac.hasBattery = in.boolean("hasBattery");
    mac.percent = in.integer("percent");
    mac.isPluggedIn = in.boolean("isPluggedIn");
    mac.isChargingBattery = in.boolean("isChargingBattery");
    mac.isLowPowerMode = in.boolean("isLowPowerMode");
    mac.timeRemainingText = in.optionalString("timeRemainingText");
    mac.isHeldBySystem = in.boolean("isHeldBySystem");
    mac.chargeLimitPercent = in.optionalInteger("chargeLimitPercent");
    mac.isHeldByAmbrel = in.boolean("isHeldByAmbrel");
    mac.isDischargingByAmbrel = in.boolean("isDischargingByAmbrel");
    mac.healthPercent = in.optionalInteger("healthPercent");
    return mac;
}

// Nothing partly read can leave this function: a failure at any depth discards the local snapshot.
// Keys that no call asks for are ignored. The value of schemaVersion is read but not compared with
// anything here.
WidgetSnapshot decodeSnapshot(const ObjectReader& in)
{
    WidgetSnapshot snapshot;
    snapshot.schemaVersion = in.integer("schemaVersion");
    snapshot.generatedAt = in.date("generatedAt");
    snapshot.appIsRunning = in.boolean("appIsRunning");
    snapshot.appVersion = in.string("appVersion");
    snapshot.buildFlavor = in.string("buildFlavor");
    snapshot.languageCode = in.optionalString("languageCode");
    // An absent or null mac leaves snapshot.mac unset, while a present one has to be complete.
    if (const auto mac = in.optionalObject("mac")) snapshot.mac = decodeMac(*mac);
    in.objects("devices", [&](const ObjectReader& device) { snapshot.devices.push_back(decodeDevice(device)); });
    snapshot.pinnedKeys = in.strings("pinnedKeys");
    in.objects("knownDevices",
               [&](const ObjectReader& device) { snapshot.knownDevices.push_back(decodeKnownDevice(device)); });
    snapshot.bluetoothStatus = in.optionalEnumeration<WidgetBluetoothStatus>("bluetoothStatus");
    return snapshot;
}

} // namespace

QByteArray encodeWidgetSnapshot(const WidgetSnapshot& snapshot)
{
    // The arrays follow the order of the snapshot's lists, so reading gives the devices back in
    // the same order.
    QJsonArray devices;
    for (const WidgetDevice& device : snapshot.devices)
        devices.append(encodeDevice(device));
    QJsonArray knownDevices;
    for (const WidgetKnownDevice& device : snapshot.knownDevices)
        knownDevices.append(encodeKnownDevice(device));
    // QJsonObject keeps its keys in ascending order and the compact form has no white space: the file's byte form.
    QJsonObject object{
        {QLatin1StringView("schemaVersion"), QJsonValue(static_cast<qint64>(snapshot.schemaVersion))},
        {QLatin1StringView("generatedAt"), formatWidgetDate(snapshot.generatedAt)},
        {QLatin1StringView("appIsRunning"), snapshot.appIsRunning},
        {QLatin1StringView("appVersion"), snapshot.appVersion},
        {QLatin1StringView("buildFlavor"), snapshot.buildFlavor},
        {QLatin1StringView("devices"), devices},
        {QLatin1StringView("pinnedKeys"), stringArray(snapshot.pinnedKeys)},
        {QLatin1StringView("knownDevices"), knownDevices},
    };
    // Adding optional keys after the initializer does not change where they appear in the output,
    // because the object sorts its keys itself.
    insertOptional(object, QLatin1StringView("languageCode"), snapshot.languageCode);
    if (snapshot.mac) object.insert(QLatin1StringView("mac"), encodeMac(*snapshot.mac));
    if (snapshot.bluetoothStatus)
        object.insert(QLatin1StringView("bluetoothStatus"), rawValue(*snapshot.bluetoothStatus));
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The date reader is passed in, so the accepted date format can differ between decoders while the
// other checks stay the same.
WidgetSnapshotDecoder::WidgetSnapshotDecoder(DateReader readDate) : readDate_(readDate) {}

const WidgetSnapshotDecoder& WidgetSnapshotDecoder::shared()
{
    // Immutable once built. C++ runs a local static's construction once, and a second thread that reaches it
    // meanwhile waits for it, so concurrent first loads are safe.
    static const WidgetSnapshotDecoder decoder(&parseWidgetDate);
    return decoder;
}

// On failure returns none and, if failure is not null, stores the reason there. On success the
// string is left untouched, so the returned optional is what tells the outcome.
std::optional<WidgetSnapshot> WidgetSnapshotDecoder::decode(const QByteArray& json, QString* failure) const
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    // Both tests are needed: a top-level array such as [] parses without error but has no keys to
    // read.
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        if (failure)
            *failure = parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                                    : QStringLiteral("the top level is not an object");
        return std::nullopt;
    }
    try {
        return decodeSnapshot(ObjectReader(document.object(), QString(), readDate_));
    } catch (const DecodeFailure& error) {
        if (failure) *failure = error.reason;
        return std::nullopt;
    }
}
