// libFuzzer target for the simulated Mac's reply lines as a channel's calls hear them: whatever a line holds, a
// reply found among the kept ones reads as the line itself decodes. Built and run by scripts/fuzz; CTest replays the
// saved inputs.

#include "platform/sim/SimProtocol.h"
#include "platform/sim/SimWire.h"
#include "platform/sim/SimWireRepeats.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    platform::simwire::Repeats repeats;
    // Each line as the reply to the number it names, to the number it begins with, and to another, so repeats and
    // lines that name the number twice are exercised.
    qint64 request = 0;
    for (const QByteArray& line : bytes.split('\n')) {
        const auto decoded = platform::simwire::decodeObject(line);
        const qint64 named = decoded ? decoded->value(QLatin1String(platform::simproto::kId)).toInteger(-1) : -1;
        const QByteArray start = QByteArrayLiteral("{\"id\":");
        const qsizetype comma = line.indexOf(',');
        bool numbered = false;
        const qint64 leading = line.startsWith(start) && comma > start.size()
                                   ? line.mid(start.size(), comma - start.size()).toLongLong(&numbered)
                                   : -1;
        for (const qint64 id : {named, numbered ? leading : named, ++request}) {
            const auto reply = repeats.reply(id, line);
            if (reply.has_value() != decoded.has_value()) __builtin_trap();
            if (!reply) continue;
            if (reply->answersRequest != (named == id)) __builtin_trap();
            QJsonObject kept = reply->object;
            QJsonObject fresh = *decoded;
            kept.remove(QLatin1String(platform::simproto::kId));
            fresh.remove(QLatin1String(platform::simproto::kId));
            if (kept != fresh) __builtin_trap();
        }
    }
    return 0;
}
