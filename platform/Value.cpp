#include "platform/Value.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QStringList>

#include <cmath>
#include <limits>

namespace platform {

namespace {

const Value& nullValue()
{
    static const Value null;
    return null;
}

constexpr const char* kTagBool = "bool";
constexpr const char* kTagInt = "int";
constexpr const char* kTagUInt = "uint";
constexpr const char* kTagDouble = "double";
constexpr const char* kTagString = "string";
constexpr const char* kTagData = "data";
constexpr const char* kTagDate = "date";
constexpr const char* kTagArray = "array";
constexpr const char* kTagDict = "dict";

QString isoDate(const QDateTime& t)
{
    return t.toUTC().toString(Qt::ISODateWithMs);
}

} // namespace

const char* typeName(Value::Type type)
{
    switch (type) {
    case Value::Type::null:
        return "null";
    case Value::Type::boolean:
        return "bool";
    case Value::Type::integer:
        return "int";
    case Value::Type::unsignedInteger:
        return "uint";
    case Value::Type::real:
        return "double";
    case Value::Type::string:
        return "string";
    case Value::Type::data:
        return "data";
    case Value::Type::date:
        return "date";
    case Value::Type::array:
        return "array";
    case Value::Type::dictionary:
        return "dictionary";
    }
    return "unknown";
}

std::optional<bool> Value::asBool() const
{
    if (auto p = std::get_if<bool>(&v_)) return *p;
    return std::nullopt;
}

std::optional<std::int64_t> Value::asInt64() const
{
    if (auto p = std::get_if<std::int64_t>(&v_)) return *p;
    if (auto p = std::get_if<std::uint64_t>(&v_)) {
        if (*p <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return static_cast<std::int64_t>(*p);
    }
    return std::nullopt;
}

std::optional<std::uint64_t> Value::asUInt64() const
{
    if (auto p = std::get_if<std::uint64_t>(&v_)) return *p;
    if (auto p = std::get_if<std::int64_t>(&v_)) {
        if (*p >= 0) return static_cast<std::uint64_t>(*p);
    }
    return std::nullopt;
}

std::optional<double> Value::asDouble() const
{
    if (auto p = std::get_if<double>(&v_)) return *p;
    return std::nullopt;
}

std::optional<double> Value::asNumber() const
{
    if (auto p = std::get_if<double>(&v_)) return *p;
    if (auto p = std::get_if<std::int64_t>(&v_)) return static_cast<double>(*p);
    if (auto p = std::get_if<std::uint64_t>(&v_)) return static_cast<double>(*p);
    return std::nullopt;
}

std::optional<QString> Value::asString() const
{
    if (auto p = std::get_if<QString>(&v_)) return *p;
    return std::nullopt;
}

std::optional<QByteArray> Value::asData() const
{
    if (auto p = std::get_if<QByteArray>(&v_)) return *p;
    return std::nullopt;
}

std::optional<QDateTime> Value::asDate() const
{
    if (auto p = std::get_if<QDateTime>(&v_)) return *p;
    return std::nullopt;
}

const Value::Array* Value::asArray() const
{
    if (auto p = std::get_if<std::shared_ptr<const Array>>(&v_)) return p->get();
    return nullptr;
}

const Value::Dictionary* Value::asDictionary() const
{
    if (auto p = std::get_if<std::shared_ptr<const Dictionary>>(&v_)) return p->get();
    return nullptr;
}

const Value& Value::operator[](const QString& key) const
{
    if (auto dict = asDictionary()) {
        auto it = dict->find(key);
        if (it != dict->end()) return it->second;
    }
    return nullValue();
}

bool Value::contains(const QString& key) const
{
    auto dict = asDictionary();
    return dict && dict->count(key) > 0;
}

bool operator==(const Value& a, const Value& b)
{
    if (a.type() != b.type()) return false;
    switch (a.type()) {
    case Value::Type::array:
        return *a.asArray() == *b.asArray();
    case Value::Type::dictionary:
        return *a.asDictionary() == *b.asDictionary();
    case Value::Type::date:
        return a.asDate()->toMSecsSinceEpoch() == b.asDate()->toMSecsSinceEpoch();
    default:
        return a.v_ == b.v_;
    }
}

QJsonValue Value::toTaggedJson() const
{
    auto tagged = [](const char* tag, QJsonValue v) { return QJsonObject{{QString::fromLatin1(tag), v}}; };
    switch (type()) {
    case Type::null:
        return QJsonValue(QJsonValue::Null);
    case Type::boolean:
        return tagged(kTagBool, *asBool());
    // 64-bit integers would lose precision as JSON numbers, so they travel as decimal text.
    case Type::integer:
        return tagged(kTagInt, QString::number(std::get<std::int64_t>(v_)));
    case Type::unsignedInteger:
        return tagged(kTagUInt, QString::number(std::get<std::uint64_t>(v_)));
    case Type::real: {
        const double d = *asDouble();
        if (std::isfinite(d)) return tagged(kTagDouble, d);
        return tagged(kTagDouble,
                      std::isnan(d) ? QStringLiteral("nan") : (d > 0 ? QStringLiteral("inf") : QStringLiteral("-inf")));
    }
    case Type::string:
        return tagged(kTagString, *asString());
    case Type::data:
        return tagged(kTagData, QString::fromLatin1(asData()->toBase64()));
    case Type::date:
        return tagged(kTagDate, isoDate(*asDate()));
    case Type::array: {
        QJsonArray out;
        for (const auto& item : *asArray())
            out.append(item.toTaggedJson());
        return tagged(kTagArray, out);
    }
    case Type::dictionary: {
        QJsonObject out;
        for (const auto& [k, item] : *asDictionary())
            out.insert(k, item.toTaggedJson());
        return tagged(kTagDict, out);
    }
    }
    return QJsonValue(QJsonValue::Null);
}

std::optional<Value> Value::fromTaggedJson(const QJsonValue& json)
{
    if (json.isNull()) return Value();
    if (!json.isObject()) return std::nullopt;
    const QJsonObject obj = json.toObject();
    if (obj.size() != 1) return std::nullopt;
    const QString tag = obj.begin().key();
    const QJsonValue v = obj.begin().value();

    if (tag == QLatin1String(kTagBool)) {
        if (!v.isBool()) return std::nullopt;
        return Value(v.toBool());
    }
    if (tag == QLatin1String(kTagInt) || tag == QLatin1String(kTagUInt)) {
        if (!v.isString()) return std::nullopt;
        bool ok = false;
        if (tag == QLatin1String(kTagInt)) {
            const qlonglong n = v.toString().toLongLong(&ok);
            if (ok) return Value(static_cast<long long>(n));
        } else {
            const qulonglong n = v.toString().toULongLong(&ok);
            if (ok) return Value(static_cast<unsigned long long>(n));
        }
        return std::nullopt;
    }
    if (tag == QLatin1String(kTagDouble)) {
        if (v.isDouble()) return Value(v.toDouble());
        const QString s = v.toString();
        if (s == QLatin1String("nan")) return Value(std::numeric_limits<double>::quiet_NaN());
        if (s == QLatin1String("inf")) return Value(std::numeric_limits<double>::infinity());
        if (s == QLatin1String("-inf")) return Value(-std::numeric_limits<double>::infinity());
        return std::nullopt;
    }
    if (tag == QLatin1String(kTagString)) {
        if (!v.isString()) return std::nullopt;
        return Value(v.toString());
    }
    if (tag == QLatin1String(kTagData)) {
        if (!v.isString()) return std::nullopt;
        auto decoded = QByteArray::fromBase64Encoding(v.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) return std::nullopt;
        return Value(*decoded);
    }
    if (tag == QLatin1String(kTagDate)) {
        const QDateTime t = QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
        if (!t.isValid()) return std::nullopt;
        return Value(t);
    }
    if (tag == QLatin1String(kTagArray)) {
        if (!v.isArray()) return std::nullopt;
        Array out;
        for (const auto& item : v.toArray()) {
            auto decoded = fromTaggedJson(item);
            if (!decoded) return std::nullopt;
            out.push_back(std::move(*decoded));
        }
        return Value(std::move(out));
    }
    if (tag == QLatin1String(kTagDict)) {
        if (!v.isObject()) return std::nullopt;
        Dictionary out;
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it) {
            auto decoded = fromTaggedJson(it.value());
            if (!decoded) return std::nullopt;
            out.emplace(it.key(), std::move(*decoded));
        }
        return Value(std::move(out));
    }
    return std::nullopt;
}

QString Value::debugString() const
{
    switch (type()) {
    case Type::null:
        return QStringLiteral("null");
    case Type::boolean:
        return *asBool() ? QStringLiteral("true") : QStringLiteral("false");
    case Type::integer:
        return QString::number(std::get<std::int64_t>(v_));
    case Type::unsignedInteger:
        return QString::number(std::get<std::uint64_t>(v_));
    case Type::real:
        return QString::number(*asDouble(), 'g', 17);
    case Type::string:
        return *asString();
    case Type::data:
        return QStringLiteral("<") + QString::fromLatin1(asData()->toHex()) + QStringLiteral(">");
    case Type::date:
        return isoDate(*asDate());
    case Type::array: {
        QStringList parts;
        for (const auto& item : *asArray())
            parts << item.debugString();
        return QStringLiteral("(") + parts.join(QStringLiteral(", ")) + QStringLiteral(")");
    }
    case Type::dictionary: {
        QStringList parts;
        for (const auto& [k, item] : *asDictionary())
            parts << k + QStringLiteral(" = ") + item.debugString();
        return QStringLiteral("{") + parts.join(QStringLiteral("; ")) + QStringLiteral("}");
    }
    }
    return {};
}

} // namespace platform
