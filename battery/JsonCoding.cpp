/*
 * Builds compact JSON text by hand and reads single keys back out of a parsed object with strict
 * type checks. On the writing side each add call appends a key and its encoded value to one
 * growing body, which toJson wraps in braces, and jsonArray joins pieces that are already encoded.
 * On the reading side each reader looks up one key and returns either the value or a DecodingError
 * that names the key. Adding the same key twice writes it twice.
 */
#include "battery/JsonCoding.h"

namespace battery {

namespace {

// Works on UTF-8 bytes, not characters: the bytes of a multi-byte character are all 0x80 or above,
// so none can match a case below and they are copied as they are.
void appendJsonString(QByteArray& out, const QString& text)
{
    out += '"';
    const QByteArray utf8 = text.toUtf8();
    for (const char c : utf8) {
        // char may be signed, and then a byte such as 0xC3 is negative and would pass the
        // control-character test below.
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (byte < 0x20) {
                out += "\\u00";
                out += QByteArray::number(byte, 16).rightJustified(2, '0');
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

DecodingError missing(const char* key)
{
    return {QString::fromUtf8(key), QStringLiteral("required key is missing")};
}

DecodingError wrongType(const char* key, const char* expected)
{
    return {QString::fromUtf8(key), QStringLiteral("expected ") + QString::fromUtf8(expected)};
}

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Only the plain 8-4-4-4-12 form; QUuid alone would also take braces.
bool isUuidText(const QString& text)
{
    if (text.size() != 36) return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Groups of 8, 4, 4, 4 and 12 digits put the hyphens at 8, 8+1+4 = 13, 18 and 23.
        const bool hyphenSlot = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphenSlot ? text[i] != u'-' : !isHexDigit(text[i])) return false;
    }
    return true;
}

} // namespace

OrderedJsonObject& OrderedJsonObject::add(const char* key, const QString& value)
{
    appendKey(key);
    appendJsonString(body_, value);
    return *this;
}

// A bare string literal given as the value converts to bool and lands here, so text must be passed
// as a QString.
OrderedJsonObject& OrderedJsonObject::add(const char* key, bool value)
{
    appendKey(key);
    body_ += value ? "true" : "false";
    return *this;
}

OrderedJsonObject& OrderedJsonObject::add(const char* key, std::int64_t value)
{
    appendKey(key);
    body_ += QByteArray::number(static_cast<qlonglong>(value));
    return *this;
}

void OrderedJsonObject::appendKey(const char* key)
{
    // An empty body means this is the first key; the comma goes before each later one, so none
    // trails at the end.
    if (!body_.isEmpty()) body_ += ',';
    appendJsonString(body_, QString::fromUtf8(key));
    body_ += ':';
}

// Elements are inserted unescaped, so each must be valid JSON already; an empty vector gives "[]".
QByteArray jsonArray(const std::vector<QByteArray>& elements)
{
    QByteArray out = "[";
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (i > 0) out += ',';
        out += elements[i];
    }
    out += ']';
    return out;
}

QString canonicalUuidText(const QUuid& id)
{
    // QUuid writes lower-case digits. isUuidText accepts both cases, so this text reads back
    // through requiredUuid.
    return id.toString(QUuid::WithoutBraces).toUpper();
}

JsonFields::Read<QString> JsonFields::requiredString(const QJsonObject& object, const char* key)
{
    const QJsonValue v = object.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) return Read<QString>::failure(missing(key));
    if (!v.isString()) return Read<QString>::failure(wrongType(key, "a string"));
    return Read<QString>::success(v.toString());
}

JsonFields::Read<bool> JsonFields::requiredBool(const QJsonObject& object, const char* key)
{
    const QJsonValue v = object.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) return Read<bool>::failure(missing(key));
    if (!v.isBool()) return Read<bool>::failure(wrongType(key, "true or false"));
    return Read<bool>::success(v.toBool());
}

JsonFields::Read<std::int64_t> JsonFields::requiredInteger(const QJsonObject& object, const char* key)
{
    const QJsonValue v = object.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) return Read<std::int64_t>::failure(missing(key));
    // toInteger gives the fallback for a fraction or a number out of range; try two
    // fallbacks so that no genuine integer is mistaken for one.
    const qint64 a = v.toInteger(0);
    // 7 reads as 7 both times, while 2.5 reads as 0 and then 1 and is refused. A genuine 0 reads
    // as 0 twice and passes.
    const qint64 b = v.toInteger(1);
    if (!v.isDouble() || a != b) return Read<std::int64_t>::failure(wrongType(key, "an integer"));
    return Read<std::int64_t>::success(a);
}

JsonFields::Read<QUuid> JsonFields::requiredUuid(const QJsonObject& object, const char* key)
{
    auto text = requiredString(object, key);
    if (!text) return Read<QUuid>::failure(text.error());
    // The shape is checked first because QUuid::fromString reports bad text only by returning a
    // null UUID.
    if (!isUuidText(text.value())) return Read<QUuid>::failure(wrongType(key, "a UUID"));
    return Read<QUuid>::success(QUuid::fromString(text.value()));
}

JsonFields::Read<std::optional<bool>> JsonFields::optionalBool(const QJsonObject& object, const char* key)
{
    const QJsonValue v = object.value(QLatin1String(key));
    // Absence is a success holding nullopt; a present value of the wrong type still fails below.
    if (v.isUndefined() || v.isNull()) return Read<std::optional<bool>>::success(std::nullopt);
    if (!v.isBool()) return Read<std::optional<bool>>::failure(wrongType(key, "true or false"));
    return Read<std::optional<bool>>::success(v.toBool());
}

JsonFields::Read<std::optional<QString>> JsonFields::optionalString(const QJsonObject& object, const char* key)
{
    const QJsonValue v = object.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) return Read<std::optional<QString>>::success(std::nullopt);
    if (!v.isString()) return Read<std::optional<QString>>::failure(wrongType(key, "a string"));
    return Read<std::optional<QString>>::success(v.toString());
}

} // namespace battery
