// libFuzzer target for what a helper peer controls: the frame stream and the call it carries.
// Built and run by scripts/fuzz, not by CTest.

#include "helper/protocol/AmbrelHelperProtocol.h"
#include "platform/XpcMessage.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    platform::XpcFrameDecoder decoder;
    // Split the input in two appends so partial frames and boundaries are exercised too.
    const qsizetype half = bytes.size() / 2;
    for (const QByteArrayView part : {bytes.first(half), bytes.sliced(half)}) {
        decoder.append(part);
        for (;;) {
            auto next = decoder.next();
            if (!next || !next.value()) break;
            const platform::XpcMessage& message = *next.value();
            (void)helperproto::validateCall(message.method, message.values);
            // What decodes must survive a second trip unchanged (compared as bytes, so NaN counts as itself).
            const QByteArray again = platform::encodeXpcMessage(message);
            if (!again.isEmpty()) {
                auto round = platform::decodeXpcBody(QByteArrayView(again).sliced(4));
                if (!round || platform::encodeXpcMessage(round.value()) != again) __builtin_trap();
            }
        }
    }
    return 0;
}
