#include "platform/XpcMessage.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QtEndian>

#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>
#include <type_traits>

namespace platform {

namespace {

constexpr qsizetype kLengthBytes = 4;

const QString kId = QStringLiteral("id");
const QString kKind = QStringLiteral("kind");
const QString kMethod = QStringLiteral("method");
const QString kValues = QStringLiteral("values");
const QString kCall = QStringLiteral("call");
const QString kReply = QStringLiteral("reply");

// Value's tagged JSON, as Value::toTaggedJson spells it, written straight into the frame for the kinds that calls
// and replies carry (null, Booleans, integers and strings); building a QJsonDocument for each message was most of
// the cost of a round trip. The other kinds go through toTaggedJson.
void appendJsonString(QByteArray& out, QStringView text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    const auto escaped = [&out](char16_t unit) {
        const char digits[6] = {
            '\\', 'u', kHex[(unit >> 12) & 0xf], kHex[(unit >> 8) & 0xf], kHex[(unit >> 4) & 0xf], kHex[unit & 0xf]};
        out.append(digits, 6);
    };
    out.append('"');
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            switch (c) {
            case u'"':
                out.append("\\\"", 2);
                break;
            case u'\\':
                out.append("\\\\", 2);
                break;
            case u'\b':
                out.append("\\b", 2);
                break;
            case u'\f':
                out.append("\\f", 2);
                break;
            case u'\n':
                out.append("\\n", 2);
                break;
            case u'\r':
                out.append("\\r", 2);
                break;
            case u'\t':
                out.append("\\t", 2);
                break;
            default:
                if (c < 0x20)
                    escaped(c);
                else
                    out.append(static_cast<char>(c));
            }
        } else if (c < 0x800) {
            out.append(static_cast<char>(0xc0 | (c >> 6)));
            out.append(static_cast<char>(0x80 | (c & 0x3f)));
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
            const char32_t code = QChar::surrogateToUcs4(c, text[++i].unicode());
            out.append(static_cast<char>(0xf0 | (code >> 18)));
            out.append(static_cast<char>(0x80 | ((code >> 12) & 0x3f)));
            out.append(static_cast<char>(0x80 | ((code >> 6) & 0x3f)));
            out.append(static_cast<char>(0x80 | (code & 0x3f)));
        } else if (QChar::isSurrogate(c)) {
            // A lone surrogate has no UTF-8 form; escaped, it reads back as the same unit.
            escaped(c);
        } else {
            out.append(static_cast<char>(0xe0 | (c >> 12)));
            out.append(static_cast<char>(0x80 | ((c >> 6) & 0x3f)));
            out.append(static_cast<char>(0x80 | (c & 0x3f)));
        }
    }
    out.append('"');
}

void appendTaggedValue(QByteArray& out, const Value& value)
{
    switch (value.type()) {
    case Value::Type::null:
        out.append("null");
        return;
    case Value::Type::boolean:
        out.append(*value.asBool() ? QByteArrayView("{\"bool\":true}") : QByteArrayView("{\"bool\":false}"));
        return;
    // 64-bit integers travel as decimal text, as in toTaggedJson.
    case Value::Type::integer:
        out.append("{\"int\":\"").append(QByteArray::number(static_cast<qlonglong>(*value.asInt64()))).append("\"}");
        return;
    case Value::Type::unsignedInteger:
        out.append("{\"uint\":\"").append(QByteArray::number(static_cast<qulonglong>(*value.asUInt64()))).append("\"}");
        return;
    case Value::Type::string:
        out.append("{\"string\":");
        appendJsonString(out, *value.asString());
        out.append('}');
        return;
    default:
        // Every other kind tags as a one-key object.
        out.append(QJsonDocument(value.toTaggedJson().toObject()).toJson(QJsonDocument::Compact));
        return;
    }
}

// A JSON number that is a whole number in [low, high]; JSON has no integer type of its own.
std::optional<double> wholeNumber(const QJsonValue& v, double low, double high)
{
    if (!v.isDouble()) return std::nullopt;
    const double d = v.toDouble();
    if (!std::isfinite(d) || d != std::floor(d) || d < low || d > high) return std::nullopt;
    return d;
}

