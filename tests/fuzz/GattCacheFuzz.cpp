// libFuzzer target for the GATT reader's stored reading cache: any bytes as the "gatt_lastKnownReadings" data, as an
// older or later version, a hand edit or a damaged disk may leave it. What decodes must survive a save and a load
// unchanged. Built and run by scripts/fuzz, not by CTest.

#include "devices/GATTReadingCache.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace devices;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray stored(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const GATTReadingCache::Decoding decoding = GATTReadingCache::decode(stored);
    if (decoding.unreadable && (!decoding.entries.empty() || decoding.droppedEntries != 0)) std::abort();
    for (const auto& [identifier, reading] : decoding.entries)
        if (reading.percent < 0 || reading.percent > 255 || !reading.lastSeen.isValid()) std::abort();

    const GATTReadingCache::Decoding again = GATTReadingCache::decode(GATTReadingCache::encode(decoding.entries));
    if (again.unreadable || again.droppedEntries != 0 || again.entries != decoding.entries) std::abort();
    return 0;
}
