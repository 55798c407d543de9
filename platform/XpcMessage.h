#pragma once

#include "platform/Result.h"
#include "platform/Value.h"

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>

#include <cstdint>
#include <optional>

namespace platform {

// One message of the XPC stand-in. On the wire a frame is a 4-byte big-endian body length and a
// compact JSON body {"id": <uint>, "kind": "call"|"reply", "method": <int>, "values": [<tagged Value>…]},
// the values in Value's tagged JSON so their types survive. A reply carries its call's id and method.
struct XpcMessage {
    enum class Kind { call, reply };

    std::uint64_t id = 0;
    Kind kind = Kind::call;
    std::int32_t method = 0;
    Value::Array values;

    friend bool operator==(const XpcMessage&, const XpcMessage&) = default;
};

// Largest body either side sends or accepts.
inline constexpr qsizetype kXpcMaxBodyBytes = 256 * 1024;
// Ids travel as JSON numbers, which are exact up to 2^53.
inline constexpr std::uint64_t kXpcMaxId = (std::uint64_t(1) << 53);

enum class XpcDecodeError {
    oversize,  // the declared body length is above kXpcMaxBodyBytes
    malformed, // not JSON, not the message object, a bad field or an untagged value
};

const char* xpcDecodeErrorName(XpcDecodeError error);

// The whole frame; empty when the body would be above kXpcMaxBodyBytes or the id above kXpcMaxId.
QByteArray encodeXpcMessage(const XpcMessage& message);

// Incremental decoder over one stream. append() what arrived, then call next() until it gives
// no message. An error is final: the stream cannot be resynchronised, so every later next()
// repeats it. Never holds more than the bytes appended (a declared length is checked, not
// allocated). Not thread-safe.
class XpcFrameDecoder {
public:
    void append(QByteArrayView bytes);
    // A complete message, none yet (more bytes needed), or the stream's error.
    Result<std::optional<XpcMessage>, XpcDecodeError> next();
    // Bytes held for a frame not yet complete.
    qsizetype bufferedBytes() const { return buffer_.size() - offset_; }

private:
    QByteArray buffer_;
    qsizetype offset_ = 0;
    std::optional<XpcDecodeError> error_;
};

// The message of one frame body, without the length prefix.
Result<XpcMessage, XpcDecodeError> decodeXpcBody(QByteArrayView body);

} // namespace platform