// Reads a body exactly as encodeXpcMessage writes it (no white space, the four fields in their order, values of the
// kinds appendTaggedValue writes itself, numbers and escapes in their plainest form) without building a JSON
// document, which cost more than all the rest of a round trip. Anything else, valid or not, gives nullopt and is
// left to the general reader; what this accepts, the general reader reads the same way.
class CanonicalBodyReader {
public:
    explicit CanonicalBodyReader(QByteArrayView body) : p_(body.data()), end_(body.data() + body.size()) {}

    std::optional<XpcMessage> read()
    {
        XpcMessage message;
        std::int64_t id = 0;
        std::int64_t method = 0;
        if (!literal("{\"id\":") || !number(id) || id < 0 || id > static_cast<std::int64_t>(kXpcMaxId))
            return std::nullopt;
        message.id = static_cast<std::uint64_t>(id);
        if (literal(",\"kind\":\"call\""))
            message.kind = XpcMessage::Kind::call;
        else if (literal(",\"kind\":\"reply\""))
            message.kind = XpcMessage::Kind::reply;
        else
            return std::nullopt;
        if (!literal(",\"method\":") || !number(method) || method < std::numeric_limits<std::int32_t>::min() ||
            method > std::numeric_limits<std::int32_t>::max() || !literal(",\"values\":["))
            return std::nullopt;
        message.method = static_cast<std::int32_t>(method);
        if (!literal("]")) {
            do {
                auto value = taggedValue();
                if (!value) return std::nullopt;
                message.values.push_back(std::move(*value));
            } while (literal(","));
            if (!literal("]")) return std::nullopt;
        }
        if (!literal("}") || p_ != end_) return std::nullopt;
        return message;
    }

private:
    bool literal(std::string_view text)
    {
        if (static_cast<std::size_t>(end_ - p_) < text.size() || std::memcmp(p_, text.data(), text.size()) != 0)
            return false;
        p_ += text.size();
        return true;
    }

    // "0" or an optional minus and 1 to 16 digits without a leading zero: a JSON number the general reader
    // takes as the same whole number (2^53 has 16 digits). Leaves a fraction or exponent unread, so the literal
    // expected next fails.
    bool number(std::int64_t& out)
    {
        const bool negative = p_ < end_ && *p_ == '-';
        const char* digits = p_ + (negative ? 1 : 0);
        const char* q = digits;
        std::int64_t n = 0;
        while (q < end_ && *q >= '0' && *q <= '9' && q - digits < 17)
            n = n * 10 + (*q++ - '0');
        const auto count = q - digits;
        if (count == 0 || count > 16 || (count > 1 && *digits == '0') || (negative && n == 0)) return false;
        p_ = q;
        out = negative ? -n : n;
        return true;
    }

    // The decimal text of an integer value: "0", or an optional minus (signed only) and digits without a leading
    // zero, within the type's range.
    template <typename T> std::optional<T> integerText()
    {
        const char* q = p_;
        const bool negative = std::is_signed_v<T> && q < end_ && *q == '-';
        if (negative) ++q;
        const char* digits = q;
        T n = 0;
        while (q < end_ && *q >= '0' && *q <= '9') {
            const T digit = static_cast<T>(*q++ - '0');
            if (__builtin_mul_overflow(n, T(10), &n) ||
                (negative ? __builtin_sub_overflow(n, digit, &n) : __builtin_add_overflow(n, digit, &n)))
                return std::nullopt;
        }
        const auto count = q - digits;
        if (count == 0 || (count > 1 && *digits == '0') || (negative && n == 0)) return std::nullopt;
        p_ = q;
        return n;
    }

