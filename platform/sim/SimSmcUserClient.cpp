/*
 * Carries SMC user-client calls over the simulator channel: open() obtains a connection number,
 * callStructMethod() sends it along with a selector and a raw record, and close() gives it back.
 * Each method makes one request and passes the reply to a decoder, whose nullopt for a malformed
 * reply becomes kIOReturnError. A well-formed reply hands the simulator's kernel code to the
 * caller. The object remembers no connections, so the caller must keep the number between calls.
 */
#include "platform/sim/SimSmcUserClient.h"

#include "platform/sim/SimProtocol.h"

#include <QtCore/QJsonObject>

#include <cmath>
#include <cstring>
#include <limits>

namespace platform {

namespace {

// The largest buffer one call may move; the SMC's records are 80 bytes.
constexpr std::size_t kMaxStructBytes = 64 * 1024;

// Decodes strictly: one invalid character rejects the whole value instead of being skipped. An
// empty string is valid and gives zero bytes.
std::optional<QByteArray> fromBase64(const QJsonValue& value)
{
    if (!value.isString()) return std::nullopt;
    auto decoded = QByteArray::fromBase64Encoding(value.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    return *decoded;
}

} // namespace

std::optional<KernReturn> toKernReturn(const QJsonValue& value)
{
    if (!value.isDouble()) return std::nullopt;
    const double number = value.toDouble();
    // The range runs from the lowest signed to the highest unsigned 32-bit value, so either
    // spelling of a code passes, while a fraction such as 1.5 does not.
    if (std::trunc(number) != number || number < std::numeric_limits<std::int32_t>::min() ||
        number > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    // 0xE00002BC and -536870212 are the same code.
    const auto bits = static_cast<std::uint32_t>(static_cast<std::int64_t>(number));
    // The step through int64 is needed because converting a negative double straight to an
    // unsigned type is undefined. Both 3758097084 and -536870212 give the bits 0xE00002BC, and so
    // the same negative result.
    return static_cast<KernReturn>(static_cast<std::int32_t>(bits));
}

std::optional<SmcOpenReply> toSmcOpenReply(const QJsonValue& reply)
{
    const QJsonObject object = reply.toObject();
    const auto kr = toKernReturn(object.value(QLatin1String(simproto::reply::kKr)));
    if (!kr) return std::nullopt;
    // A refusal is complete without a connection, so that field is not even looked at.
    if (*kr != kKernSuccess) return SmcOpenReply{*kr, 0};
    const QJsonValue connection = object.value(QLatin1String(simproto::reply::kConnection));
    const double number = connection.toDouble(-1);
    // Zero is refused because open() uses it for "no connection"; a success carrying it counts as
    // malformed.
    if (!connection.isDouble() || std::trunc(number) != number || number < 1 ||
        number > std::numeric_limits<SmcUserClient::Connection>::max())
        return std::nullopt;
    return SmcOpenReply{kKernSuccess, static_cast<SmcUserClient::Connection>(number)};
}

std::optional<KernReturn> toSmcCloseReply(const QJsonValue& reply)
{
    return toKernReturn(reply.toObject().value(QLatin1String(simproto::reply::kKr)));
}

std::optional<SmcCallReply> toSmcCallReply(const QJsonValue& reply)
{
    const QJsonObject object = reply.toObject();
    const auto kr = toKernReturn(object.value(QLatin1String(simproto::reply::kKr)));
    if (!kr) return std::nullopt;
    const QJsonValue output = object.value(QLatin1String(simproto::reply::kOutput));
    // A failure may omit the output, but one that is present must still decode. Otherwise the
    // reply is malformed and the simulator's code is lost.
    if (*kr != kKernSuccess && output.isUndefined()) return SmcCallReply{*kr, {}};
    auto bytes = fromBase64(output);
    if (!bytes) return std::nullopt;
    return SmcCallReply{*kr, std::move(*bytes)};
}

KernReturn SimSmcUserClient::open(RegistryEntryId service, std::uint32_t type, Connection* connection)
{
    // Past this check the result is zeroed before the request goes out, so a failed exchange
    // leaves 0 and not an old connection number.
    if (!connection) return kIOReturnBadArgument;
    *connection = 0;
    // The service ID travels as text because a JSON number held as a double is exact only up to
    // 2^53.
    const auto reply = channel_.call(QString::fromLatin1(simproto::kSmcOpen),
                                     {{QLatin1String(simproto::arg::kService), QString::number(service)},
                                      {QLatin1String(simproto::arg::kType), static_cast<qint64>(type)}});
    const auto decoded = reply ? toSmcOpenReply(reply.value()) : std::nullopt;
    if (!decoded) return kIOReturnError;
    *connection = decoded->connection;
    return decoded->kr;
}

KernReturn SimSmcUserClient::close(Connection connection)
{
    const auto reply = channel_.call(QString::fromLatin1(simproto::kSmcClose),
                                     {{QLatin1String(simproto::arg::kConnection), static_cast<qint64>(connection)}});
    return (reply ? toSmcCloseReply(reply.value()) : std::nullopt).value_or(kIOReturnError);
}

KernReturn SimSmcUserClient::callStructMethod(Connection connection, std::uint32_t selector, const void* input,
                                              std::size_t inputSize, void* output, std::size_t* outputSize)
{
    // A null pointer is accepted only with a size of zero. On entry *outputSize is the capacity of
    // output, and both sizes are checked before anything is sent.
    if (!outputSize || (inputSize > 0 && !input) || (*outputSize > 0 && !output) || inputSize > kMaxStructBytes ||
        *outputSize > kMaxStructBytes)
        return kIOReturnBadArgument;

    const QByteArray inputBytes(static_cast<const char*>(input), static_cast<qsizetype>(inputSize));
    const auto reply =
        channel_.call(QString::fromLatin1(simproto::kSmcCall),
                      {{QLatin1String(simproto::arg::kConnection), static_cast<qint64>(connection)},
                       {QLatin1String(simproto::arg::kSelector), static_cast<qint64>(selector)},
                       {QLatin1String(simproto::arg::kInput), QString::fromLatin1(inputBytes.toBase64())},
                       {QLatin1String(simproto::arg::kOutputSize), static_cast<qint64>(*outputSize)}});
    const auto decoded = reply ? toSmcCallReply(reply.value()) : std::nullopt;
    if (!decoded) return kIOReturnError;
    // Checked before the copy, so a reply of 96 bytes for an 80-byte buffer leaves both output and
    // *outputSize untouched.
    if (static_cast<std::size_t>(decoded->output.size()) > *outputSize) return kIOReturnBadArgument;
    // The test keeps memcpy from being given a null output, which is allowed when the capacity is
    // 0. Bytes sent with a failure code are copied too, and *outputSize then becomes the number
    // received.
    if (!decoded->output.isEmpty()) std::memcpy(output, decoded->output.constData(), decoded->output.size());
    *outputSize = static_cast<std::size_t>(decoded->output.size());
    return decoded->kr;
}

} // namespace platform
