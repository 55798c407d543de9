#include "platform/XpcMessage.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QtEndian>

#include <cmath>
#include <limits>

namespace platform {

namespace {

constexpr qsizetype kLengthBytes = 4;

const QString kId = QStringLiteral("id");
const QString kKind = QStringLiteral("kind");
const QString kMethod = QStringLiteral("method");
const QString kValues = QStringLiteral("values");
const QString kCall = QStringLiteral("call");
const QString kReply = QStringLiteral("reply");

// A JSON number that is a whole number in [low, high]; JSON has no integer type of its own.
std::optional<double> wholeNumber(const QJsonValue& v, double low, double high)
{
    if (!v.isDouble()) return std::nullopt;
    const double d = v.toDouble();
    if (!std::isfinite(d) || d != std::floor(d) || d < low || d > high) return std::nullopt;
    return d;
}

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
    QJsonArray values;
    for (const Value& v : message.values)
        values.append(v.toTaggedJson());
    const QJsonObject object{
        {kId, static_cast<double>(message.id)},
        {kKind, message.kind == XpcMessage::Kind::call ? kCall : kReply},
        {kMethod, message.method},
        {kValues, values},
    };
    const QByteArray body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    if (body.size() > kXpcMaxBodyBytes) return {};
    QByteArray frame(kLengthBytes, Qt::Uninitialized);
    qToBigEndian(static_cast<quint32>(body.size()), frame.data());
    frame.append(body);
    return frame;
}

Result<XpcMessage, XpcDecodeError> decodeXpcBody(QByteArrayView body)
{
    using R = Result<XpcMessage, XpcDecodeError>;
    const auto malformed = R::failure(XpcDecodeError::malformed);
    if (body.size() > kXpcMaxBodyBytes) return R::failure(XpcDecodeError::oversize);

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body.toByteArray(), &error);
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