    static int hexDigit(char c)
    {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // A JSON string: its escapes but \u of a surrogate (left to the general reader, which pairs them), and
    // well-formed UTF-8 (anything else is the general reader's to refuse).
    std::optional<QString> string()
    {
        if (!literal("\"")) return std::nullopt;
        QString out;
        while (p_ < end_) {
            const auto c = static_cast<unsigned char>(*p_++);
            if (c == '"') return out;
            if (c < 0x20) return std::nullopt;
            if (c == '\\') {
                if (p_ == end_) return std::nullopt;
                switch (*p_++) {
                case '"':
                    out.append(u'"');
                    break;
                case '\\':
                    out.append(u'\\');
                    break;
                case '/':
                    out.append(u'/');
                    break;
                case 'b':
                    out.append(u'\b');
                    break;
                case 'f':
                    out.append(u'\f');
                    break;
                case 'n':
                    out.append(u'\n');
                    break;
                case 'r':
                    out.append(u'\r');
                    break;
                case 't':
                    out.append(u'\t');
                    break;
                case 'u': {
                    if (end_ - p_ < 4) return std::nullopt;
                    int unit = 0;
                    for (int i = 0; i < 4; ++i) {
                        const int d = hexDigit(*p_++);
                        if (d < 0) return std::nullopt;
                        unit = unit * 16 + d;
                    }
                    if (QChar::isSurrogate(static_cast<char32_t>(unit))) return std::nullopt;
                    out.append(QChar(static_cast<char16_t>(unit)));
                    break;
                }
                default:
                    return std::nullopt;
                }
                continue;
            }
            if (c < 0x80) {
                out.append(QChar(static_cast<char16_t>(c)));
                continue;
            }
            // UTF-8 of two to four bytes, with no overlong form, surrogate or code point above U+10FFFF.
            int more = 0;
            char32_t code = 0;
            char32_t least = 0;
            if (c >= 0xc2 && c <= 0xdf) {
                more = 1;
                code = c & 0x1f;
                least = 0x80;
            } else if (c >= 0xe0 && c <= 0xef) {
                more = 2;
                code = c & 0x0f;
                least = 0x800;
            } else if (c >= 0xf0 && c <= 0xf4) {
                more = 3;
                code = c & 0x07;
                least = 0x10000;
            } else {
                return std::nullopt;
            }
            if (end_ - p_ < more) return std::nullopt;
            for (int i = 0; i < more; ++i) {
                const auto next = static_cast<unsigned char>(*p_++);
                if ((next & 0xc0) != 0x80) return std::nullopt;
                code = (code << 6) | (next & 0x3f);
            }
            if (code < least || code > 0x10ffff || QChar::isSurrogate(code)) return std::nullopt;
            if (QChar::requiresSurrogates(code)) {
                out.append(QChar(QChar::highSurrogate(code)));
                out.append(QChar(QChar::lowSurrogate(code)));
            } else {
                out.append(QChar(static_cast<char16_t>(code)));
            }
        }
        return std::nullopt;
    }

    std::optional<Value> taggedValue()
    {
        if (literal("null")) return Value();
        if (literal("{\"bool\":true}")) return Value(true);
        if (literal("{\"bool\":false}")) return Value(false);
        if (literal("{\"int\":\"")) {
            const auto n = integerText<std::int64_t>();
            if (!n || !literal("\"}")) return std::nullopt;
            return Value(static_cast<long long>(*n));
        }
        if (literal("{\"uint\":\"")) {
            const auto n = integerText<std::uint64_t>();
            if (!n || !literal("\"}")) return std::nullopt;
            return Value(static_cast<unsigned long long>(*n));
        }
        if (literal("{\"string\":")) {
            auto text = string();
            if (!text || !literal("}")) return std::nullopt;
            return Value(std::move(*text));
        }
        return std::nullopt;
    }

    const char* p_;
    const char* end_;
};

} // namespace

const char* xpcDecodeErrorName(XpcDecodeError error)
{
    switch (error) {
    case XpcDecodeError::oversize:
        return "oversize";
    case XpcDecodeError::malformed:
        return "malformed";
    }
    return "malformed";
}

