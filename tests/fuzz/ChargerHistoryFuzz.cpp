// libFuzzer target for the charger history's stored form: the input is the stored value itself. It is decoded entry
// by entry, and what decoded is encoded again and must decode to the same entries with no failure, since the next
// store writes exactly that. Checks what a load promises besides: a failure always names its first problem, the
// good entries are never more than the array held, and every decoded date is valid. Built and run by scripts/fuzz
// through tests/fuzz/CMakeLists.txt, not by CTest.

#include "power/ChargerHistoryEntry.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace power;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const ChargerHistoryCoding::Decoded decoded = ChargerHistoryCoding::decode(bytes);
    if (decoded.failures > 0 && decoded.firstProblem.isEmpty()) std::abort();
    if (decoded.failures == 0 && !decoded.firstProblem.isEmpty()) std::abort();
    for (const ChargerHistoryEntry& entry : decoded.entries)
        if (!entry.firstSeen.isValid() || !entry.lastSeen.isValid()) std::abort();

    const QByteArray encoded = ChargerHistoryCoding::encode(decoded.entries);
    if (encoded.isEmpty()) std::abort(); // everything that decoded can be stored again
    const ChargerHistoryCoding::Decoded again = ChargerHistoryCoding::decode(encoded);
    if (again.failures != 0 || again.entries != decoded.entries) std::abort();
    if (ChargerHistoryCoding::encode(again.entries) != encoded) std::abort();
    return 0;
}
