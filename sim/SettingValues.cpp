/*
 * Converts JSON values into the typed values of settings and back again. Each to… converter
 * returns an empty Error on success or a text saying what was expected and what came, and it
 * writes its output only on success, so a refused value leaves the old setting in place. Lists of
 * objects go through readList() and ObjectReader, which check fields by name and put the element
 * and field in front of the message. The from… functions write the same field names the readers
 * take, so their output can be read back.
 */
#include "sim/SettingValues.h"

#include "sim/SmcEncoding.h"
#include "sim/SmcLayout.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <cmath>
#include <limits>

namespace sim {

namespace {

using Error = SettingValues::Error;

QString shown(const QJsonValue& v)
{
    // Handled first because an undefined value put into an array turns into null and would be
    // shown as such.
    if (v.isUndefined()) return QStringLiteral("nothing");
    // The document is built around an array, so the value is wrapped in one and the two brackets
    // are cut off afterwards: [true] becomes true, and text keeps its quotes.
    const QByteArray json = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

// The fields of one object inside a list ("[2]"): each known field at most once, checked,
// and no field the reader does not know.
class ObjectReader {
public:
    ObjectReader(const QJsonValue& v, QString where) : where_(std::move(where))
    {
        // For anything but an object toObject() gives an empty one; the error set here makes
        // field() skip its work and finish() return this message.
        if (!v.isObject()) error_ = QStringLiteral("%1: expected an object, got %2").arg(where_, shown(v));
        object_ = v.toObject();
    }
    template <typename F> void field(const char* name, bool required, F&& convert)
    {
        // The first error wins; later fields are neither read nor converted.
        if (error_) return;
        const QString key = QString::fromLatin1(name);
        // Taking the field out leaves only unread ones behind, which is how finish() recognises
        // unknown names. Reading the same name twice would find it missing the second time.
        const QJsonValue v = object_.take(key);
        // A missing optional field leaves its target as it was. An explicit null is not undefined,
        // so it goes to the converter like any other value.
        if (v.isUndefined()) {
            if (required) error_ = QStringLiteral("%1.%2: missing").arg(where_, key);
        } else if (Error e = convert(v)) {
            error_ = QStringLiteral("%1.%2: %3").arg(where_, key, *e);
        }
    }
    // Must be called after the last field(), since whatever is still in the object then counts as
    // unknown. One leftover is named, as in "[2].colour: unknown field".
    Error finish()
    {
        if (!error_ && !object_.isEmpty())
            error_ = QStringLiteral("%1.%2: unknown field").arg(where_, object_.begin().key());
        return error_;
    }

private:
    QString where_;
    QJsonObject object_;
    Error error_;
};

// Reads each element of an array with read(element, "[i]"), collecting the results.
template <typename T, typename F> Error readList(const QJsonValue& v, const char* what, std::vector<T>& out, F&& read)
{
    if (!v.isArray()) return SettingValues::expected(QStringLiteral("an array of %1").arg(QLatin1String(what)), v);
    // Results gather in a local list that replaces out only once every element has passed; an
    // empty array therefore gives an empty list, not an error.
    std::vector<T> items;
    const QJsonArray array = v.toArray();
    for (qsizetype i = 0; i < array.size(); ++i) {
        // A new item for each element, so an omitted optional field keeps the default of T and
        // never the value of the element before.
        T item;
        ObjectReader reader(array[i], QStringLiteral("[%1]").arg(i));
        // The callback only registers fields on the reader. Its errors stay in the reader until
        // finish() hands them over.
        read(reader, item);
        if (Error e = reader.finish()) return e;
        items.push_back(std::move(item));
    }
    out = std::move(items);
    return std::nullopt;
}

} // namespace

Error SettingValues::expected(const QString& what, const QJsonValue& got)
{
    return QStringLiteral("expected %1, got %2").arg(what, shown(got));
}

Error SettingValues::toBool(const QJsonValue& v, bool& out)
{
    if (!v.isBool()) return expected(QStringLiteral("true or false"), v);
    out = v.toBool();
    return std::nullopt;
}

Error SettingValues::toNumber(const QJsonValue& v, double min, double max, double& out)
{
    const double d = v.toDouble();
    if (!v.isDouble() || !std::isfinite(d) || d < min || d > max)
        return expected(QStringLiteral("a number from %1 to %2").arg(min).arg(max), v);
    out = d;
    return std::nullopt;
}

Error SettingValues::toInt(const QJsonValue& v, int min, int max, int& out)
{
    const double d = v.toDouble();
    // A JSON number has no separate integer type, so 3.0 is accepted as 3 and 2.5 is refused. The
    // range test also keeps the cast below defined, as a double outside the int range may not be
    // converted.
    if (!v.isDouble() || d != std::floor(d) || d < min || d > max)
        return expected(QStringLiteral("an integer from %1 to %2").arg(min).arg(max), v);
    out = static_cast<int>(d);
    return std::nullopt;
}

Error SettingValues::toText(const QJsonValue& v, QString& out)
{
    if (!v.isString()) return expected(QStringLiteral("text"), v);
    out = v.toString();
    return std::nullopt;
}

Error SettingValues::toTextList(const QJsonValue& v, QStringList& out)
{
    if (!v.isArray()) return expected(QStringLiteral("an array of text"), v);
    QStringList items;
    for (const QJsonValue& item : v.toArray()) {
        // The message shows the offending item rather than the whole array.
        if (!item.isString()) return expected(QStringLiteral("text items"), item);
        items << item.toString();
    }
    out = items;
    return std::nullopt;
}

Error SettingValues::toKeyList(const QJsonValue& v, QStringList& out, bool chargeKeysOnly)
{
    if (!v.isArray()) return expected(QStringLiteral("an array of four-character SMC keys"), v);
    QStringList keys;
    for (const QJsonValue& item : v.toArray()) {
        // Each item must be text that fourCharCode() accepts. Order and repeated keys are kept as
        // given.
        if (!item.isString() || !fourCharCode(item.toString()))
            return expected(QStringLiteral("four-character SMC keys"), item);
        // With chargeKeysOnly a well-formed key is still refused unless it is a charge key, and
        // the message then lists the names from chargeKeyDefinitions() so the user can pick one.
        if (chargeKeysOnly && !isChargeKey(item.toString())) {
            QStringList known;
            for (const auto& d : chargeKeyDefinitions())
                known << QString::fromLatin1(d.name);
            return expected(QStringLiteral("charge-control keys (%1)").arg(known.join(QStringLiteral(", "))), item);
        }
        keys << item.toString();
    }
    out = keys;
    return std::nullopt;
}

Error SettingValues::toSmcType(const QJsonValue& v, const QStringList& allowed, QString& out)
{
    QString type = v.toString();
    // Types are four characters long and short ones end in a space, so "ui8" is accepted for "ui8
    // ". The names in allowed must hold the padded form, because the comparison is exact.
    if (type.size() == 3) type += QLatin1Char(' ');
    if (!v.isString() || !allowed.contains(type)) {
        QStringList names;
        for (const QString& a : allowed)
            names << QStringLiteral("\"%1\"").arg(a.trimmed());
        // The choices are shown trimmed, in the form a user would type them.
        return expected(QStringLiteral("one of ") + names.join(QStringLiteral(", ")), v);
    }
    out = type;
    return std::nullopt;
}

const std::map<QString, SmcUnit>& SettingValues::currentUnits()
{
    // The map's keys are the exact, case-sensitive texts for each unit. It is built on first use
    // and lives until the program ends, so the returned reference stays valid.
    static const std::map<QString, SmcUnit> units{{QStringLiteral("A"), SmcUnit::base},
                                                  {QStringLiteral("mA"), SmcUnit::milli},
                                                  {QStringLiteral("1e-4A"), SmcUnit::tenThousandth}};
    return units;
}

const std::map<QString, SmcUnit>& SettingValues::voltageUnits()
{
    // The same three scales as for currents, under volt names.
    static const std::map<QString, SmcUnit> units{{QStringLiteral("V"), SmcUnit::base},
                                                  {QStringLiteral("mV"), SmcUnit::milli},
                                                  {QStringLiteral("1e-4V"), SmcUnit::tenThousandth}};
    return units;
}

const std::map<QString, GaugeKeys>& SettingValues::gaugeKeys()
{
    static const std::map<QString, GaugeKeys> names{{QStringLiteral("appleSilicon"), GaugeKeys::appleSilicon},
                                                    {QStringLiteral("intel"), GaugeKeys::intel}};
    return names;
}

Error SettingValues::toPacks(const QJsonValue& v, std::vector<PackConfig>& out)
{
    return readList(v, "pack objects", out, [](ObjectReader& r, PackConfig& pack) {
        // Both bounds are included, so a capacity of 0 is allowed. For -5 in the second pack the
        // caller sees "[1].designCapacity: expected an integer from 0 to 100000, got -5".
        r.field("designCapacity", true, [&](const QJsonValue& x) { return toInt(x, 0, 100000, pack.designCapacity); });
        r.field("batteryData", false, [&](const QJsonValue& x) { return toBool(x, pack.batteryData); });
    });
}

QJsonValue SettingValues::fromPacks(const std::vector<PackConfig>& packs)
{
    QJsonArray out;
    // Writes batteryData even when it has its default, so the result spells out the full state of
    // each pack.
    for (const auto& p : packs)
        out.append(QJsonObject{{QStringLiteral("designCapacity"), p.designCapacity},
                               {QStringLiteral("batteryData"), p.batteryData}});
    return out;
}

Error SettingValues::toDisplays(const QJsonValue& v, std::vector<DisplayState>& out)
{
    return readList(v, "display objects", out, [](ObjectReader& r, DisplayState& d) {
        r.field("id", true, [&](const QJsonValue& x) {
            // toInt() fills an int, so the id goes through a local one and is then widened. The
            // range starts at 1, which makes the cast to unsigned lossless; on a failure the item
            // gets 0, but readList() drops it.
            int id = 0;
            Error e = toInt(x, 1, std::numeric_limits<int>::max(), id);
            d.id = static_cast<std::uint32_t>(id);
            return e;
        });
        r.field("builtin", true, [&](const QJsonValue& x) { return toBool(x, d.builtin); });
        // Brightness is a fraction from 0 to 1; when left out, the display keeps the default of
        // DisplayState.
        r.field("brightness", false, [&](const QJsonValue& x) { return toNumber(x, 0, 1, d.brightness); });
    });
}

QJsonValue SettingValues::fromDisplays(const std::vector<DisplayState>& displays)
{
    QJsonArray out;
    for (const auto& d : displays)
        out.append(QJsonObject{{QStringLiteral("id"), static_cast<qint64>(d.id)},
                               {QStringLiteral("builtin"), d.builtin},
                               {QStringLiteral("brightness"), d.brightness}});
    return out;
}

Error SettingValues::toApps(const QJsonValue& v, std::vector<AppState>& out)
{
    return readList(v, "application objects", out, [](ObjectReader& r, AppState& app) {
        r.field("pid", true, [&](const QJsonValue& x) {
            // Read through a local int, as toInt() needs one to write to; a pid of 0 or below is
            // refused.
            int pid = 0;
            Error e = toInt(x, 1, std::numeric_limits<int>::max(), pid);
            app.pid = pid;
            return e;
        });
        // Both texts must be present, but toText() has no length check, so an empty one passes.
        r.field("bundleIdentifier", true, [&](const QJsonValue& x) { return toText(x, app.bundleIdentifier); });
        r.field("name", true, [&](const QJsonValue& x) { return toText(x, app.name); });
        r.field("bundlePath", false, [&](const QJsonValue& x) { return toText(x, app.bundlePath); });
        r.field("ignoresQuit", false, [&](const QJsonValue& x) { return toBool(x, app.ignoresQuit); });
    });
}

QJsonValue SettingValues::fromApps(const std::vector<AppState>& apps)
{
    QJsonArray out;
    for (const auto& app : apps)
        out.append(QJsonObject{{QStringLiteral("pid"), static_cast<qint64>(app.pid)},
                               {QStringLiteral("bundleIdentifier"), app.bundleIdentifier},
                               {QStringLiteral("name"), app.name},
                               {QStringLiteral("bundlePath"), app.bundlePath},
                               {QStringLiteral("ignoresQuit"), app.ignoresQuit}});
    return out;
}

namespace {

// Converts recursively and gives up as a whole: one element that cannot be converted makes the
// enclosing array or object fail too.
std::optional<platform::Value> plainValue(const QJsonValue& v)
{
    using platform::Value;
    switch (v.type()) {
    case QJsonValue::Null:
        return Value();
    case QJsonValue::Bool:
        return Value(v.toBool());
    case QJsonValue::Double: {
        const double d = v.toDouble();
        // Whole numbers become integers, so 5 and 5.0 both give the integer 5 while 2.5 stays a
        // double. The limit lies just under 2^63, about 9.223e18, which keeps the cast in range;
        // 1e19 stays a double although it is whole.
        if (d == std::floor(d) && std::fabs(d) < 9.2e18) return Value(static_cast<long long>(d));
        return Value(d);
    }
    case QJsonValue::String:
        return Value(v.toString());
    case QJsonValue::Array: {
        Value::Array items;
        for (const QJsonValue& item : v.toArray()) {
            auto converted = plainValue(item);
            if (!converted) return std::nullopt;
            items.push_back(std::move(*converted));
        }
        return Value(std::move(items));
    }
    case QJsonValue::Object: {
        Value::Dictionary entries;
        const QJsonObject object = v.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            auto converted = plainValue(it.value());
            if (!converted) return std::nullopt;
            entries.emplace(it.key(), std::move(*converted));
        }
        return Value(std::move(entries));
    }
    // Undefined is no JSON value and has no counterpart, so it falls through to the nullopt below.
    case QJsonValue::Undefined:
        break;
    }
    return std::nullopt;
}

} // namespace

Error SettingValues::toValueDictionary(const QJsonValue& v, platform::Value::Dictionary& out)
{
    // The type is tested first, because plainValue() would also convert plain numbers, text and
    // arrays, which are no dictionary.
    const auto converted = v.isObject() ? plainValue(v) : std::nullopt;
    if (!converted || !converted->asDictionary()) return expected(QStringLiteral("an object of values"), v);
    out = *converted->asDictionary();
    return std::nullopt;
}

Error SettingValues::toExtraKeys(const QJsonValue& v, std::vector<SmcConfig::ExtraKey>& out)
{
    if (!v.isObject()) return expected(QStringLiteral("an object of SMC keys"), v);
    std::vector<SmcConfig::ExtraKey> keys;
    const QJsonObject object = v.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // The key's name is the object's field name, so it is checked here and not by the reader.
        if (!fourCharCode(it.key())) return QStringLiteral("\"%1\" is not a four-character SMC key").arg(it.key());
        // Starts as not writable, which holds unless the optional field says otherwise.
        SmcConfig::ExtraKey key{it.key(), {}, {}, false};
        // The key's name serves as the position in messages, as in "TEST.hex: missing".
        ObjectReader r(it.value(), it.key());
        r.field("type", true, [&](const QJsonValue& x) -> Error {
            QString type = x.toString();
            // The same padding as in toSmcType(), but any four-character type is accepted here
            // rather than one from a list.
            if (type.size() == 3) type += QLatin1Char(' ');
            if (!x.isString() || !fourCharCode(type)) return expected(QStringLiteral("a four-character type"), x);
            key.type = type;
            return std::nullopt;
        });
        r.field("hex", true, [&](const QJsonValue& x) -> Error {
            const QByteArray bytes = QByteArray::fromHex(x.toString().toLatin1());
            // fromHex() skips characters that are not hex digits and pads an odd count, so the
            // bytes are encoded again and compared with the input. "abc" decodes to 0a bc, comes
            // back as "0abc" and is refused. Lowering the input first lets capital digits through,
            // since toHex() writes small ones.
            if (!x.isString() || bytes.isEmpty() || bytes.size() > 32 ||
                bytes.toHex() != x.toString().toLower().toLatin1())
                return expected(QStringLiteral("1 to 32 bytes as hex text"), x);
            key.bytes = bytes;
            return std::nullopt;
        });
        r.field("writable", false, [&](const QJsonValue& x) { return toBool(x, key.writable); });
        // Returning here leaves out untouched, even if earlier keys were fine.
        if (Error e = r.finish()) return e;
        keys.push_back(key);
    }
    out = std::move(keys);
    return std::nullopt;
}

QJsonValue SettingValues::fromExtraKeys(const std::vector<SmcConfig::ExtraKey>& keys)
{
    QJsonObject out;
    for (const auto& k : keys)
        out.insert(k.name, QJsonObject{{QStringLiteral("type"), k.type.trimmed()},
                                       {QStringLiteral("hex"), QString::fromLatin1(k.bytes.toHex())},
                                       {QStringLiteral("writable"), k.writable}});
    return out;
}

} // namespace sim