QByteArray encodeXpcMessage(const XpcMessage& message)
{
    if (message.id > kXpcMaxId) return {};
    // The body is written after room for its length, which is filled in once known.
    QByteArray frame(kLengthBytes, Qt::Uninitialized);
    frame.reserve(128);
    frame.append("{\"id\":").append(QByteArray::number(static_cast<qulonglong>(message.id)));
    frame.append(message.kind == XpcMessage::Kind::call ? QByteArrayView(",\"kind\":\"call\"")
                                                        : QByteArrayView(",\"kind\":\"reply\""));
    frame.append(",\"method\":").append(QByteArray::number(message.method)).append(",\"values\":[");
    for (std::size_t i = 0; i < message.values.size(); ++i) {
        if (i > 0) frame.append(',');
        appendTaggedValue(frame, message.values[i]);
        if (frame.size() - kLengthBytes > kXpcMaxBodyBytes) return {};
    }
    frame.append("]}");
    const qsizetype body = frame.size() - kLengthBytes;
    if (body > kXpcMaxBodyBytes) return {};
    qToBigEndian(static_cast<quint32>(body), frame.data());
    return frame;
}

Result<XpcMessage, XpcDecodeError> decodeXpcBody(QByteArrayView body)
{
    using R = Result<XpcMessage, XpcDecodeError>;
    const auto malformed = R::failure(XpcDecodeError::malformed);
    if (body.size() > kXpcMaxBodyBytes) return R::failure(XpcDecodeError::oversize);
    if (auto canonical = CanonicalBodyReader(body).read()) return R::success(std::move(*canonical));

    QJsonParseError error;
    // Parsed in place: the document keeps nothing of the bytes.
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromRawData(body.data(), body.size()), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return malformed;
    const QJsonObject object = document.object();
    // Exactly the four fields: anything else is a peer we do not understand.
    if (object.size() != 4) return malformed;

    XpcMessage message;
    const auto id = wholeNumber(object.value(kId), 0, static_cast<double>(kXpcMaxId));
    const auto method = wholeNumber(object.value(kMethod), std::numeric_limits<std::int32_t>::min(),
                                    std::numeric_limits<std::int32_t>::max());
    if (!id || !method) return malformed;
    message.id = static_cast<std::uint64_t>(*id);
    message.method = static_cast<std::int32_t>(*method);

    const QJsonValue kind = object.value(kKind);
    if (kind == QJsonValue(kCall))
        message.kind = XpcMessage::Kind::call;
    else if (kind == QJsonValue(kReply))
        message.kind = XpcMessage::Kind::reply;
    else
        return malformed;

    const QJsonValue values = object.value(kValues);
    if (!values.isArray()) return malformed;
    const QJsonArray array = values.toArray();
    message.values.reserve(static_cast<std::size_t>(array.size()));
    for (const QJsonValue& item : array) {
        auto value = Value::fromTaggedJson(item);
        if (!value) return malformed;
        message.values.push_back(std::move(*value));
    }
    return R::success(std::move(message));
}

void XpcFrameDecoder::append(QByteArrayView bytes)
{
    if (error_ || bytes.isEmpty()) return;
    // Drop what earlier frames consumed before the buffer grows again.
    if (offset_ > 0) {
        buffer_.remove(0, offset_);
        offset_ = 0;
    }
    buffer_.append(bytes.data(), bytes.size());
}

Result<std::optional<XpcMessage>, XpcDecodeError> XpcFrameDecoder::next()
{
    using R = Result<std::optional<XpcMessage>, XpcDecodeError>;
    if (error_) return R::failure(*error_);
    const qsizetype available = buffer_.size() - offset_;
    if (available < kLengthBytes) return R::success(std::nullopt);
    const quint32 length = qFromBigEndian<quint32>(buffer_.constData() + offset_);
    if (length > static_cast<quint32>(kXpcMaxBodyBytes)) {
        error_ = XpcDecodeError::oversize;
        buffer_.clear();
        offset_ = 0;
        return R::failure(*error_);
    }
    const qsizetype frameBytes = kLengthBytes + static_cast<qsizetype>(length);
    if (available < frameBytes) return R::success(std::nullopt);

    auto decoded = decodeXpcBody(QByteArrayView(buffer_).sliced(offset_ + kLengthBytes, length));
    offset_ += frameBytes;
    if (offset_ == buffer_.size()) {
        buffer_.clear();
        offset_ = 0;
    }
    if (!decoded) {
        error_ = decoded.error();
        buffer_.clear();
        offset_ = 0;
        return R::failure(*error_);
    }
    return R::success(std::move(decoded).value());
}

} // namespace platform
